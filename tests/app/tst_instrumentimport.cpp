// The instrument register's 导入 and 批量删除 as a user runs them: the register opened from the
// main menu, the buttons clicked, the file dialog and the questions answered, the stored rows
// read back.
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
#include "office/XlsFixture.h"
#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

// A cell of a written sheet: text, a number, or a number in a format.
struct Cell {
    int column = 0;   // from 1
    QVariant value;   // QString or double; invalid: left out
    // Null writes the cell in the default format. The string also serves as the cache key in
    // writeBook, so cells with the same format text share one format object.
    const char *format = nullptr;
};
using Row = QList<Cell>;

// One sheet "仪器" of three heading rows and the given data rows from row 4 (more sheets by
// name, the hidden ones marked with a leading "~").
bool writeBook(const QString &path, const QList<std::pair<QString, QList<Row>>> &sheets)
{
    // The workbook owns the sheets and formats created from it, so nothing is freed one by one;
    // workbook_close does that at the end.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    // One lxw_format for each distinct format text, kept across all sheets of the book, because
    // formats belong to the workbook and not to a sheet.
    QHash<QByteArray, lxw_format *> formats;
    for (const auto &[rawName, rows] : sheets) {
        // The marker is cut off before the sheet is added: "~隐藏" becomes a hidden sheet named
        // "隐藏".
        const bool hidden = rawName.startsWith(QLatin1Char('~'));
        const QByteArray name = (hidden ? rawName.mid(1) : rawName).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (hidden)
            worksheet_hide(ws);
        // Fills zero-based rows 0 to 2, column A only. That makes row 4, as Excel counts, the
        // first data row, and the row numbers expected in error texts depend on it.
        for (int h = 0; h < 3; ++h)
            worksheet_write_string(ws, lxw_row_t(h), 0, h == 2 ? "统一编号" : "仪器设备表", nullptr);
        for (int r = 0; r < rows.size(); ++r) {
            for (const Cell &c : rows.at(r)) {
                lxw_format *f = nullptr;
                if (c.format) {
                    f = formats.value(c.format);
                    if (!f) {
                        f = workbook_add_format(wb);
                        format_set_num_format(f, c.format);
                        formats.insert(c.format, f);
                    }
                }
                // The library counts from 0, the tests from 1: the first data row (r = 0) lands in
                // row 3, which Excel shows as 4, and column 22 becomes 21, which is V.
                const auto row = lxw_row_t(3 + r);
                const auto col = lxw_col_t(c.column - 1);
                // An invalid value matches neither branch, so no cell is written at all. A test
                // blanks a default column this way, as {22, QVariant()} does for the calibration
                // date.
                if (c.value.typeId() == QMetaType::QString)
                    worksheet_write_string(ws, row, col, c.value.toString().toUtf8().constData(), f);
                else if (c.value.isValid())
                    worksheet_write_number(ws, row, col, c.value.toDouble(), f);
            }
        }
    }
    // The file is only written out here, so the result has to be checked; wb and the cached
    // formats are gone afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A full row of the 26 columns for a code and a name; more cells override.
Row row(const QString &code, const QString &name, const Row &more = {})
{
    // Column 22 is a true date cell: the serial number 45301 in a date format, not text. Columns
    // not listed here stay empty unless a test adds them.
    Row r{{1, code}, {3, name}, {5, QStringLiteral("C001")}, {6, QStringLiteral("UT61E")},
          {22, 45301.0, "yyyy-mm-dd"} /* 2024-01-10 */, {23, QStringLiteral("省计量院")}, {24, QStringLiteral("合格")},
          {25, QStringLiteral("合格")}, {26, QStringLiteral("李明")}};
    for (const Cell &c : more) {
        // The default must be removed, not just followed by the new cell: an invalid override
        // writes nothing, so the default would otherwise remain in the sheet. The override
        // replaces the format too.
        r.erase(std::remove_if(r.begin(), r.end(), [&](const Cell &x) { return x.column == c.column; }), r.end());
        r << c;
    }
    return r;
}

using Parts = QList<std::pair<QByteArray, QByteArray>>;
}
// The macro specialises a template and must stand at global scope, so the unnamed namespace closes
// before it and opens again after it. Parts travels through a test data column in hostile_data.
Q_DECLARE_METATYPE(Parts)
namespace {
bool writeZip(const QString &path, const Parts &parts)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, data] : parts) {
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it. The bytes are read in zip_close, so parts has to stay alive and unchanged until
        // then; binding by reference keeps the pointers on the caller's data.
        zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        if (zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE) < 0)
            return false;
    }
    // libzip writes the archive only on closing, so a failure to write shows up here and not in
    // the loop.
    return zip_close(z) == 0;
}

