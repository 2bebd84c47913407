// The workbook readers: what each cell shows and stands for, sheets in order, rows up to a
// caller's end row, and the files they refuse before anything is read into the database.
#include "office/NumberFormat.h"
#include "office/WorkbookReader.h"
#include "office/XlsFixture.h"
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

using Parts = QList<std::pair<QByteArray, QByteArray>>;

// An archive of the given entries (deflated unless named in `stored`).
bool writeZip(const QString &path, const Parts &parts, const QList<QByteArray> &stored = {})
{
    // Any failed libzip step returns false, so the callers wrap the call in QVERIFY and stop there
    // instead of testing a half-made file.
    int err = 0;
    // ZIP_TRUNCATE drops what a file of that name already held. refused() writes the same name for
    // row after row, and an entry left over from one row would change the next.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, data] : parts) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close, so `data` must be a reference into `parts`, which outlives the whole call; a
        // copy local to the loop would be gone by then.
        zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE);
        if (i < 0)
            return false;
        // Stored entries keep their bytes verbatim in the archive; damagedEntry needs this to find
        // and change a cell's value in place.
        if (stored.contains(name))
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    // The archive is written here, not in the loop, so this result also covers errors in reading
    // the buffers and writing the file.
    return zip_close(z) == 0;
}

// rId1 must match the r:id of the one sheet in handBook's workbook.xml. The targets are relative
// to xl/, the folder of the workbook part.
const QByteArray WorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "</Relationships>";

// A hand-written workbook of one sheet "表一" (Excel's own parts, as few as it takes).
Parts handBook(const QByteArray &sheetData, const QByteArray &shared = "<sst/>", bool date1904 = false,
               const QByteArray &tail = QByteArray())
{
    // The r prefix must be declared because the sheet element names its part through r:id.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // A cell's s attribute counts into cellXfs from 0: s="0" is General, s="1" is the custom
    // format 164 (yyyy-mm-dd) and s="2" is the built-in format 14. `tail` lands after sheetData,
    // so it can add bulk that belongs to no row.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook " + ns + ">" + (date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>")
             + "<sheets><sheet name=\"表一\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", WorkbookRels},
        {"xl/styles.xml",
         "<?xml version=\"1.0\"?><styleSheet " + ns + "><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
         "formatCode=\"yyyy-mm-dd\"/></numFmts><cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", "<?xml version=\"1.0\"?>" + shared},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetData + "</sheetData>" + tail + "</worksheet>"},
    };
}

// Takes the list by value, so the caller's book stays whole for the next use. A name that matches
// no entry changes nothing, so it must be spelled exactly as in handBook.
Parts replaced(Parts parts, const QByteArray &name, const QByteArray &data)
{
    for (auto &p : parts)
        if (p.first == name)
            p.second = data;
    return parts;
}

// Every cell of a sheet by its name ("B2"), read through the reader's rows.
QHash<QString, SheetCell> cellsOf(WorkbookReader &r, int sheet, QList<int> *rowNumbers = nullptr)
{
    QHash<QString, SheetCell> out;
    // A sheet that does not open gives an empty hash, just like a sheet without content; callers
    // that care must ask the reader for its error.
    if (!r.openSheet(sheet))
        return out;
    SheetRow row;
    while (r.nextRow(row)) {
        if (rowNumbers)
            *rowNumbers << row.number;
        for (int c = 1; c <= row.cells.size(); ++c) {
            QString name;
            // Column letters have no zero digit, hence the n - 1 in both places. For c = 28, 27 %
            // 26 = 1 gives "B" and 27 / 26 = 1 goes round again for "A", so the name is "AB"; c =
            // 26 gives "Z" and stops.
            for (int n = c; n > 0; n = (n - 1) / 26)
                name.prepend(QChar('A' + (n - 1) % 26));
            // Empty cells are left out, so looking one up yields a default SheetCell. The
            // merged-area rows in cells_data compare exactly that with SheetCell::Empty.
            if (!row.cell(c).isEmpty())
                out.insert(name + QString::number(row.number), row.cell(c));
        }
    }
    return out;
}

