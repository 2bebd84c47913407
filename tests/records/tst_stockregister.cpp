/*
 * Drives the stock register, the borrow register and the scan-in window through their own widgets,
 * with simulated clicks and keys, and checks the outcome on screen and in the database. Rows go in
 * by direct SQL before a window opens, so the window loads them as stored data. ScriptedPrompt
 * answers the message boxes and dialogs: an answer is queued before the click that brings up its
 * box, and the recorded calls show afterwards what was asked. The tests run against SQLite and
 * PostgreSQL, and the account set by instruments() decides what the windows allow.
 */
#include "EquipmentFixture.h"
#include "PdfText.h"
#include "PreviewDriver.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/Sys_Functions.h"
#include "core/Gbk.h"
#include "data/DataSet.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "core/AppDirs.h"
#include "records/Add_ChuRuKuJiLu_Frm.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include "records/TaiZhang_JieYongGuiHuanJiLu_Frm.h"
#include "records/TaiZhang_ScanCodeForRuKu_Frm.h"
#include "widgets/NullableDateEdit.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Midnight of the day the program starts, so offsets such as Today.addDays(-5) compare as whole
// days with the dates the windows store.
const QDateTime Today(QDate::currentDate(), QTime(0, 0));
// The prefix of a proposed number: 15 March 2025 gives "2025-03-", and the tests append three
// digits to get "2025-03-001".
QString month(const QDate &d = QDate::currentDate()) { return d.toString("yyyy-MM-"); }

// Closes what a test leaves open. As a local object it also acts when a failing QCOMPARE returns
// early from the test, so a window showing the old rows cannot live on into the next one.
struct RegisterGuard {
    ~RegisterGuard()
    {
        // The accessor can give null: failures() and borrow(), for example, never open this
        // window, and scanIn() does so only in its last part.
        if (TTaiZhang_ChuRuKuJiLu_Form *f = TaiZhang_ChuRuKuJiLu_Form())
            f->freeNow();
        // Deleting a window takes its popups along: hold them by guarded pointers.
        QList<QPointer<QWidget>> tops;
        for (QWidget *w : QApplication::topLevelWidgets())
            tops << w;
        // This delete is for windows on the heap. Tests that hold a borrow window as a local or in
        // a scoped pointer must declare it after the guard: locals go in reverse order, so such a
        // window is gone before this loop runs. The pointer is tested first because an earlier
        // delete may have cleared it.
        for (const QPointer<QWidget> &w : tops)
            if (w && (w->objectName() == "TTaiZhang_ScanCodeForRuKu_Form" || w->objectName() == "TTaiZhang_JieYongGuiHuanJiLu_Form"))
                delete w.data();
    }
};

// Numbered by the database, as the registers number them; returns the key.
int registration(const QString &number, const QDateTime &day, const QString &department = QString())
{
    // The key is left out so that the database assigns it. Rows written here therefore get rising
    // keys in the order of the calls, which the numbering cases depend on.
    Sql::execute("INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi, JieYongBuMen) VALUES (:n, :d, :b)",
                 {{":n", number}, {":d", day}, {":b", department}});
    // The highest key belongs to the row just written because nothing else inserts between the two
    // statements.
    return Sql::scalar("SELECT MAX(ChuRuKuDengJiID) FROM D_ChuRuKuDengJi").toInt();
}

// Stores a line that is still out: state 0 and no return date. Returned lines carry state 1 and a
// return date; print() inserts those itself.
void openLine(int registrationId, int instrument, const QDateTime &takeOut = Today)
{
    Sql::execute("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, YiQiZhuangTai) VALUES (:r, :i, :l, 0)",
                 {{":r", registrationId}, {":i", instrument}, {":l", takeOut}});
}

// Logs in and creates the instruments. The login has to come before a window opens, since an
// account without the right finds the buttons disabled, as borrow() shows with its guest. Keys
// match the codes (2 is A-002), and refuseLinesOf2() and the queries count on that. A-003 and
// A-004 share a name, so only the code tells them apart.
void instruments()
{
    SetCurrentZhangHao("Admin");
    category(1, 0, "电学");
    instrument(1, 1, "A-001", "万用表");
    instrument(2, 1, "A-002", "示波器");
    instrument(3, 1, "A-003", "电桥");
    instrument(4, 1, "A-004", "电桥");
}

// Opens the register through its public entry point and then fetches the window from the global
// accessor. Without arguments no particular registration is asked for; manyRegistrations() passes
// a key to land on one.
TTaiZhang_ChuRuKuJiLu_Form *openRegister(int key = -1, const QString &code = QString())
{
    TParaPack p;
    p.recordKey = key;
    p.scannedCode = code;
    OpenStockInOutRegister(p);
    return TaiZhang_ChuRuKuJiLu_Form();
}

