#pragma once
#include "office/ReportRenderer.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class DataSet;
class QWidget;

// The printed sheets of the two registration registers, as descriptions: which box gives each
// variable, which line fields are printed, and the report over them. Variables are the texts
// the boxes show (typed and not yet saved included), put in as plain text.
namespace RegistrationPrint {

enum class Sheet { StockInOut, Borrow };

struct BoxVariable {
    QString variable;
    QString box;   // objectName of the box in the register window
};

// The variables the sheet takes from the window's boxes.
QList<BoxVariable> boxVariables(Sheet sheet);
// The line fields the sheet prints, in the column order of the model report() reads.
QStringList lineFields(Sheet sheet);
// The sheet over a model whose columns are lineFields(sheet).
Report report(Sheet sheet, const QHash<QString, QString> &variables);

// The text a box shows: a line edit's, a drop-down's, a date box's (empty when no date), a memo's.
QString shownText(const QWidget *box);
// Fills the variables from the boxes of `window` and previews the sheet over `lines` (through
// the prompt seam); the lines, their grid and its current row are left as they are.
void preview(Sheet sheet, QWidget *window, DataSet *lines);

}
