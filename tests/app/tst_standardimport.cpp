// The standards register's 导入 as a user runs it: the register opened from the main menu, a
// category chosen, 导入 clicked, the file dialog answered, the stored rows read back.
#include "EquipmentFixture.h"
#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Functions.h"
#include "common/TreeUtils.h"
#include "core/AppDirs.h"
#include "core/Gbk.h"
#include "core/LogFile.h"
#include "data/DataSet.h"
#include "standards/TaiZhang_BiaoZhunManage_Frm.h"
#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <xlsxwriter.h>

namespace {

// A cell of a written sheet: text, or a number in a format (a date).
struct Cell {
    // Counted as a sheet's columns are, A being 1; writeBook subtracts one for the library.
    int column = 0;   // from 1
    QVariant value;   // QString or double
    // Just its presence counts: a non-null pointer selects the one date format that writeBook
    // makes, whatever the text says.
    const char *format = nullptr;
};
using Row = QList<Cell>;
using Sheets = QList<std::pair<QString, QList<Row>>>;

// Each sheet: three heading rows, then its data rows from row 4.
bool writeBook(const QString &path, const Sheets &sheets)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    // The format belongs to the workbook and is freed with it, so it is made once and shared by
    // the sheets.
    lxw_format *dayTime = workbook_add_format(wb);
    format_set_num_format(dayTime, "yyyy-mm-dd hh:mm");
    for (const auto &[name, rows] : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.toUtf8().constData());
        // The library counts rows and columns from 0, so these calls fill A1, A3 and B3.
        worksheet_write_string(ws, 0, 0, "技术标准", nullptr);
        worksheet_write_string(ws, 2, 0, "标准号", nullptr);
        worksheet_write_string(ws, 2, 1, "标准名称", nullptr);
        for (int r = 0; r < rows.size(); ++r)
            for (const Cell &c : rows.at(r)) {
                // The first data row, r = 0, becomes index 3, which is row 4 as a user sees it.
                // The row numbers in the import's messages rest on this offset.
                const auto row = lxw_row_t(3 + r);
                const auto col = lxw_col_t(c.column - 1);
                if (c.value.typeId() == QMetaType::QString)
                    worksheet_write_string(ws, row, col, c.value.toString().toUtf8().constData(), nullptr);
                else
                    worksheet_write_number(ws, row, col, c.value.toDouble(), c.format ? dayTime : nullptr);
            }
    }
    // The file is written when the workbook is closed, so failures to write show up here. The call
    // also frees the workbook, which must not be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Builds a row with number, name, state, filing number and issuing office filled in. Cells in more
// replace the default of the same column or add a new one: column 14 is added, while column 13
// would replace 省质监局.
Row standardRow(const QString &number, const QString &name, const Row &more = {})
{
    Row r{{1, number}, {2, name}, {5, QStringLiteral("现行")}, {10, QStringLiteral("BA-") + number}, {13, QStringLiteral("省质监局")}};
    for (const Cell &c : more) {
        // The old cell is removed first so that a column occurs once. The order within the row
        // doesn't matter, since the writer places each cell by its column number.
        r.erase(std::remove_if(r.begin(), r.end(), [&](const Cell &x) { return x.column == c.column; }), r.end());
        r << c;
    }
    return r;
}

// The key is given by the caller because Register selects category 1 by its key; that row has to
// exist before a Register is built.
void standardCategory(int id, const QString &name)
{
    Sql::execute(QStringLiteral("INSERT INTO J_BiaoZhunType (ID, ParentID, Name) VALUES (:i, 0, :n)"), {{":i", id}, {":n", name}});
}

// Keeps hours and minutes, unlike a plain date, so that a lost time of day would show. A value
// that is no date gives an empty string.
QString stamp(const QVariant &v) { return sqlDateTime(v).isValid() ? sqlDateTime(v).toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); }

