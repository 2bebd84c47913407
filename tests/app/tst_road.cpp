/*
 * Takes one instrument through the running application, once for each database backend, with its
 * real windows and with scripted answers to the dialogs. For PostgreSQL a helper class first makes
 * a database and the ini file that names it; for SQLite start-up creates the file itself. The test
 * is a single sequence: each step builds on the rows, keys and windows left by the steps before
 * it, so the order can't be changed freely. What the widgets do is checked by reading the tables
 * back, and at the end the prompts seen are compared as one ordered list.
 */
#include "EquipmentFixture.h"
#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Functions.h"
#include "common/TreeUtils.h"
#include "core/Des.h"
#include "data/DataSet.h"
#include "office/XlsxBook.h"
#include "core/AppDirs.h"
#include "reminders/Sys_WakenCheck_Frm.h"
#include "widgets/NullableDateEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

namespace {
// A fresh PostgreSQL database named in ConfigParam.ini of the base folder, as a site sets one up;
// dropped when the test ends.
class ConfiguredPostgres {
public:
    // The name is road_ plus a random 64-bit number in hex, so 255 would give road_ff, and runs
    // side by side don't collide. It goes into the SQL unquoted, and PostgreSQL folds such names
    // to lower case; arg() writes lower-case hex digits, so the name in the ini matches the one
    // created.
    explicit ConfiguredPostgres(const QString &baseDir)
        : m_name(QStringLiteral("road_%1").arg(QRandomGenerator::global()->generate64(), 0, 16))
    {
        const ConnectionSpec pg = TestDb::pgSpec();
        // Runs over a connection of its own, road_admin, which stays open for the destructor:
        // PostgreSQL refuses to drop a database from a session connected to it.
        Sql::execute(QStringLiteral("CREATE DATABASE ") + m_name, {}, Db::open(pg, QStringLiteral("road_admin"), false));
        QFile ini(baseDir + QStringLiteral("/ConfigParam.ini"));
        // Returning here still completes the constructor, so the destructor runs and drops the
        // database just created.
        if (!ini.open(QIODevice::WriteOnly))
            return;
        // Host and port share the ServerName entry, so host db with port 5432 is written as
        // db:5432. A password is written encrypted as hex text; an empty one stays an empty entry
        // and is not encrypted.
        ini.write("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=" + pg.host.toUtf8() + ':' + QByteArray::number(pg.port)
                  + "\r\nDatabaseName=" + m_name.toUtf8() + "\r\nUserName=" + pg.userName.toUtf8() + "\r\nPassWord="
                  + (pg.password.isEmpty() ? QByteArray() : EncryptStrToHex(pg.password, DesKeyString()).toLatin1()) + "\r\n");
    }
    ~ConfiguredPostgres()
    {
        // The application's connection goes first, since it is a session in the database to be
        // dropped. WITH (FORCE) ends sessions still left there, which would otherwise make the
        // drop fail.
        Db::close();
        // An exception leaving a destructor would end the test process, so a failed drop becomes a
        // warning.
        try {
            Sql::execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name + QStringLiteral(" WITH (FORCE)"), {},
                         QSqlDatabase::database(QStringLiteral("road_admin")));
        } catch (const std::exception &e) {
            qWarning("road: %s", e.what());
        }
        // Closed last because the DROP above runs over it.
        Db::close(QStringLiteral("road_admin"));
    }

private:
    QString m_name;
};

// Right-click 添加分类 / 添加子分类, then the new node's name typed into its open label.
bool addCategory(TForm_EquipmentCurtain *r, const char *action, const QString &name)
{
    // Triggering the action opens the new node's label for editing; the editor is a line edit
    // inside the tree's viewport. The QPointer turns null when Qt deletes that editor, which is
    // what the wait at the end looks for. If no editor opened, the result is false.
    child<QAction>(r, action)->trigger();
    QPointer<QLineEdit> label = r->RzTv_Catalog()->viewport()->findChild<QLineEdit *>();
    if (!label)
        return false;
    type(label, name);
    QTest::keyClick(label, Qt::Key_Return);
    // Without this wait a second call straight after could find the closing editor of the first
    // one and type into that.
    return QTest::qWaitFor([&] { return !label; });   // the label's editor goes with the event loop
}

