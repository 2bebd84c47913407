#pragma once
#include "data/Db.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

// Lines of the out-of-store registrations (C_ChuRuKuJiLu): the state rule, the checks a line
// must pass before it is stored, and the writes. Every window that writes or reads lines goes
// through here, so "out" means the same everywhere: state 0.
namespace LoanLines {

enum State : int { NoTakeOut = -1, Out = 0, Returned = 1 };

// 0 with a take-out date and no return date, 1 with both, -1 without a take-out date.
int stateOf(const QVariant &takeOut, const QVariant &returned);
// "出库", "入库" or empty; the marks of the printed sheet and the grid: "√" or empty.
QString stateText(int state);
QString outMark(int state);
QString inMark(int state);

// SQL condition of an open line, for a table alias (never user text).
QString openCondition(const QString &alias = QString());

enum class Problem { None, NoInstrument, NoTakeOut, ReturnBeforeTakeOut, AlreadyOut, RegistrationGone, LineGone };
// The first problem of a line about to be stored (the take-out date is required, a return date
// may not lie on an earlier day).
Problem check(const QVariant &instrument, const QVariant &takeOut, const QVariant &returned);
// The message of a problem; the grid asks for a double click where the dialogs have a button.
QString message(Problem problem, bool inGrid = false);
inline const QString AlreadyOutText = QStringLiteral("该仪器设备已出库！");
// A line whose return or undo found it changed or gone (another user was quicker).
inline const QString ChangedMeanwhileText = QStringLiteral("该记录已被其他用户修改或删除");

// A line refused by the rule; nothing was written.
class Refused : public std::runtime_error {
public:
    Refused(Problem p, bool inGrid = false)
        : std::runtime_error(message(p, inGrid).toStdString()), m_problem(p), m_text(message(p, inGrid)) {}
    Problem problem() const { return m_problem; }
    QString text() const { return m_text; }

private:
    Problem m_problem;
    QString m_text;
};

// Whether the instrument stands on an open line other than exceptLine.
bool isOut(const QVariant &instrument, const QVariant &exceptLine = QVariant(), QSqlDatabase db = Db::main());

struct Line {
    QVariant registration;   // ChuRuKuDengJiID
    QVariant instrument;     // SheBeiBianHao = D_YiQiSheBei.BianHao
    QVariant takeOut;        // LingYongRiQi
    QVariant takeOutPlace;   // LingYongWeiZhi
    QVariant returned;       // GuiHuanRiQi
    QVariant returnPlace;    // GuiHuanWeiZhi
    QVariant returner;       // GuiHuanRen
};

// Who entered a line: InputPeople, with InputDate the time of the write. Only the windows that
// enter a line (新增, the scan-out, the line dialogs) give one; other writes keep what is stored
// and a line made without one stores both empty.
using Entered = std::optional<QString>;

// Inserts a line after the checks, inside the caller's transaction or one of its own. The
// registration is read (and held against a delete) in that transaction: gone, it throws
// Refused(RegistrationGone). An instrument already out (found by the check or refused by the
// database's index) throws Refused(AlreadyOut). Returns the new key.
qint64 insertLine(const Line &line, const Entered &inputPeople, QSqlDatabase db = Db::main());
// Inserts a line that records a use without its date (state -1, neither out nor returned), as an
// import brings one: the same as insertLine but for the take-out date, which it must not have;
// it is never an open line. Throws Refused(NoInstrument) without an instrument and
// std::logic_error for a line with a take-out or return date (insertLine stores those).
qint64 insertLineWithoutDate(const Line &line, const Entered &inputPeople, QSqlDatabase db = Db::main());
// A new registration (D_ChuRuKuDengJi) with one line, as an import makes them: the line under
// the checks of insertLine, or of insertLineWithoutDate when it has no take-out date. On
// PostgreSQL both go in one statement. Returns the line's key.
struct Registration {
    QVariant number, date, department, borrower, phone;   // DengJiNum, DengJiRiQi, JieYongBuMen, JieYongRen, JieYongLinkmanTel
};
qint64 insertWithRegistration(const Registration &registration, const Line &line, const Entered &inputPeople,
                              QSqlDatabase db = Db::main());
// Changes a line's instrument, dates, places and returner under the same checks; a line that is
// gone throws Refused(LineGone).
void updateLine(const QVariant &lineId, const Line &line, const Entered &inputPeople, QSqlDatabase db = Db::main());
// Books the return of an open line; a line already returned (or gone) is left alone: false.
// A return day before the take-out day throws Refused. Without a returner the stored one stays.
bool bookReturn(const QVariant &lineId, const QDateTime &when, const std::optional<QString> &returner,
                QSqlDatabase db = Db::main());
// Deletes a registration with its lines, its row locked first so that no line is added to it
// meanwhile; false when it was gone already.
bool deleteRegistration(const QVariant &registration, QSqlDatabase db = Db::main());
// The instrument whose unified code is the scanned text (the scanner's suffix and blanks
// dropped, compared as codes compare), found by the code index; 0 when none.
int instrumentByCode(const QString &scanned, QSqlDatabase db = Db::main());
// The first open line of the instrument (by key), optionally on one registration; invalid when none.
QVariant openLineOf(int instrument, const QVariant &registration = QVariant(), QSqlDatabase db = Db::main());

// Takes a return back (the line is out again); refused when the instrument is out meanwhile.
bool undoReturn(const QVariant &lineId, QSqlDatabase db = Db::main());

}