// A hand-made workbook of one sheet "表一" around the sheet's XML.
Parts handBook(const QByteArray &sheet, const QByteArray &shared = "<sst/>")
{
    // The sheet fragment and the shared strings are pasted in unchecked, so a caller can pass
    // broken XML. The default shared table holds no strings, which puts every shared string index
    // out of range.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    return {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
            {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                            "Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + "><sheets><sheet name=\"表一\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "</Relationships>"},
            {"xl/sharedStrings.xml", "<?xml version=\"1.0\"?>" + shared},
            {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheet + "</sheetData></worksheet>"}};
}

// Two good data rows (4 and 5) in inline strings, then a row of its own.
QByteArray goodRows(const QByteArray &row6)
{
    // Fills columns A, C and V, that is 1, 3 and 22: code, name and calibration date. These rows
    // have what an import needs, so finding none stored afterwards shows that the whole file was
    // refused.
    auto r = [](int n, const char *code) {
        return "<row r=\"" + QByteArray::number(n) + "\"><c r=\"A" + QByteArray::number(n) + "\" t=\"inlineStr\"><is><t>" + code
               + "</t></is></c><c r=\"C" + QByteArray::number(n) + "\" t=\"inlineStr\"><is><t>万用表</t></is></c>"
               "<c r=\"V" + QByteArray::number(n) + "\" t=\"inlineStr\"><is><t>2024-01-10</t></is></c></row>";
    };
    return r(4, "H-1") + r(5, "H-2") + row6;
}

// Null or unreadable values give an empty string. The minutes are kept in the text so that a time
// of day which should have been dropped would show up in a comparison.
QString day(const QVariant &v) { return sqlDateTime(v).isValid() ? sqlDateTime(v).toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); }

// The register from the main menu, Admin signed in.
struct Register {
    // Held by reference, so the prompt must be declared before the Register and outlive it.
    ScriptedPrompt &prompt;
    TForm_Main main;
    // Can be null after construction, for example when the login fails. Tests check it first,
    // since select and import use it without asking.
    TForm_EquipmentCurtain *w = nullptr;
    explicit Register(ScriptedPrompt &p) : prompt(p)
    {
        // The answer is queued before ShowLogin, because the dialog is answered while that call is
        // running.
        prompt.dialog(loginAdmin());
        if (!main.ShowLogin())
            return;
        // The window is opened through the menu action, as a user would do it; a missing or
        // disabled item is not triggered.
        QAction *item = main.action(QStringLiteral("N_YiQiSheBeiTaiZhang"));
        if (item && item->isEnabled())
            item->trigger();
        w = Form_EquipmentCurtain();
    }
    ~Register()
    {
        // Asks for the current window again instead of using w, which would dangle if the window
        // had been closed during the test. This body runs before the member main is destroyed, so
        // the child goes first.
        if (TForm_EquipmentCurtain *f = Form_EquipmentCurtain())
            MdiChild::free(f);
    }
    void select(int category) { TTreeUtils::SelectNodeById(w->RzTv_Catalog(), category); }
    // 导入 with the file chosen in the dialog.
    void import(const QString &path)
    {
        // Clearing first limits prompt.texts() and prompt.calls to this one import. The path has
        // to be queued before the click, since the click opens the dialog at once. An empty path
        // stands for a cancelled dialog.
        prompt.clear();
        prompt.file(path);
        w->findChild<QPushButton *>(QStringLiteral("RzBt_Import"))->click();
    }
};

int instruments() { return count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")); }

}

