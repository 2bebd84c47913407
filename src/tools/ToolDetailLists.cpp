#include "tools/ToolDetailLists.h"
#include "common/RegisterShell.h"
#include "data/Sql.h"
#include "tools/ToolQueries.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QAction>
#include <QMenu>
#include <QTableView>

namespace {

struct ListUi {
    const char *name;
    const char *tab;
    const char *add;
    const char *remove;
    QList<QPair<const char *, const char *>> columns;
};

const ListUi &ui(int list)
{
    static const ListUi lists[] = {
        {"JianDing", " 检定记录 ", "新增检查记录", "删除检查记录",
         {{"JianDingRiQi", "检定日期"}, {"JianDingDanWei", "检定单位"}, {"JianDingJieGuo", "检定结果"}}},
        {"JieYong", " 借用记录 ", "新增借用记录", "删除借用记录",
         {{"JieYongRen", "借用人"}, {"JieYongRiQi", "借用日期"}, {"GuiHuanRen", "归还人"}, {"GuiHuanRiQi", "归还日期"}}},
        {"BaoFei", "报废/停用记录", "新增报废/停用记录", "删除报废/停用记录",
         {{"TingYongRiQi", "停用日期"}, {"ShenQingRiQi", "申请报废日期"}, {"ShenQingRen", "申请人"}, {"IsNoPiFu", "是否已批复"},
          {"BaoFeiRiQi", "报废生效日期"}}},
    };
    return lists[list];
}

}

ToolDetailLists::ToolDetailLists(DetailListHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    ToolDetailSets::Host h;
    h.recordKey = [host] { return host->currentKey() > 0 ? QVariant(host->currentKey()) : QVariant(); };
    h.recordEditing = [host] { return host->recordEditing(); };
    h.postRecord = [host] { host->postRecord(); };
    h.showField = [host](const QString &column) { host->showField(column); };
    m_sets = new ToolDetailSets(h, this);
}

QVector<QPair<QString, QWidget *>> ToolDetailLists::pages()
{
    QVector<QPair<QString, QWidget *>> out;
    QWidget *window = m_host->hostWidget();
    for (int i = 0; i < ToolDetailSets::ListCount; ++i) {
        const ListUi &u = ui(i);
        const auto list = ToolDetailSets::List(i);
        auto *grid = new DataGrid;
        grid->setObjectName(QStringLiteral("DBG_") + QLatin1String(u.name));
        QStringList fields;
        for (const auto &c : u.columns)
            fields << QLatin1String(c.first);
        grid->setDataSet(m_sets->dataSet(list), fields);
        for (const auto &c : u.columns)
            grid->model()->setColumnCaption(QLatin1String(c.first), QString::fromUtf8(c.second));
        QMenu *menu = RegisterShell::gridMenu(
            window, grid, QStringLiteral("PopupMenu_") + QLatin1String(u.name),
            {{nullptr, QString::fromUtf8(u.add), [this, list] { m_sets->append(list); }},
             {nullptr, QString::fromUtf8(u.remove), [this, list] { m_sets->deleteCurrent(list); }}});
        menu->actions().at(0)->setObjectName(QStringLiteral("N_Add_") + QLatin1String(u.name));
        menu->actions().at(1)->setObjectName(QStringLiteral("N_Delete_") + QLatin1String(u.name));
        m_grids[i] = grid;
        m_menus[i] = menu;
        out.push_back({QString::fromUtf8(u.tab), grid});
    }
    m_grids[ToolDetailSets::Calibration]->setChoices(QStringLiteral("JianDingJieGuo"), ToolQueries::calibrationResults(), false);
    reloadChoices();
    return out;
}

void ToolDetailLists::reloadChoices()
{
    DataGrid *borrow = m_grids[ToolDetailSets::Borrow];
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
