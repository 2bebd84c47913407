#pragma once
#include "common/RegisterFrame.h"
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class DataSet;

// The instrument register (TForm_EquipmentCurtain) as a register-frame description: the strip,
// the category pane over J_YiQiType, the record page, the list's columns and footers, the link
// between list and record, the lookups, the detail tabs and the close questions; and the list's
// fields the grid shows beside its SELECT's. The window gives the actions that are its own.
namespace InstrumentRegisterDescription {

// Privilege 202: the register's changes.
inline constexpr int EditRight = 202;

struct Hooks {
    std::function<void()> add, remove;   // 增加, 删除 (the strip and the list's menu)
    // 导入 and 批量删除, each on while its `ready` says so.
    std::function<void()> importWorkbook, batchDelete;
    std::function<bool()> importReady, batchDeleteReady;
    std::function<void(const QList<int> &ids)> showCategories;   // lists the instruments filed there
    std::function<QString(const QString &field)> orderTail;
    std::function<void()> save;         // the record's close question: OK stores it
    std::function<bool()> askDetails;   // the detail lists' close questions
};

// The description; its detail tabs are empty pages (one per InstrumentDetailLists::Page) for the
// window and InstrumentDetailLists to fill.
RegisterFrame::Description describe(const Hooks &hooks);

// The list's fields besides its SELECT's (the 计量 text, the remarks cut for the grid, the
// category's name) and the types and ranges of both sets' fields.
void describeFields(DataSet &list, DataSet &record);

// The chooser buttons Bt_Choose_<column>: the chooser opened, the lookup read again after it.
struct Chooser {
    const char *column, *lookup;
    QString (*open)(QWidget *parent);
};
const QVector<Chooser> &choosers();

}
