/*
 * Describes the two printed registration sheets and previews them. The texts of the window's boxes
 * become named variables, which the report's lines take up as "[Name]"; the table rows come from a
 * model over the line data set. Three lists must agree for each sheet: the variable names with the
 * brackets in report(), the box names with the window's objectName values, and the order of
 * lineFields() with the column numbers in report(). preview() ties them together by passing the
 * same sheet to each.
 */
#include "records/RegistrationPrint.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "widgets/DataSetModel.h"
#include "widgets/NullableDateEdit.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace RegistrationPrint {

namespace {
const QString Title = QStringLiteral("仪器设备出入库登记表");

ReportText text(const QString &t, double x, double width, Qt::Alignment align = Qt::AlignLeft, double points = 10,
                bool bold = false)
{
    return ReportText{t, x, width, align, points, bold};
}

// Only the horizontal alignment is the caller's choice; cells are always centred vertically.
ReportColumn column(int modelColumn, const QString &title, double width, Qt::Alignment h = Qt::AlignLeft)
{
    ReportColumn c;
    c.modelColumn = modelColumn;
    c.title = title;
    c.width = width;
    c.align = h | Qt::AlignVCenter;
    return c;
}
}

// The two windows name their boxes differently for the same variable: ProjectName is read from
// DBCB_JieYongBuMen for StockInOut and from DBEd_ProjectName for Borrow. A variable renamed here
// must be renamed in the report's texts too.
QList<BoxVariable> boxVariables(Sheet sheet)
{
    if (sheet == Sheet::StockInOut)
        return {{QStringLiteral("DengJiNum"), QStringLiteral("DBEd_DengJiNum")},
                {QStringLiteral("DengJiRiQi"), QStringLiteral("DBDE_DengJiRiQi")},
                {QStringLiteral("ProjectName"), QStringLiteral("DBCB_JieYongBuMen")},
                {QStringLiteral("JieYongRen"), QStringLiteral("DBCB_JieYongRen")},
                {QStringLiteral("JieYongLinkmanTel"), QStringLiteral("DBEd_JieYongLinkmanTel")},
                {QStringLiteral("JingShouRen"), QStringLiteral("DBCB_JingShouRen")},
                {QStringLiteral("BuMenFuZeRen"), QStringLiteral("DBCB_BuMenFuZeRen")},
                {QStringLiteral("BeiZhu"), QStringLiteral("DBM_BeiZhu")}};
    return {{QStringLiteral("DengJiNum"), QStringLiteral("DBEd_DengJiNum")},
            {QStringLiteral("DengJiRiQi"), QStringLiteral("DBDE_DengJiRiQi")},
            {QStringLiteral("ProjectName"), QStringLiteral("DBEd_ProjectName")},
            {QStringLiteral("ZeRenRen"), QStringLiteral("DBEd_ZeRenRen")},
            {QStringLiteral("JingShouRen"), QStringLiteral("DBEd_JingShouRen")},
            {QStringLiteral("BuMenFuZeRen"), QStringLiteral("DBEd_BuMenFuZeRen")},
            {QStringLiteral("BeiZhu"), QStringLiteral("DBM_BeiZhu")}};
}

// The position in the list is the model column that report() refers to, so inserting or moving a
// field shifts the numbers there. Cal_ChuKu and Cal_RuKu must stay at 6 and 7 on both sheets,
// because their columns are built once for both.
QStringList lineFields(Sheet sheet)
{
    if (sheet == Sheet::StockInOut)
        return {QStringLiteral("ChuChangBianHao"), QStringLiteral("SheBeiMingCheng"), QStringLiteral("XingHaoGuiGe"),
                QStringLiteral("TongYiBianHao"),   QStringLiteral("LingYongRiQi"),    QStringLiteral("GuiHuanRiQi"),
                QStringLiteral("Cal_ChuKu"),       QStringLiteral("Cal_RuKu")};
    return {QStringLiteral("TongYiBianHao"), QStringLiteral("SheBeiMingCheng"), QStringLiteral("XingHaoGuiGe"),
            QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("LingYongRiQi"), QStringLiteral("GuiHuanRiQi"),
            QStringLiteral("Cal_ChuKu"), QStringLiteral("Cal_RuKu")};
}

