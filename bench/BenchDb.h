#pragma once
// Shared by the bench programs: the --sqlite / --pg target and how to reach it.
#include "data/Db.h"
#include "data/Sql.h"
#include "core/DateRules.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

namespace bench {

struct Target {
    Dialect dialect = Dialect::Sqlite;
    QString sqliteFile;   // --sqlite FILE
    QString pgConnInfo;   // --pg CONNINFO, as libpq reads it
};

// Splits a libpq key=value conninfo ("host=h port=5432 dbname='my db'") into a connection spec.
// Keys ConnectionSpec has no field for go to the driver's options, where libpq reads them again.
inline ConnectionSpec pgSpec(const QString &connInfo)
{
    ConnectionSpec s;
    s.dialect = Dialect::Postgres;
    QStringList extra;
    int i = 0;
    const int n = connInfo.size();
    while (i < n) {
        while (i < n && connInfo.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const int eq = connInfo.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            throw std::invalid_argument("conninfo: expected key=value");
        const QString key = connInfo.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && connInfo.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && connInfo.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n && connInfo.at(i) != QLatin1Char('\'')) {
                if (connInfo.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += connInfo.at(i++);
            }
            if (i >= n)
                throw std::invalid_argument("conninfo: unterminated quote");
            ++i;
        } else {
            while (i < n && !connInfo.at(i).isSpace()) {
                if (connInfo.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += connInfo.at(i++);
            }
        }
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.userName = value;
        else if (key == QLatin1String("password"))
            s.password = value;
        else if (key == QLatin1String("dbname"))
            s.databaseName = value;
        else if (!value.contains(QLatin1Char(';')))
            extra << key + QLatin1Char('=') + value;
        else
            throw std::invalid_argument("conninfo: ';' in the value of " + key.toStdString());
    }
    if (s.databaseName.isEmpty())
        s.databaseName = s.userName.isEmpty() ? QStringLiteral("postgres") : s.userName;
    s.options = extra.join(QLatin1Char(';'));
    return s;
}

inline ConnectionSpec spec(const Target &t)
{
    if (t.dialect == Dialect::Postgres)
        return pgSpec(t.pgConnInfo);
    ConnectionSpec s;
    s.sqlitePath = t.sqliteFile;
    return s;
}

// Takes "--sqlite FILE" or "--pg CONNINFO" at args[i]; true when it was one of them.
inline bool takeTarget(const QStringList &args, int &i, Target &t, bool &given)
{
    const QString &a = args.at(i);
    if (a != QLatin1String("--sqlite") && a != QLatin1String("--pg"))
        return false;
    if (i + 1 >= args.size())
        throw std::invalid_argument(a.toStdString() + " needs a value");
    if (given)
        throw std::invalid_argument("give one of --sqlite and --pg, once");
    given = true;
    if (a == QLatin1String("--sqlite")) {
        t.dialect = Dialect::Sqlite;
        t.sqliteFile = args.at(++i);
    } else {
        t.dialect = Dialect::Postgres;
        t.pgConnInfo = args.at(++i);
    }
    return true;
}

// The target of a timed run must exist: one was given, and a SQLite file is there.
inline void requireExistingTarget(const Target &t, bool given)
{
    if (!given)
        throw std::invalid_argument("give --sqlite FILE or --pg CONNINFO");
    if (t.dialect == Dialect::Sqlite && !QFileInfo::exists(t.sqliteFile))
        throw std::invalid_argument(t.sqliteFile.toStdString() + " not found");
}

// --statements: the shell's statements are printed to stderr with their times.
inline bool &showStatements()
{
    static bool on = false;
    return on;
}

inline void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline void err(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

// The best-of count of a timed run: --runs N, 3 unless given.
inline int &runs()
{
    static int n = 3;
    return n;
}

// Reads a timed run's arguments: the target (which must exist), -h / --help, --statements,
// --runs N, and the run's own options through `option` (may be empty), which takes the option at
// args[i] (and its value, advancing i) and returns false for one it does not know. -1 to go on,
// else the exit code (usage was printed).
inline int readTimedRunArgs(const QStringList &args, const QString &name, Target &target,
                            const std::function<bool(const QStringList &args, int &i)> &option,
                            const std::function<void()> &usage)
{
    bool given = false;
    try {
        for (int i = 1; i < args.size(); ++i) {
            if (takeTarget(args, i, target, given))
                continue;
            const QString &a = args.at(i);
            if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
                usage();
                return 0;
            }
            if (a == QLatin1String("--statements")) {
                showStatements() = true;
                continue;
            }
            if (a == QLatin1String("--runs") && i + 1 < args.size()) {
                runs() = std::max(1, args.at(++i).toInt());
                continue;
            }
            if (!option || !option(args, i))
                throw std::invalid_argument("unknown argument " + a.toStdString());
        }
        requireExistingTarget(target, given);
    } catch (const std::exception &e) {
        err(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(e.what())));
        usage();
        return 2;
    }
    return -1;
}


// ---------------------------------------------------------------------------------------------
// The window's own SQL in the database's own shell

// One statement as a window ran it.
struct Statement {
    QString text;
    SqlParams params;
    qint64 atNs = 0;   // when it was run, on the capture's clock
};

// Collects the SELECTs that Sql runs on this thread while it lives: the window's reads of one
// step, to be replayed in the shell. Writes are left out (the shell must not change the data).
class Capture {
public:
    Capture()
    {
        clock.start();
        setSqlObserver([this](const QString &text, const SqlParams &params, const QSqlDatabase &) {
            const QString t = text.trimmed();
            if (t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
                statements.push_back({text, params, clock.nsecsElapsed()});
        });
    }
    ~Capture() { setSqlObserver({}); }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    std::vector<Statement> statements;
    QElapsedTimer clock;
};

// The statement with its values written in as literals, as a user would type it into the shell.
inline QString withLiterals(const Statement &s, Dialect d)
{
    std::vector<SqlParam> ps(s.params.begin(), s.params.end());
    // Longer names first, so :Day is not taken out of :DayAfter.
    std::sort(ps.begin(), ps.end(), [](const SqlParam &a, const SqlParam &b) { return a.first.size() > b.first.size(); });
    QString out = s.text;
    for (const SqlParam &p : ps) {
        const QVariant v = Sql::toDb(p.second, d);
        QString lit;
        if (v.isNull() || !v.isValid())
            lit = QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::Bool)
            lit = d == Dialect::Postgres ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                         : (v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
                 || v.typeId() == QMetaType::Double)
            lit = v.toString();
        else
            lit = QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        QString name = p.first.startsWith(QLatin1Char(':')) ? p.first : QLatin1Char(':') + p.first;
        out.replace(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("(?![A-Za-z0-9_])")), lit);
    }
    return out;
}