// A slot ending in _data fills the table for the slot it is named after, so each test body runs
// once for every row, at least once per backend, and opens its own db each time.
class TestInstrumentImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }
    // This is a global flag, so a value left by one run would reach the next. QtTest calls init
    // before every data row, not just once per test.
    void init() { YiQiTaiZhangOpen = false; }

    // Three rows: new with 使用部门 and a date of use, new with 使用部门 without one, and an
    // existing code filed in another category, in other letter case and with blanks.
    void threeRows_data() { TestDb::addBackends(); }
    void threeRows()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        category(2, 0, QStringLiteral("长度"));
        // Key 5 is the highest in the table, so the new instruments must become 6 and 7. It lies
        // in category 2 while the import goes to category 1, so a search limited to the selected
        // category would miss it.
        instrument(5, 2, QStringLiteral("ab-003"), QStringLiteral("卡尺"));
        // Two kinds of columns get a value here: LiangCheng and BaoGuanRen, which the update
        // empties because the sheet gives nothing for them, and BeiZhu and ZheJiuNianXian, which
        // it must leave alone.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET LiangCheng = '0~150mm', BaoGuanRen = '王五', BeiZhu = '旧备注', "
                                    "ZheJiuNianXian = 8 WHERE BianHao = 5"));
        const QString path = db.baseDir() + QStringLiteral("/three.xlsx");
        // Columns 17 to 20 hold department, person, date of use and telephone; 10 is the price and
        // 21 the calibration cycle. The fourth data row has no code and ends the reading, so
        // YQ-009 behind it must never arrive.
        QVERIFY(writeBook(path, {{QStringLiteral("仪器"),
                                  {row(QStringLiteral("YQ-001"), QStringLiteral("数字万用表"),
                                       {{10, QStringLiteral("1,234.50")}, {17, QStringLiteral("一车间")}, {18, QStringLiteral("张三")},
                                        {19, QStringLiteral("2024-3-1")}, {20, QStringLiteral("13800000000")}, {21, 12.0}}),
                                   row(QStringLiteral("YQ-002"), QStringLiteral("示波器"), {{17, QStringLiteral("二车间")}}),
                                   row(QStringLiteral(" AB-003 "), QStringLiteral("游标卡尺"), {{10, QStringLiteral("abc")}}),
                                   Row{{3, QStringLiteral("无编号")}},
                                   row(QStringLiteral("YQ-009"), QStringLiteral("不读"))}}}));
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        r.select(1);
        r.import(path);
        // A single text means that no question was asked on the way, not even about the code that
        // already exists.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功完成数据导入！")});
        QCOMPARE(prompt.calls.first().kind, QStringLiteral("openFile"));
        // cleanPath evens out the spelling of the path before comparing. The next check needs the
        // folder to exist by the time the dialog opens.
        QCOMPARE(QDir::cleanPath(prompt.calls.first().dir), AppDirs::base() + QStringLiteral("/Excel"));
        QVERIFY(QFileInfo(prompt.calls.first().dir).isDir());
        QCOMPARE(prompt.calls.last().title, QStringLiteral("Tessaly"));
        // No queued answer is left over, so the dialogs the script expected did appear.
        QCOMPARE(prompt.pending(), 0);

        // The new ones numbered after the highest key, in the selected category, with their stamps.
        Sql q;
        q.exec(QStringLiteral("SELECT BianHao, CatalogID, SheBeiMingCheng, DanJia, JianDingZhouQi, LuRuYuan, JiLiang, IsNoCheck, "
                              "XiaCiJianDingRiQi, ShiYouBuMen, JieYongRiQi FROM D_YiQiSheBei WHERE SheBeiBianHao = 'YQ-001'"));
        QVERIFY(q.next());
        const int first = q.value(0).toInt();
        QCOMPARE(first, 6);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("数字万用表"));
        // The price was the text "1,234.50"; the thousands separator is dropped and the number
        // stored as 1234.5.
        QCOMPARE(q.value(3).toDouble(), 1234.5);
        QCOMPARE(q.value(4).toInt(), 12);
        QCOMPARE(q.value(5).toString(), QStringLiteral("Admin"));
        QVERIFY(sqlBool(q.value(6)));
        // The null check comes first because a NULL must not pass for false: the import has to
        // store the flag itself.
        QVERIFY(!q.value(7).isNull() && !sqlBool(q.value(7)));
        // The next calibration date stays NULL although the sheet gives both a calibration date
        // and a cycle of 12.
        QVERIFY(q.value(8).isNull());
        QCOMPARE(q.value(9).toString(), QStringLiteral("一车间"));
        QCOMPARE(day(q.value(10)), QStringLiteral("2024-03-01 00:00"));
        QCOMPARE(ints(QStringLiteral("SELECT BianHao FROM D_YiQiSheBei WHERE SheBeiBianHao = 'YQ-002'")), QList<int>{7});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE SheBeiBianHao = 'YQ-009'")), 0);

        // A calibration record each for the new ones, none for the updated one.
        q.exec(QStringLiteral("SELECT SBBH, JianDingRiQi, JianDingDanWei, JianDingJieGuo, JianDingJieLun, JianDingRen, IsNoGuiDang "
                              "FROM C_JianDingRiQi ORDER BY SBBH"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 6);
        QCOMPARE(day(q.value(1)), QStringLiteral("2024-01-10 00:00"));
        // Joins unit, result, conclusion and person, columns 23 to 26 of the default row, so that
        // one comparison covers all four and their order.
        QCOMPARE(q.value(2).toString() + q.value(3).toString() + q.value(4).toString() + q.value(5).toString(),
                 QStringLiteral("省计量院合格合格李明"));
        QVERIFY(!q.value(6).isNull() && !sqlBool(q.value(6)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QVERIFY(!q.next());

        // A registration each, numbered in this month, and one line: out with the date, -1 without.
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM-"));
        q.exec(QStringLiteral("SELECT h.DengJiNum, h.JieYongBuMen, h.JieYongRen, h.JieYongLinkmanTel, l.SheBeiBianHao, l.YiQiZhuangTai, "
                              "l.LingYongRiQi, l.InputPeople FROM D_ChuRuKuDengJi h JOIN C_ChuRuKuJiLu l ON l.ChuRuKuDengJiID = "
                              "h.ChuRuKuDengJiID ORDER BY h.ChuRuKuDengJiID"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), month + QStringLiteral("001"));
        QCOMPARE(q.value(1).toString() + q.value(2).toString() + q.value(3).toString(), QStringLiteral("一车间张三13800000000"));
        // In this table SheBeiBianHao holds the numeric key of the instrument, not the code that
        // the column of the same name holds in D_YiQiSheBei.
        QCOMPARE(q.value(4).toInt(), 6);
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(day(q.value(6)), QStringLiteral("2024-03-01 00:00"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("Admin"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), month + QStringLiteral("002"));
        QCOMPARE(q.value(4).toInt(), 7);
        QCOMPARE(q.value(5).toInt(), -1);
        QVERIFY(q.value(6).isNull());
        QVERIFY(!q.next());
        // Counted without the join, which would hide a line that has no registration.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu")), 2);

        // The existing one, found in category 2, updated by its key: moved to the selected
        // category, its columns outside the sheet emptied, those outside the buffer kept.
        q.exec(QStringLiteral("SELECT SheBeiBianHao, SheBeiMingCheng, CatalogID, LiangCheng, BaoGuanRen, BeiZhu, ZheJiuNianXian, "
                              "DanJia, LuRuYuan FROM D_YiQiSheBei WHERE BianHao = 5"));
        QVERIFY(q.next());
        // The cell was " AB-003 " and the stored code "ab-003": blanks and letter case do not
        // matter for the match, and the trimmed spelling of the sheet replaces the old one.
        QCOMPARE(q.value(0).toString(), QStringLiteral("AB-003"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("游标卡尺"));
        QCOMPARE(q.value(2).toInt(), 1);
        QVERIFY(q.value(3).isNull());
        QVERIFY(q.value(4).isNull());
        QCOMPARE(q.value(5).toString(), QStringLiteral("旧备注"));
        QCOMPARE(q.value(6).toInt(), 8);
        // The price cell said "abc". Text that is no number is stored as NULL and does not stop
        // the import.
        QVERIFY(q.value(7).isNull());
        QCOMPARE(q.value(8).toString(), QStringLiteral("Admin"));
        QCOMPARE(instruments(), 3);
        // The list read again shows them.
        QCOMPARE(r.w->ADOD_EquipmentCurtain()->recordCount(), 3);
        QVERIFY(!r.w->importRunning());
    }

    // Nothing imported: row 4 without a code; the file dialog cancelled does nothing.
    void nothingImported_data() { TestDb::addBackends(); }
    void nothingImported()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        const QString path = db.baseDir() + QStringLiteral("/empty.xlsx");
        // The good row stands in row 5, behind the row without a code, so it is not reached; the
        // second sheet has only its headings.
        QVERIFY(writeBook(path, {{QStringLiteral("仪器"), {Row{{3, QStringLiteral("万用表")}}, row(QStringLiteral("YQ-1"), QStringLiteral("表"))}},
                                 {QStringLiteral("二"), {}}}));
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        // Cancelling the file dialog must end quietly, without even the box that says nothing was
        // imported.
        r.import(QString());
        QCOMPARE(prompt.texts(), QStringList());
        r.import(path);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("没有数据导入！")});
        QCOMPARE(instruments(), 0);
    }

    // A row without a calibration date stops the import there: nothing of it is stored, the
    // rows before it are, and the box and the daily log say where and why.
    void stopKeepsRowsBefore_data() { TestDb::addBackends(); }
    void stopKeepsRowsBefore()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        const QString path = db.baseDir() + QStringLiteral("/stop.xlsx");
        // The data rows are 4 to 7, so S-3 with its blanked date is row 6. It has a department
        // like S-1, so a registration written before the date check would show up in the counts
        // below.
        QVERIFY(writeBook(path, {{QStringLiteral("仪器"),
                                  {row(QStringLiteral("S-1"), QStringLiteral("表"), {{17, QStringLiteral("一车间")}}),
                                   row(QStringLiteral("S-2"), QStringLiteral("表")),
                                   row(QStringLiteral("S-3"), QStringLiteral("表"), {{17, QStringLiteral("一车间")}, {22, QVariant()}}),
                                   row(QStringLiteral("S-4"), QStringLiteral("表"))}}}));
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        r.select(1);
        r.import(path);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("导入在工作表“仪器”第 6 行停止：检定日期不能为空。已导入 2 行。")});
        QCOMPARE(prompt.calls.last().title, QStringLiteral("输出错误"));
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Critical);
        // The table was empty, so the keys start at 1. S-3 left no row, and S-4 behind it was not
        // read.
        QCOMPARE(ints(QStringLiteral("SELECT BianHao FROM D_YiQiSheBei ORDER BY BianHao")), QList<int>({1, 2}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi")), 2);
        // Only S-1 counts: S-2 has no department, and the registration of S-3 must not survive the
        // stop.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_ChuRuKuDengJi")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu")), 1);
        // The log file is in GBK, so it is decoded before the search; its name comes from LogFile
        // itself and not from a fixed date.
        QFile log(LogFile::folder() + QLatin1Char('/') + LogFile::dailyStem() + QStringLiteral(".txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(fromGbk(log.readAll()).contains(QStringLiteral("第 6 行")));
        QCOMPARE(r.w->ADOD_EquipmentCurtain()->recordCount(), 2);

        // The mended sheet imported again: the stored rows are updated, the stopped one made whole.
        QVERIFY(writeBook(path, {{QStringLiteral("仪器"), {row(QStringLiteral("S-1"), QStringLiteral("表")),
                                                          row(QStringLiteral("S-3"), QStringLiteral("表"))}}}));
        r.import(path);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功完成数据导入！")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi c JOIN D_YiQiSheBei d ON d.BianHao = c.SBBH "
                                      "WHERE d.SheBeiBianHao = 'S-3'")), 1);
    }

    // What each cell becomes: the shown text of a formatted number, numbers with separators,
    // dates as cells or as text (a time dropped), the 1900 system's early days, a formula's
    // value, an error's text, a hidden sheet's rows.
    void cells_data() { TestDb::addBackends(); }
    void cells()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        const QString path = db.baseDir() + QStringLiteral("/cells.xlsx");
        // Column 9 is the production date, 10 the price, 11 the purchase date, 21 the cycle and 7
        // JingDu. Serials 59, 60 and 61 surround 29 February 1900, a day the 1900 system counts
        // but which never existed. 45047.354 is 1 May 2023 at about half past eight.
        QVERIFY(writeBook(path, {{QStringLiteral("仪器"),
                                  {row(QString(), QString(), {{1, 42.0, "00000"}, {3, QStringLiteral("甲")}, {9, 59.0, "yyyy-mm-dd"},
                                                              {10, QStringLiteral("1,234.50")}, {11, QStringLiteral("2023-5-1")},
                                                              {21, QStringLiteral("1,2")}}),
                                   row(QStringLiteral("C-2"), QStringLiteral("乙"), {{9, 60.0, "yyyy-mm-dd"}, {10, QStringLiteral("abc")},
                                                                                  {11, QStringLiteral("2023/5/1 8:30")}, {7, QStringLiteral("#N/A")}}),
                                   row(QStringLiteral("C-3"), QStringLiteral("丙"), {{9, 61.0, "yyyy-mm-dd"}, {10, 1234.5, "#,##0.00"},
                                                                                  {11, 45047.354, "yyyy\"年\"m\"月\"d\"日\""}})}},
                                 {QStringLiteral("~隐藏"), {row(QStringLiteral("C-4"), QStringLiteral("丁"), {{11, QStringLiteral("2023年5月1日")}})}}}));
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        r.select(1);
        r.import(path);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功完成数据导入！")});
        Sql q;
        q.exec(QStringLiteral("SELECT SheBeiBianHao, ShengChanRiQi, DanJia, GouRuRiQi, JianDingZhouQi, JingDu FROM D_YiQiSheBei ORDER BY BianHao"));
        QStringList got;
        // NULL prices and cycles are written as "-" to tell them from 0 or an empty text; a
        // missing date stays empty between the bars.
        while (q.next())
            got << QStringList{q.value(0).toString(), day(q.value(1)), q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString(),
                               day(q.value(3)), q.value(4).isNull() ? QStringLiteral("-") : q.value(4).toString(), q.value(5).toString()}
                       .join(QLatin1Char('|'));
        // 42 in format "00000" arrives as its shown text "00042", and the cycle "1,2" as 12.
        // Serial 60 has no real day and gives no date, while 59 and 61 become 28 February and 1
        // March. The order by key also shows that the hidden sheet was read after the visible one.
        QCOMPARE(got, QStringList({QStringLiteral("00042|1900-02-28 00:00|1234.5|2023-05-01 00:00|12|"),
                                   QStringLiteral("C-2||-|2023-05-01 00:00|-|#N/A"),
                                   QStringLiteral("C-3|1900-03-01 00:00|1234.5|2023-05-01 00:00|-|"),
                                   QStringLiteral("C-4||-|2023-05-01 00:00|-|")}));
    }

    // A small legacy workbook imports the same way.
    void xls_data() { TestDb::addBackends(); }
    void xls()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        xlsfixture::Book b;
        xlsfixture::Sheet &s = b.addSheet(QStringLiteral("仪器"));
        // Rows and columns count from 0 here, unlike in Cell: 3, 0 is A4, and column 21 below is
        // V, the calibration date.
        b.text(s, 3, 0, QStringLiteral("X-1"));
        b.label(s, 3, 2, QStringLiteral("电桥"));
        b.number(s, 3, 9, 99.5);
        b.number(s, 3, 21, 45301, xlsfixture::Book::DateXf);
        const QString path = db.baseDir() + QStringLiteral("/small.xls");
        QVERIFY(b.save(path));
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        r.import(path);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("成功完成数据导入！")});
        Sql q;
        q.exec(QStringLiteral("SELECT d.SheBeiMingCheng, d.DanJia, c.JianDingRiQi FROM D_YiQiSheBei d JOIN C_JianDingRiQi c ON c.SBBH = d.BianHao "
                              "WHERE d.SheBeiBianHao = 'X-1'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("电桥"));
        QCOMPARE(q.value(1).toDouble(), 99.5);
        // The join finds a row only if the calibration record was written as well, and the serial
        // 45301 must give the same day as in the xlsx tests.
        QCOMPARE(day(q.value(2)), QStringLiteral("2024-01-10 00:00"));
    }

    // Files refused by the first pass: the box names file, sheet and row; nothing is stored,
    // the good rows before the fault neither.
    void hostile_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QByteArray>("file");   // raw bytes; empty: the parts below
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QString>("text");
        const QString f = QStringLiteral("无法读取文件“bad.xlsx”");
        // This table has columns of its own, so both backends are listed by hand and each fault is
        // tried on each of them.
        for (int b : {TestDb::Sqlite, TestDb::Postgres}) {
            const char *n = b == TestDb::Sqlite ? "sqlite" : "postgres";
            // Plain comma-separated text under an .xlsx name: the content decides, not the
            // extension.
            QTest::addRow("%s: not a workbook", n) << b << QByteArray("统一编号,名称\r\nA,B\r\n") << Parts() << f + QStringLiteral("：不是 Excel 工作簿");
            // The XML breaks off inside a cell of row 6. The expected text ends after the sheet
            // name, so the row reported for broken XML is left open.
            QTest::addRow("%s: damaged XML", n) << b << QByteArray() << handBook(goodRows("<row r=\"6\"><c r=\"A6\"")) << f + QStringLiteral("（工作表“表一”");
            // The sheet itself is good and uses inline strings; only the shared strings part
            // carries the declaration. That alone must get the file refused, so the expected text
            // names just the file.
            QTest::addRow("%s: entity declaration", n)
                << b << QByteArray()
                << handBook(goodRows(QByteArray()), "<!DOCTYPE sst [<!ENTITY x \"xx\">]><sst><si><t>&x;</t></si></sst>") << f;
            // Index 7 points into the empty default table, and the message has to name row 6,
            // where the cell stands.
            QTest::addRow("%s: shared string out of range", n)
                << b << QByteArray() << handBook(goodRows("<row r=\"6\"><c r=\"A6\" t=\"s\"><v>7</v></c></row>"))
                << f + QStringLiteral("（工作表“表一”第 6 行）");
        }
    }
    void hostile()
    {
        QFETCH(QByteArray, file);
        QFETCH(Parts, parts);
        QFETCH(QString, text);
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        const QString path = db.baseDir() + QStringLiteral("/bad.xlsx");
        if (file.isEmpty()) {
            QVERIFY(writeZip(path, parts));
        } else {
            // The file object ends with this block, which flushes and closes the file before the
            // import opens it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        r.import(path);
        QCOMPARE(prompt.texts().size(), 1);
        // Only the start is compared, since the expected texts leave out the detail that may
        // follow; on a mismatch the full message is printed.
        QVERIFY2(prompt.texts().first().startsWith(text), qPrintable(prompt.texts().first()));
        QCOMPARE(prompt.calls.last().title, QStringLiteral("输出错误"));
        // Here rows 4 and 5 are not kept, unlike in stopKeepsRowsBefore: a file that cannot be
        // read is refused before the first row is stored.
        QCOMPARE(instruments(), 0);
    }

    // 批量删除 on a category: its instruments and those below it go with their records; the
    // instruments of other categories, and use lines and repair requests, stay.
    void batchDelete_data() { TestDb::addBackends(); }
    void batchDelete()
    {
        TESSALY_OPEN_DB(db);
        // Category 3 lies below 1 and category 2 stands apart, so deleting on 1 must take E-1 and
        // E-2 and leave L-3.
        category(1, 0, QStringLiteral("电学"));
        category(3, 1, QStringLiteral("电压"));
        category(2, 0, QStringLiteral("长度"));
        instrument(1, 1, QStringLiteral("E-1"));
        instrument(2, 3, QStringLiteral("E-2"));
        instrument(3, 2, QStringLiteral("L-3"));
        // Each instrument k gets a calibration, a repair, an accessory with key 10 + k and a
        // calibration of that accessory. Whatever still carries 3 or 13 afterwards belongs to L-3.
        for (int k : {1, 2, 3}) {
            calibration(k, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
            Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (SBBH, WeiXiuDanWei) VALUES (:k, '厂家')"), {{":k", k}});
            Sql::execute(QStringLiteral("INSERT INTO C_FuJian (BianHao, SBBH, sName) VALUES (:k, :k2, '探头')"), {{":k", 10 + k}, {":k2", k}});
            Sql::execute(QStringLiteral("INSERT INTO C_F_JianDingRiQi (FJBH, JianDingDanWei) VALUES (:k, '院')"), {{":k", 10 + k}});
        }
        Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi) VALUES ('D-1', :d)"),
                     {{":d", QDateTime(QDate::currentDate(), QTime(0, 0))}});
        // MIN fetches the key of the only registration, so the test need not assume which number
        // the backend gave it.
        Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, YiQiZhuangTai) "
                                    "SELECT MIN(ChuRuKuDengJiID), 1, -1 FROM D_ChuRuKuDengJi"));
        Sql::execute(QStringLiteral("INSERT INTO T_BaoXiuJiLu (BianHao, SheBeiID) VALUES (1, 2)"));

        ScriptedPrompt prompt;
        Register r(prompt);
        QVERIFY(r.w);
        r.select(1);
        // The list for category 1 already includes E-2 from the category below, so what the user
        // sees is what the button deletes.
        QCOMPARE(r.w->ADOD_EquipmentCurtain()->recordCount(), 2);
        QPushButton *button = r.w->findChild<QPushButton *>(QStringLiteral("RzBt_BatchDelete"));
        QVERIFY(button->isEnabled());
        // Cancelled at the question: nothing goes.
        prompt.clear();
        // Answers the question form with a refusal; the count of 3 afterwards shows that nothing
        // is deleted before the answer.
        prompt.form(false);
        button->click();
        QCOMPARE(instruments(), 3);
        prompt.clear();
        prompt.form(true);
        button->click();
        // The question contains a bare carriage return, character 13, between its two sentences,
        // and the comparison is exact.
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("数据删除后不可恢复！") + QChar(13) + QStringLiteral("确定要批量删除所有的记录吗?"),
                                              QStringLiteral("成功删除所有数据。")}));
        QCOMPARE(ints(QStringLiteral("SELECT BianHao FROM D_YiQiSheBei")), QList<int>{3});
        QCOMPARE(ints(QStringLiteral("SELECT SBBH FROM C_JianDingRiQi")), QList<int>{3});
        QCOMPARE(ints(QStringLiteral("SELECT SBBH FROM C_WeiXiuJiLv")), QList<int>{3});
        // The accessory calibrations hang on the accessory key, not the instrument key, so the
        // deletion has to go through C_FuJian to find them: 13 is 10 + 3.
        QCOMPARE(ints(QStringLiteral("SELECT FJBH FROM C_F_JianDingRiQi")), QList<int>{13});
        // The line still names instrument 1, which no longer exists; it stays as a record of use.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_BaoXiuJiLu WHERE SheBeiID = 2")), 1);
        QCOMPARE(r.w->ADOD_EquipmentCurtain()->recordCount(), 0);
        // With the list empty there is nothing left to delete, so the button goes off.
        QVERIFY(!button->isEnabled());
    }

    // Without privilege 202 both buttons are off.
    void needsPrivilege_data() { TestDb::addBackends(); }
    void needsPrivilege()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        // The register gets an instrument because the delete button also goes off for an empty
        // list, as batchDelete shows; the missing privilege is what is tested here.
        instrument(1, 1, QStringLiteral("E-1"));
        user(2, QStringLiteral("zhao"), {201});
        // Register would sign in as Admin, so this test sets the account directly and opens the
        // window without the main menu.
        SetCurrentZhangHao(QStringLiteral("zhao"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(w);
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("RzBt_Import"))->isEnabled());
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("RzBt_BatchDelete"))->isEnabled());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file must be included
// after it or the test does not link.
QTEST_MAIN(TestInstrumentImport)
#include "tst_instrumentimport.moc"
