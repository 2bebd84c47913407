/*
 * Fills a single worksheet through libxlsxwriter and turns its error codes and null results into
 * one remembered failure. The constructor opens the workbook and its sheet, format() hands out
 * formats that the write calls use, and close() packs the file or discard() drops it. The write
 * methods test ok() first, so after the first failure they return at once and a caller need only
 * look at the result of close(). Column widths take three steps in order: setMeasuring(true), the
 * writes, then fitMeasuredColumns() before close().
 */
#include "office/XlsxWriter.h"
#include <QFile>
#include <algorithm>
#include <xlsxwriter.h>

namespace {
// Widest column we give a text: long memo columns stay readable instead of filling a screen.
constexpr double MaxWidth = 100;

// Qt's flags can be combined, so the order of the tests decides: centre wins over right, and right
// over left. LXW_ALIGN_NONE is 0, which format() relies on to skip the call.
uint8_t horizontal(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (a & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (a & Qt::AlignLeft)
        return LXW_ALIGN_LEFT;
    return LXW_ALIGN_NONE;
}

uint8_t vertical(Qt::Alignment a)
{
    if (a & Qt::AlignVCenter)
        return LXW_ALIGN_VERTICAL_CENTER;
    if (a & Qt::AlignTop)
        return LXW_ALIGN_VERTICAL_TOP;
    if (a & Qt::AlignBottom)
        return LXW_ALIGN_VERTICAL_BOTTOM;
    return LXW_ALIGN_NONE;
}
}

// Must take in every field of XlsxStyle: two styles that differ only in a field left out here
// would get the same format.
QString XlsxStyle::key() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(fontName)
        .arg(fontSize)
        .arg(int(bold))
        .arg(int(border))
        .arg(int(wrap))
        .arg(int(textFormat))
        .arg(numFormat)
        .arg(int(align));
}

XlsxWriter::XlsxWriter(const QString &path) : XlsxWriter(path, Options()) {}

XlsxWriter::XlsxWriter(const QString &path, const Options &options) : m_path(path), m_pathUtf8(path.toUtf8())
{
    lxw_workbook_options opt = {};
    opt.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    opt.tmpdir = nullptr;
    opt.use_zip64 = LXW_FALSE;
    m_book = workbook_new_opt(m_pathUtf8.constData(), &opt);
    if (!m_book) {
        fail(QStringLiteral("cannot start the workbook"), -1);
        return;
    }
    // The name has to be held in a local, because constData() points into it during the call. A
    // null name asks the library for its default one.
    const QByteArray name = options.sheetName.toUtf8();
    m_sheet = workbook_add_worksheet(m_book, options.sheetName.isEmpty() ? nullptr : name.constData());
    if (!m_sheet)
        fail(QStringLiteral("cannot add the worksheet"), -1);
}

// Without an earlier close() or discard() the file is still written here, and nobody is left to
// read the error. To abandon an export, call discard() before the writer goes out of scope.
XlsxWriter::~XlsxWriter()
{
    if (!m_closed)
        close();
}

// Keeps the first cause only, since later errors tend to follow from it. A code above 0 is a
// library error and gets its text appended; -1 marks a null result that has no code.
void XlsxWriter::fail(const QString &what, int code)
{
    if (!m_error.isEmpty())
        return;
    m_error = what;
    if (code > 0)
        m_error += QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(lxw_error(code)));
}

bool XlsxWriter::check(int code, const char *what)
{
    if (code == LXW_NO_ERROR)
        return true;
    fail(QString::fromLatin1(what), code);
    return false;
}

lxw_format *XlsxWriter::format(const XlsxStyle &style)
{
    // The workbook owns its formats and frees them, so the pointers in m_formats are dead once
    // m_book is null. After a successful close() ok() is still true, hence the separate test of
    // m_book.
    if (!m_book || !ok())
        return nullptr;
    const QString key = style.key();
    if (lxw_format *f = m_formats.value(key))
        return f;
    lxw_format *f = workbook_add_format(m_book);
    if (!f) {
        fail(QStringLiteral("cannot add a format"), -1);
        return nullptr;
    }
    const QByteArray font = style.fontName.toUtf8();
    format_set_font_name(f, font.constData());
    format_set_font_size(f, style.fontSize);
    if (style.bold)
        format_set_bold(f);
    if (style.border)
        format_set_border(f, LXW_BORDER_THIN);
    if (style.wrap)
        format_set_text_wrap(f);
    if (!style.numFormat.isEmpty())
        format_set_num_format(f, style.numFormat.toUtf8().constData());
    else if (style.textFormat)
        format_set_num_format(f, "@");
    // The library tells horizontal from vertical by the value passed, so the second call does not
    // undo the first.
    if (const uint8_t h = horizontal(style.align))
        format_set_align(f, h);
    if (const uint8_t v = vertical(style.align))
        format_set_align(f, v);
    m_formats.insert(key, f);
    return f;
}

void XlsxWriter::writeString(int row, int col, const QString &text, lxw_format *format)
{
    if (!ok())
        return;
    if (m_measuring)
        measure(col, text, m_measureFont);
    if (text.isEmpty()) {
        // An empty string cell is no cell to the spreadsheet; keep the format if there is one.
        if (format)
            check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format), "write blank");
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), format), "write string");
}

void XlsxWriter::writeNumber(int row, int col, double value, lxw_format *format, const QString &shownText)
{
    if (!ok())
        return;
    // Without a shown text the width is guessed from up to 15 significant digits; a format that
    // adds separators or decimals shows more, so pass shownText for those.
    if (m_measuring)
        measure(col, shownText.isEmpty() ? QString::number(value, 'g', 15) : shownText, m_measureFont);
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format), "write number");
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime &when, lxw_format *format, const QString &shownText)
{
    if (!ok())
        return;
    // An invalid date becomes an empty cell, which keeps its format if one is given, and does not
    // count as a failure.
    if (!when.isValid()) {
        writeString(row, col, QString(), format);
        return;
    }
    writeNumber(row, col, serialOf(when), format,
                shownText.isEmpty() ? when.toString(QStringLiteral("yyyy-MM-dd")) : shownText);
}

