/*
 * Reads an .xls by two routes and merges them: the freexl library supplies plain cells, and a walk
 * over the raw workbook records supplies formula results, booleans and errors. Construction loads
 * the workbook stream, reads the global records, adds up the declared sheet sizes and then opens
 * the library, in that order, so that the limits are applied before the library allocates.
 * startSheet() selects a sheet in the library and gathers its extras sorted by position; readRow()
 * then takes one row from the library and lays the extras over it. Failures go to the base class
 * through refuse().
 */
#include "office/XlsReader.h"
#include "office/CompoundFile.h"
#include "office/NumberFormat.h"
#include "data/Sql.h"
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <freexl.h>
#include <iconv.h>

namespace {

enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecDateMode = 0x0022,
    RecCodePage = 0x0042,
    RecFilePass = 0x002F,
    RecDimensions = 0x0200,
    RecFormula = 0x0006,
    RecString = 0x0207,
    RecBoolErr = 0x0205,
    RecContinue = 0x003C,
};
constexpr int MaxRecordBytes = 8224;

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

struct Record {
    quint16 type = 0;
    const char *data = nullptr;
    int size = 0;
};

// The records of a stream from an offset; a record running past the stream is damage.
class Records {
public:
    Records(const QByteArray &stream, qint64 from) : m_s(stream), m_at(from) {}
    bool next(Record &r)
    {
        // Fewer than four bytes cannot hold a record header, and count as the end of the stream,
        // not as damage.
        if (m_at + 4 > m_s.size())
            return false;
        const char *p = m_s.constData() + m_at;
        r.type = u16(p);
        r.size = u16(p + 2);
        if (r.size > MaxRecordBytes || m_at + 4 + r.size > m_s.size()) {
            m_damaged = true;
            return false;
        }
        // Points into the stream without a copy, so a Record is good only while the stream is
        // unchanged.
        r.data = p + 4;
        m_at += 4 + r.size;
        return true;
    }
    bool damaged() const { return m_damaged; }

private:
    const QByteArray &m_s;
    qint64 m_at;
    bool m_damaged = false;
};

// Text in the workbook's code page (BIFF5 keeps 8-bit text in it).
QString decodeCodePage(const QByteArray &bytes, int codePage)
{
    // A code page iconv does not know, or bytes it cannot convert, fall back to Latin-1, one
    // character per byte, so that odd text does not fail the workbook.
    QByteArray name;
    switch (codePage) {
    case 367: name = "ASCII"; break;
    case 1200: return QString::fromLatin1(bytes);
    case 10000: case 0x8000: name = "MACINTOSH"; break;
    default: name = "CP" + QByteArray::number(codePage); break;
    }
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    QByteArray out(in.size() * 4 + 4, '\0');
    char *inp = in.data();
    size_t inLeft = size_t(in.size());
    char *outp = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return QString::fromLatin1(bytes);
    // iconv counts outLeft down, so the difference is the length written: 20 bytes of room with 15
    // left give 5.
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

QString sizeText(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes >> 20); }

}

// Holds the workbook and the open sheet. q is a plain back pointer to the reader that owns this
// object; limits() and refuse() go through it.
struct XlsReader::Impl {
    XlsReader *q = nullptr;
    // Kept after opening because startSheet() walks a sheet's records again when the sheet is
    // opened.
    QByteArray stream;
    bool biff8 = true;
    int codePage = 1252;
    bool date1904 = false;
    QVector<quint16> xfFormat;       // per cell format: its number format id
    QHash<int, QString> formatCodes;
    QHash<int, bool> dateFormats;    // number format id -> is a date
    struct Sheet {
        QString name;
        bool hidden = false;
        qint64 offset = 0;
        int library = 0;             // the library's index of the sheet
    };
    // Worksheets only, in the order given to setSheets(), so an index here is also the base
    // class's sheet index.
    QVector<Sheet> sheets;
    const void *fx = nullptr;

    // The open sheet.
    unsigned rows = 0;
    unsigned short columns = 0;
    unsigned nextRow = 0;
    struct Extra {
        quint32 key;                 // row << 16 | column, both from 0
        SheetCell cell;
    };
    QVector<Extra> extras;
    int extraAt = 0;

    ~Impl()
    {
        if (fx)
            freexl_close(fx);
    }

