#pragma once
#include "data/Sql.h"
#include <QDate>
#include <QString>
#include <QStringList>

// The due rule of the instrument reminders, shared by the start-up checks and the reminder
// window: the rows of a kind whose next-due date lies from today to today + N days (N = 0:
// every row due on or before today), the instrument states of the kind left out.
namespace Waken {

enum Kind : int { JianDing = 0, HeCha = 1, FuJian = 2, BaoYang = 3 };
inline constexpr int KindCount = 4;
inline constexpr int DefaultDays = 30;

struct KindInfo {
    QString view;            // v_YiQiSheBei or v_FuJian
    QString dueColumn;       // the view's next-due column
    QString orderBy;         // the list's order; NULL codes first on both back ends
    QString keyColumn;       // the instrument's key in the view (BianHao, or SBBH of an accessory)
    int registerPage;        // the register's detail page of the kind
    QStringList excludedStates;
};
const KindInfo &kindInfo(int kind);   // throws std::out_of_range for a kind outside 0..3

// WakeDays of the first S_WakenConfig row; DefaultDays when the table is empty or the value empty.
int ReadWakeDays(QSqlDatabase db = Db::main());

// One due query: "FROM <view> WHERE ..." without ORDER BY, and its values.
struct DueQuery {
    QString from;
    SqlParams params;
    QString select(const QString &columns = QStringLiteral("*")) const;
    QString exists() const;   // one row at most
};

enum class Form {
    Fast,       // the view restricted beforehand to the owners whose kept due date is in the bounds
                // (on a database without them: to instruments with a record in the due window)
    ViewOnly,   // the view and its columns alone
};

// The due query of a kind with N days ahead. Both forms give the same rows; the fast one finds
// the candidates through the kept due dates (NextDueDate) instead of computing every
// instrument's next-due date. Without that table it reads the record dates' indexes, when N > 0
// and the cycles are whole numbers.
DueQuery WakenDueQuery(int kind, int days, const QDate &today = QDate::currentDate(), Form form = Form::Fast,
                       QSqlDatabase db = Db::main());

// True when the due query of the kind finds at least one row.
bool HasDueRows(int kind, int days, const QDate &today = QDate::currentDate(), QSqlDatabase db = Db::main());

// While one lives, the due queries of this thread on that connection read the cycles in use
// once and reuse them: the start-up chain runs several queries within a moment, and the
// instruments' three cycles come from one scan of the register.
class CycleCache {
public:
    explicit CycleCache(QSqlDatabase db = Db::main());
    ~CycleCache();
    CycleCache(const CycleCache &) = delete;
    CycleCache &operator=(const CycleCache &) = delete;
    struct Store;

private:
    Store *m_previous;
};

// The record dates (inclusive) whose next-due date, months later (less one day when asked),
// falls within first..last; from > to when there are none.
struct DateWindow {
    QDate from, to;
};
DateWindow recordWindow(int cycleMonths, bool minusOneDay, const QDate &first, const QDate &last);

}
