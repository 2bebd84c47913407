/*
 * Ties a line edit to one field through the binder: the field's value is shown in it, typed text
 * is written as it stands, and the value is shown afresh when the box is left.
 */
#include "widgets/NumberBox.h"
#include "data/DataSet.h"
#include "widgets/FieldBinder.h"
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>

namespace NumberBox {

void bindWhole(FieldBinder *binder, DataSet *ds, QLineEdit *edit, const QString &field)
{
    const auto shown = [](const QVariant &v) { return v.isNull() || !v.isValid() ? QString() : v.toString(); };
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), edit));
    binder->bindCustom(edit, field, {[edit, shown](const QVariant &v) { edit->setText(shown(v)); },
                                     [edit](bool readOnly) { edit->setReadOnly(readOnly); }});
    const QPointer<DataSet> guarded(ds);
    // textEdited fires for typing but not for setText, so showing a value does not write it back.
    QObject::connect(edit, &QLineEdit::textEdited, binder, [binder, edit, guarded](const QString &text) {
        if (guarded && guarded->isOpen() && !guarded->isEmpty())
            binder->write(edit, text);
    });
    // The typed text is replaced only when reportInputError() returns false.
    QObject::connect(edit, &QLineEdit::editingFinished, binder, [binder, edit, guarded, field, shown] {
        if (guarded && guarded->isOpen() && !guarded->isEmpty() && !binder->reportInputError(edit))
            edit->setText(shown(guarded->value(field)));
    });
}

}
