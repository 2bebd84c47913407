#include "tools/ToolDetailLists.h"
#include "common/DetailGrids.h"
#include "data/Sql.h"
#include "tools/ToolQueries.h"
#include "widgets/DataGrid.h"

namespace {

struct ListUi {
    const char *tab;
    const char *add;
    const char *remove;
    QList<QPair<const char *, const char *>> columns;
};

const ListUi &ui(int list)
{
    static const ListUi lists[] = {
        {" 检定记录 ", "新增检查记录", "删除检查记录",
         {{"JianDingRiQi", "检定日期"}, {"JianDingDanWei", "检定单位"}, {"JianDingJieGuo", "检定结果"}}},
        {" 借用记录 ", "新增借用记录", "删除借用记录",
         {{"JieYongRen", "借用人"}, {"JieYongRiQi", "借用日期"}, {"GuiHuanRen", "归还人"}, {"GuiHuanRiQi", "归还日期"}}},
        {"报废/停用记录", "新增报废/停用记录", "删除报废/停用记录",
         {{"TingYongRiQi", "停用日期"}, {"ShenQingRiQi", "申请报废日期"}, {"ShenQingRen", "申请人"}, {"IsNoPiFu", "是否已批复"},
          {"BaoFeiRiQi", "报废生效日期"}}},
    };
    return lists[list];
}

}

ToolDetailLists::ToolDetailLists(DetailListHost *host, QObject *parent) : QObject(parent)
{
    ToolDetailSets::Host h;
    h.recordKey = [host] { return host->currentKey() > 0 ? QVariant(host->currentKey()) : QVariant(); };
    h.recordEditing = [host] { return host->recordEditing(); };
    h.postRecord = [host] { host->postRecord(); };
    h.showField = [host](const QString &column) { host->showField(column); };
    m_sets = new ToolDetailSets(h, this);
    m_grids = new DetailGrids(m_sets, host->hostWidget(), this);
}

DataGrid *ToolDetailLists::grid(ToolDetailSets::List list) const
{
    return m_grids->grid(list);
}

QMenu *ToolDetailLists::menu(ToolDetailSets::List list) const
{
    return m_grids->menu(list);
}

QVector<QPair<QString, QWidget *>> ToolDetailLists::pages()
{
    QVector<QPair<QString, QWidget *>> out;
    for (int i = 0; i < ToolDetailSets::ListCount; ++i) {
        const ListUi &u = ui(i);
        const QString name = m_sets->list(i).name;
        DetailGrid g;
        g.grid = QStringLiteral("DBG_") + name;
        for (const auto &c : u.columns)
            g.columns.push_back({QLatin1String(c.first), QString::fromUtf8(c.second)});
        g.menu = QStringLiteral("PopupMenu_") + name;
        g.items = {{DetailGrid::Item::Add, QStringLiteral("N_Add_") + name, QString::fromUtf8(u.add)},
                   {DetailGrid::Item::Delete, QStringLiteral("N_Delete_") + name, QString::fromUtf8(u.remove)}};
        out.push_back({QString::fromUtf8(u.tab), m_grids->build(i, g)});
    }
    grid(ToolDetailSets::Calibration)->setChoices(QStringLiteral("JianDingJieGuo"), ToolQueries::calibrationResults(), false);
    reloadChoices();
    return out;
}

void ToolDetailLists::reloadChoices()
{
    DataGrid *borrow = grid(ToolDetailSets::Borrow);
    if (!borrow)
        return;
    QStringList names;
    Sql q;
    q.exec(ToolQueries::borrowers().select());
    while (q.next())
        if (const QString name = q.value(1).toString(); !name.isEmpty() && !names.contains(name))
            names << name;
    // Names from the list, or typed: a borrower need not be in it.
    borrow->setChoices(QStringLiteral("JieYongRen"), names, true);
    borrow->setChoices(QStringLiteral("GuiHuanRen"), names, true);
}
