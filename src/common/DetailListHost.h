#pragma once
#include <QString>

class QWidget;

// What the detail lists of a register need of the window they sit in: the current record's key,
// whether it holds unsaved input, storing it before a detail row goes in, and showing one of its
// fields to the user. The register implements it; the lists know nothing else of the window.
class DetailListHost {
public:
    virtual ~DetailListHost() = default;

    // The window: owner of the lists' dialogs and of their error boxes.
    virtual QWidget *hostWidget() = 0;
    // Key of the current record; 0 when there is none (or it is not stored yet).
    virtual int currentKey() const = 0;
    // The record has unsaved input.
    virtual bool recordEditing() const = 0;
    // Stores the record with its checks (the other detail lists first); throws to refuse.
    virtual void postRecord() = 0;
    // Shows the record page with the box of the column focused.
    virtual void showField(const QString &column) = 0;
    // The column's value as its box on the record page shows it.
    virtual QString fieldText(const QString &column) const = 0;
    // A lookup list of the record page was changed from a list's chooser: read it again.
    virtual void reloadLookup(const QString &name) = 0;
};
