#include "common/RegisterNavigation.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"

namespace RegisterNavigation {

void move(DataSet &list, Move m)
{
    // A cell still being typed into (the buttons may be pressed without taking the focus from it).
    if (!DataGrid::commitOpenEditors(&list))
        return;
    const bool back = m == Move::First || m == Move::Prior;
    if (back && list.recNo() <= 0) {
        ShowMessageForm(1, QStringLiteral("已经是首记录!"));
        return;
    }
    if (!back && (list.recNo() < 0 || list.recNo() >= list.recordCount() - 1)) {
        ShowMessageForm(1, QStringLiteral("已经是最后一条记录!"));
        return;
    }
    switch (m) {
    case Move::First: list.first(); break;
    case Move::Prior: list.prior(); break;
    case Move::Next: list.next(); break;
    case Move::Last: list.last(); break;
    }
}

}