// The libxlsxwriter book: formats, the 1900 system's early days, a formula, a merged area,
// shared strings, a hidden sheet between two visible ones.
bool writeFormatsBook(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "数据");
    lxw_worksheet *hidden = workbook_add_worksheet(wb, "隐藏");
    lxw_worksheet *last = workbook_add_worksheet(wb, "末页");
    // The hidden sheet is the middle one, so a reader that skipped it or moved it to the end would
    // give a wrong name at index 1 or 2.
    worksheet_hide(hidden);
    // Each call makes a new format that belongs to the workbook and is freed with it in
    // workbook_close, so nothing here releases one.
    auto fmt = [&](const char *code) {
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, code);
        return f;
    };
    lxw_format *zeros = fmt("00000");
    lxw_format *day = fmt("yyyy-mm-dd");
    // libxlsxwriter counts rows and columns from 0, so row 0, column 0 is the A1 of cells_data and
    // row 13 is A14.
    worksheet_write_number(ws, 0, 0, 123, zeros);
    worksheet_write_string(ws, 1, 0, "1,234.50", nullptr);
    // 59, 60 and 61 straddle the 29 February 1900 that the 1900 system counts but the calendar
    // lacks. Serial 60 therefore has a text to show but no real date, and later serials are
    // shifted by one day.
    worksheet_write_number(ws, 2, 0, 59, day);
    worksheet_write_number(ws, 3, 0, 60, day);
    worksheet_write_number(ws, 4, 0, 61, day);
    // The format shows only the date, so the test can tell the text from the value: 08:30 must
    // survive in dateTime though the text is "2023年5月1日".
    lxw_datetime when = {2023, 5, 1, 8, 30, 0};
    worksheet_write_datetime(ws, 5, 0, &when, fmt("yyyy\"年\"m\"月\"d\"日\""));
    // The library does not calculate; the 3 is the stored result that a reader finds beside the
    // formula.
    worksheet_write_formula_num(ws, 6, 0, "=1+2", nullptr, 3);
    // The sum is 0.30000000000000004 as a double, and 123456789012345678 has 18 digits. General
    // shows at most 15 significant digits, so the expected texts are "0.3" and
    // "123456789012346000".
    worksheet_write_number(ws, 7, 0, 0.1 + 0.2, nullptr);
    worksheet_write_number(ws, 8, 0, 123456789012345678.0, nullptr);
    worksheet_write_number(ws, 9, 0, 1e-7, nullptr);
    worksheet_write_boolean(ws, 10, 0, 1, nullptr);
    worksheet_write_number(ws, 11, 0, 1234.5, fmt("#,##0.00"));
    worksheet_write_number(ws, 12, 0, 0.125, fmt("0.0%"));
    worksheet_write_number(ws, 13, 0, 5, fmt("[>100]0"));
    // 45047 is 1 May 2023 and .75 of a day is 18:00, which the format does not show.
    worksheet_write_number(ws, 14, 0, 45047.75, fmt("yyyy/m/d"));
    // Rows 0 to 1 and columns 1 to 2 make the area B1:C2. Only B1 carries the text; C1 and B2 must
    // read as empty.
    worksheet_merge_range(ws, 0, 1, 1, 2, "合并", nullptr);
    // Row 19 is A20, leaving rows 16 to 19 without content. The spaces at both ends must come
    // through untrimmed.
    worksheet_write_string(ws, 19, 0, " 带空格 ", nullptr);
    worksheet_write_string(hidden, 0, 0, "隐藏的行", nullptr);
    worksheet_write_string(last, 0, 0, "1,234.50", nullptr);
    // The file is put together and written only here, and the workbook with its sheets and formats
    // is freed, so none of the pointers above may be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The hand-written book: the 1904 system, shared strings with runs and a phonetic guide, an
// escaped line break, inline and formula strings, an error, rows the sheet does not store.
Parts handCellsBook()
{
    // Row 5's cells have no r attribute and take their columns from their order, so 8 belongs to
    // B5. In string 1 the two runs join to "甲乙" while the phonetic "jia" must not appear. In
    // string 2 _x000D_ stands for a carriage return, which with the real line feed makes "\r\n".
    // The final true selects the 1904 system, where day 0 is 1904-01-01.
    return handBook(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>行内</t></is></c><c r=\"D1\" t=\"e\"><f>NA()</f><v>#N/A</v></c>"
        "<c r=\"E1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0</v></c><c r=\"B2\" s=\"1\"><v>59</v></c>"
        "<c r=\"C2\" s=\"2\"><v>45047</v></c><c r=\"D2\" t=\"str\"><f>\"算\"&amp;\"出\"</f><v>算出</v></c></row>"
        "<row r=\"5\"><c><v>7</v></c><c><v>8</v></c></row>",
        "<sst count=\"3\" uniqueCount=\"3\"><si><t>共享</t></si>"
        "<si><r><t>甲</t></r><r><rPr><b/></rPr><t>乙</t></r><rPh sb=\"0\" eb=\"1\"><t>jia</t></rPh></si>"
        "<si><t>第一行_x000D_\n第二行</t></si></sst>",
        true);
}

QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

}

// QTest::addColumn and QFETCH carry these types through QVariant, which needs them declared as
// metatypes. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Parts)
Q_DECLARE_METATYPE(WorkbookLimits)

class TestWorkbookReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_formats, m_hand, m_xls, m_xls1904;

    // The data functions name files by their bare names and the tests resolve them here, since the
    // temporary folder differs from run to run.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this once before the other slots and runs none of them if it fails. sheets(),
    // cells() and columns() read the files made here; the remaining workbook tests write their
    // own.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_formats = path("formats.xlsx");
        QVERIFY(writeFormatsBook(m_formats));
        m_hand = path("hand.xlsx");
        QVERIFY(writeZip(m_hand, handCellsBook()));

        // The .xls book repeats the sheet names and order of formats.xlsx, which lets sheets()
        // hold both formats to the same expectations. Rows and columns count from 0 here too, so
        // (3, 0) is A4.
        xlsfixture::Book b;
        using xlsfixture::Book;
        xlsfixture::Sheet &s = b.addSheet("数据");
        b.text(s, 0, 0, "共享");
        b.label(s, 0, 1, "行内");
        b.number(s, 0, 2, 1234.5);
        b.rk(s, 0, 3, 42);
        // One call covers two kinds of cell: the last argument tells whether the value is an error
        // code or a boolean. The first must read as TRUE, the second as #N/A.
        b.boolErr(s, 0, 4, 1, false);
        b.boolErr(s, 0, 5, 0x2A, true);
        b.formula(s, 0, 6, 3);
        b.number(s, 1, 0, 59, Book::DateXf);
        b.number(s, 1, 1, 60, Book::DateXf);
        b.number(s, 1, 2, 61, Book::DateXf);
        // Unlike the dates, this cell is expected as "3.14159" and not "3.14": the test wants the
        // plain value from an .xls number format that is not a date.
        b.number(s, 1, 3, 3.14159, Book::TwoDecimalsXf);
        b.text(s, 3, 0, "合并");
        b.blank(s, 3, 1);
        // The area is given as first row, last row, first column, last column: A4:B4, whose right
        // half is the blank cell written before.
        b.merge(s, 3, 3, 0, 1);
        xlsfixture::Sheet &h = b.addSheet("隐藏", true);
        b.text(h, 0, 0, "隐藏的行");
        b.addSheet("末页");
        m_xls = path("cells.xls");
        QVERIFY(b.save(m_xls));

        // Date systems hold for a whole workbook, so the 1904 days need a second file. Serial 59
        // is 1904-02-29 here, a real day, where the 1900 system gives 1900-02-28.
        xlsfixture::Book b1904;
        b1904.date1904 = true;
        xlsfixture::Sheet &s4 = b1904.addSheet("一九零四");
        b1904.number(s4, 0, 0, 1, Book::DateXf);
        b1904.number(s4, 0, 1, 59, Book::DateXf);
        m_xls1904 = path("1904.xls");
        QVERIFY(b1904.save(m_xls1904));
    }

    void formats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zeros kept") << "00000" << 42.0 << "00042";
        // 2.675 is held as a double slightly below that value, so rounding the binary number would
        // give 2.67. The expected 2.68 needs rounding by the decimal digits.
        QTest::newRow("half away from zero") << "0.00" << 2.675 << "2.68";
        QTest::newRow("thousands") << "#,##0.00" << -1234567.5 << "-1,234,567.50";
        // Each comma after the last digit place divides by a thousand: 12345678 becomes 12.345678,
        // shown as 12.3.
        QTest::newRow("scaled") << "#,##0.0,," << 12345678.0 << "12.3";
        QTest::newRow("percent") << "0.0%" << 0.1234 << "12.3%";
        // Digits fill the places from the right across the literal dash: 1234 is padded to 01234
        // and split as 012-34.
        QTest::newRow("literals") << "\"No.\"000\\-00 \"件\"" << 1234.0 << "No.012-34 件";
        // A section for negatives brings its own sign, here the brackets, so no minus may be added
        // to "(5.00)".
        QTest::newRow("negative section") << "#,##0.00;(#,##0.00);\"零\"" << -5.0 << "(5.00)";
        QTest::newRow("zero section") << "#,##0.00;(#,##0.00);\"零\"" << 0.0 << "零";
        // The accounting format reserves room at both ends; the spaces are part of the expected
        // text.
        QTest::newRow("accounting") << NumberFormat::builtinCode(43) << 1234.5 << " 1,234.50 ";
        QTest::newRow("exponent") << NumberFormat::builtinCode(11) << 12345.0 << "1.23E+04";
        QTest::newRow("fraction") << NumberFormat::builtinCode(12) << 1.5 << "1 1/2";
        QTest::newRow("built-in date") << NumberFormat::builtinCode(14) << 45047.0 << "2023/5/1";
        QTest::newRow("Chinese date") << NumberFormat::builtinCode(31) << 45047.0 << "2023年5月1日";
        QTest::newRow("12-hour clock") << NumberFormat::builtinCode(34) << 45047.75 << "下午6时00分";
        // The same letters mm mean the month after yyyy and minutes after hh. The fraction
        // .3541666667 of a day is 08:30, given to ten places, so the seconds must round to 00.
        QTest::newRow("minutes, not months") << "yyyy-mm-dd hh:mm:ss" << 45047.3541666667 << "2023-05-01 08:30:00";
        // Brackets keep hours from wrapping at 24: 1.5 days are 36 hours, where a plain h would
        // show 12.
        QTest::newRow("elapsed hours") << "[h]:mm" << 1.5 << "36:00";
        QTest::newRow("weekday") << "aaaa dddd" << 45047.0 << "星期一 Monday";
        // The text follows the 1900 system's own count, so it cannot come from a QDate: that has
        // no 29 February 1900.
        QTest::newRow("day 60") << "yyyy-mm-dd" << 60.0 << "1900-02-29";
        QTest::newRow("General in full") << "General" << 123456789012345678.0 << "123456789012346000";
        QTest::newRow("General small") << "General" << 0.000001234 << "0.000001234";
        // A code with a condition falls back to the value itself, so 5.25 stays whole instead of
        // being rounded to the one decimal of the code.
        QTest::newRow("condition: plain value") << "[>100]0.0" << 5.25 << "5.25";
        // This code asks for the date style of the machine's settings, so its output would vary
        // between machines; the expected result is the bare serial.
        QTest::newRow("system date: plain value") << "[$-F800]dddd, mmmm dd, yyyy" << 45047.0 << "45047";
    }
    void formats()
    {
        // QFETCH looks columns up by the variable's name and checks the type, so both must match
        // addColumn. NumberFormat is tested alone here, without a workbook.
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberFormat(code).format(value), text);
    }

    void sheets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "formats.xlsx";
        QTest::newRow("xls") << "cells.xls";
    }
    // Workbook order, the hidden sheet in its place.
    void sheets()
    {
        QFETCH(QString, file);
        auto r = WorkbookReader::open(path(file));
        QVERIFY2(r->ok(), qPrintable(r->error().text()));
        QCOMPARE(r->sheetCount(), 3);
        QCOMPARE(r->sheetName(0), QStringLiteral("数据"));
        QCOMPARE(r->sheetName(1), QStringLiteral("隐藏"));
        QCOMPARE(r->sheetName(2), QStringLiteral("末页"));
        QCOMPARE(r->isSheetHidden(0), false);
        QCOMPARE(r->isSheetHidden(1), true);
        QCOMPARE(r->isSheetHidden(2), false);
        // Hidden sheets are only marked, not closed: their cells must be readable like any other.
        QCOMPARE(cellsOf(*r, 1).value("A1").text, QStringLiteral("隐藏的行"));
        // The check comes after a sheet has been read, while cells() calls it first; both orders
        // have to work on one reader.
        QVERIFY(r->check());
    }

    void cells_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QDateTime>("dateTime");
        // The kinds are turned into int because the column is declared as int, which spares a
        // metatype for the enum.
        const int T = SheetCell::Text, N = SheetCell::Number, B = SheetCell::Boolean, E = SheetCell::Error,
                  X = SheetCell::Empty;
        // A null QDateTime is the expected value for cells that are not dates, and also for serial
        // 60, which is marked as a date but matches no calendar day.
        const QDateTime none;
        QTest::newRow("xlsx: 00000") << "formats.xlsx" << "A1" << N << "00123" << false << none;
        QTest::newRow("xlsx: 1,234.50 as text") << "formats.xlsx" << "A2" << T << "1,234.50" << false << none;
        QTest::newRow("xlsx: serial 59") << "formats.xlsx" << "A3" << N << "1900-02-28" << true << at(1900, 2, 28);
        QTest::newRow("xlsx: serial 60") << "formats.xlsx" << "A4" << N << "1900-02-29" << true << none;
        QTest::newRow("xlsx: serial 61") << "formats.xlsx" << "A5" << N << "1900-03-01" << true << at(1900, 3, 1);
        QTest::newRow("xlsx: date cell") << "formats.xlsx" << "A6" << N << "2023年5月1日" << true << at(2023, 5, 1, 8, 30);
        QTest::newRow("xlsx: formula") << "formats.xlsx" << "A7" << N << "3" << false << none;
        QTest::newRow("xlsx: General 0.1+0.2") << "formats.xlsx" << "A8" << N << "0.3" << false << none;
        QTest::newRow("xlsx: General large") << "formats.xlsx" << "A9" << N << "123456789012346000" << false << none;
        QTest::newRow("xlsx: General small") << "formats.xlsx" << "A10" << N << "0.0000001" << false << none;
        QTest::newRow("xlsx: boolean") << "formats.xlsx" << "A11" << B << "TRUE" << false << none;
        QTest::newRow("xlsx: #,##0.00") << "formats.xlsx" << "A12" << N << "1,234.50" << false << none;
        QTest::newRow("xlsx: percent") << "formats.xlsx" << "A13" << N << "12.5%" << false << none;
        QTest::newRow("xlsx: other format") << "formats.xlsx" << "A14" << N << "5" << false << none;
        QTest::newRow("xlsx: date with time") << "formats.xlsx" << "A15" << N << "2023/5/1" << true << at(2023, 5, 1, 18);
        QTest::newRow("xlsx: merged top-left") << "formats.xlsx" << "B1" << T << "合并" << false << none;
        QTest::newRow("xlsx: merged right") << "formats.xlsx" << "C1" << X << "" << false << none;
        QTest::newRow("xlsx: merged below") << "formats.xlsx" << "B2" << X << "" << false << none;
        QTest::newRow("xlsx: spaces kept") << "formats.xlsx" << "A20" << T << " 带空格 " << false << none;
        QTest::newRow("xlsx: shared string") << "hand.xlsx" << "A1" << T << "共享" << false << none;
        QTest::newRow("xlsx: runs, no phonetic") << "hand.xlsx" << "B1" << T << "甲乙" << false << none;
        QTest::newRow("xlsx: inline string") << "hand.xlsx" << "C1" << T << "行内" << false << none;
        QTest::newRow("xlsx: #N/A") << "hand.xlsx" << "D1" << E << "#N/A" << false << none;
        QTest::newRow("xlsx: escaped CR") << "hand.xlsx" << "E1" << T << "第一行\r\n第二行" << false << none;
        QTest::newRow("xlsx: 1904 day 0") << "hand.xlsx" << "A2" << N << "1904-01-01" << true << at(1904, 1, 1);
        QTest::newRow("xlsx: 1904 day 59") << "hand.xlsx" << "B2" << N << "1904-02-29" << true << at(1904, 2, 29);
        // The same serial 45047 is 2023/5/1 in the 1900 system; the 1904 system lies 1462 days
        // later, which gives 2027/5/2.
        QTest::newRow("xlsx: 1904 built-in 14") << "hand.xlsx" << "C2" << N << "2027/5/2" << true << at(2027, 5, 2);
        QTest::newRow("xlsx: formula text") << "hand.xlsx" << "D2" << T << "算出" << false << none;
        QTest::newRow("xlsx: cells without names") << "hand.xlsx" << "B5" << N << "8" << false << none;
        QTest::newRow("xls: shared string") << "cells.xls" << "A1" << T << "共享" << false << none;
        QTest::newRow("xls: inline string") << "cells.xls" << "B1" << T << "行内" << false << none;
        QTest::newRow("xls: number") << "cells.xls" << "C1" << N << "1234.5" << false << none;
        QTest::newRow("xls: RK number") << "cells.xls" << "D1" << N << "42" << false << none;
        QTest::newRow("xls: boolean") << "cells.xls" << "E1" << B << "TRUE" << false << none;
        QTest::newRow("xls: #N/A") << "cells.xls" << "F1" << E << "#N/A" << false << none;
        QTest::newRow("xls: formula") << "cells.xls" << "G1" << N << "3" << false << none;
        QTest::newRow("xls: serial 59") << "cells.xls" << "A2" << N << "1900-02-28" << true << at(1900, 2, 28);
        QTest::newRow("xls: serial 60") << "cells.xls" << "B2" << N << "1900-02-29" << true << none;
        QTest::newRow("xls: serial 61") << "cells.xls" << "C2" << N << "1900-03-01" << true << at(1900, 3, 1);
        QTest::newRow("xls: 0.00 as plain value") << "cells.xls" << "D2" << N << "3.14159" << false << none;
        QTest::newRow("xls: merged top-left") << "cells.xls" << "A4" << T << "合并" << false << none;
        QTest::newRow("xls: merged right") << "cells.xls" << "B4" << X << "" << false << none;
        QTest::newRow("xls: 1904 day 1") << "1904.xls" << "A1" << N << "1904-01-02" << true << at(1904, 1, 2);
        QTest::newRow("xls: 1904 day 59") << "1904.xls" << "B1" << N << "1904-02-29" << true << at(1904, 2, 29);
    }
    void cells()
    {
        QFETCH(QString, file);
        QFETCH(QString, ref);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(QDateTime, dateTime);
        auto r = WorkbookReader::open(path(file));
        QVERIFY2(r->ok(), qPrintable(r->error().text()));
        QVERIFY2(r->check(), qPrintable(r->error().text()));
        const SheetCell c = cellsOf(*r, 0).value(ref);
        // cellsOf returns whatever it has gathered when reading stops, so a failure midway shows
        // up only by asking again here, before a missing cell is taken for an empty one.
        QVERIFY2(r->ok(), qPrintable(r->error().text()));
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.text, text);
        QCOMPARE(c.isDate, isDate);
        QCOMPARE(c.dateTime, dateTime);
        if (file == QLatin1String("hand.xlsx") || file == QLatin1String("1904.xls"))
            QVERIFY(r->isDate1904());
    }

    // Rows come one at a time, those the sheet does not store as empty rows; a caller's end row
    // ends the sheet there, in the first pass too, so nothing below it is read.
    void endRow()
    {
        // Rows 4 and 5 have both A and C, row 6 lacks C, and row 7 points to shared string 99 of
        // an empty table. Reading one row too far therefore turns into an error that the test can
        // see.
        const QString file = path("end.xlsx");
        QVERIFY(writeZip(file, handBook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>标题</t></is></c></row>"
                                        "<row r=\"4\"><c r=\"A4\"><v>1</v></c><c r=\"C4\"><v>1</v></c></row>"
                                        "<row r=\"5\"><c r=\"A5\"><v>2</v></c><c r=\"C5\"><v>2</v></c></row>"
                                        "<row r=\"6\"><c r=\"A6\"><v>3</v></c></row>"
                                        "<row r=\"7\"><c r=\"A7\" t=\"s\"><v>99</v></c></row>")));
        // The test on the number keeps the heading and the unstored rows 2 and 3 from ending the
        // sheet, although their columns are empty. Row 6 is the first to meet both conditions.
        const WorkbookReader::EndRow end = [](const SheetRow &row) {
            return row.number >= 4 && (row.text(1).trimmed().isEmpty() || row.text(3).trimmed().isEmpty());
        };
        auto r = WorkbookReader::open(file);
        QVERIFY(r->ok());
        QVERIFY2(r->check(end), qPrintable(r->error().text()));
        QList<int> numbers;
        QVERIFY(r->openSheet(0, end));
        SheetRow row;
        while (r->nextRow(row))
            numbers << row.number;
        // Rows 2 and 3 are handed out though not stored, and the end row itself is not: its number
        // is reported by endRowNumber alone.
        QCOMPARE(numbers, QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(r->endRowNumber(), 6);
        QVERIFY(r->ok());
        // Read to its end the sheet refuses row 7's string that is not there.
        QVERIFY(!r->check());
        QCOMPARE(r->error().row, 7);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");      // the file, or empty: `parts` zipped
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<WorkbookLimits>("limits");
        // An empty sheet name and row 0 mean that the fault belongs to the file as a whole, or to
        // no particular row.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("reason");
        const WorkbookLimits plain;
        // A good first row, so that faults put in row 2 show that the reported row is the one
        // being read and not just the first.
        const QByteArray one = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        const Parts book = handBook(one + "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>");

        QTest::newRow("not a workbook") << QByteArray("编号,名称\r\n1,万用表\r\n") << Parts() << ".xlsx" << plain
                                        << "" << 0 << "不是 Excel 工作簿（.xlsx 或 .xls）";
        QTest::newRow("an archive of something else")
            << QByteArray() << Parts{{"readme.txt", "hello"}} << ".xlsx" << plain << "" << 0
            << "不是 Excel 工作簿（压缩包中没有工作簿）";
        QVERIFY(writeZip(path("whole.xlsx"), book));
        QFile whole(path("whole.xlsx"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // The directory of a zip archive stands at its end, closed by a record of at least 22
        // bytes, so cutting off 40 bytes takes that record away.
        QTest::newRow("archive cut short") << whole.readAll().chopped(40) << Parts() << ".xlsx" << plain << "" << 0
                                           << "文件已损坏：压缩包不完整或目录无法读取";
        // The expected reason stops before the column, which is the parser's to decide; refused()
        // accepts a part of the message.
        QTest::newRow("damaged XML in the workbook part")
            << QByteArray() << replaced(book, "xl/workbook.xml", "<workbook><sheets><sheet name=\"x\"></workbook>")
            << ".xlsx" << plain << "" << 0 << "文件已损坏：xl/workbook.xml 不是有效的 XML（第 1 行第 ";
        QTest::newRow("damaged XML in a sheet")
            << QByteArray() << handBook(one + "<row r=\"2\"><c r=\"A2\"><v>2</v></row>") << ".xlsx" << plain << "表一"
            << 2 << "文件已损坏：xl/worksheets/sheet1.xml 不是有效的 XML";
        // b would expand to only 40 letters, far under the limits, so the refusal has to come from
        // the declaration itself and not from the size.
        QTest::newRow("DTD with entities")
            << QByteArray()
            << replaced(book, "xl/sharedStrings.xml",
                        "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                        "<sst><si><t>&b;</t></si></sst>")
            << ".xlsx" << plain << "" << 0 << "文件中 xl/sharedStrings.xml 含有文档类型（DTD）或实体声明，为安全起见不予读取";
        QTest::newRow("DTD in a sheet")
            << QByteArray()
            << replaced(book, "xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><!DOCTYPE worksheet SYSTEM \"x.dtd\"><worksheet/>")
            << ".xlsx" << plain << "表一" << 1 << "含有文档类型（DTD）或实体声明";
        // Indexes count from 0, so with one string only 0 is valid and index 1 is the nearest one
        // outside.
        QTest::newRow("shared string out of range")
            << QByteArray()
            << handBook(one + "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c></row>", "<sst><si><t>甲</t></si></sst>")
            << ".xlsx" << plain << "表一" << 2 << "单元格 B2 引用的共享文字第 1 条不存在（共 1 条）";
        QTest::newRow("too many shared strings") << QByteArray()
                                                 << handBook(one, "<sst><si><t>1</t></si><si><t>2</t></si><si><t>3</t></si></sst>")
                                                 << ".xlsx" << [] { WorkbookLimits l; l.sharedStrings = 2; return l; }()
                                                 << "" << 0 << "共享文字超过 2 条的上限";
        // Only one string is present; the count stated in uniqueCount must be enough to refuse the
        // file before the strings are read.
        QTest::newRow("too many shared strings, as stated")
            << QByteArray() << handBook(one, "<sst uniqueCount=\"99999999\"><si><t>1</t></si></sst>") << ".xlsx" << plain
            << "" << 0 << "共享文字超过 16777216 条的上限";
        // 3 MB of spaces against a limit lowered to 2 MB. Spaces deflate by far more than 200
        // times as well, yet the size limit is the reason that must be reported.
        QTest::newRow("an entry past its size")
            << QByteArray() << handBook(one + QByteArray(3 << 20, ' ')) << ".xlsx"
            << [] { WorkbookLimits l; l.sheetBytes = 2 << 20; return l; }() << "表一" << 0
            << "文件中 xl/worksheets/sheet1.xml 解压后超过 2 MB 的上限，可能是恶意构造的文件";
        // The 20 MB of spaces stand after sheetData, where there are no more rows to read; they
        // must still count against the compression ratio.
        QTest::newRow("a bomb below the end row")
            << QByteArray() << handBook(one, "<sst/>", false, "<extLst>" + QByteArray(20 << 20, ' ') + "</extLst>")
            << ".xlsx" << plain << "表一" << 0 << "文件中 xl/worksheets/sheet1.xml 的压缩比超过 200 倍，可能是恶意构造的文件";
        // XFD is column 24 × 676 + 6 × 26 + 4 = 16384, the last one allowed, so XFE is the first
        // beyond it.
        QTest::newRow("a cell past the last column")
            << QByteArray() << handBook("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << ".xlsx" << plain << "表一" << 1
            << "单元格位置“XFE1”超出 16384 列";
        // The expected row is 3, the last one read in order, while the message names both rows.
        QTest::newRow("rows out of order")
            << QByteArray() << handBook("<row r=\"3\"/><row r=\"2\"/>") << ".xlsx" << plain << "表一" << 3
            << "文件已损坏：行的顺序错乱（第 2 行在第 3 行之后）";

        xlsfixture::Book big;
        big.addSheet("小表");
        xlsfixture::Sheet &wide = big.addSheet("大表");
        // Only the stated size is large: 65536 × 256 = 16777216 cells against a limit of 4194304,
        // with no cell written. The small sheet before it shows that the error names the right
        // sheet.
        wide.rows = 65536;
        wide.columns = 256;
        QTest::newRow("xls past its cell limit") << big.file() << Parts() << ".xls" << plain << "大表" << 0
                                                 << "工作表声明的大小（65536 行 × 256 列）使全部工作表超过 4194304 个单元格的上限";
        xlsfixture::Book small;
        small.addSheet("甲");
        // 700 bytes keep the 512-byte header of the container and a little of what follows, so the
        // file is still recognised as .xls but its structure cannot be followed.
        QTest::newRow("xls cut short") << small.file().left(700) << Parts() << ".xls" << plain << "" << 0
                                       << "文件已损坏：容器结构无法读取";
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Parts, parts);
        QFETCH(QString, suffix);
        QFETCH(WorkbookLimits, limits);
        QFETCH(QString, sheet);
        QFETCH(int, row);
        QFETCH(QString, reason);
        const QString file = path(QStringLiteral("refused") + suffix);
        if (bytes.isEmpty()) {
            QVERIFY(writeZip(file, parts));
        } else {
            // The file object ends with this block, which closes it and flushes the bytes before
            // the reader opens the file.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        auto r = WorkbookReader::open(file, limits);
        // Some faults appear on opening, others only in the full pass over the sheets; either
        // counts, and check() is not called on a reader that has already failed.
        QVERIFY(!r->ok() || !r->check());
        const ReadError &e = r->error();
        QVERIFY2(e.reason.startsWith(reason) || e.reason.contains(reason), qPrintable(e.reason));
        QCOMPARE(e.sheet, sheet);
        QCOMPARE(e.row, row);
        QCOMPARE(e.file, QStringLiteral("refused") + suffix);
        QVERIFY(e.text().startsWith(QStringLiteral("无法读取文件“refused") + suffix + QStringLiteral("”")));
        // After a refusal no sheet may be opened, not even a sound one: in the cell limit row the
        // fault lies in the second sheet, and sheet 0 is asked for here.
        QVERIFY(!r->openSheet(0));
    }

    // A checksum that does not match: the sheet's text reads well, the archive does not.
    void damagedEntry()
    {
        const QString file = path("crc.xlsx");
        QVERIFY(writeZip(file, handBook("<row r=\"1\"><c r=\"A1\"><v>12345</v></c></row>"), {"xl/worksheets/sheet1.xml"}));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int i = int(bytes.indexOf("<v>12345</v>"));
        QVERIFY(i > 0);
        // i + 3 steps over "<v>" to the first digit, turning 12345 into 92345. The length and the
        // XML stay valid, so only the recorded checksum can reveal the change.
        bytes[i + 3] = '9';
        f.seek(0);
        f.write(bytes);
        f.close();
        auto r = WorkbookReader::open(file);
        // Opening succeeds because the damage lies in a sheet's part; it comes to light when
        // check() reads that part through.
        QVERIFY(r->ok());
        QVERIFY(!r->check());
        QCOMPARE(r->error().sheet, QStringLiteral("表一"));
        QCOMPARE(r->error().reason, QStringLiteral("文件已损坏：xl/worksheets/sheet1.xml 校验和不符"));
    }

    // Only the columns asked for are kept.
    void columns()
    {
        auto r = WorkbookReader::open(m_hand);
        // The limit is set before any sheet is opened. Row 1 of the hand-written book reaches
        // column E, so C1 and D2 would be present without it.
        r->setColumns(2);
        const auto cells = cellsOf(*r, 0);
        QVERIFY(cells.contains("B1"));
        QVERIFY(!cells.contains("C1"));
        QVERIFY(!cells.contains("D2"));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"