// As a scanner types: the code, then its suffix CR LF (Return, then Enter), into the box the
// operator clicked when the focus was elsewhere.
void scanInto(QWidget *w, const char *box, const QString &code)
{
    QLineEdit *edit = child<QLineEdit>(w, box);
    // The click is left out when the box already has the focus, as it does after a scan, so that
    // following scans rely on the window keeping it there. An inactive window gets no click
    // either; the keys are sent straight to the box.
    if (edit->window()->isActiveWindow() && !edit->hasFocus())
        QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, code);
    QTest::keyClick(edit, Qt::Key_Return);
    // By now Return has handled the scan and a booked code has been cleared from the box. This
    // second key must not count as a blank scan: that would empty the status line, which scans()
    // still expects to read "已出库：A-001".
    QTest::keyClick(edit, Qt::Key_Enter);
}

// Reads the log of the current day, decoded from GBK. A missing file gives an empty string, so a
// search for a message fails as an ordinary check.
QString logText()
{
    QFile f(QDir(AppDirs::base()).filePath("log/TessalyLog" + QDate::currentDate().toString("yyyyMMdd") + ".txt"));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}

// The database refuses lines of instrument 2 (a broken disk, a constraint of another program).
void refuseLinesOf2()
{
    // PostgreSQL needs a function behind the trigger, while SQLite takes the condition and the
    // error in the trigger itself. RETURN NEW matters: a BEFORE row trigger that returns null
    // would silently drop the other instruments' lines as well. Both variants raise the same text,
    // which refusedLine() looks for in the log.
    if (Db::isPostgres()) {
        Sql::execute("CREATE FUNCTION refuse_line() RETURNS trigger AS $$ BEGIN IF NEW.SheBeiBianHao = 2 THEN "
                     "RAISE EXCEPTION 'line refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        Sql::execute("CREATE TRIGGER no_line BEFORE INSERT ON C_ChuRuKuJiLu FOR EACH ROW EXECUTE FUNCTION refuse_line()");
    } else {
        Sql::execute("CREATE TRIGGER no_line BEFORE INSERT ON C_ChuRuKuJiLu WHEN NEW.SheBeiBianHao = 2 "
                     "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    }
}
}

// QtTest runs the private slots as tests, once for each row supplied by the slot of the same name
// ending in _data. A row names a backend, in some tests combined with a case of its own.
class TestStockRegister : public QObject {
    Q_OBJECT
private slots:
    // Runs after every data row, also a failed one, so neither Admin nor the guest of borrow()
    // stays logged in for the next.
    void cleanup() { SetCurrentZhangHao(QString()); }

    // The number proposed for a new registration: the month's latest by key counted on, numbers
    // already stored skipped, a number not ending in three digits restarting the month, other
    // months not counted.
    void numbering_data()
    {
        // The value lists suffixes for the current month, stored from left to right. "X-9" is
        // stored as it stands, and "prev" marks the case with a number from the month before.
        TestDb::addBackends<QString>("stored", {{"empty", ""}, {"gap", "001,003"}, {"foreign", "001,X-9"}, {"last month", "prev"}});
    }
    void numbering()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(QString, stored);
        RegisterGuard guard;
        instruments();
        QString expected = month() + "001";
        if (stored == "prev") {
            // Last month's 007 has no bearing on this month, so the expected number stays at 001.
            registration(month(QDate::currentDate().addMonths(-1)) + "007", Today.addMonths(-1));
        } else if (!stored.isEmpty()) {
            for (const QString &n : stored.split(','))
                registration(n.startsWith("X") ? n : month() + n, Today);
            // With 001 and 003 stored the proposal is 004; the gap at 002 is not filled. With 001
            // and then X-9, the latest key holds X-9, so counting restarts at 001, finds it taken
            // and arrives at 002.
            expected = stored == "001,003" ? month() + "004" : month() + "002";
        }
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        click(w, "Tb_Add");
        QCOMPARE(child<QLineEdit>(w, "DBEd_DengJiNum")->text(), expected);
        QVERIFY(w->focusWidget() == nullptr || w->registrations()->state() == DataSet::Insert);
        click(w, "Tb_Save");
        // The saved registration has the highest key, so this reads what was really stored and not
        // what the box shows.
        QCOMPARE(Sql::scalar("SELECT DengJiNum FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID = (SELECT MAX(ChuRuKuDengJiID) "
                             "FROM D_ChuRuKuDengJi)").toString(),
                 expected);
        // No answer was scripted because none is needed: proposing and saving a number must not
        // open a box.
        QVERIFY(prompt.calls.isEmpty());
    }

    // Another user takes the proposed number meanwhile: a kept proposal is drawn anew at the
    // write; a typed number is trimmed, and a blank one or one already stored is refused.
    void numberAtWrite_data() { TestDb::addBackends(); }
    void numberAtWrite()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        click(w, "Tb_Add");
        QLineEdit *number = child<QLineEdit>(w, "DBEd_DengJiNum");
        QCOMPARE(number->text(), month() + "001");
        // Written after 001 was proposed and before the save. The box still holds the untouched
        // proposal 001, so the save has to move on to 002 without asking.
        registration(month() + "001", Today);   // the other user
        click(w, "Tb_Save");
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi WHERE DengJiNum = :n", {{":n", month() + "002"}}), 1);

        click(w, "Tb_Add");
        type(number, "   ");
        prompt.form(true);
        click(w, "Tb_Save");
        QCOMPARE(prompt.lastText(), S("登记编号不能为空，请输入！"));
        // A refused save leaves the new registration in Insert, which is why the next numbers can
        // be typed without pressing Tb_Add again.
        QCOMPARE(w->registrations()->state(), DataSet::Insert);
        // The same number that was replaced quietly as a proposal is refused once the user has
        // typed it.
        type(number, month() + "001");
        prompt.form(true);
        click(w, "Tb_Save");
        QCOMPARE(prompt.lastText(), S("该登记编号已存在,请重新输入!"));
        type(number, "  JY-7 ");
        click(w, "Tb_Save");
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi WHERE DengJiNum = 'JY-7'"), 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // More registrations than a page of the list: opened on one far down, moved to the last,
    // a new one saved and shown.
    void manyRegistrations_data() { TestDb::addBackends(); }
    void manyRegistrations()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        int far = 0;
        {
            // One transaction carries all 450 inserts. It is committed and its scope closed before
            // the window opens, so the register reads finished data.
            Transaction t;
            for (int i = 1; i <= 450; ++i) {
                // Pads to three digits, so 7 becomes R-007. The registrations are dated last
                // month, which leaves the current month empty and makes the number proposed
                // further down end in 001.
                const int key = registration(QString("R-%1").arg(i, 3, 10, QLatin1Char('0')), Today.addMonths(-1));
                if (i == 420)
                    far = key;
            }
            t.commit();
        }
        // Only R-420 gets a line. One line there and none on R-450 prove that the line grid
        // follows the registration being shown.
        openLine(far, 3);
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister(far);
        QCOMPARE(child<QLineEdit>(w, "DBEd_DengJiNum")->text(), QString("R-420"));
        QCOMPARE(w->lines()->recordCount(), 1);
        QCOMPARE(w->lines()->value("TongYiBianHao").toString(), QString("A-003"));
        click(w, "Tb_Last");
        QCOMPARE(child<QLineEdit>(w, "DBEd_DengJiNum")->text(), QString("R-450"));
        QCOMPARE(w->lines()->recordCount(), 0);
        click(w, "Tb_Add");
        click(w, "Tb_Save");
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi"), 451);
        QCOMPARE(child<QLineEdit>(w, "DBEd_DengJiNum")->text(), month() + "001");
        // The new registration must be the current one after the save, not merely stored: the
        // window's key has to equal the highest key in the table.
        QCOMPARE(w->registrations()->value("ChuRuKuDengJiID").toInt(), count("SELECT MAX(ChuRuKuDengJiID) FROM D_ChuRuKuDengJi"));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Scans as a scanner types them: out, the same again, unknown, blank; then returns, also of
    // a code already returned. No box opens; the status line says what happened.
    void scans_data() { TestDb::addBackends(); }
    void scans()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        // The window has to be active for scanInto() to click into a box and for the focus check
        // at the end to mean anything.
        QVERIFY(activate(w));
        click(w, "Tb_Add");
        // A blank number stops the scan in the status line, not in a box.
        type(child<QLineEdit>(w, "DBEd_DengJiNum"), " ");
        // The scan tries to store the pending registration first. As its number is blank, neither
        // a registration nor a line is written, and the registration stays open for the correction
        // below.
        scanInto(w, "cxTextEd_ScanCodeForChuKu", "A-001");
        QCOMPARE(w->statusText(), S("A-001 未出库：登记编号不能为空，请输入！"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 0);
        type(child<QLineEdit>(w, "DBEd_DengJiNum"), month() + "001");
        scanInto(w, "cxTextEd_ScanCodeForChuKu", "A-001");
        // Tb_Save was not pressed: the scan itself stored the registration and then its line.
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1 AND YiQiZhuangTai = 0"), 1);
        QCOMPARE(w->statusText(), S("已出库：A-001"));
        QCOMPARE(child<QLineEdit>(w, "cxTextEd_ScanCodeForChuKu")->text(), QString());
        // Blanks around the code are cut off and case is ignored when looking it up, yet the
        // message repeats the code as typed, "a-001".
        scanInto(w, "cxTextEd_ScanCodeForChuKu", " a-001 ");
        QCOMPARE(w->statusText(), S("a-001 未出库：该仪器设备已出库！"));
        scanInto(w, "cxTextEd_ScanCodeForChuKu", "ZZ-9");
        QCOMPARE(w->statusText(), S("ZZ-9 未出库：未找到此统一编号的仪器设备"));
        // A scan of blanks books nothing and wipes the message left by ZZ-9.
        scanInto(w, "cxTextEd_ScanCodeForChuKu", "   ");
        QCOMPARE(w->statusText(), QString());
        scanInto(w, "cxTextEd_ScanCodeForChuKu", "A-002");
        // Of the scans so far only A-001 and A-002 were booked; the repeated, unknown and blank
        // ones left no line.
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 2);
        QCOMPARE(w->lines()->recordCount(), 2);

        // A return books only the open line; a second scan changes nothing.
        scanInto(w, "cxTextEd_ScanCodeForRuKu", "A-001");
        QCOMPARE(w->statusText(), S("已入库：A-001"));
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1"), 1);
        // Moves the return date to yesterday behind the window's back. Had the second scan booked
        // the return again, the date would be today's and the check below would notice it.
        Sql::execute("UPDATE C_ChuRuKuJiLu SET GuiHuanRiQi = :d WHERE SheBeiBianHao = 1", {{":d", Today.addDays(-1)}});
        scanInto(w, "cxTextEd_ScanCodeForRuKu", "A-001");
        QCOMPARE(w->statusText(), S("A-001 未入库：本登记表中没有此仪器设备的未归还记录"));
        QCOMPARE(sqlDate(Sql::scalar("SELECT GuiHuanRiQi FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1")), Today.date().addDays(-1));
        QCOMPARE(w->focusWidget(), child<QWidget>(w, "cxTextEd_ScanCodeForRuKu"));
        QVERIFY(prompt.calls.isEmpty());
    }

    // A line the database refuses: the new registration stands stored on its own, the window
    // holds its real key, the next scan goes onto it; 新增 stores the other instruments with
    // their use records.
    void refusedLine_data() { TestDb::addBackends(); }
    void refusedLine()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        // The trigger must exist before the first scan, because that scan is the insert meant to
        // fail.
        refuseLinesOf2();
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        QVERIFY(activate(w));
        click(w, "Tb_Add");
        // Typed into the unsaved registration and stored with it by the scan. The use records
        // written later are looked up by this department.
        type(child<QComboBox>(w, "DBCB_JieYongBuMen")->lineEdit(), S("研发部"));
        scanInto(w, "cxTextEd_ScanCodeForChuKu", "A-002");
        QCOMPARE(w->statusText(), S("A-002 未出库：存盘出错！"));
        // The status line gives only a general message; the database's own words go to the log.
        QVERIFY(logText().contains("line refused"));
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi"), 1);
        const int key = count("SELECT ChuRuKuDengJiID FROM D_ChuRuKuDengJi");
        // The registration was committed before its line failed. If the window held no real key
        // here, the next scan could not attach its line to this registration.
        QCOMPARE(w->registrations()->value("ChuRuKuDengJiID").toInt(), key);
        QCOMPARE(w->registrations()->state(), DataSet::Browse);
        scanInto(w, "cxTextEd_ScanCodeForChuKu", "A-003");
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :k", {{":k", key}}), 1);

        // A-003 went out with the scan above and is missing from the chooser, so its first three
        // rows are instruments 1, 2 and 4. The trigger refuses 2, and that must not stop 4, which
        // comes after it.
        prompt.dialog([](QDialog *d) {
            auto *many = static_cast<TChoose_YiQiSheBei_CheckBox_Form *>(d);
            for (int r = 0; r < 3; ++r)
                many->toggleRow(r);   // 1, 2, 4
            click(d, "RzBitB_Choose");
            return d->result();
        });
        click(w, "Bt_AddLine");
        QCOMPARE(ints("SELECT SheBeiBianHao FROM C_ChuRuKuJiLu ORDER BY SheBeiBianHao"), QList<int>({1, 3, 4}));
        // A-003 was booked by a scan and leaves no such use record, so only the two lines added
        // through the chooser appear.
        QCOMPARE(ints("SELECT SBBH FROM C_JieYongJiLv WHERE JiLvType = 1 AND JieYongBuMen = :b ORDER BY SBBH", {{":b", S("研发部")}}),
                 QList<int>({1, 4}));
        QCOMPARE(w->lines()->recordCount(), 3);
        // The one that failed is named by its unified code.
        QCOMPARE(w->statusText(), S("A-002 未出库：存盘出错！"));

        // 新增 stores the registration first: refused by its check, no chooser opens.
        click(w, "Tb_Add");
        type(child<QLineEdit>(w, "DBEd_DengJiNum"), " ");
        prompt.form(true);
        click(w, "Bt_AddLine");
        QCOMPARE(prompt.lastText(), S("登记编号不能为空，请输入！"));
        // The last recorded call is the message box and not a dialog, which shows that the chooser
        // never opened after it.
        QCOMPARE(prompt.calls.last().kind, QString("form"));
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi"), 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The delete questions; Cancel keeps everything.
    void deleteTexts_data() { TestDb::addBackends(); }
    void deleteTexts()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        // The department is needed because the question for deleting a registration names it.
        openLine(registration(month() + "001", Today, S("研发部")), 1);
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        // Print preview and export of the lines.
        QString previewed;
        // The handler stands in for the user: it notes the dialog's class and returns at once, so
        // nothing is printed.
        prompt.dialog([&](QDialog *d) {
            previewed = d->metaObject()->className();
            return 0;
        });
        click(w, "Tb_Print");
        QCOMPARE(previewed, QString("ReportPreview"));
        prompt.openResult(true);
        click(w, "Bt_Export");
        // The end of the file name varies, hence the wildcard. Exactly one match requires that the
        // folder held no earlier export.
        QCOMPARE(QDir(QDir(AppDirs::base()).filePath("Excel")).entryList({S("仪器设备出入库登记表_*.xlsx")}).size(), 1);
        QVERIFY(prompt.unexpected.isEmpty());
        prompt.form(false);
        click(w, "Bt_DeleteLine");
        QCOMPARE(prompt.lastText(), S("确定要删除当前出入库记录吗？"));
        prompt.form(false);
        click(w, "Tb_Delete");
        QCOMPARE(prompt.lastText(), S("确定要删除使用部门为: \r研发部 的出入库记录吗?"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 1);
        // A single confirmation removes the registration together with its line.
        prompt.form(true);
        click(w, "Tb_Delete");
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi"), 0);
    }

    // 打 印 previews the registration's sheet; printed from the preview, the pages hold the heads
    // (a box's typed text included), one numbered row per line with its mark under 出库 or
    // 入库, the foot lines and the page numbers.
    void print_data() { TestDb::addBackends<bool>("borrow", {{"out-of-store", false}, {"borrow", true}}); }
    void print()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(bool, borrow);
        NEED_POPPLER();
        RegisterGuard guard;
        instruments();
        Sql::execute("INSERT INTO S_UIConfigure (CompanyName) VALUES (:c)", {{":c", S("计量检测中心")}});
        Sql::execute("UPDATE D_YiQiSheBei SET ChuChangBianHao = :f, SheBeiMingCheng = :n, XiaCiJianDingRiQi = :d WHERE BianHao = 1",
                     {{":f", S("  F-01 ")}, {":n", S(" 万用表  ")}, {":d", QDateTime(QDate(2026, 5, 1), QTime(0, 0))}});
        // A fixed date, so that the printed text can be compared literally with 2025-03-15.
        const QDateTime day(QDate(2025, 3, 15), QTime(0, 0));
        Sql::execute("INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi, ProjectName, JieYongBuMen, JieYongRen, JieYongLinkmanTel, "
                     "ZeRenRen, JingShouRen, BuMenFuZeRen, BeiZhu) VALUES ('2025-03-001', :d, :p, :b, :j, '123', :z, :w, :f, :m)",
                     {{":d", day}, {":p", S("一号工程")}, {":b", S("研发部")}, {":j", S("张三")}, {":z", S("李四")},
                      {":w", S("王五")}, {":f", S("赵六")}, {":m", S("备注甲")}});
        const int reg = Sql::scalar("SELECT MAX(ChuRuKuDengJiID) FROM D_ChuRuKuDengJi").toInt();
        // Inserted ahead of the returned lines, so it prints as row 1, the one marked under 出库.
        openLine(reg, 1, day);
        // Returned lines: the second row, then enough to fill a second page.
        for (int i = 0; i < 51; ++i)
            Sql::execute("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, GuiHuanRiQi, YiQiZhuangTai) "
                         "VALUES (:r, :i, :l, :g, 1)",
                         {{":r", reg}, {":i", i == 0 ? 2 : 3}, {":l", day}, {":g", day.addDays(5)}});
        ScriptedPrompt prompt;
        QScopedPointer<TTaiZhang_JieYongGuiHuanJiLu_Form> borrowWindow;
        QWidget *w = nullptr;
        if (borrow) {
            borrowWindow.reset(new TTaiZhang_JieYongGuiHuanJiLu_Form);
            borrowWindow->init();
            w = borrowWindow.data();
        } else {
            w = openRegister();
        }
        // Typed, not saved: printed as the box shows it.
        QLineEdit *typed = child<QLineEdit>(w, borrow ? "DBEd_ZeRenRen" : "DBEd_JieYongLinkmanTel");
        if (borrow) {
            type(typed, S("钱七"));
        } else {
            // The stored 123 is selected so that typing replaces it; otherwise the digits would be
            // added to it.
            typed->selectAll();
            QTest::keyClicks(typed, "13900001111");
        }

        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.pdf");
        // Printing from the preview opens a second dialog, so the prompt is handed on to answer
        // that one too. This accounts for the two recorded calls, the preview first. Any other
        // dialog class ends with -1.
        prompt.dialog([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreview *>(d);
            if (!preview)
                return -1;
            printPreviewToPdf(prompt, preview, path);
            return int(QDialog::Rejected);
        });
        click(w, "Tb_Print");
        QCOMPARE(prompt.calls.size(), 2);
        QCOMPARE(prompt.calls.first().text, QString("ReportPreview"));
        QCOMPARE(prompt.calls.last().text, QString("ReportPrint"));
        QVERIFY(prompt.unexpected.isEmpty());
        // One open and 51 returned lines make 52 rows, too many for one page. The row number 52 is
        // looked for on the last page below.
        QCOMPARE(pdfPages(path), 2);
        // A form feed ends a page in the extracted text; skipping empty parts keeps a trailing one
        // from counting as a third page.
        const QStringList pages = pdfText(path).split('\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        const QStringList heads = borrow ? QStringList{S("工程名称 一号工程"), S("编号：2025-03-001"), S("日期：2025-03-15"), S("仪器编号"),
                                                       S("仪器名称"), S("末次校准时间"), S("2026-05-01")}
                                         : QStringList{S("计量检测中心"), S("编号：2025-03-001"), S("登记日期：2025-03-15"),
                                                       S("使用部门：研发部"), S("联系电话：13900001111"), S("出厂编号"), S("设备名称"),
                                                       S("统一编号"), S("F-01")};
        for (const QString &t : heads + QStringList{S("仪器设备出入库登记表"), S("序号"), S("型号规格"), S("领用时间"), S("返还时间"),
                                                     S("仪器状态"), S("出库"), S("入库"), S("万用表"), S("第1页"), S("共2页")})
            QVERIFY2(pages.first().contains(t), qPrintable(t));
        // The remark belongs to the foot lines, which are printed after the last row and so are
        // absent from page one.
        QVERIFY(!pages.first().contains(S("备注：")));
        QCOMPARE(pages.first().contains(S("计量检测中心")), !borrow);
        // In the borrow case 钱七 is the unsaved text of the box; the database still holds 李四.
        const QStringList feet = borrow ? QStringList{S("第一责任人：钱七"), S("经手人：王五"), S("部门负责人：赵六")}
                                        : QStringList{S("借用人：张三"), S("负责人：赵六"), S("仪器管理员：王五")};
        for (const QString &t : feet + QStringList{S("备注：备注甲"), S("第2页"), S("共2页"), S("52")})
            QVERIFY2(pages.last().contains(t), qPrintable(t));

        // Row 1 (A-001, out) and row 2 (A-002, returned): number at the left, the mark in its column.
        const QList<PdfWord> words = pdfWords(path);
        const QRectF outTitle = boxesOf(words, S("出库")).value(0), inTitle = boxesOf(words, S("入库")).value(0);
        QVERIFY(outTitle.right() < inTitle.left());
        // Collects the boxes of a text whose vertical centre lies within 2 units of the given row,
        // so a "1" or a mark printed in another row does not count.
        auto onRow = [&](const QString &text, const QRectF &row) {
            QList<QRectF> out;
            for (const QRectF &b : boxesOf(words, text))
                if (qAbs(b.center().y() - row.center().y()) < 2)
                    out << b;
            return out;
        };
        for (int n : {1, 2}) {
            const QList<QRectF> code = boxesOf(words, QString("A-00%1").arg(n));
            // A-001 and A-002 are found once each because the other 50 lines all use instrument 3.
            // Giving the filler lines another instrument would break this.
            QCOMPARE(code.size(), 1);
            const QList<QRectF> number = onRow(QString::number(n), code.first());
            QCOMPARE(number.size(), 1);
            QVERIFY(number.first().right() < code.first().left());
            const QList<QRectF> mark = onRow(S("√"), code.first());
            QCOMPARE(mark.size(), 1);
            // The row number doubles as the instrument number: 1 is out and belongs under 出库, 2 is
            // returned and belongs under 入库. The centres may differ by less than 10 units.
            const QRectF &under = n == 1 ? outTitle : inTitle;
            QVERIFY2(qAbs(mark.first().center().x() - under.center().x()) < 10, qPrintable(QString::number(n)));
        }
    }

    // A delete the database refuses keeps the registration and its lines, in the database and
    // on screen; a line dialog whose write fails stays open with its input and stores nothing.
    void failures_data() { TestDb::addBackends(); }
    void failures()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        const int reg = registration("JY-1", Today, S("研发部"));
        // The borrow register refuses to save a registration without a project name, as borrow()
        // checks. Setting one keeps that rule out of the way of the failures tested here.
        Sql::execute("UPDATE D_ChuRuKuDengJi SET ProjectName = 'P' WHERE ChuRuKuDengJiID = :r", {{":r", reg}});
        openLine(reg, 1);
        if (Db::isPostgres()) {
            Sql::execute("CREATE FUNCTION keep_heads() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$ LANGUAGE plpgsql");
            Sql::execute("CREATE TRIGGER keep BEFORE DELETE ON D_ChuRuKuDengJi FOR EACH ROW EXECUTE FUNCTION keep_heads()");
        } else {
            // Only the delete of the registration is refused, not that of its lines. Both counts
            // must still be 1 afterwards, so the two deletes have to succeed or fail together.
            Sql::execute("CREATE TRIGGER keep BEFORE DELETE ON D_ChuRuKuDengJi BEGIN SELECT RAISE(ABORT, 'kept'); END");
        }
        refuseLinesOf2();
        ScriptedPrompt prompt;
        TTaiZhang_JieYongGuiHuanJiLu_Form w;
        w.init();
        // Two answers for one click: the first confirms the question, the second closes the error
        // message.
        prompt.form(true).form(true);
        click(&w, "Tb_Delete");
        QCOMPARE(prompt.lastText(), S("删除出错!"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi"), 1);
        QCOMPARE(w.lines()->recordCount(), 1);

        bool stayed = false;
        QString kept;
        // The outer handler works in the line dialog. It queues the handler for the instrument
        // chooser just before the click that opens it, so the nested dialog finds its answer
        // waiting.
        prompt.dialog([&](QDialog *d) {
            prompt.dialog([](QDialog *c) {
                selectRow(child<DataGrid>(c, "DBG_Choose"), 0);   // 2: 1 is out
                click(c, "RzBitB_Choose");
                return c->result();
            });
            click(d, "Bt_Choose");
            QTest::keyClicks(child<NullableDateEdit>(d, "DE_LingYongRiQi")->dateEdit(), "2025-03-15");
            prompt.button(QMessageBox::Ok);
            click(d, "Bt_Save");
            // Result and input are read before Bt_Cancel closes the dialog. A result of 0 means
            // that the failed save did not accept it.
            stayed = d->result() == 0;
            kept = child<QLineEdit>(d, "Ed_SheBeiBianHao")->text() + "|" + child<NullableDateEdit>(d, "DE_LingYongRiQi")->text();
            click(d, "Bt_Cancel");
            return d->result();
        });
        click(&w, "Bt_AddLine");
        QCOMPARE(prompt.lastText(), S("保存出错！"));
        QVERIFY(stayed);
        QCOMPARE(kept, QString("A-002|2025-03-15"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 1);
        QCOMPARE(w.lines()->recordCount(), 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The borrow register: open to all, read-only without 204; its line dialog applies the line
    // rule and keeps its input when refused.
    void borrow_data() { TestDb::addBackends(); }
    void borrow()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        registration("JY-1", Today);
        // An account with an empty list of rights.
        user(7, "guest", {});
        SetCurrentZhangHao("guest");
        {
            TTaiZhang_JieYongGuiHuanJiLu_Form w;
            w.init();
            QVERIFY(!button(&w, "Tb_Add")->isEnabled());
            QVERIFY(!button(&w, "Tb_Delete")->isEnabled());
            QVERIFY(!button(&w, "Bt_AddLine")->isEnabled());
            QVERIFY(child<QLineEdit>(&w, "DBEd_DengJiNum")->isReadOnly());
            // Called directly, since the disabled button could not be clicked. The method has to
            // refuse by itself, and the data set stays in Browse.
            w.addRegistration();
            QCOMPARE(w.registrations()->state(), DataSet::Browse);
        }
        SetCurrentZhangHao("Admin");
        ScriptedPrompt prompt;
        TTaiZhang_JieYongGuiHuanJiLu_Form w;
        w.init();
        prompt.dialog([&](QDialog *d) {
            // Chosen, a return a day before the take-out: refused, the dialog stays with its input.
            prompt.dialog([](QDialog *c) {
                // Nothing is out in this test, so row 0 is instrument 1 and row 1 is instrument 2.
                // In failures() instrument 1 is out and row 0 is already 2.
                selectRow(child<DataGrid>(c, "DBG_Choose"), 1);   // 2
                click(c, "RzBitB_Choose");
                return c->result();
            });
            click(d, "Bt_Choose");
            prompt.button(QMessageBox::Ok);
            click(d, "Bt_Save");
            // Kept now because the next message replaces the last text.
            const QString first = prompt.lastText();
            QTest::keyClicks(child<NullableDateEdit>(d, "DE_LingYongRiQi")->dateEdit(), "2025-03-15");
            QTest::keyClicks(child<NullableDateEdit>(d, "DE_GuiHuanRiQi")->dateEdit(), "2025-03-14");
            prompt.button(QMessageBox::Ok);
            click(d, "Bt_Save");
            const QString second = prompt.lastText();
            const bool stayed = d->result() == 0;
            child<NullableDateEdit>(d, "DE_GuiHuanRiQi")->dateEdit()->clear();
            // A return on the take-out day itself is accepted; only an earlier one, such as the
            // 14th, is refused.
            QTest::keyClicks(child<NullableDateEdit>(d, "DE_GuiHuanRiQi")->dateEdit(), "2025-03-15");
            click(d, "Bt_Save");
            // The checks are folded into the return value because QCOMPARE leaves with a bare
            // return, which a lambda returning an int does not allow. A failed check ends in -1.
            return first == S("请选择领用时间！") && second == S("返还时间不能小于领用时间！") && stayed ? d->result() : -1;
        });
        click(&w, "Bt_AddLine");
        // With both dates given, the line is stored as returned from the start.
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 2 AND YiQiZhuangTai = 1"), 1);
        QCOMPARE(w.lines()->recordCount(), 1);
        QCOMPARE(w.lines()->value("Cal_YiQiZhuangTai").toString(), S("入库"));
        // A project registration needs its name here.
        prompt.form(true);
        // The queued answer is not used by adding or typing; it waits for the message that the
        // save brings up.
        click(&w, "Tb_Add");
        type(child<QLineEdit>(&w, "DBEd_DengJiNum"), "JY-2");
        click(&w, "Tb_Save");
        QCOMPARE(prompt.lastText(), S("工程名称不能为空！"));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Scan-in one by one: the picker's date and returner, no return before the take-out, a
    // second scan changes nothing, the undo makes the line open again. With 整批归还 the
    // register opens on the registration and books the return, also when already open there.
    void scanIn_data() { TestDb::addBackends(); }
    void scanIn()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        const int reg = registration("R-1", Today);
        openLine(reg, 1, Today.addDays(-5));
        openLine(reg, 2, Today.addDays(-5));
        // Taken out in 2030, later than the return date the window books, so the scan of A-003
        // runs into the date rule.
        openLine(reg, 3, QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        ScriptedPrompt prompt;
        auto *w = new TTaiZhang_ScanCodeForRuKu_Form;
        // The window deletes itself at the close() that ends the test. If a check fails earlier,
        // the guard finds it by its object name and deletes it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(activate(w));
        child<QCheckBox>(w, "CB_ZhengPiGuiHuan")->setChecked(false);
        child<QComboBox>(w, "CB_GuiHuanRen")->setEditText(S("张三"));
        scanInto(w, "cxTextEd_ScanCodeForRuKu", "A-001");
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1"), 1);
        QCOMPARE(Sql::scalar("SELECT GuiHuanRen FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1").toString(), S("张三"));
        auto *list = child<QTableWidget>(w, "DBG_RuKu");
        QCOMPARE(list->rowCount(), 1);
        scanInto(w, "cxTextEd_ScanCodeForRuKu", "A-001");
        QCOMPARE(w->statusText(), S("A-001 未入库：此仪器设备没有未归还的出库记录"));
        // A refused scan adds no row; the table lists booked returns.
        QCOMPARE(list->rowCount(), 1);
        scanInto(w, "cxTextEd_ScanCodeForRuKu", "A-003");
        QCOMPARE(w->statusText(), S("A-003 未入库：返还时间不能小于领用时间！"));
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 3"), 0);
        QVERIFY(prompt.calls.isEmpty());
        prompt.form(true);
        w->deleteReturn();
        QCOMPARE(prompt.lastText(), S("确定要删除当前入库记录吗？"));
        // The undo takes back the stored return and removes the row from the table. The second
        // half needs this: A-001 can be scanned in again only because its line is open once more.
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1"), 0);
        QCOMPARE(list->rowCount(), 0);

        child<QCheckBox>(w, "CB_ZhengPiGuiHuan")->setChecked(true);
        scanInto(w, "cxTextEd_ScanCodeForRuKu", "A-001");
        TTaiZhang_ChuRuKuJiLu_Form *r = TaiZhang_ChuRuKuJiLu_Form();
        QVERIFY(r);
        // Only the instrument's code was scanned. The registration is found through its open line,
        // and the register must be standing on it.
        QCOMPARE(r->registrations()->value("ChuRuKuDengJiID").toInt(), reg);
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1"), 1);
        // Opening the register may have taken the activation away, and scanInto() clicks into the
        // box only in an active window.
        QVERIFY(activate(w));
        scanInto(w, "cxTextEd_ScanCodeForRuKu", "A-002");
        // The same pointer as before: the open register is used again instead of a second one
        // being created.
        QCOMPARE(TaiZhang_ChuRuKuJiLu_Form(), r);
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 2"), 1);
        w->close();
    }
};

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in this source file, so
// the generated moc code has to be included after it.
QTEST_MAIN(TestStockRegister)
#include "tst_stockregister.moc"
