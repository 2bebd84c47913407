#pragma once

class DataSet;
class FieldBinder;
class QLineEdit;
class QString;

// Number boxes of a record page beyond what FieldBinder gives every numeric field.
namespace NumberBox {
// A box of a whole-number field (a cycle in months): what is typed goes to the field as it
// stands, so that a number the field cannot hold (a decimal such as 12.5, one past its range) is
// told by the field when the box is left and stays in the box to be corrected; a decimal point
// is never dropped on the way (12.5 would become 125).
void bindWhole(FieldBinder *binder, DataSet *ds, QLineEdit *edit, const QString &field);
}
