/*
 * Fills a widget with flat buttons from a table and files them by object name, with a stretch at
 * the end that keeps them to the left.
 */
#include "widgets/ButtonStrip.h"
#include <QHBoxLayout>
#include <QPushButton>

ButtonStrip::ButtonStrip(QWidget *parent, const QString &objectName, const QVector<Button> &table, const QMargins &margins)
{
    widget = new QWidget(parent);
    widget->setObjectName(objectName);
    auto *l = new QHBoxLayout(widget);
    l->setContentsMargins(margins);
    for (const Button &b : table) {
        auto *pb = new QPushButton(QString::fromUtf8(b.text), widget);
        pb->setObjectName(QString::fromLatin1(b.objectName));
        pb->setAutoDefault(false);
        pb->setFlat(true);
        l->addWidget(pb);
        // Were a name to appear twice in the table, the later button would replace the earlier one
        // here.
        buttons.insert(pb->objectName(), pb);
    }
    l->addStretch();
}
