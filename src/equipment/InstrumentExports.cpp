/*
 * Describes how the detail tabs are exported: detail() lays out one sheet around its table, and
 * tabs() lists the sheets there are. An entry of tabs() holds the title and the last column letter
 * that detail() takes; the instrument's code and name come from the caller.
 */
#include "equipment/InstrumentExports.h"
#include "office/XlsxWriter.h"

namespace InstrumentExports {

GridExport::Member detail(const QString &title, const QString &lastColumn, const QString &tongYiBianHao,
                          const QString &yiQiMingCheng)
{
    GridExport::Member m;
    m.title = title;
    m.titleColumn = 2;
    m.titleFont = {QStringLiteral("宋体"), 18, false};
    m.titleHeight = 30;
    m.yesNo = true;
    m.typedCells = true;
    // Columns count from 1 in the layout, so "J" gives 10 and the borders end at column J.
    m.borderLastColumn = XlsxWriter::columnIndex(lastColumn) + 1;   // 0 (the table's last) for a bad letter
    m.above = {GridExport::Line{2, 20, {GridExport::Cell{1, QStringLiteral("统一编号：") + tongYiBianHao
                                                                 + QStringLiteral("　仪器名称：") + yiQiMingCheng}}}};
    m.footerRow = 2;
    m.dateLabel = QStringLiteral("打印日期：");
    m.dateColumn = 3;
    m.dateFormat = QStringLiteral("yyyy-M-d");
    return m;
}

// 主要附件 stands twice: lowerGrid tells the accessories (to H) from their calibrations (to J), so a
// search needs caption and flag together. The list is built on the first call and the reference
// stays valid.
const QList<Tab> &tabs()
{
    static const QList<Tab> t = {
        {QStringLiteral("检定记录"), false, QStringLiteral("仪器设备检定记录"), QStringLiteral("J")},
        {QStringLiteral("使用记录"), false, QStringLiteral("仪器设备使用记录"), QStringLiteral("I")},
        {QStringLiteral("归还记录"), false, QStringLiteral("仪器设备归还记录"), QStringLiteral("E")},
        {QStringLiteral("维修记录"), false, QStringLiteral("仪器设备维修记录"), QStringLiteral("J")},
        {QStringLiteral("保养记录"), false, QStringLiteral("仪器设备维护保养记录"), QStringLiteral("F")},
        {QStringLiteral("期间核查"), false, QStringLiteral("仪器设备核查记录"), QStringLiteral("G")},
        {QStringLiteral("随机资料"), false, QStringLiteral("仪器设备随机资料"), QStringLiteral("D")},
        {QStringLiteral("主要附件"), false, QStringLiteral("仪器设备主要附件"), QStringLiteral("H")},
        {QStringLiteral("主要附件"), true, QStringLiteral("附件检定记录"), QStringLiteral("J")},
        {QStringLiteral("报废记录"), false, QStringLiteral("仪器设备报废记录"), QStringLiteral("F")},
        {QStringLiteral("停用记录"), false, QStringLiteral("仪器设备停用记录"), QStringLiteral("F")},
    };
    return t;
}

}