// One long-lived sqlite3 or psql process fed statements on its input; each is timed by the
// shell itself (.timer / \timing), its rows formatted and thrown away (.output / \o /dev/null).
class WarmShell {
public:
    explicit WarmShell(const Target &t) : m_dialect(t.dialect)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_p.setProcessEnvironment(env);
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        if (t.dialect == Dialect::Sqlite) {
            // Line-buffered, so each timing line arrives as its statement ends.
            m_p.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("sqlite3"), QStringLiteral("-batch"),
                                                 QStringLiteral("-bail"), t.sqliteFile});
            send(QStringLiteral(".output /dev/null\n.timer on\n"));
        } else {
            m_p.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                                               QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), t.pgConnInfo});
            // The same planner setting as our connection.
            send(QStringLiteral("SET jit = off;\n\\o /dev/null\n\\timing on\n"));
        }
        if (!m_p.waitForStarted(10000))
            throw std::runtime_error("the shell did not start");
    }
    ~WarmShell()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(5000))
            m_p.kill();
    }
    WarmShell(const WarmShell &) = delete;
    WarmShell &operator=(const WarmShell &) = delete;

    // Milliseconds the shell took for one statement.
    double time(const QString &sql)
    {
        QString text = sql.trimmed();
        if (!text.endsWith(QLatin1Char(';')))
            text += QLatin1Char(';');
        send(text.replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\n'));
        for (;;) {
            while (m_p.canReadLine()) {
                const QString line = QString::fromUtf8(m_p.readLine()).trimmed();
                if (m_dialect == Dialect::Sqlite && line.startsWith(QLatin1String("Run Time: real ")))
                    return line.mid(15).section(QLatin1Char(' '), 0, 0).toDouble() * 1000;
                if (m_dialect == Dialect::Postgres && line.startsWith(QLatin1String("Time: ")))
                    return line.mid(6).section(QLatin1Char(' '), 0, 0).toDouble();
            }
            if (m_p.state() != QProcess::Running || !m_p.waitForReadyRead(600000))
                throw std::runtime_error("shell: " + QString::fromUtf8(m_p.readAllStandardError()).toStdString()
                                         + " in: " + sql.left(300).toStdString());
        }
    }
    double time(const Statement &s) { return time(withLiterals(s, m_dialect)); }
    // The sum over a step's statements; with showStatements() each is printed with its time.
    double time(const std::vector<Statement> &all)
    {
        double sum = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const Statement &s = all[i];
            const double t = time(s);
            // Ours: from this statement to the next one, the work between them included.
            if (showStatements())
                err(QStringLiteral("  %1 ms (ours until the next %2 ms)  %3").arg(t, 8, 'f', 1)
                        .arg(i + 1 < all.size() ? QString::number((all[i + 1].atNs - s.atNs) / 1e6, 'f', 1) : QStringLiteral("-"))
                        .arg(withLiterals(s, m_dialect).simplified()));
            sum += t;
        }
        return sum;
    }