double XlsxWriter::serialOf(const QDateTime &when)
{
    // Day 0 is 1899-12-30 for every date from March 1900 on.
    const qint64 days = QDate(1899, 12, 30).daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    // 1900-01-01 lies 2 days after the base and gives 1; 28 February gives 60 - 1 = 59, and 1
    // March gives 61, so 60 is never returned. The time is a fraction of a day: noon adds 0.5.
    return double(days < 61 ? days - 1 : days) + fraction;
}

void XlsxWriter::writeBlank(int row, int col, lxw_format *format)
{
    if (!ok() || !format)
        return;
    check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format), "write blank");
}

void XlsxWriter::setRowHeight(int row, double points, lxw_format *format)
{
    if (!ok())
        return;
    check(worksheet_set_row(m_sheet, lxw_row_t(row), points, format), "set row");
}

void XlsxWriter::setRowFormat(int row, lxw_format *format)
{
    if (!ok())
        return;
    // Height and format travel in one library call, so this also sets the row to the default
    // height; for both, use setRowHeight() with a format.
    check(worksheet_set_row(m_sheet, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, format), "set row");
}

void XlsxWriter::setColumnWidth(int col, double width)
{
    if (!ok() || col < 0)
        return;
    // New entries are filled with 0, which fitMeasuredColumns() reads as no fixed width.
    if (m_fixed.size() <= col)
        m_fixed.resize(col + 1);
    m_fixed[col] = width;
    check(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr), "set column");
}

void XlsxWriter::measure(int col, const QString &text, double fontSize)
{
    if (col < 0)
        return;
    if (m_measure.size() <= col)
        m_measure.resize(col + 1);
    // Scaled to a 10 point font, so texts of different sizes compare: 12 units at 12 points count
    // as 14.4.
    const double units = textUnits(text) * fontSize / 10.0;
    if (units > m_measure.at(col))
        m_measure[col] = units;
}

void XlsxWriter::fitMeasuredColumns()
{
    if (!ok())
        return;
    for (int c = 0; c < m_measure.size(); ++c) {
        if (c < m_fixed.size() && m_fixed.at(c) > 0)
            continue;
        if (m_measure.at(c) <= 0)
            continue;
        // The measure already holds the font size, so widthForUnits() is left at its default of
        // 10; passing the size again would scale twice.
        check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), widthForUnits(m_measure.at(c)), nullptr),
              "set column");
    }
}

bool XlsxWriter::close()
{
    if (m_closed)
        return ok();
    m_closed = true;
    // The workbook is closed even after an earlier failure, because that is what frees it; the
    // file this may leave is removed below.
    if (m_book) {
        const lxw_error e = workbook_close(m_book);   // frees the workbook whatever happens
        m_book = nullptr;
        m_sheet = nullptr;
        if (e != LXW_NO_ERROR)
            fail(QStringLiteral("cannot write ") + m_path, e);
    }
    if (!ok()) {
        QFile::remove(m_path);
        return false;
    }
    // A file written for opening: owner read and write, never executable.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void XlsxWriter::discard()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_book) {
        // The rows written so far wait in the sheet's temporary file, which only packing the
        // workbook would close; the library's free leaves it open.
        if (m_sheet && m_sheet->optimize_tmpfile) {
            fclose(m_sheet->optimize_tmpfile);
            m_sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(m_book);
        m_book = nullptr;
        m_sheet = nullptr;
    }
    // This text makes ok() false, which is what stops later writes and makes a later close()
    // return false. An earlier error is kept.
    if (m_error.isEmpty())
        m_error = QStringLiteral("discarded");
}

// Counts line by line and keeps the widest: "ab", a line break and two Chinese characters give
// max(2, 4) = 4. A surrogate pair counts 2 in all, and a carriage return nothing.
int XlsxWriter::textUnits(const QString &text)
{
    int widest = 0;
    int n = 0;
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c == u'\n') {
            widest = std::max(widest, n);
            n = 0;
        } else if (c < 0x80) {
            if (c != u'\r')
                n += 1;
        } else if (p->isLowSurrogate()) {
            // the pair's high half counted already
        } else {
            n += 2;
        }
    }
    return std::max(widest, n);
}

double XlsxWriter::widthForUnits(double units, double fontSize)
{
    // The 1.5 is room beside the text: 20 units at 10 points give 21.5, and from 98.5 units on the
    // width stays at MaxWidth.
    const double w = units * fontSize / 10.0 + 1.5;
    return std::min(MaxWidth, w);
}

int XlsxWriter::columnIndex(const QString &letters)
{
    const QString s = letters.trimmed().toUpper();
    if (s.isEmpty() || s.size() > 3)
        return -1;
    int n = 0;
    for (const QChar ch : s) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return -1;
        // Base 26 with digits 1 to 26 and no zero: "AC" is 1 * 26 + 3 = 29, so index 28. Three
        // letters at most keep n far from overflow, and the last test refuses names past the
        // sheet's last column.
        n = n * 26 + (ch.unicode() - 'A' + 1);
    }
    return n - 1 < LXW_COL_MAX ? n - 1 : -1;
}

QString XlsxWriter::columnName(int index)
{
    QString s;
    // The reverse of columnIndex(), last letter first: 28 starts at n = 29, gives C, then n = 1
    // gives A. Taking 1 off before dividing is what makes 25 "Z" and 26 "AA". A negative index
    // gives an empty string.
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}
