#pragma once
#include <QString>

class DataSet;

// The registers' 首条 / 上条 / 下条 / 末条: at the list's start the first two show "已经是首记录!",
// at its end the last two "已经是最后一条记录!" (message form, kind 1), and nothing moves. A grid
// cell of the window still being edited gives its text first; when it refuses it nothing moves.
namespace RegisterNavigation {
enum class Move { First, Prior, Next, Last };
// What a register says at either end, and in which kind of message form.
struct Messages {
    QString atStart = QStringLiteral("已经是首记录!");
    QString atEnd = QStringLiteral("已经是最后一条记录!");
    int formKind = 1;
    bool warningBox = false;   // a warning box in place of the message form
};
void move(DataSet &list, Move m);
void move(DataSet &list, Move m, const Messages &messages);
}