// Builds the sheet from top to bottom: title lines, table columns, summary and page footer. On
// both sheets the column widths add up to 180, for StockInOut 10+22+34+24+24+20+20+13+13, so a
// wider column has to take its space from another. The line texts split the same width, at 90 for
// halves and at 60 and 120 for thirds.
Report report(Sheet sheet, const QHash<QString, QString> &variables)
{
    const bool stock = sheet == Sheet::StockInOut;
    Report r;
    r.documentName = Title;
    r.variables = variables;
    // Only this sheet names the company; preview() adds the variable for it, as no box holds it.
    if (stock)
        r.title << ReportLine{{text(QStringLiteral("[CompanyName]"), 0, 0, Qt::AlignHCenter, 14, true)}};
    r.title << ReportLine{{text(Title, 0, 0, Qt::AlignHCenter, 16, true)}};
    if (stock)
        r.title << ReportLine{{text(QStringLiteral("编号：[DengJiNum]"), 0, 90), text(QStringLiteral("登记日期：[DengJiRiQi]"), 90, 0)}}
                << ReportLine{{text(QStringLiteral("使用部门：[ProjectName]"), 0, 90),
                               text(QStringLiteral("联系电话：[JieYongLinkmanTel]"), 90, 0)}};
    else
        r.title << ReportLine{{text(QStringLiteral("工程名称 [ProjectName]"), 0, 90), text(QStringLiteral("编号：[DengJiNum]"), 90, 45),
                               text(QStringLiteral("日期：[DengJiRiQi]"), 135, 0)}};

    // Model columns are lineFields(sheet) in order; the running number comes first.
    const QString state = QStringLiteral("仪器状态");
    ReportColumn out = column(6, QStringLiteral("出库"), 13, Qt::AlignHCenter);
    ReportColumn in = column(7, QStringLiteral("入库"), 13, Qt::AlignHCenter);
    // Both state columns carry the same group text, so they belong under one heading.
    out.group = in.group = state;
    // The running number is no field of the lines, so it takes RowNumber in place of a model
    // column.
    ReportColumn number = column(ReportColumn::RowNumber, QStringLiteral("序号"), 10, Qt::AlignHCenter);
    if (stock) {
        ReportColumn factory = column(0, QStringLiteral("出厂编号"), 22);
        ReportColumn name = column(1, QStringLiteral("设备名称"), 34);
        factory.trimmed = name.trimmed = true;
        r.columns = {number, factory, name, column(2, QStringLiteral("型号规格"), 24), column(3, QStringLiteral("统一编号"), 24),
                     column(4, QStringLiteral("领用时间"), 20, Qt::AlignHCenter), column(5, QStringLiteral("返还时间"), 20, Qt::AlignHCenter),
                     out, in};
        r.summary << ReportLine{{text(QStringLiteral("借用人：[JieYongRen]"), 0, 60), text(QStringLiteral("负责人：[BuMenFuZeRen]"), 60, 60),
                                 text(QStringLiteral("仪器管理员：[JingShouRen]"), 120, 0)}};
    } else {
        r.columns = {number, column(0, QStringLiteral("仪器编号"), 24), column(1, QStringLiteral("仪器名称"), 34),
                     column(2, QStringLiteral("型号规格"), 24), column(3, QStringLiteral("末次校准时间"), 22, Qt::AlignHCenter),
                     column(4, QStringLiteral("领用时间"), 20, Qt::AlignHCenter), column(5, QStringLiteral("返还时间"), 20, Qt::AlignHCenter),
                     out, in};
        r.summary << ReportLine{{text(QStringLiteral("第一责任人：[ZeRenRen]"), 0, 60), text(QStringLiteral("经手人：[JingShouRen]"), 60, 60),
                                 text(QStringLiteral("部门负责人：[BuMenFuZeRen]"), 120, 0)}};
    }
    r.summary << ReportLine{{text(QStringLiteral("备注：[BeiZhu]"), 0, 0)}};
    // The two halves meet around 90, the middle of the 180: the page number ends at 88 and the
    // page count starts at 92.
    r.pageFooter << ReportLine{{text(QStringLiteral("第[#Page]页"), 0, 88, Qt::AlignRight),
                                text(QStringLiteral("共[#Pages]页"), 92, 0, Qt::AlignLeft)}};
    return r;
}

// Tries the known box types in turn. A null box fails each cast as well, so a name that is not
// found in the window, or a box of another type, gives an empty text.
QString shownText(const QWidget *box)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text();
    if (const auto *c = qobject_cast<const QComboBox *>(box))
        return c->currentText();
    if (const auto *d = qobject_cast<const NullableDateEdit *>(box))
        return d->text();
    if (const auto *m = qobject_cast<const QPlainTextEdit *>(box))
        return m->toPlainText();
    return QString();
}

// The boxes are read at the moment of the call, so later typing does not change the variables of
// this preview.
void preview(Sheet sheet, QWidget *window, DataSet *lines)
{
    QHash<QString, QString> variables;
    for (const BoxVariable &v : boxVariables(sheet))
        variables.insert(v.variable, shownText(window->findChild<QWidget *>(v.box)));
    if (sheet == Sheet::StockInOut)
        variables.insert(QStringLiteral("CompanyName"), ConfiguredCompanyName());
    // A model of its own over the lines: the grid keeps its columns and current row.
    // Dates show as "yyyy-MM-dd", the model's default.
    DataSetModel model(lines);
    // The model must have its columns before the renderer reads it. It is declared ahead of the
    // renderer, which holds its address, and so outlives it.
    model.setColumns(lineFields(sheet));
    ReportRenderer renderer(report(sheet, variables), &model);
    renderer.preview(window);
}

}