private:
    void send(const QString &text)
    {
        m_p.write(text.toUtf8());
        m_p.waitForBytesWritten(-1);
    }
    Dialect m_dialect;
    QProcess m_p;
};

// Peak resident memory since the last reset, in MB (the kernel's high-water mark of this process).
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
inline double peakMemoryMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// One timed step beside the shell's time for the same statements.
struct StepResult {
    QString name;
    int rows = 0;
    double ours = std::numeric_limits<double>::max();
    double shell = std::numeric_limits<double>::max();
    int statements = 0;
    double peakMb = 0;
    double first = -1;     // ours on the first run, the window just opened
    double limitMs = 0;    // the absolute goal of a step a user waits on; 0: none
    // Best of the runs, each side on its own.
    void take(double oursMs, double shellMs, int n, int rowCount)
    {
        if (first < 0)
            first = oursMs;
        ours = std::min(ours, oursMs);
        shell = std::min(shell, shellMs);
        statements = n;
        rows = rowCount;
    }
    // The first run's peak is the step's own; later runs start from what earlier steps left
    // mapped, so the lowest is kept.
    void takePeak(double mb) { peakMb = peakMb > 0 ? std::min(peakMb, mb) : mb; }
    double ratio() const { return ours / std::max(shell, 0.001); }
    // Where the shell needs 100 ms or more, at most 1.5 times its time; below, at most 100 ms more.
    bool withinGoal() const { return shell >= 100 ? ratio() <= 1.5 : ours <= shell + 100; }
    // The first run and the best both under the absolute goal.
    bool withinLimit() const { return limitMs <= 0 || (first < limitMs && ours < limitMs); }
    bool ok() const { return withinGoal() && withinLimit(); }
};

// The absolute goal of a step a user waits on: 1 s on a register of more than 100,000
// instruments (1,000,000 in the figures), 0.3 s up to 100,000.
inline double absoluteLimitMs(int instruments)
{
    return instruments > 100000 ? 1000 : 300;
}

// Lets a window paint what it shows, as a user would see it, and deletes what it let go.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times one run of a step: `act` (returns the rows it listed), the step's peak memory, and the
// shell's time for the SELECTs it ran; the best run of each side is kept in `s`.
inline void timeRun(WarmShell &shell, StepResult &s, const std::function<int()> &act)
{
    resetPeakMemory();
    Capture cap;
    QElapsedTimer t;
    t.start();
    const int rows = act();
    const double ours = t.nsecsElapsed() / 1e6;
    s.takePeak(peakMemoryMb());
    const std::vector<Statement> statements = cap.statements;
    if (showStatements())
        err(QStringLiteral("%1: ours %2 ms").arg(s.name).arg(ours, 0, 'f', 1));
    s.take(ours, shell.time(statements), int(statements.size()), rows);
}

inline void printHeader()
{
    out(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10").arg(QStringLiteral("step"), -26).arg(QStringLiteral("rows"), 8)
            .arg(QStringLiteral("first ms"), 10).arg(QStringLiteral("best ms"), 10).arg(QStringLiteral("shell ms"), 10)
            .arg(QStringLiteral("stmts"), 6).arg(QStringLiteral("ratio"), 7).arg(QStringLiteral("peak MB"), 8)
            .arg(QStringLiteral("goal"), 5).arg(QStringLiteral("limit"), 10));
}

// The ratio goal beside the absolute one ("-" for a step without).
inline void print(const StepResult &s)
{
    const QString limit = s.limitMs > 0 ? QStringLiteral("%1 %2").arg(s.limitMs, 0, 'f', 0)
                                              .arg(s.withinLimit() ? QStringLiteral("ok") : QStringLiteral("OVER"))
                                        : QStringLiteral("-");
    out(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10").arg(s.name, -26).arg(s.rows, 8).arg(s.first, 10, 'f', 1)
            .arg(s.ours, 10, 'f', 1).arg(s.shell, 10, 'f', 1).arg(s.statements, 6).arg(s.ratio(), 7, 'f', 2)
            .arg(s.peakMb, 8, 'f', 1).arg(s.withinGoal() ? QStringLiteral("ok") : QStringLiteral("OVER"), 5).arg(limit, 10));
}

}
