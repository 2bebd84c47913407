#pragma once
#include <QObject>

// The data module: shares the main connection; holds the document numbering and record hooks.
class TDM_Form : public QObject {
    Q_OBJECT
public:
    explicit TDM_Form(QObject *parent = nullptr);
    static TDM_Form *instance();
    ~TDM_Form() override;

    void RecordSavedHook(const QString &key, const QString &table) { Q_UNUSED(key) Q_UNUSED(table) }
    void RecordDeletingHook(const QString &key) { Q_UNUSED(key) }
};
