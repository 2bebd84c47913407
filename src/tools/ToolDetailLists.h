#pragma once
#include "common/DetailListHost.h"
#include "tools/ToolDetails.h"
#include <QObject>
#include <QVector>

class DataGrid;
class DetailGrids;
class QMenu;
class QWidget;

// The detail tabs of a tools or fixtures register: the grids of its ToolDetailSets with their
// menus (add, delete) and the grids' own inserts. Of the register it knows only its
// DetailListHost side.
// objectNames: grids DBG_JianDing, DBG_JieYong, DBG_BaoFei; menus PopupMenu_<same>; items
// N_Add_<same>, N_Delete_<same>.
class ToolDetailLists : public QObject {
    Q_OBJECT
public:
    ToolDetailLists(DetailListHost *host, QObject *parent);

    // The pages in tab order: " 检定记录 ", " 借用记录 ", "报废/停用记录" (the remarks page is the host's).
    QVector<QPair<QString, QWidget *>> pages();
    ToolDetailSets *sets() const { return m_sets; }
    DataGrid *grid(ToolDetailSets::List list) const;
    QMenu *menu(ToolDetailSets::List list) const;
    // The borrow list's 借用人 and 归还人 cells offer the borrowers' names again (entries added
    // meanwhile appear); 检定结果 chooses 合格 or 不合格.
    void reloadChoices();

private:
    ToolDetailSets *m_sets;
    DetailGrids *m_grids;
};