    const WorkbookLimits &limits() const { return q->limits(); }
    // Returns false so that a caller can record a refusal and leave in one statement. Sheet -1 and
    // row 0 leave the place out of the message.
    bool refuse(const QString &reason, int sheet = -1, int row = 0)
    {
        q->failIn(sheet, reason, row);
        return false;
    }
    QString damaged() const { return QStringLiteral("文件已损坏：工作簿记录无法读取"); }

    // An XLUnicodeString (BIFF8: count, option byte, 8- or 16-bit characters) or a BIFF5 string
    // (count, code-page bytes); countBytes is the width of the count.
    QString string(const char *p, int size, int countBytes, int *used = nullptr) const
    {
        if (size < countBytes + (biff8 ? 1 : 0))
            return QString();
        const int count = countBytes == 1 ? quint8(p[0]) : u16(p);
        int at = countBytes;
        QString out;
        if (biff8) {
            const bool wide = p[at++] & 1;
            // The count is in characters and comes from the file, so the byte length is cut to
            // what the record holds. A count of 10 wide characters asks for 20 bytes; with 15
            // left, 7 characters are read and the odd byte is dropped.
            const int bytes = std::min(count * (wide ? 2 : 1), size - at);
            if (wide)
                for (int i = 0; i + 1 < bytes; i += 2)
                    out += QChar(u16(p + at + i));
            else
                out = QString::fromLatin1(p + at, bytes);
            at += bytes;
        } else {
            const int bytes = std::min(count, size - at);
            out = decodeCodePage(QByteArray(p + at, bytes), codePage);
            at += bytes;
        }
        if (used)
            *used = at;
        return out;
    }

    bool isDateFormat(int xf)
    {
        // A cell format index outside the table falls back to number format 0. The answer is kept
        // per format id, so a format code is parsed once however many cells use it.
        const int id = xf >= 0 && xf < xfFormat.size() ? xfFormat.at(xf) : 0;
        auto it = dateFormats.constFind(id);
        if (it != dateFormats.cend())
            return *it;
        // A code stored in the workbook goes before the built-in one of the same id.
        const QString code = formatCodes.contains(id) ? formatCodes.value(id) : NumberFormat::builtinCode(id);
        const bool date = NumberFormat(code).isDate();
        dateFormats.insert(id, date);
        return date;
    }

    // A formula's number in a date format, as the library gives its own dates.
    SheetCell dateCell(double v) const
    {
        SheetCell c;
        c.kind = SheetCell::Number;
        c.number = v;
        c.isDate = true;
        // Invalid for a serial that stands for no day. In the 1900 system serial 60 is 29 February
        // 1900, a day that did not exist, so its text is written out below; other such values show
        // as plain numbers. A valid 45000 shows as 2023-03-15 and 45000.5 as 2023-03-15 12:00:00.
        c.dateTime = NumberFormat::dateTimeOf(v, date1904);
        if (c.dateTime.isValid())
            c.text = c.dateTime.time() == QTime(0, 0) ? c.dateTime.toString(QStringLiteral("yyyy-MM-dd"))
                                                       : c.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (!date1904 && v >= 60 && v < 61)
            c.text = QStringLiteral("1900-02-29");
        else
            c.text = NumberFormat::generalText(v);
        return c;
    }

    bool open()
    {
        CompoundFile cf;
        if (!cf.open(q->path()))
            return refuse(cf.error());
        // A password-protected .xlsx is also a compound file and holds its content in this stream,
        // so its signature brings it to this reader.
        if (cf.hasStream(QStringLiteral("EncryptedPackage")))
            return refuse(QStringLiteral("工作簿设有打开密码，请先在 Excel 中取消密码后再导入"));
        const QString name = cf.hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
                             : cf.hasStream(QStringLiteral("Book")) ? QStringLiteral("Book")
                                                                     : QString();
        if (name.isEmpty())
            return refuse(QStringLiteral("不是 Excel 工作簿（文件中没有工作簿数据）"));
        if (cf.streamSize(name) > limits().xlsStreamBytes)
            return refuse(QStringLiteral("工作簿数据超过 %1 的上限").arg(sizeText(limits().xlsStreamBytes)));
        if (!cf.readStream(name, limits().xlsStreamBytes, stream))
            return refuse(cf.error());
        return readGlobals() && readDimensions() && openLibrary();
    }

