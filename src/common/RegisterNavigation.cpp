/*
 * Steps a record set to its first, previous, next or last row, or reports that it already stands
 * at that end.
 */
#include "common/RegisterNavigation.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"

namespace RegisterNavigation {

void move(DataSet &list, Move m)
{
    move(list, m, Messages());
}

void move(DataSet &list, Move m, const Messages &messages)
{
    // A cell still being typed into (the buttons may be pressed without taking the focus from it).
    if (!DataGrid::commitOpenEditors(&list))
        return;
    const bool back = m == Move::First || m == Move::Prior;
    auto say = [&messages](const QString &text) {
        if (messages.warningBox)
            ShowWarning(text);
        else
            ShowMessageForm(messages.formKind, text);
    };
    if (back && list.recNo() <= 0) {
        say(messages.atStart);
        return;
    }
    // Rows count from 0, so with 5 rows row 4 is the last. With no rows the limit is -1, and Next
    // and Last report the end just as First and Prior report the start.
    if (!back && (list.recNo() < 0 || list.recNo() >= list.recordCount() - 1)) {
        say(messages.atEnd);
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
