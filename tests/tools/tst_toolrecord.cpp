/*
 * Checks the rules of the tool and fixture register against a real database, on SQLite and on
 * PostgreSQL. Each test opens a database, fills the dictionaries, puts records in directly through
 * tool(), and then edits through a Register, which joins a DataSet to its ToolRecordRules. Saving
 * goes through rules->post(), so checks, record write and history rows are exercised together, and
 * the outcome is read back by plain SQL. Message boxes are answered by a ScriptedPrompt, whose
 * answers have to be queued before the call that asks. Detail lists reach the register through the
 * callbacks of Register::host().
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "ToolFixture.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "tools/ToolQueries.h"
#include "tools/ToolDetails.h"
#include "tools/ToolRecord.h"
#include "common/Sys_Functions.h"
#include <QtTest>
#include <memory>

using namespace toolfixture;

namespace {

// Compared word for word in the tests, so the early check, the unique index and the check inside
// the write all have to end in this same message.
const QString Taken = QStringLiteral("该设备编码已存在,请重新输入!");

// The register's record set of a kind, with the rules on it.
struct Register {
    // Declared before the rules, which are given its address: members are destroyed in reverse
    // order, so the rules go first.
    DataSet ds;
    std::unique_ptr<ToolRecordRules> rules;
    QStringList shown;   // the fields the rules asked the host to show

    // Sets up select, order, update table and field types, installs the rules' hooks and then
    // opens, so the first row loaded already meets a fully prepared set. The callbacks capture
    // this, so a Register has to stay where it was built.
    explicit Register(int kind)
    {
        ds.setSql(ToolQueries::recordSelect(kind));
        ds.setOrderBy(ToolQueries::recordOrder());
        ds.setUpdateTable(QStringLiteral("D_BiaoZhunWuZhi"), QStringLiteral("BianHao"), true);
        ds.setFieldType(QStringLiteral("JiLiang"), FieldType::Bool);
        ds.setFieldType(QStringLiteral("IsNoInfoCar"), FieldType::Bool);
        rules = std::make_unique<ToolRecordRules>(&ds, kind);
        rules->installPostHooks();
        rules->showField = [this](const QString &f) { shown << f; };
        ds.open();
    }
    // A failing QVERIFY returns from this helper and not from the test that called it; the test is
    // marked as failed but runs on.
    void locate(int key) { QVERIFY(ds.locate(QStringLiteral("BianHao"), key)); }

    // The detail sets as the register holds them: following the current record.
    ToolDetailSets::Host host()
    {
        ToolDetailSets::Host h;
        // Gives an invalid QVariant when the set is closed or empty or the record is still being
        // inserted, since in those cases there is no stored key for a detail row to point to. It
        // is worked out on each call, so the key appears as soon as the record has been posted.
        h.recordKey = [this] {
            return ds.isOpen() && !ds.isEmpty() && ds.state() != DataSet::Insert ? ds.value(QStringLiteral("BianHao")) : QVariant();
        };
        h.recordEditing = [this] { return ds.isEditing(); };
        // Exceptions from post() pass through here, which is how a refused record also refuses the
        // detail row that asked for it.
        h.postRecord = [this] { rules->post(); };
        h.showField = [this](const QString &f) { shown << f; };
        return h;
    }
};

// Midnight of the given day, the form in which the tests write dates and expect them back.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Lets a test store duplicate codes, or reach the write with no index to stop it.
void dropCodeIndex()
{
    Sql::execute(QStringLiteral("DROP INDEX ux_D_BiaoZhunWuZhi_Code"));
}

bool hasCodeIndex()
{
    // PostgreSQL folds unquoted names to lower case, so the index has to be looked up in that
    // spelling; to_regclass gives NULL for a name that does not exist instead of raising an error.
    if (Db::isPostgres())
        return Sql::scalar(QStringLiteral("SELECT to_regclass('ux_d_biaozhunwuzhi_code') IS NOT NULL")).toBool();
    // SQLite keeps the name as it was written, and this comparison respects case, so the spelling
    // must match that of the index.
    return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'ux_D_BiaoZhunWuZhi_Code'")).toInt() == 1;
}

}

// QtTest runs each private slot as a test; a slot ending in _data fills the table of rows for the
// slot of the same name, which then runs once per row.
class TestToolRecord : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test row. The name set here is the one calibrationHistory expects in
    // LuRuYuan of a new record.
    void init() { SetCurrentZhangHao(QStringLiteral("Admin")); }

    // A code is unique over tools and fixtures together, compared trimmed and without ASCII case;
    // a refused record keeps its input and nothing is added. The empty code is no code.
    void codeOverBothKinds_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("existingKind");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("newKind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: fixture coded like a tool", be) << b << 1 << "GJ-001" << 2 << "GJ-001" << true;
            QTest::addRow("%s: tool coded like a fixture", be) << b << 2 << "JJ-7" << 1 << "JJ-7" << true;
            // The typed code starts with a blank and ends with an ideographic space (U+3000).
            // Trimmed it is "GJ-001", which equals the stored "gj-001" once case is ignored, so
            // trimming plain blanks alone would let it through.
            QTest::addRow("%s: case and blanks", be) << b << 1 << "gj-001" << 2 << QString::fromUtf8(" GJ-001\u3000") << true;
            // "GJ-0010" begins with "GJ-001" but is a different code, so the comparison has to
            // cover the whole text and not a prefix.
            QTest::addRow("%s: another code", be) << b << 1 << "GJ-001" << 2 << "GJ-0010" << false;
            // Two records without a code have to coexist, so both the check and the index must
            // leave empty codes out.
            QTest::addRow("%s: both empty", be) << b << 1 << "" << 2 << "" << false;
        }
    }
    void codeOverBothKinds()
    {
        QFETCH(int, existingKind);
        QFETCH(QString, existing);
        QFETCH(int, newKind);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        TESSALY_OPEN_DB(db);
        dictionaries();
        tool(existingKind, existing);
        ScriptedPrompt prompt;
        Register r(newKind);
        r.ds.append();
        // The name has to be filled, because a missing name is refused first and with a different
        // message.
        r.ds.setValue(QStringLiteral("WuZhiMingCheng"), 2);
        r.ds.setValue(QStringLiteral("WuZhiBianHao"), typed);
        if (refused) {
            // The answer is queued before post(), because the message appears while post() is
            // still running.
            prompt.form(true);
            QVERIFY_THROWS_EXCEPTION(SilentAbort, r.rules->post());
            QCOMPARE(prompt.texts(), QStringList{Taken});
            QCOMPARE(r.shown, QStringList{"WuZhiBianHao"});
            QCOMPARE(r.ds.state(), DataSet::Insert);
            // The code is still as typed, blanks included: trimming serves the comparison and does
            // not rewrite the input of a refused record.
            QCOMPARE(r.ds.value("WuZhiBianHao").toString(), typed);
            QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi"), 1);
        } else {
            r.rules->post();
            QVERIFY(prompt.calls.isEmpty());
            // The test does not set TaiZhangType itself, so finding the row under newKind shows
            // that the rules filled it in. The record put in beforehand is of the other kind and
            // is not counted.
            QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi WHERE TaiZhangType = :k", {{":k", newKind}}), 1);
        }
    }

    // Saving a record without changing its code passes, although the code is its own; changing
    // it to another record's code is refused.
    void unchangedCodeOnSave_data() { TestDb::addBackends(); }
    void unchangedCodeOnSave()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        const int own = tool(1, "GJ-001");
        tool(2, "JJ-001");
        ScriptedPrompt prompt;
        Register r(1);
        r.locate(own);
        // A change to some other field gives the save something to write while the code stays the
        // same; the check has to leave the record's own row out of its search.
        r.ds.setValue(QStringLiteral("XingHaoGuiGe"), QStringLiteral("M8"));
        r.rules->post();
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(Sql::scalar("SELECT XingHaoGuiGe FROM D_BiaoZhunWuZhi WHERE BianHao = :k", {{":k", own}}).toString(), "M8");

        // The other record is a fixture coded "JJ-001", so this covers the other kind and the
        // other case on an edit as well as on a new record.
        r.ds.setValue(QStringLiteral("WuZhiBianHao"), QStringLiteral("jj-001"));
        prompt.form(true);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, r.rules->post());
        QCOMPARE(prompt.texts(), QStringList{Taken});
        // The refused edit has not reached the table; the stored code is the old one.
        QCOMPARE(Sql::scalar("SELECT WuZhiBianHao FROM D_BiaoZhunWuZhi WHERE BianHao = :k", {{":k", own}}).toString(), "GJ-001");
    }

    // A dictionary name leads to its key (the calibration-body chooser hands back a name); a
    // name that is not there to none.
    void keysOfNames_data() { TestDb::addBackends(); }
    void keysOfNames()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        QCOMPARE(ToolQueries::keyOf(ToolQueries::calibrationBodies(), QStringLiteral("市计量所")).toInt(), 2);
        // An unknown name gives an invalid QVariant and not some number, so a caller can tell "not
        // found" from a key.
        QVERIFY(!ToolQueries::keyOf(ToolQueries::calibrationBodies(), QStringLiteral("无此单位")).isValid());
        QCOMPARE(ToolQueries::nameOf(ToolQueries::toolStates(), 2), QStringLiteral("可控"));
        // A null key, as in a record whose state was not chosen, gives an empty name.
        QCOMPARE(ToolQueries::nameOf(ToolQueries::toolStates(), QVariant()), QString());
    }

    // A record without a name is refused before anything else.
    void nameRequired_data() { TestDb::addBackends(); }
    void nameRequired()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        ScriptedPrompt prompt;
        Register r(1);
        r.ds.append();
        // Only the code is filled in. It is free, so the missing name is the one reason left for
        // refusing.
        r.ds.setValue(QStringLiteral("WuZhiBianHao"), QStringLiteral("GJ-9"));
        prompt.form(true);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, r.rules->post());
        QCOMPARE(prompt.texts(), QStringList{"设备名称不能为空！"});
        QCOMPARE(r.shown, QStringList{"WuZhiMingCheng"});
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi"), 0);
    }

    // Another user stores the same code between the check and the write: the index (or, where a
    // database has none yet, the check inside the write) refuses it and nothing of this record
    // is stored, its history row included.
    void codeTakenMeanwhile_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("index");
        for (int b = 0; b < 2; ++b) {
            QTest::addRow("%s: unique index", b ? "postgres" : "sqlite") << b << true;
            QTest::addRow("%s: no index yet", b ? "postgres" : "sqlite") << b << false;
        }
    }
    void codeTakenMeanwhile()
    {
        QFETCH(bool, index);
        TESSALY_OPEN_DB(db);
        dictionaries();
        // With the index gone, the check inside the write is what has to catch the duplicate.
        if (!index)
            dropCodeIndex();
        ScriptedPrompt prompt;
        Register r(2);
        // The installed hook is copied before it is replaced, so the new one can still call it;
        // calling r.ds.beforePost from inside the new hook would call itself without end.
        DataSet::Hook checks = r.ds.beforePost;
        r.ds.beforePost = [checks](DataSet &ds) {
            // The order makes the race: the check passes while the code is free, and the other
            // record is stored right after it. The other way round, the early check would refuse
            // and the write would not be reached.
            checks(ds);
            tool(1, QStringLiteral("GJ-5"));
        };
        r.ds.append();
        r.ds.setValue(QStringLiteral("WuZhiMingCheng"), 1);
        r.ds.setValue(QStringLiteral("WuZhiBianHao"), QStringLiteral("GJ-5"));
        // With a date set, a history row is due too, so the count of zero at the end says
        // something about the rollback.
        r.ds.setValue(QStringLiteral("JianDingRiQi"), day(2025, 3, 1));
        prompt.form(true);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, r.rules->post());
        QCOMPARE(prompt.texts(), QStringList{Taken});
        QCOMPARE(r.ds.state(), DataSet::Insert);
        // The one row left is the tool stored by the hook. It survives, so it lies outside what
        // the failed write rolls back.
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi"), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi WHERE TaiZhangType = 2"), 0);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi"), 0);
    }

    // A changed calibration date adds exactly one history row with the body's name; saving it
    // again unchanged adds none. A new record with a date adds its row on the first save.
    void calibrationHistory_data() { TestDb::addBackends(); }
    void calibrationHistory()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        // The record starts with an older date and body 1, so the edit below changes a date that
        // was already there.
        const int key = tool(1, "GJ-001", 1, {{"JianDingRiQi", day(2024, 3, 1)}, {"JianDingBuMen", 1}});
        ScriptedPrompt prompt;
        Register r(1);
        r.locate(key);
        r.ds.setValue(QStringLiteral("JianDingRiQi"), day(2025, 3, 1));
        r.rules->post();
        // lastAdded() tells which history rows the latest post() wrote; the next save sets it
        // anew, as the false further down shows.
        QVERIFY(r.rules->lastAdded().calibration);
        Sql q;
        q.exec(QStringLiteral("SELECT SBBH, JianDingRiQi, JianDingDanWei FROM C_B_JianDingRiQi"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), key);
        QCOMPARE(sqlDateTime(q.value(1)), day(2025, 3, 1));
        // The record holds the body as key 1, but the history row holds its name, which therefore
        // has to be looked up during the save.
        QCOMPARE(q.value(2).toString(), QStringLiteral("省计量院"));
        QVERIFY(!q.next());

        // Another field is changed so that a write does take place; the date is the same as
        // stored, so no second history row may follow.
        r.ds.setValue(QStringLiteral("BeiZhu"), QStringLiteral("复检"));
        r.rules->post();
        QVERIFY(!r.rules->lastAdded().calibration);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi"), 1);

        r.ds.append();
        r.ds.setValue(QStringLiteral("WuZhiMingCheng"), 2);
        r.ds.setValue(QStringLiteral("WuZhiBianHao"), QStringLiteral("GJ-002"));
        r.ds.setValue(QStringLiteral("JianDingRiQi"), day(2025, 3, 1));
        r.rules->post();
        // The key is made by the database on insert and has to be back in the data set after
        // post(), since the history row and the detail lists refer to it.
        const int added = r.ds.value(QStringLiteral("BianHao")).toInt();
        QVERIFY(added > key);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi WHERE SBBH = :k", {{":k", added}}), 1);
        QVERIFY(prompt.calls.isEmpty());
        // What a new record gets by itself.
        q.exec(QStringLiteral("SELECT TaiZhangType, LuRuYuan, JiLiang, IsNoInfoCar, LuRuRiQi FROM D_BiaoZhunWuZhi WHERE BianHao = :k"),
               {{":k", added}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Admin"));
        QVERIFY(sqlBool(q.value(2)));
        QVERIFY(!sqlBool(q.value(3)));
        // The entry date is today at midnight, without the time of day.
        QCOMPARE(sqlDateTime(q.value(4)), QDateTime(QDate::currentDate(), QTime(0, 0)));
    }

    // The borrow row only for a borrowing while the state is "借出"; choosing "可控" clears the
    // borrower and the borrow date.
    void borrowHistory_data()
    {
        // States are dictionary keys: 1 is "借出", 2 is "可控" and 3 is in use. stateFirst says
        // whether the state is set before or after borrower and date.
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("stateFirst");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("borrowRows");
        QTest::addColumn<bool>("cleared");
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: lent out", be) << b << false << 1 << 1 << false;
            QTest::addRow("%s: 可控 chosen after the borrowing", be) << b << false << 2 << 0 << true;
            // The clearing is tied to the moment "可控" is chosen. A borrower typed afterwards
            // therefore stays in the record, yet gives no history row, because the state is not 1.
            QTest::addRow("%s: borrowing entered while 可控", be) << b << true << 2 << 0 << false;
            QTest::addRow("%s: in use", be) << b << false << 3 << 0 << false;
        }
    }
    void borrowHistory()
    {
        QFETCH(bool, stateFirst);
        QFETCH(int, state);
        QFETCH(int, borrowRows);
        QFETCH(bool, cleared);
        TESSALY_OPEN_DB(db);
        dictionaries();
        // Starting from state 3 makes the choice of 1 or 2 a real change of the field.
        const int key = tool(1, "GJ-001", 1, {{"ZhuangTai", 3}});
        ScriptedPrompt prompt;
        Register r(1);
        r.locate(key);
        if (stateFirst)
            r.ds.setValue(QStringLiteral("ZhuangTai"), state);
        r.ds.setValue(QStringLiteral("JieYongRen"), QStringLiteral("张三"));
        r.ds.setValue(QStringLiteral("JieYongRiQi"), day(2025, 4, 1));
        if (!stateFirst)
            r.ds.setValue(QStringLiteral("ZhuangTai"), state);
        // Looked at before the save: the fields are cleared as soon as the state is set, so the
        // user sees it at once.
        QCOMPARE(r.ds.value("JieYongRen").isNull(), cleared);
        QCOMPARE(r.ds.value("JieYongRiQi").isNull(), cleared);
        r.rules->post();
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JieYongJiLv"), borrowRows);
        if (borrowRows) {
            Sql q;
            q.exec(QStringLiteral("SELECT SBBH, JieYongRen, JieYongRiQi, GuiHuanRen, GuiHuanRiQi FROM C_B_JieYongJiLv"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), key);
            QCOMPARE(q.value(1).toString(), QStringLiteral("张三"));
            QCOMPARE(sqlDateTime(q.value(2)), day(2025, 4, 1));
            // The row opens a borrowing; who returned the tool and when stay null.
            QVERIFY(q.value(3).isNull());
            QVERIFY(q.value(4).isNull());
        }
        QCOMPARE(Sql::scalar("SELECT JieYongRen FROM D_BiaoZhunWuZhi WHERE BianHao = :k", {{":k", key}}).isNull(), cleared);
        QVERIFY(prompt.calls.isEmpty());
    }

    // A history row that cannot be written takes the record's change with it.
    void historyAndRecordTogether_data() { TestDb::addBackends(); }
    void historyAndRecordTogether()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        const int key = tool(1, "GJ-001", 1, {{"JianDingRiQi", day(2024, 3, 1)}});
        // Renaming the table makes the history insert fail in the database itself, after the
        // checks on the record have passed.
        Sql::execute(QStringLiteral("ALTER TABLE C_B_JianDingRiQi RENAME TO C_B_JianDingRiQi_gone"));
        ScriptedPrompt prompt;
        Register r(1);
        r.locate(key);
        r.ds.setValue(QStringLiteral("JianDingRiQi"), day(2025, 3, 1));
        // A database failure comes out as DbError, unlike a refusal by the rules, which has shown
        // its message and throws SilentAbort.
        QVERIFY_THROWS_EXCEPTION(DbError, r.rules->post());
        // The set stays in Edit, so the input is still there although the table keeps the old
        // date.
        QCOMPARE(r.ds.state(), DataSet::Edit);
        QCOMPARE(sqlDateTime(Sql::scalar("SELECT JianDingRiQi FROM D_BiaoZhunWuZhi WHERE BianHao = :k", {{":k", key}})),
                 day(2024, 3, 1));
    }

    // The next check date: the last calibration plus the cycle, less a day, clamped at month
    // ends; no cycle, or no date, leaves the stored date as it was.
    void nextCheckDate_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QVariant>("cycle");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("next");
        const QDate kept(2030, 1, 1);
        // Months are added first, with the day clamped, and then one day is taken off. From
        // 2023-01-31 one month gives 2023-02-28 and then 02-27. The order shows at 2023-12-01: one
        // month gives 2024-01-01 and then 12-31, while taking the day off first would give 12-30.
        // Within this function the array hides the helper rows().
        const struct {
            const char *name;
            QVariant cycle;
            QDate last, next;
        } rows[] = {
            {"mid-month", 12, QDate(2023, 5, 15), QDate(2024, 5, 14)},
            {"first of a month", 12, QDate(2023, 5, 1), QDate(2024, 4, 30)},
            {"first of December", 1, QDate(2023, 12, 1), QDate(2023, 12, 31)},
            {"into the next year", 1, QDate(2023, 12, 15), QDate(2024, 1, 14)},
            {"cycle 0", 0, QDate(2023, 7, 20), QDate(2023, 7, 19)},
            {"to leap February", 14, QDate(2023, 1, 1), QDate(2024, 2, 29)},
            {"to common February", 14, QDate(2022, 1, 1), QDate(2023, 2, 28)},
            {"31st into February", 1, QDate(2023, 1, 31), QDate(2023, 2, 27)},
            {"31st into leap February", 1, QDate(2024, 1, 31), QDate(2024, 2, 28)},
            {"31st into April", 1, QDate(2023, 3, 31), QDate(2023, 4, 29)},
            {"no cycle", QVariant(), QDate(2023, 5, 15), kept},
            {"no date", 12, QDate(), kept},
        };
        for (int b = 0; b < 2; ++b)
            for (const auto &row : rows)
                QTest::addRow("%s: %s", b ? "postgres" : "sqlite", row.name) << b << row.cycle << row.last << row.next;
    }
    void nextCheckDate()
    {
        QFETCH(QVariant, cycle);
        QFETCH(QDate, last);
        QFETCH(QDate, next);
        TESSALY_OPEN_DB(db);
        dictionaries();
        // The stored next date equals kept, so the rows without a cycle or a date can tell "left
        // alone" from "cleared".
        const int key = tool(1, "GJ-001", 1, {{"XiaCiJianDingRiQi", day(2030, 1, 1)}});
        Register r(1);
        r.locate(key);
        r.ds.setValue(QStringLiteral("JianDingZhouQi"), cycle);
        // An invalid date is passed as a null QVariant; a QVariant around an invalid QDateTime
        // would still count as a value.
        r.ds.setValue(QStringLiteral("JianDingRiQi"), last.isValid() ? QVariant(QDateTime(last, QTime(0, 0))) : QVariant());
        // Read from the data set without a save, since the date is worked out when a field is set.
        QCOMPARE(sqlDate(r.ds.value(QStringLiteral("XiaCiJianDingRiQi"))), next);
    }

    // Delete: the record and its three detail sets go in one transaction; another record's rows
    // stay. A failure rolls everything back and says "删除出错!".
    void deleteWithDetails_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("fails");
        for (int b = 0; b < 2; ++b) {
            QTest::addRow("%s: deleted", b ? "postgres" : "sqlite") << b << false;
            QTest::addRow("%s: scrapping rows cannot go", b ? "postgres" : "sqlite") << b << true;
        }
    }
    void deleteWithDetails()
    {
        QFETCH(bool, fails);
        TESSALY_OPEN_DB(db);
        dictionaries();
        const int a = tool(1, "GJ-001");
        const int b = tool(1, "GJ-002");
        // Both tools get the same three detail rows, so a delete that forgot to filter by key
        // would show in the counts for b.
        for (int k : {a, b}) {
            Sql::execute(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH, JianDingRiQi) VALUES (:k, :d)"), {{":k", k}, {":d", day(2024, 1, 1)}});
            Sql::execute(QStringLiteral("INSERT INTO C_B_JieYongJiLv (SBBH, JieYongRen) VALUES (:k, '张三')"), {{":k", k}});
            Sql::execute(QStringLiteral("INSERT INTO C_B_BaoFeiJiLv (SBBH, ShenQingRen) VALUES (:k, '李四')"), {{":k", k}});
        }
        if (fails)
            Sql::execute(QStringLiteral("ALTER TABLE C_B_BaoFeiJiLv RENAME TO C_B_BaoFeiJiLv_gone"));
        ScriptedPrompt prompt;
        Register r(1);
        r.locate(a);
        prompt.form(true);
        // The failing case shows a second box, the error message, which needs an answer of its
        // own.
        if (fails)
            prompt.form(true);
        // A failed delete is reported by the return value and the message; no exception reaches
        // the caller.
        QCOMPARE(r.rules->deleteCurrent(), !fails);
        QVERIFY(prompt.unexpected.isEmpty());
        QCOMPARE(prompt.calls.first().text, QStringLiteral("确定要删除设备编码为: \nGJ-001 的记录吗?"));
        // After a rollback each table still has its one row for a, otherwise none. The scrapping
        // table is counted only in the success branch, because in the other it no longer has this
        // name.
        const int left = fails ? 1 : 0;
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi WHERE BianHao = :k", {{":k", a}}), left);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi WHERE SBBH = :k", {{":k", a}}), left);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JieYongJiLv WHERE SBBH = :k", {{":k", a}}), left);
        if (fails) {
            QCOMPARE(prompt.texts().last(), QStringLiteral("删除出错!"));
            // The data set has to keep showing both records, in step with the rolled-back tables.
            QCOMPARE(r.ds.recordCount(), 2);
        } else {
            QCOMPARE(rows("SELECT COUNT(*) FROM C_B_BaoFeiJiLv WHERE SBBH = :k", {{":k", a}}), 0);
            QCOMPARE(rows("SELECT COUNT(*) FROM C_B_BaoFeiJiLv WHERE SBBH = :k", {{":k", b}}), 1);
            QCOMPARE(r.ds.recordCount(), 1);
        }
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi WHERE SBBH = :k", {{":k", b}}), 1);
    }

    // A detail row needs a stored record: a record being typed is stored first (its checks
    // refusing it refuse the row), no record at all says "请先输入台帐数据！". New rows carry the
    // record's key; a scrapping row starts as not approved.
    void detailRowsNeedTheRecord_data() { TestDb::addBackends(); }
    void detailRowsNeedTheRecord()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        // A global that append() and deleteCurrent() look at; it outlives the test, so each test
        // that needs it sets it.
        AllowEdit = true;
        ScriptedPrompt prompt;
        Register r(2);
        ToolDetailSets details(r.host());
        details.load(QVariant());
        prompt.form(true);
        // The register is empty, so the host offers neither a key nor a record being edited.
        // append() then shows its message and returns false instead of throwing.
        QVERIFY(!details.append(ToolDetailSets::Calibration));
        QCOMPARE(prompt.texts(), QStringList{"请先输入台帐数据！"});
        QCOMPARE(r.shown, QStringList{"WuZhiBianHao"});

        r.ds.append();
        r.ds.setValue(QStringLiteral("WuZhiBianHao"), QStringLiteral("JJ-1"));
        prompt.clear();
        prompt.form(true);
        // The record is in Insert and has no key yet, so append() first posts it through the host.
        // The name check refuses, and the SilentAbort comes out of append().
        QVERIFY_THROWS_EXCEPTION(SilentAbort, details.append(ToolDetailSets::Calibration));
        QCOMPARE(prompt.texts(), QStringList{"设备名称不能为空！"});

        // The refused record is still in Insert with its code, so adding the name is enough for
        // the next attempt.
        r.ds.setValue(QStringLiteral("WuZhiMingCheng"), 1);
        prompt.clear();
        QVERIFY(details.append(ToolDetailSets::Calibration));
        const int key = r.ds.value(QStringLiteral("BianHao")).toInt();
        QVERIFY(key > 0);
        DataSet *cal = details.dataSet(ToolDetailSets::Calibration);
        cal->setValue(QStringLiteral("JianDingRiQi"), day(2025, 5, 6));
        cal->setValue(QStringLiteral("JianDingJieGuo"), ToolQueries::calibrationResults().first());
        // The calibration row is still unsaved when a row is added to another list; postAll() then
        // stores both.
        QVERIFY(details.append(ToolDetailSets::Scrapping));
        details.dataSet(ToolDetailSets::Scrapping)->setValue(QStringLiteral("ShenQingRen"), QStringLiteral("李四"));
        details.postAll();
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi WHERE SBBH = :k AND JianDingJieGuo = '合格'", {{":k", key}}), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_BaoFeiJiLv WHERE SBBH = :k", {{":k", key}}), 1);
        QVERIFY(!sqlBool(Sql::scalar("SELECT IsNoPiFu FROM C_B_BaoFeiJiLv WHERE SBBH = :k", {{":k", key}})));
        QVERIFY(Sql::scalar("SELECT IsNoPiFu FROM C_B_BaoFeiJiLv WHERE SBBH = :k", {{":k", key}}).isValid());
        QVERIFY(prompt.calls.isEmpty());

        // Without the edit right nothing goes in or out.
        AllowEdit = false;
        // Without the right both calls return false without a message, although there is a stored
        // record and a calibration row to work on.
        QVERIFY(!details.append(ToolDetailSets::Borrow));
        QVERIFY(!details.deleteCurrent(ToolDetailSets::Calibration));
        AllowEdit = true;
        QVERIFY(prompt.calls.isEmpty());
    }

    // Deleting a detail row asks its own question; Cancel keeps the row. The close questions
    // come in list order, OK storing that list's input and Cancel dropping it.
    void detailDeleteAndCloseQuestions_data() { TestDb::addBackends(); }
    void detailDeleteAndCloseQuestions()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        AllowEdit = true;
        const int key = tool(1, "GJ-001");
        for (int i = 0; i < 2; ++i)
            Sql::execute(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH, JianDingRiQi) VALUES (:k, :d)"),
                         {{":k", key}, {":d", day(2024, 1, 1 + i)}});
        ScriptedPrompt prompt;
        Register r(1);
        ToolDetailSets details(r.host());
        details.load(key);
        QCOMPARE(details.dataSet(ToolDetailSets::Calibration)->recordCount(), 2);
        // The first answer is Cancel and the second OK, so the same question appears twice while
        // one row goes.
        prompt.form(false);
        QVERIFY(!details.deleteCurrent(ToolDetailSets::Calibration));
        prompt.form(true);
        QVERIFY(details.deleteCurrent(ToolDetailSets::Calibration));
        QCOMPARE(prompt.texts(), QStringList({"确定要删除当前检定记录吗?", "确定要删除当前检定记录吗?"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi"), 1);
        QCOMPARE(details.dataSet(ToolDetailSets::Calibration)->recordCount(), 1);
        QVERIFY(!details.deleteCurrent(ToolDetailSets::Borrow));   // empty: not even asked

        prompt.clear();
        QVERIFY(details.append(ToolDetailSets::Borrow));
        details.dataSet(ToolDetailSets::Borrow)->setValue(QStringLiteral("JieYongRen"), QStringLiteral("张三"));
        // Puts the cursor on the remaining stored row; setting a value there makes it an edit,
        // while the borrow list holds an insert.
        details.dataSet(ToolDetailSets::Calibration)->first();
        details.dataSet(ToolDetailSets::Calibration)->setValue(QStringLiteral("JianDingJieGuo"), QStringLiteral("不合格"));
        // The answers are used in the order of the questions: OK for calibration, Cancel for
        // borrowing, even though the borrow row was typed first.
        prompt.form(true).form(false);
        // Cancel drops the input but does not stop the closing, so the result is still true.
        QVERIFY(details.askSave());
        QCOMPARE(prompt.texts(), QStringList({"检定记录数据已更改，是/否保存？", "借用记录数据已更改，是/否保存？"}));
        QCOMPARE(Sql::scalar("SELECT JianDingJieGuo FROM C_B_JianDingRiQi").toString(), QStringLiteral("不合格"));
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JieYongJiLv"), 0);
    }

    // Deleting a row of one list leaves the unsaved rows of the others as typed; they are stored
    // with the next save. A row never stored is asked about too, and then dropped.
    void deleteKeepsOtherInput_data() { TestDb::addBackends(); }
    void deleteKeepsOtherInput()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        AllowEdit = true;
        const int key = tool(1, "GJ-001");
        Sql::execute(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH, JianDingRiQi) VALUES (:k, :d)"),
                     {{":k", key}, {":d", day(2024, 1, 1)}});
        ScriptedPrompt prompt;
        Register r(1);
        r.locate(key);
        ToolDetailSets details(r.host());
        details.load(key);
        QVERIFY(details.append(ToolDetailSets::Borrow));
        details.dataSet(ToolDetailSets::Borrow)->setValue(QStringLiteral("JieYongRen"), QStringLiteral("张三"));
        prompt.form(true);
        QVERIFY(details.deleteCurrent(ToolDetailSets::Calibration));
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi"), 0);
        // Still in Insert: the delete in the calibration list has neither stored nor dropped the
        // borrow row.
        QCOMPARE(details.dataSet(ToolDetailSets::Borrow)->state(), DataSet::Insert);
        details.postAll();
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JieYongJiLv WHERE SBBH = :k AND JieYongRen = '张三'", {{":k", key}}), 1);

        QVERIFY(details.append(ToolDetailSets::Scrapping));
        prompt.form(true);
        QVERIFY(details.deleteCurrent(ToolDetailSets::Scrapping));
        QCOMPARE(prompt.texts().last(), QStringLiteral("确定要删除当前报废/停用记录吗?"));
        // For a row that was not stored, deleting means ending the insert, so there is nothing to
        // remove from the table.
        QVERIFY(!details.dataSet(ToolDetailSets::Scrapping)->isEditing());
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_BaoFeiJiLv"), 0);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // A database that already holds a code twice still opens: the upgrade notes the duplicates
    // and leaves the index out, the register's own check guards, and a later open makes the
    // index once the duplicates are resolved.
    void upgradeWithDuplicates_data() { TestDb::addBackends(); }
    void upgradeWithDuplicates()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        // The index has to go first, or the duplicate below could not be stored. Setting the
        // version back to 4 then makes the next open run the tools step again.
        dropCodeIndex();
        // The schema version is kept in a table on PostgreSQL and in the file's user_version on
        // SQLite.
        if (Db::isPostgres())
            Sql::execute(QStringLiteral("UPDATE schema_version SET version = 4"));
        else
            Sql::execute(QStringLiteral("PRAGMA user_version = 4"));
        tool(1, QStringLiteral("A-1"));
        // " a-1" trimmed and without case equals "A-1", though the stored texts differ. "B-1" has
        // no partner and must not turn up in the note.
        const int dup = tool(2, QStringLiteral(" a-1"));
        tool(2, QStringLiteral("B-1"));
        QStringList notes;
        // The sink holds a reference to the local notes, so it has to be taken out again before
        // this function ends.
        Db::setLogSink([&notes](const QString &t) { notes << t; });
        Db::open(db.spec());
        QVERIFY(Db::schemaVersion(Db::main()) >= 5);   // the tools step ran (later steps may follow)
        // Both spellings of the duplicate go into a single note, quoted as stored, leading blank
        // included, so that they can be found in the data.
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains(QStringLiteral("“A-1”")) && notes.first().contains(QStringLiteral("“ a-1”")),
                 qPrintable(notes.first()));
        QVERIFY(!notes.first().contains(QStringLiteral("B-1")));
        QVERIFY(!hasCodeIndex());
        {
            // The inner block ends the Register and its open data set before the database is
            // opened again below.
            ScriptedPrompt prompt;
            Register r(1);
            r.ds.append();
            r.ds.setValue(QStringLiteral("WuZhiMingCheng"), 1);
            r.ds.setValue(QStringLiteral("WuZhiBianHao"), QStringLiteral("A-1"));
            prompt.form(true);
            QVERIFY_THROWS_EXCEPTION(SilentAbort, r.rules->post());
            QCOMPARE(prompt.texts(), QStringList{Taken});
        }
        // Renaming one of the pair to "A-2" leaves three different codes, so the index can now be
        // made.
        Sql::execute(QStringLiteral("UPDATE D_BiaoZhunWuZhi SET WuZhiBianHao = 'A-2' WHERE BianHao = :k"), {{":k", dup}});
        notes.clear();
        // The version is already past the tools step here, so making the index cannot depend on
        // that step alone; an open has to try again while the index is absent.
        Db::open(db.spec());
        Db::setLogSink({});
        QVERIFY(notes.isEmpty());
        QVERIFY(hasCodeIndex());
        // All three tools are still there: the upgrade removed none, and the refused save added
        // none.
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi"), 3);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
QTEST_MAIN(TestToolRecord)
#include "tst_toolrecord.moc"