    bool readGlobals()
    {
        Records recs(stream, 0);
        Record r;
        if (!recs.next(r) || r.type != RecBof || r.size < 4)
            return refuse(QStringLiteral("不是 Excel 工作簿（工作簿数据的开头无法识别）"));
        const quint16 version = u16(r.data);
        // The stream has to begin with the workbook globals, type 5, in version 0x0600 (BIFF8) or
        // 0x0500 (BIFF5).
        if (u16(r.data + 2) != 0x0005 || (version != 0x0600 && version != 0x0500))
            return refuse(QStringLiteral("不支持这种旧版 .xls 格式，请在 Excel 中另存为 .xlsx 后再导入"));
        biff8 = version == 0x0600;
        int boundSheets = 0;
        QVector<WorkbookReader::SheetInfo> infos;
        while (recs.next(r)) {
            if (r.type == RecEof)
                break;
            switch (r.type) {
            case RecFilePass:
                return refuse(QStringLiteral("工作簿设有打开密码，请先在 Excel 中取消密码后再导入"));
            case RecCodePage:
                if (r.size >= 2)
                    codePage = u16(r.data);
                break;
            case RecDateMode:
                if (r.size >= 2)
                    date1904 = u16(r.data) == 1;
                break;
            case RecFormat:
                if (r.size >= 3) {
                    if (formatCodes.size() >= limits().numberFormats)
                        return refuse(QStringLiteral("数字格式超过 %1 个的上限").arg(limits().numberFormats));
                    formatCodes.insert(u16(r.data), string(r.data + 2, r.size - 2, biff8 ? 2 : 1));
                }
                break;
            case RecXf:
                if (r.size >= 4) {
                    if (xfFormat.size() >= limits().styles)
                        return refuse(QStringLiteral("单元格格式超过 %1 个的上限").arg(limits().styles));
                    // XF records carry no index of their own: cells refer to them by their
                    // position in the file.
                    xfFormat.push_back(u16(r.data + 2));
                }
                break;
            case RecBoundSheet:
                if (r.size >= 8) {
                    if (boundSheets >= limits().sheets)
                        return refuse(QStringLiteral("工作表超过 %1 个的上限").arg(limits().sheets));
                    Sheet s;
                    s.offset = u32(r.data);
                    s.hidden = (quint8(r.data[4]) & 3) != 0;
                    s.name = string(r.data + 6, r.size - 6, 1);
                    // Counts chart and macro sheets too, though these are not added below. With a
                    // worksheet, a chart and a worksheet, the two entries get library indexes 0
                    // and 2.
                    s.library = boundSheets++;
                    if (quint8(r.data[5]) == 0) {   // a worksheet; chart and macro sheets are not
                        sheets.push_back(s);
                        infos.push_back({s.name, s.hidden});
                    }
                }
                break;
            case RecSst:
                if (r.size >= 8) {
                    const qint64 unique = u32(r.data + 4);
                    const qint64 most = std::min<qint64>(limits().sharedStrings, limits().xlsCells);
                    if (unique > most)
                        return refuse(QStringLiteral("共享文字超过 %1 条的上限").arg(most));
                }
                break;
            default:
                break;
            }
        }
        if (recs.damaged())
            return refuse(damaged());
        m_boundSheets = boundSheets;
        // Set before the sheets are walked, so that a refusal there can name its sheet;
        // openLibrary() sets the names again.
        q->setSheets(infos);
        q->setDate1904(date1904);
        return true;
    }
    int m_boundSheets = 0;

    // Walks a sheet's own records (not those of charts inside it), calling f for each.
    template <class F>
    bool walkSheet(int index, F f)
    {
        // If f returns false the walk fails without recording a refusal, so f has to record one
        // itself.
        const Sheet &s = sheets.at(index);
        if (s.offset < 0 || s.offset >= stream.size())
            return refuse(damaged(), index);
        Records recs(stream, s.offset);
        Record r;
        if (!recs.next(r) || r.type != RecBof)
            return refuse(damaged(), index);
        // The sheet's own BOF is already read. A chart inside adds a level and its EOF takes it
        // away, so f sees the level 1 records and the walk ends at the sheet's EOF. If the stream
        // ends first, depth stays above 0 and the sheet is refused.
        int depth = 1;
        while (depth > 0 && recs.next(r)) {
            if (r.type == RecBof)
                ++depth;
            else if (r.type == RecEof)
                --depth;
            else if (depth == 1 && !f(r))
                return false;
        }
        if (recs.damaged() || depth > 0)
            return refuse(damaged(), index);
        return true;
    }

