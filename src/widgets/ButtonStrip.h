#pragma once
#include <QHash>
#include <QMargins>
#include <QString>
#include <QVector>

class QPushButton;
class QWidget;

// A row of flat buttons from a table of {objectName, text}, left-aligned; none is a default
// button, so Enter in a box never presses one.
struct ButtonStrip {
    struct Button {
        const char *objectName;
        const char *text;
    };
    QWidget *widget = nullptr;
    QHash<QString, QPushButton *> buttons;

    ButtonStrip(QWidget *parent, const QString &objectName, const QVector<Button> &table, const QMargins &margins);
    QPushButton *operator[](const QString &objectName) const { return buttons.value(objectName); }
};