// The register from the main menu, the account signed in, category 1 selected.
struct Register {
    // Held by reference, so the prompt has to outlive this object; the tests declare it first.
    ScriptedPrompt &prompt;
    TForm_Main main;
    TTaiZhang_BiaoZhunManage_Form *w = nullptr;
    Register(ScriptedPrompt &p, const QString &account = QStringLiteral("Admin")) : prompt(p)
    {
        // Queued before ShowLogin(), which runs the dialog. If the login fails, w stays null, and
        // so the tests check r.w before they use it.
        prompt.dialog(loginAs(account));
        if (!main.ShowLogin())
            return;
        QAction *item = main.action(QStringLiteral("N_BiaoZhun"));
        if (item && item->isEnabled())
            item->trigger();
        w = StandardRegister();
        if (w) {
            QTreeWidget *tree = w->categoryPane()->tree();
            // The import files its rows under the selected category, so this choice decides the
            // CatalogID that the tests read back.
            tree->setCurrentItem(TTreeUtils::SelectNodeById(tree, 1));
        }
    }
    ~Register()
    {
        // Runs before the member main is destroyed, so the register goes while its main window
        // still exists. It is looked up afresh, since w could point to a window already gone.
        if (TTaiZhang_BiaoZhunManage_Form *f = StandardRegister())
            MdiChild::free(f);
    }
    QPushButton *button() const { return w->findChild<QPushButton *>(QStringLiteral("RzBt_Import")); }
    void import(const QString &path)
    {
        // Clearing first means that texts() and calls describe this import alone. The file answer
        // is queued before the click, because the click doesn't return until the dialog and the
        // closing box have been answered.
        prompt.clear();
        prompt.file(path);
        button()->click();
    }
    // Reads the rows in the order the list holds them, so a comparison checks their order as well
    // as their content.
    QStringList listed(const char *field = "BiaoZhunBianHao") const
    {
        QStringList out;
        for (int r = 0; r < w->list()->recordCount(); ++r)
            out << w->list()->valueAt(r, QLatin1String(field)).toString();
        return out;
    }
};

// Counts the standards of the whole table, not just those of the selected category.
int standards() { return count(QStringLiteral("SELECT COUNT(*) FROM D_BiaoZhunInfo")); }

}

class TestStandardImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }

    // Two sheets, the first ending at a row whose 标准名称 is blank (the rows below it unread):
    // each standard numbered above the keys a category delete left, with its stamps and exactly
    // one history row equal to its filing columns; text as it stands, cut to width; dates with
    // their time; a date that does not convert left empty. The new rows show at the list's end.
    // The same book again adds every standard again; a book without rows adds nothing.
    void twoSheets_data() { TestDb::addBackends(); }
    void twoSheets()
    {
        TESSALY_OPEN_DB(db);
        standardCategory(1, QStringLiteral("国家标准"));
        Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunBianHao, BiaoZhunName) "
                                    "VALUES (3, 1, 'GB 9-2000', '旧标准')"));
        // The history still names standard 40, though the highest standard present is 3. New
        // standards therefore have to start at 41, or they would take over this old history.
        // History keys go on from 7, so the first new one is 8.
        Sql::execute(QStringLiteral("INSERT INTO C_BiaoZhun_JiLu (BiaoZhunJiLuID, BiaoZhunID) VALUES (7, 40)"));   // left behind
        // Longer than the history's remark, which holds 255 characters: the standard keeps the
        // 300, its history row the first 255.
        const QString remark(300, QChar(0x5907));
        const QString path = db.baseDir() + QStringLiteral("/standards.xlsx");
        // The serial number 44927.5 is 44927 days after 1899-12-30, that is 2023-01-01, and half a
        // day more, noon. On the first sheet the name of two spaces counts as blank and ends the
        // reading before GB 4-2001, yet the second sheet is still read. Three standards are to be
        // stored: two from the first sheet and one from the second.
        QVERIFY(writeBook(path, {{QStringLiteral("国标"),
                                  {standardRow(QStringLiteral(" GB 1-2001"), QStringLiteral("长度标准"),
                                               {{7, 44927.5, "date"} /* 2023-01-01 12:00 */, {8, QStringLiteral("不是日期")},
                                                {11, QStringLiteral("2023-5-1")}, {12, QStringLiteral("2023/5/1 8:30")},
                                                {14, remark}}),
                                   standardRow(QStringLiteral("GB 2-2001"), QStringLiteral("温度标准")),
                                   standardRow(QStringLiteral("GB 3-2001"), QStringLiteral("  ")),
                                   standardRow(QStringLiteral("GB 4-2001"), QStringLiteral("不读"))}},
                                 {QStringLiteral("行标"), {standardRow(QStringLiteral("JJG 1-1999"), QStringLiteral("检定规程"))}}}));
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        QVERIFY(r.button()->isEnabled());
        QCOMPARE(r.listed(), QStringList{QStringLiteral("GB 9-2000")});
        r.import(path);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功完成数据导入！")});
        QCOMPARE(prompt.calls.first().kind, QStringLiteral("openFile"));
        QCOMPARE(QDir::cleanPath(prompt.calls.first().dir), AppDirs::base() + QStringLiteral("/Excel"));
        QCOMPARE(prompt.calls.last().title, QStringLiteral("Tessaly"));
        QCOMPARE(prompt.pending(), 0);

        // The keys run on across the two sheets: 41 and 42 from the first, 43 from the second.
        QCOMPARE(ints(QStringLiteral("SELECT BiaoZhunID FROM D_BiaoZhunInfo WHERE CatalogID = 1 AND Operator = 'Admin' ORDER BY BiaoZhunID")),
                 QList<int>({41, 42, 43}));
        Sql q;
        q.exec(QStringLiteral("SELECT BiaoZhunBianHao, BiaoZhunName, TechnicStandardState, IssuanceDate, ActualizeDate, FaZhengRiQi, "
                              "YouXiaoRiQi, BeiZhu, AddTime, WithinNumber FROM D_BiaoZhunInfo WHERE BiaoZhunID = 41"));
        QVERIFY(q.next());
        // The leading space stays: the number is stored as it stands in the cell.
        QCOMPARE(q.value(0).toString(), QStringLiteral(" GB 1-2001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("长度标准"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("现行"));
        QCOMPARE(stamp(q.value(3)), QStringLiteral("2023-01-01 12:00"));
        // Text that is no date ends up as NULL; it neither stops the import nor drops the row.
        QVERIFY(q.value(4).isNull());
        // Text dates may have one-digit months and days, with hyphens or slashes. Without a time
        // the value is midnight.
        QCOMPARE(stamp(q.value(5)), QStringLiteral("2023-05-01 00:00"));
        QCOMPARE(stamp(q.value(6)), QStringLiteral("2023-05-01 08:30"));
        QCOMPARE(q.value(7).toString(), remark);
        // The entry time is taken during the import, so it is compared with now, with two minutes
        // allowed for a slow run.
        QVERIFY(qAbs(sqlDateTime(q.value(8)).secsTo(QDateTime::currentDateTime())) < 120);
        QVERIFY(q.value(9).isNull());

        // One history row each, its filing columns, operator and entry time those of the standard.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_BiaoZhun_JiLu")), 4);
        // Lists a history row just when its columns equal those of its standard, so a difference
        // in one of them shortens the result. In SQL, NULL = NULL is not true, which is why the
        // two dates, empty for GB 2-2001, need their IS NULL branch. The remark is left out
        // because its width differs between the tables.
        q.exec(QStringLiteral("SELECT h.BiaoZhunJiLuID, h.BiaoZhunID FROM C_BiaoZhun_JiLu h JOIN D_BiaoZhunInfo d ON d.BiaoZhunID = h.BiaoZhunID "
                              "WHERE h.BiaoZhunBianHao = d.BiaoZhunBianHao AND h.BeiAnHao = d.BeiAnHao AND h.BiaoZhunName = d.BiaoZhunName "
                              "AND h.FaZhengDanWei = d.FaZhengDanWei AND h.Operator = d.Operator AND h.AddTime = d.AddTime "
                              "AND (h.FaZhengRiQi = d.FaZhengRiQi OR (h.FaZhengRiQi IS NULL AND d.FaZhengRiQi IS NULL)) "
                              "AND (h.YouXiaoRiQi = d.YouXiaoRiQi OR (h.YouXiaoRiQi IS NULL AND d.YouXiaoRiQi IS NULL)) "
                              "ORDER BY h.BiaoZhunJiLuID"));
        // Holds pairs laid flat, history key then standard key: 8 and 41, 9 and 42, 10 and 43.
        QList<int> history;
        while (q.next())
            history << q.value(0).toInt() << q.value(1).toInt();
        QCOMPARE(history, QList<int>({8, 41, 9, 42, 10, 43}));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT BeiZhu FROM C_BiaoZhun_JiLu WHERE BiaoZhunID = 41")).toString(), remark.left(255));

        // At the list's end in the order read, not at their places.
        QCOMPARE(r.listed(), QStringList({QStringLiteral("GB 9-2000"), QStringLiteral(" GB 1-2001"), QStringLiteral("GB 2-2001"),
                                          QStringLiteral("JJG 1-1999")}));
        QCOMPARE(r.listed("BiaoZhunName").last(), QStringLiteral("检定规程"));

        // No duplicate check: the same book adds them again.
        r.import(path);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功完成数据导入！")});
        // One standard from the start and three from each of the two imports.
        QCOMPARE(standards(), 7);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_BiaoZhunInfo WHERE BiaoZhunBianHao = 'JJG 1-1999'")), 2);

        const QString empty = db.baseDir() + QStringLiteral("/empty.xlsx");
        // The first data row has a number but no name cell, which ends the sheet just as a blank
        // name does, so GB 6 is not reached. With no row read, the message differs from that of a
        // successful import.
        QVERIFY(writeBook(empty, {{QStringLiteral("空"), {Row{{1, QStringLiteral("GB 5-2001")}}, standardRow(QStringLiteral("GB 6"), QStringLiteral("不读"))}}}));
        r.import(empty);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("没有数据导入！")});
        QCOMPARE(standards(), 7);
    }

    // An account holding 60101 but not 60102 may press 导入, but its first insert is refused:
    // the import stops at row 4 with the box and the daily log; nothing is stored.
    void withoutInsertRight_data() { TestDb::addBackends(); }
    void withoutInsertRight()
    {
        TESSALY_OPEN_DB(db);
        standardCategory(1, QStringLiteral("国家标准"));
        // Given the one right 60101, so the button can be pressed and the refusal has to come from
        // the insert itself.
        user(2, QStringLiteral("zhao"), {60101});
        const QString path = db.baseDir() + QStringLiteral("/standards.xlsx");
        QVERIFY(writeBook(path, {{QStringLiteral("国标"), {standardRow(QStringLiteral("GB 1"), QStringLiteral("长度标准"))}}}));
        ScriptedPrompt prompt;
        Register r(prompt, QStringLiteral("zhao"));
        QVERIFY(r.w);
        QCOMPARE(CurrentZhangHao(), QStringLiteral("zhao"));
        QVERIFY(r.button()->isEnabled());
        r.import(path);
        // Row 4 is the first data row, so nothing was imported before the stop and the count in
        // the message is 0.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("导入在工作表“国标”第 4 行停止：当前用户没有增加标准的权限。已导入 0 行。")});
        QCOMPARE(prompt.calls.last().title, QStringLiteral("输出错误"));
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Critical);
        QCOMPARE(standards(), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_BiaoZhun_JiLu")), 0);
        // The daily log is stored in GBK, so its bytes are decoded before the search for the
        // Chinese text.
        QFile log(LogFile::folder() + LogFile::dailyStem() + QStringLiteral(".txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(fromGbk(log.readAll()).contains(QStringLiteral("第 4 行停止：当前用户没有增加标准的权限")));
    }

    // An insert the database refuses stops the import at its row: that row leaves nothing, the
    // rows before it stay with their history, and the box says how many.
    void refusedInsertKeepsRowsBefore_data() { TestDb::addBackends(); }
    void refusedInsertKeepsRowsBefore()
    {
        TESSALY_OPEN_DB(db);
        standardCategory(1, QStringLiteral("国家标准"));
        // Makes the database itself refuse one particular name, so the error comes from the driver
        // and not from a check in the application. PostgreSQL needs a function for the trigger to
        // call, while SQLite raises the error within the trigger body.
        if (Db::isPostgres()) {
            Sql::execute(QStringLiteral("CREATE FUNCTION refuse_standard() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                        "IF NEW.BiaoZhunName = '拒绝' THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$"));
            Sql::execute(QStringLiteral("CREATE TRIGGER tr_refuse BEFORE INSERT ON D_BiaoZhunInfo FOR EACH ROW EXECUTE FUNCTION refuse_standard()"));
        } else {
            Sql::execute(QStringLiteral("CREATE TRIGGER tr_refuse BEFORE INSERT ON D_BiaoZhunInfo WHEN NEW.BiaoZhunName = '拒绝' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        }
        const QString path = db.baseDir() + QStringLiteral("/standards.xlsx");
        // The refused name is in the third data row, which is sheet row 3 + 3 = 6. Two rows come
        // before it, and GB 4 after it must not be reached.
        QVERIFY(writeBook(path, {{QStringLiteral("国标"),
                                  {standardRow(QStringLiteral("GB 1"), QStringLiteral("长度标准")),
                                   standardRow(QStringLiteral("GB 2"), QStringLiteral("温度标准")),
                                   standardRow(QStringLiteral("GB 3"), QStringLiteral("拒绝")),
                                   standardRow(QStringLiteral("GB 4"), QStringLiteral("力学标准"))}}}));
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        r.import(path);
        QCOMPARE(prompt.texts().size(), 1);
        const QString box = prompt.texts().first();
        // Between these two parts stands the database's own message, which differs by backend, so
        // just the start and the end are compared. If the check fails, the whole box text is
        // printed.
        QVERIFY2(box.startsWith(QStringLiteral("导入在工作表“国标”第 6 行停止：")) && box.endsWith(QStringLiteral("。已导入 2 行。")), qPrintable(box));
        QCOMPARE(prompt.calls.last().title, QStringLiteral("输出错误"));
        // In PostgreSQL a failed statement spoils its open transaction, so these two rows last
        // only if they were committed, or set behind a savepoint, before the third insert. The
        // same keys in the history show that the refused row left no half of itself there.
        QCOMPARE(ints(QStringLiteral("SELECT BiaoZhunID FROM D_BiaoZhunInfo ORDER BY BiaoZhunID")), QList<int>({1, 2}));
        QCOMPARE(ints(QStringLiteral("SELECT BiaoZhunID FROM C_BiaoZhun_JiLu ORDER BY BiaoZhunID")), QList<int>({1, 2}));
        // The list has to show the kept rows too, even though the import ended with an error.
        QCOMPARE(r.listed(), QStringList({QStringLiteral("GB 1"), QStringLiteral("GB 2")}));
    }
};

QTEST_MAIN(TestStandardImport)
#include "tst_standardimport.moc"