    // The library sets aside room for every cell a sheet says it has: add them up first.
    bool readDimensions()
    {
        qint64 cells = 0;
        for (int i = 0; i < sheets.size(); ++i) {
            qint64 rows = 0, cols = 0;
            bool ok = walkSheet(i, [&](const Record &r) {
                // The first record with a size in it counts. The fields read are one past the last
                // row and column, so they serve as counts from row 0 and column 0.
                if (r.type == RecDimensions && rows == 0 && cols == 0) {
                    if (biff8 && r.size >= 12) {
                        rows = u32(r.data + 4);
                        cols = u16(r.data + 10);
                    } else if (!biff8 && r.size >= 8) {
                        rows = u16(r.data + 2);
                        cols = u16(r.data + 6);
                    }
                }
                return true;
            });
            if (!ok)
                return false;
            // Checked before multiplying, which keeps the product small. A sheet stating the full
            // 65536 by 256 passes here but makes 16777216 cells, over the default xlsCells of
            // 4194304.
            if (rows > 65536 || cols > 256)
                return refuse(QStringLiteral("工作表声明有 %1 行 × %2 列，超出 .xls 格式的范围").arg(rows).arg(cols), i);
            cells += rows * cols;
            if (cells > limits().xlsCells)
                return refuse(QStringLiteral("工作表声明的大小（%1 行 × %2 列）使全部工作表超过 %3 个单元格的上限")
                                  .arg(rows)
                                  .arg(cols)
                                  .arg(limits().xlsCells),
                              i);
        }
        return true;
    }