// Lets one loop compare line edits and combo boxes alike. Another kind of widget gives an empty
// string, which then fails against a non-empty expected value.
QString text(QWidget *editor)
{
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(editor))
        return c->currentText();
    return QString();
}

// Drops the time of day, so a date compares equal however the backend returns its time part. A
// value that is no date gives an empty string.
QString day(const QVariant &v) { return sqlDateTime(v).date().toString(QStringLiteral("yyyy-MM-dd")); }
}

class TestRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }

    // One instrument from a new base folder to its reminder: start-up, login, the register from
    // the menu, a category, 增加 and 保存, a calibration that makes it due, an attached file, the
    // calibration list exported, the register reopened, the reminder chain, the main window closed.
    void road_data() { TestDb::addBackends(); }
    void road()
    {
        QFETCH(int, backend);
        if (backend == TestDb::Postgres && !TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        // Declared before pg and closeMain, hence destroyed after them: the guard closes the
        // connection, then pg drops its database, and the folder holding the SQLite file is
        // removed last.
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        std::unique_ptr<ConfiguredPostgres> pg;
        // The ini file has to be in the base folder before startUp() below. The SQLite run writes
        // none and gets Data/tessaly.db.
        if (backend == TestDb::Postgres)
            pg = std::make_unique<ConfiguredPostgres>(dir.path());
        const auto closeMain = qScopeGuard([] { Db::close(); });
        // On 2024-06-01 this gives 2023-06-11. The 12-month cycle typed below leads to 2024-06-11,
        // and the reminder date, a day earlier, is 2024-06-10: nine days ahead and so inside the
        // 30-day page.
        const QDate calibrated = QDate::currentDate().addMonths(-12).addDays(10);   // due in about 9 days
        // The part of each editor name after the underscore is also its column name. The list is
        // used three times: to type the record, to check the stored row and to check the reopened
        // window. Values are compared as text, so the price has to come back as 1280.5 without
        // padding.
        const QList<std::pair<const char *, QString>> typed = {
            {"DBE_SheBeiBianHao", S("DX-001")}, {"DBCB_SheBeiMingCheng", S("数字万用表")},
            {"DBE_XingHaoGuiGe", S("UT61E")},   {"DBE_LiangCheng", S("0~1000V")},
            {"DBE_ChuChangBianHao", S("C2301")}, {"DBCB_SheBeiZhuangTai", S("在用")},
            {"DBE_BaoGuanRen", S("张伟")},       {"DBE_JianDingZhouQi", S("12")},
            {"DBE_DanJia", S("1280.5")}};
        const QString source = dir.filePath(S("检定证书.pdf"));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 road");
        }

        // Lives outside the block of the main window, because its record of calls is checked after
        // that window has been destroyed.
        ScriptedPrompt prompt;
        {
            // Start-up makes the database; the login dialog comes by itself; nothing is due yet.
            prompt.dialog(loginAdmin());
            TForm_Main w;
            QVERIFY(w.startUp());
            // Connected before show(), so that the signal can't be missed. Its first argument has
            // to be true.
            QSignalSpy done(&w, &TForm_Main::firstLoginDone);
            w.show();
            QVERIFY(done.wait(5000));
            QVERIFY(done.first().first().toBool());
            QCOMPARE(CurrentZhangHao(), QStringLiteral("Admin"));
            QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Data/tessaly.db"))), backend == TestDb::Sqlite);
            QVERIFY(!WakenCheckWindow());

            QAction *item = w.action(QStringLiteral("N_YiQiSheBeiTaiZhang"));
            QVERIFY(item->isEnabled());
            item->trigger();
            // A QPointer, since the window is destroyed and made anew twice below; the checks on
            // !r depend on it turning null.
            QPointer<TForm_EquipmentCurtain> r = Form_EquipmentCurtain();
            QVERIFY(r);
            QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
            QTreeWidget *tree = r->RzTv_Catalog();
            // With the root selected, the first category is hung below it. Nodes directly under
            // the root are stored with ParentID 0, and in a new database their keys start at 1.
            tree->setCurrentItem(tree->topLevelItem(0));
            QVERIFY(addCategory(r, "N_AddSubCatalog", S("电学")));
            QVERIFY(addCategory(r, "N_AddCatalog", S("长度")));
            QCOMPARE(ints(QStringLiteral("SELECT ID FROM J_YiQiType WHERE ParentID = 0 AND Name = :n"), {{":n", S("电学")}}), QList<int>{1});
            QCOMPARE(ints(QStringLiteral("SELECT ID FROM J_YiQiType WHERE ParentID = 0 AND Name = :n"), {{":n", S("长度")}}), QList<int>{2});
            QTreeWidgetItem *dianXue = tree->topLevelItem(0)->child(0);
            // A real click moves the selection to 电学, whichever node the second add left current.
            // The row that 增加 stores has to carry this node's key as its CatalogID.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(dianXue).center());
            QCOMPARE(NodeData(tree->currentItem()).Id, 1);

            // 增加 stores the row at once; the typed record is stored by 保存.
            click(r, "RzBt_Add");
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BianHao = 1 AND CatalogID = 1 AND LuRuYuan = 'Admin'")), 1);
            for (const auto &[name, value] : typed) {
                QWidget *e = child(r, name);
                auto *combo = qobject_cast<QComboBox *>(e);
                // An editable combo box takes its keystrokes in an inner line edit, so that is the
                // widget typed into.
                type(combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(e), value);
            }
            child<NullableDateEdit>(r, "DBDE_GouRuRiQi")->setDate(QDate(2023, 3, 15));
            child<QCheckBox>(r, "DBChk_IsNoInfoCar")->click();
            auto *memo = child<QPlainTextEdit>(r, "DBM_BeiZhu");
            memo->setFocus();
            // Delivers the Chinese remark as an input method would, through the editor's own input
            // handling. sendEvent() returns after the text is in, so the save below sees it.
            QInputMethodEvent remark;
            remark.setCommitString(S("随机附带表笔一副"));
            QCoreApplication::sendEvent(memo, &remark);
            click(r, "RzBt_Save");
            QVERIFY(!r->recordEditing());
            for (const auto &[name, value] : typed) {
                // Takes what follows the first underscore: DBE_DanJia becomes DanJia.
                const QString column = QString::fromLatin1(name).section(QLatin1Char('_'), 1);
                QCOMPARE(Sql::scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), value);
            }
            {
                // Read to its end: an open statement would hold this connection's view of the file.
                Sql row;
                row.exec(QStringLiteral("SELECT GouRuRiQi, IsNoInfoCar, BeiZhu, CatalogID FROM D_YiQiSheBei WHERE BianHao = 1"));
                QVERIFY(row.next());
                QCOMPARE(day(row.value(0)), QStringLiteral("2023-03-15"));
                QVERIFY(sqlBool(row.value(1)));
                QCOMPARE(row.value(2).toString(), S("随机附带表笔一副"));
                QCOMPARE(row.value(3).toInt(), 1);
                QVERIFY(!row.next());
            }

            // A calibration on the 检定记录 tab.
            r->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PageJianDing);
            click(r, "RzBt_DetailAdd");
            auto *calibrations = child<DataGrid>(r, "DBG_JianDingJiLv");
            // Taken once after the add, so that the three cells go into the same new record.
            const int at = calibrations->dataSet()->recNo();
            QVERIFY(setCell(calibrations, at, "JianDingRiQi", QDateTime(calibrated, QTime(0, 0))));
            QVERIFY(setCell(calibrations, at, "JianDingDanWei", S("省计量院")));
            QVERIFY(setCell(calibrations, at, "JianDingJieLun", S("合格")));
            click(r, "RzBt_DetailSave");
            QVERIFY(!calibrations->dataSet()->isEditing());
            Sql cal;
            cal.exec(QStringLiteral("SELECT JianDingRiQi, JianDingDanWei, JianDingJieLun FROM C_JianDingRiQi WHERE SBBH = 1"));
            QVERIFY(cal.next());
            QCOMPARE(day(cal.value(0)), calibrated.toString(QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(cal.value(1).toString(), S("省计量院"));
            QCOMPARE(cal.value(2).toString(), S("合格"));
            QVERIFY(!cal.next());

            // An attached file of the instrument: added through the file dialog, then opened.
            int listed = -1;
            // The dialogs are modal, so their answers are queued before the clicks that open them.
            // This function runs while the click on RzBt_Attachments is still in progress, which
            // keeps its references to locals valid; the inner one is queued just before Bt_Add for
            // the same reason. If it never ran, listed would stay -1.
            prompt.dialog([&](QDialog *list) {
                prompt.dialog([&](QDialog *add) {
                    prompt.file(source);
                    click(add, "Choose_FilePath");
                    click(add, "Bt_Ok");
                    return add->result();
                });
                click(list, "Bt_Add");
                auto *files = child<QListWidget>(list, "LV_ManageFile");
                listed = files->count();
                files->setCurrentItem(files->item(0));
                // Scripts the outcome of opening the file. The path handed over is what lastText()
                // returns further down.
                prompt.openResult(true);
                click(list, "Bt_View");
                return int(QDialog::Accepted);
            });
            click(r, "RzBt_Attachments");
            QCOMPARE(listed, 1);
            Sql att;
            att.exec(QStringLiteral("SELECT FileName, FileExt, Operator, FileContent FROM JianDingRiQi_File WHERE CatalogID = 1 AND FileType = 2"));
            QVERIFY(att.next());
            QCOMPARE(att.value(0).toString(), S("检定证书.pdf"));
            QCOMPARE(att.value(1).toString(), QStringLiteral(".pdf"));
            QCOMPARE(att.value(2).toString(), QStringLiteral("Admin"));
            QCOMPARE(att.value(3).toByteArray(), QByteArray("%PDF-1.4 road"));
            QVERIFY(!att.next());
            // Fetched before the export, which replaces the last text with the workbook's path.
            // The path has to lie in temp/view, and the file's bytes have to equal those stored in
            // the table.
            const QString opened = prompt.lastText();
            QCOMPARE(QFileInfo(opened).absolutePath(), QFileInfo(dir.filePath(QStringLiteral("temp/view"))).absoluteFilePath());
            QFile copy(opened);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 road"));

            // The calibration list to Excel/, opened with its program.
            prompt.openResult(true);
            click(r, "RzBt_DetailExport");
            const QString workbook = prompt.lastText();
            QCOMPARE(prompt.calls.last().kind, QStringLiteral("openWith"));
            QCOMPARE(QFileInfo(workbook).absolutePath(), QFileInfo(dir.filePath(QStringLiteral("Excel"))).absoluteFilePath());
            QVERIFY(workbook.endsWith(QLatin1String(".xlsx")));
            // The workbook is read back from disk: the instrument's line is in row 2 and the
            // records start in row 4. A4 has to be a true date cell with a date format, not text.
            const Book book = readBook(workbook);
            QVERIFY(book.ok);
            QCOMPARE(book.text("A2"), S("统一编号：DX-001　仪器名称：数字万用表"));
            QCOMPARE(book.dateTime("A4"), QDateTime(calibrated, QTime(0, 0)));
            QCOMPARE(book.style("A4").numFmt, QStringLiteral("yyyy-mm-dd"));
            QCOMPARE(book.text("B4"), S("省计量院"));

            // Closed and opened again from the menu: the first category, its instrument, every value.
            click(r, "RzBt_Exit");
            // The window goes through the event loop, so this polls instead of checking once. The
            // flag checked next has to fall with it.
            QTRY_VERIFY(!r);
            QVERIFY(!YiQiTaiZhangOpen);
            item->trigger();
            r = Form_EquipmentCurtain();
            QVERIFY(r);
            QCOMPARE(NodeData(r->RzTv_Catalog()->currentItem()).Id, 1);
            QCOMPARE(r->currentInstrumentKey(), 1);
            for (const auto &[name, value] : typed)
                QCOMPARE(text(child(r, name)), value);
            QCOMPARE(child<NullableDateEdit>(r, "DBDE_GouRuRiQi")->date(), QDate(2023, 3, 15));
            QVERIFY(child<QCheckBox>(r, "DBChk_IsNoInfoCar")->isChecked());
            QCOMPARE(child<QPlainTextEdit>(r, "DBM_BeiZhu")->toPlainText(), S("随机附带表笔一副"));
            QCOMPARE(child<QLineEdit>(r, "Edit_JianDingRiQi")->text(), calibrated.toString(QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(child<QLineEdit>(r, "Edit_JianDingDanWei")->text(), S("省计量院"));
            // With a calibration on 2023-06-11 and a cycle of 12 the view gives 2024-06-10 while
            // the box shows 2024-06-11, hence the addDays(1) below.
            const QString due = day(Sql::scalar(QStringLiteral("SELECT XiaCiJianDingRiQi FROM v_YiQiSheBei WHERE BianHao = 1")));
            // The box adds the cycle alone; the reminders' date is a day earlier.
            QCOMPARE(child<QLineEdit>(r, "Edit_XiaCiJianDingRiQi")->text(),
                     QDate::fromString(due, QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
            // The earlier pointer belonged to the window that has been destroyed, so the grid is
            // looked up again in the new one.
            calibrations = child<DataGrid>(r, "DBG_JianDingJiLv");
            QCOMPARE(day(r->ADOD_EquipmentCurtain()->value(QStringLiteral("Cal_JianDingRiQi"))), calibrated.toString(QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(calibrations->dataSet()->recordCount(), 1);
            QCOMPARE(calibrations->dataSet()->value(QStringLiteral("JianDingDanWei")).toString(), S("省计量院"));

            // The reminder chain as after login lists the instrument; Enter leads back to it.
            QVERIFY(Openers::run(QStringLiteral("ReminderChain"), &w));
            TSys_WakenCheck_Form *waken = WakenCheckWindow();
            QVERIFY(waken);
            QCOMPARE(waken->activePage(), 0);
            QCOMPARE(waken->tabs(0)->tabText(0), S("未来30天内到期仪器"));
            DataSet *dueList = waken->dataSet(0);
            QCOMPARE(dueList->recordCount(), 1);
            QCOMPARE(dueList->value(QStringLiteral("SheBeiBianHao")).toString(), S("DX-001"));
            QCOMPARE(day(dueList->value(QStringLiteral("XiaCiJianDingRiQi"))), due);
            QTableView *view = waken->grid(0)->view();
            // Enter acts on the current row, so the row is made current first.
            view->setCurrentIndex(waken->grid(0)->model()->index(0, 0));
            QTest::keyClick(view, Qt::Key_Return);
            // Checked without waiting: the old window has to be gone by the time the key press
            // returns, unlike after RzBt_Exit above.
            QVERIFY(!r);   // opened on another record: the menu's window made way
            r = Form_EquipmentCurtain();
            QVERIFY(r);
            QCOMPARE(r->currentInstrumentKey(), 1);
            QCOMPARE(r->RzPC_List()->currentIndex(), int(InstrumentDetailLists::PageJianDing));

            // The main window closes everything after its question.
            prompt.form(true);
            QVERIFY(w.close());
            QTRY_VERIFY(!r && !WakenCheckWindow());
        }
        // Two sides of one check: no prompt came that the script did not foresee, and no scripted
        // answer was left unused.
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(QLatin1Char('|'))));
        QCOMPARE(prompt.pending(), 0);
        QStringList seen;
        // Paths change with the temporary folder, so the text is kept just for dialogs and forms;
        // the other calls are listed by kind. The two openWith entries are the attachment and then
        // the workbook.
        for (const ScriptedPrompt::Call &c : prompt.calls)
            seen << (c.kind == QLatin1String("dialog") || c.kind == QLatin1String("form") ? c.kind + QLatin1Char(' ') + c.text : c.kind);
        QCOMPARE(seen, QStringList({QStringLiteral("dialog TLogin_Form"), QStringLiteral("dialog TJiChu_JianDingRiQi_File_Form"),
                                    QStringLiteral("dialog TAdd_JianDingRiQiFile_Form"), QStringLiteral("openFile"),
                                    QStringLiteral("openWith"), QStringLiteral("openWith"), S("form 确认退出系统？")}));
    }
};

QTEST_MAIN(TestRoad)
#include "tst_road.moc"