    bool openLibrary()
    {
        // The library reads the file itself, apart from stream. The handle belongs to this object
        // until the destructor closes it.
        const int rc = freexl_open(QFile::encodeName(q->path()).constData(), &fx);
        if (rc != FREEXL_OK) {
            if (rc == FREEXL_INSUFFICIENT_MEMORY)
                return refuse(QStringLiteral("内存不足"));
            if (rc == FREEXL_CRAFTED_FILE)
                return refuse(QStringLiteral("文件结构异常，可能是恶意构造的文件"));
            return refuse(QStringLiteral("文件已损坏：工作簿无法读取（%1）").arg(rc));
        }
        unsigned int info = 0;
        if (freexl_get_info(fx, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            return refuse(QStringLiteral("工作簿设有打开密码，请先在 Excel 中取消密码后再导入"));
        unsigned int count = 0;
        freexl_get_info(fx, FREEXL_BIFF_SHEET_COUNT, &count);
        // The library's count may take in chart sheets or leave them out. If it matches the
        // BOUNDSHEET records, the indexes from readGlobals() hold; if it matches the worksheets,
        // they are numbered anew. For a worksheet, a chart and a worksheet, a count of 3 keeps 0
        // and 2, and a count of 2 gives 0 and 1. A count fitting neither is refused, since cells
        // could come from the wrong sheet.
        const bool allSheets = int(count) == m_boundSheets;
        if (!allSheets && int(count) != sheets.size())
            return refuse(damaged());
        QVector<WorkbookReader::SheetInfo> infos;
        for (int i = 0; i < sheets.size(); ++i) {
            Sheet &s = sheets[i];
            if (!allSheets)
                s.library = i;
            const char *name = nullptr;
            if (freexl_get_worksheet_name(fx, quint16(s.library), &name) == FREEXL_OK && name)
                s.name = QString::fromUtf8(name);   // the library decodes the code page
            infos.push_back({s.name, s.hidden});
        }
        q->setSheets(infos);
        return true;
    }

    // ---- a sheet

    bool startSheet(int index)
    {
        const Sheet &s = sheets.at(index);
        // Makes the sheet active in the library; readRow() gets its cells from whichever sheet is
        // active. rows and columns bound what it asks for.
        if (freexl_select_active_worksheet(fx, quint16(s.library)) != FREEXL_OK
            || freexl_worksheet_dimensions(fx, &rows, &columns) != FREEXL_OK)
            return refuse(damaged(), index);
        nextRow = 0;
        extras.clear();
        extraAt = 0;
        // Formulas and booleans as the library cannot give them.
        qint32 pendingString = -1;
        // pendingString and continued are indexes into extras, not pointers, as the cells may move
        // while extras grows; -1 means none. The first waits for the STRING record of a formula,
        // the second for the CONTINUE records after it.
        qint32 continued = -1;
        int stringLeft = 0;
        bool ok = walkSheet(index, [&](const Record &r) {
            if (r.type == RecFormula && r.size >= 20) {
                // Row in the high half and column in the low half make the keys sort in reading
                // order: row 2, column 3, both from 0, is 0x00020003.
                const quint32 key = quint32(u16(r.data)) << 16 | u16(r.data + 2);
                const int xf = u16(r.data + 4);
                const char *v = r.data + 6;
                SheetCell c;
                pendingString = -1;
                // The eight value bytes are a double unless the last two are 0xFFFF. Then byte 0
                // tells the kind and byte 2 holds the boolean or the error code; a text comes in a
                // record of its own.
                if (u16(v + 6) == 0xFFFF) {
                    switch (quint8(v[0])) {
                    case 0:
                        pendingString = qint32(extras.size());
                        c.kind = SheetCell::Text;
                        break;
                    case 1:
                        c.kind = SheetCell::Boolean;
                        c.number = v[2] ? 1 : 0;
                        c.text = v[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                        break;
                    case 2:
                        c.kind = SheetCell::Error;
                        c.text = errorText(quint8(v[2]));
                        break;
                    default:
                        break;   // an empty text
                    }
                } else {
                    double number;
                    std::memcpy(&number, v, 8);
                    number = qFromLittleEndian(number);
                    if (isDateFormat(xf)) {
                        c = dateCell(number);
                    } else {
                        c.kind = SheetCell::Number;
                        c.number = number;
                        c.text = NumberFormat::generalText(number);
                    }
                }
                // An empty result is pushed as well, so that readRow() clears whatever the library
                // gave for that cell.
                extras.push_back({key, c});
            } else if (r.type == RecString && pendingString >= 0) {
                const QString text = string(r.data, r.size, 2);
                extras[pendingString].cell.text = text;
                // An empty result counts as no cell; a CONTINUE record that goes on with the text
                // sets the kind back to Text.
                if (text.isEmpty())
                    extras[pendingString].cell.kind = SheetCell::Empty;
                // A long text goes on in CONTINUE records, each with its own option byte.
                stringLeft = r.size >= 2 ? int(u16(r.data)) - int(text.size()) : 0;
                // For a BIFF8 text of 9000 8-bit characters, a full record of 8224 bytes holds
                // 8221 after its three leading bytes, so 779 are still to come.
                continued = stringLeft > 0 ? pendingString : -1;
                pendingString = -1;
            } else if (r.type == RecContinue && continued >= 0 && stringLeft > 0 && r.size >= 1) {
                QString more;
                if (biff8) {
                    const bool wide = r.data[0] & 1;
                    const int bytes = std::min(stringLeft * (wide ? 2 : 1), r.size - 1);
                    if (wide)
                        for (int i = 0; i + 1 < bytes; i += 2)
                            more += QChar(u16(r.data + 1 + i));
                    else
                        more = QString::fromLatin1(r.data + 1, bytes);
                } else {
                    more = decodeCodePage(QByteArray(r.data, std::min(stringLeft, r.size)), codePage);
                }
                extras[continued].cell.text += more;
                extras[continued].cell.kind = SheetCell::Text;
                stringLeft -= int(more.size());
            } else if (r.type == RecBoolErr && r.size >= 8) {
                const quint32 key = quint32(u16(r.data)) << 16 | u16(r.data + 2);
                SheetCell c;
                if (r.data[7]) {
                    c.kind = SheetCell::Error;
                    c.text = errorText(quint8(r.data[6]));
                } else {
                    c.kind = SheetCell::Boolean;
                    c.number = r.data[6] ? 1 : 0;
                    c.text = r.data[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                }
                extras.push_back({key, c});
                pendingString = -1;
            } else if (r.type != RecContinue && r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236) {
                pendingString = -1;   // the string must follow its formula (shared and array parts aside)
                continued = -1;
            }
            return true;
        });
        if (!ok)
            return false;
        // Stable, so that two records for the same cell keep their file order and readRow() lets
        // the later one win.
        std::stable_sort(extras.begin(), extras.end(), [](const Extra &a, const Extra &b) { return a.key < b.key; });
        return true;
    }

    bool readRow(SheetRow &row)
    {
        // Rows are given without gaps up to the library's row count, so the base class has none to
        // fill in for this format.
        if (nextRow >= rows)
            return false;
        const unsigned r = nextRow++;
        row.clear(int(r) + 1);
        const int last = q->columns() > 0 ? std::min<int>(columns, q->columns()) : columns;
        qint64 chars = 0;
        for (int c = 0; c < last; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(fx, r, quint16(c), &v) != FREEXL_OK)
                return refuse(damaged(), q->currentSheet(), int(r) + 1);
            SheetCell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = SheetCell::Number;
                cell.number = v.value.int_value;
                cell.text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = SheetCell::Number;
                cell.number = v.value.double_value;
                cell.text = NumberFormat::generalText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.text = QString::fromUtf8(v.value.text_value);
                cell.kind = cell.text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                cell.kind = SheetCell::Number;
                cell.isDate = true;
                cell.text = QString::fromUtf8(v.value.text_value);
                if (v.type == FREEXL_CELL_TIME) {
                    const QTime t = QTime::fromString(cell.text, QStringLiteral("HH:mm:ss"));
                    // A time is kept as a fraction of a day, 06:00:00 as 21600000 / 86400000 =
                    // 0.25; dateTime stays invalid, as there is no day.
                    cell.number = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0;
                } else {
                    // The library's "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"; 1900-02-29 is no day.
                    qint64 stamp = 0;
                    if (parseStampText(cell.text, stamp))
                        cell.dateTime = stampDateTime(stamp);
                    // A text that gives no valid date gets serial 60, which is 1900-02-29, or 0 in
                    // the 1904 system.
                    cell.number = cell.dateTime.isValid() ? NumberFormat::serialOf(cell.dateTime, date1904)
                                                          : (date1904 ? 0 : 60);
                }
                break;
            }
            default:
                break;
            }
            // Empty cells are not stored, so the row reaches no further than its last filled cell.
            if (cell.kind != SheetCell::Empty) {
                chars += cell.text.size();
                WorkbookReader::cellAt(row, c + 1) = std::move(cell);
            }
        }
        const quint32 first = quint32(r) << 16;
        // Passes extras of earlier rows, so that the match below begins at this row. extraAt moves
        // only forward, which relies on the sort in startSheet() and on rows being read in order.
        while (extraAt < extras.size() && extras.at(extraAt).key < first)
            ++extraAt;
        while (extraAt < extras.size() && (extras.at(extraAt).key >> 16) == r) {
            const Extra &e = extras.at(extraAt++);
            const int c = int(e.key & 0xFFFF);
            if (c < last) {
                chars += e.cell.text.size();
                if (e.cell.kind == SheetCell::Empty) {
                    // An empty formula result wipes a value already stored, but does not lengthen
                    // the row when there is none.
                    if (c < row.cells.size())
                        row.cells[c] = SheetCell();
                } else {
                    WorkbookReader::cellAt(row, c + 1) = e.cell;
                }
            }
        }
        if (chars > limits().rowChars)
            return refuse(QStringLiteral("一行的文字超过 %1 字的上限").arg(limits().rowChars), q->currentSheet(),
                          int(r) + 1);
        return true;
    }
};

XlsReader::XlsReader(const QString &path, const WorkbookLimits &limits)
    : WorkbookReader(path, limits), d(std::make_unique<Impl>())
{
    // open() needs q. Its result can be dropped here, because a refusal is already recorded in the
    // base class and ok() reports it.
    d->q = this;
    d->open();
}

// Defined here, where Impl is complete, as the unique_ptr has to delete it.
XlsReader::~XlsReader() = default;

bool XlsReader::startSheet(int index)
{
    return d->startSheet(index);
}

bool XlsReader::readStoredRow(SheetRow &row)
{
    return d->readRow(row);
}
