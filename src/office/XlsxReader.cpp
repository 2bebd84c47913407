/*
 * Opens an .xlsx archive, follows its relationships to the workbook, styles and shared strings,
 * and then streams a worksheet as rows. XmlPart joins one zip entry to an expat parser and counts
 * what it inflates against the limits, while Impl supplies the handlers and keeps what they gather
 * between calls. The constructor loads the sheet list, formats and shared strings; startSheet()
 * then opens a sheet's part and readStoredRow() pumps the parser until a row's end tag suspends
 * it. finishCheck() comes last and inflates what the parser left unread. A single XmlPart serves
 * the parts in turn, so opening one closes the one before, and refusals reach the base class
 * through fail().
 */
#include "office/XlsxReader.h"
#include "office/NumberFormat.h"
#include <QFile>
#include <QHash>
#include <QUrl>
#include <cstring>
#include <expat.h>
#include <zip.h>

namespace {

// The limits are checked after each read, so this is also the most that an entry can overshoot
// them before it is refused.
constexpr int ChunkBytes = 64 * 1024;

QString sizeText(qint64 bytes)
{
    if (bytes >= (1LL << 30) && bytes % (1LL << 30) == 0)
        return QStringLiteral("%1 GB").arg(bytes >> 30);
    // The shift rounds down: 1,572,864 bytes reads "1 MB".
    if (bytes >= (1LL << 20))
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    return QStringLiteral("%1 字节").arg(bytes);
}

// The local part of a qualified name ("x:row" -> "row").
inline const char *local(const char *name)
{
    // The parser is created without namespace handling, so names arrive with whatever prefix the
    // writer chose and have to be compared without it.
    const char *c = std::strrchr(name, ':');
    return c ? c + 1 : name;
}

inline bool is(const char *name, const char *want) { return std::strcmp(local(name), want) == 0; }

// Expat passes names and values alternately, closed by a null. Prefixes are ignored, so "id" also
// finds "r:id". The value belongs to the parser and lasts only for the handler call, so callers
// copy what they keep.
const char *attr(const char **atts, const char *name)
{
    for (int i = 0; atts[i]; i += 2)
        if (is(atts[i], name))
            return atts[i + 1];
    return nullptr;
}

// Text of the escapes the format uses for characters XML cannot hold ("_x000D_" is a carriage
// return, "_x005F_" a literal underscore).
QString unescape(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // An escape spans seven characters, i to i + 6, and the size test makes sure that the last
        // of them exists before it is looked at.
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // The loop's own step passes the seventh character. Decoded output is not scanned
                // again, so "_x005F_x000D_" becomes the literal text "_x000D_" and not a carriage
                // return.
                i += 6;
                continue;
            }
        }
        // Also reached when the four characters are not a hexadecimal number; the text then stays
        // as written.
        out += s.at(i);
    }
    return out;
}

// "AB12" -> 28; 0 when it starts with no letter.
int columnOf(const char *ref, int limit)
{
    // Letters are digits of base 26 running from 1 to 26: for "AB12", A gives 1, B gives 1 * 26 +
    // 2 = 28, and the digit 1 ends the loop.
    int col = 0;
    for (const char *p = ref; *p; ++p) {
        const char c = *p;
        if (c >= 'A' && c <= 'Z')
            col = col * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            col = col * 26 + (c - 'a' + 1);
        else
            break;
        // Leaving as soon as the limit is passed keeps a long run of letters from overflowing col;
        // limit + 1 is enough for the caller to see that the column is out of range.
        if (col > limit)
            return limit + 1;
    }
    return col;
}

// The reverse of columnOf(), for messages. There is no zero digit, hence n - 1: 28 gives 27 % 26 =
// 1, "B", then 27 / 26 = 1 gives "A", so "AB".
QString cellName(int row, int column)
{
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name + QString::number(row);
}

// A part's path from the folder of the part that names it ("xl/" + "worksheets/sheet1.xml");
// absolute targets start at the archive's root.
QString resolvePart(const QString &baseFolder, QString target)
{
    // Decoding comes before the split, so an encoded slash or dot takes part in the path like a
    // plain one.
    target = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList parts;
    if (!target.startsWith(u'/'))
        parts = baseFolder.split(u'/', Qt::SkipEmptyParts);
    for (const QString &p : target.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
        {
            // A ".." at the root is dropped, so a path cannot climb out of the archive: "xl" with
            // "../../a.xml" gives "a.xml".
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

// "xl/workbook.xml" gives "xl"; a part at the archive's root gives an empty string.
QString folderOf(const QString &part)
{
    const int slash = int(part.lastIndexOf(u'/'));
    return slash < 0 ? QString() : part.left(slash);
}

}

// One archive entry inflating through a parser, chunk by chunk, under its limits.
class XmlPart {
public:
    // Suspended means that a handler asked for a pause and pump() may be called again. Finished
    // covers both the end of the entry and a handler's finish().
    enum Pump { Suspended, Finished, Failed };

    XmlPart() = default;
    ~XmlPart() { close(); }
    // The object owns the parser and the open entry; a copy would release both a second time.
    XmlPart(const XmlPart &) = delete;
    XmlPart &operator=(const XmlPart &) = delete;

    // Opens `name`; handlers get `user` (as void *). False with error() set when it is missing, declares
    // more than `limit`, or cannot be opened.
    struct Handler {
        // The DTD handlers get nothing but the user pointer and reach the part to stop through
        // this field, so it has to be set before parsing begins.
        XmlPart *part = nullptr;
    };

    bool open(zip_t *zip, const QString &name, qint64 limit, const WorkbookLimits &limits, Handler *user,
              XML_StartElementHandler start, XML_EndElementHandler end, XML_CharacterDataHandler chars)
    {
        close();
        m_name = name;
        m_limit = limit;
        m_ratio = limits.inflateRatio;
        m_ratioFloor = limits.ratioFloor;
        const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return failed(QStringLiteral("文件已损坏：缺少 %1").arg(name));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0)
            return failed(QStringLiteral("文件已损坏：无法读取 %1 的目录项").arg(name));
        // An early refusal from the size the archive states. That figure may be absent or untrue,
        // so count() measures again as the bytes come out.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
            return failed(tooBig());
        // Zero stands for a size that is not stated; count() then reckons with one byte.
        m_compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        m_file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!m_file)
            return failed(QStringLiteral("文件已损坏：无法解压 %1（%2）").arg(name, QString::fromUtf8(zip_strerror(zip))));
        m_parser = XML_ParserCreate(nullptr);
        if (!m_parser)
            return failed(QStringLiteral("内存不足"));
        // Stored as a Handler pointer because the callbacks cast the void pointer back to exactly
        // that type; a derived object's own address need not be the same.
        XML_SetUserData(m_parser, user);   // a Handler
        XML_SetElementHandler(m_parser, start, end);
        if (chars)
            XML_SetCharacterDataHandler(m_parser, chars);
        // A part that declares a DTD could expand entities without end: none of ours has one.
        XML_SetStartDoctypeDeclHandler(m_parser, [](void *u, const XML_Char *, const XML_Char *, const XML_Char *, int) {
            XmlPart *self = static_cast<XmlPart *>(static_cast<Handler *>(u)->part);
            self->stop(QStringLiteral("文件中 %1 含有文档类型（DTD）或实体声明，为安全起见不予读取").arg(self->m_name));
        });
        // The same refusal as for the doctype. stop() keeps the first reason, so it does no harm
        // if both handlers fire.
        XML_SetEntityDeclHandler(m_parser, [](void *u, const XML_Char *, int, const XML_Char *, int, const XML_Char *,
                                              const XML_Char *, const XML_Char *, const XML_Char *) {
            XmlPart *self = static_cast<XmlPart *>(static_cast<Handler *>(u)->part);
            self->stop(QStringLiteral("文件中 %1 含有文档类型（DTD）或实体声明，为安全起见不予读取").arg(self->m_name));
        });
        // These belong to one entry and the object is reused. A leftover m_suspended, for one,
        // would make pump() resume a parser that has not started.
        m_inflated = 0;
        m_final = false;
        m_suspended = false;
        m_done = false;
        m_halted = false;
        return true;
    }

    // Pointers are nulled, so a second call does nothing. The name and error stay, which lets
    // callers close first and report afterwards. Not for use inside a handler, as it frees the
    // running parser.
    void close()
    {
        if (m_parser)
            XML_ParserFree(m_parser);
        m_parser = nullptr;
        if (m_file)
            zip_fclose(m_file);
        m_file = nullptr;
    }

    // Parses on until a handler suspends, the part ends or something is refused.
    Pump pump()
    {
        if (!m_parser)
            return Failed;
        // After a pause the parser still holds unparsed bytes of the last chunk, often further
        // rows, and these must be worked off before new data is fed in.
        if (m_suspended) {
            m_suspended = false;
            const XML_Status st = XML_ResumeParser(m_parser);
            if (st == XML_STATUS_SUSPENDED) {
                m_suspended = true;
                return Suspended;
            }
            if (st == XML_STATUS_ERROR)
                return stopped();
            // The paused chunk was the closing one, so there is nothing more to read.
            if (m_final)
                return Finished;
        }
        for (;;) {
            // The parser lends its own buffer, so the entry inflates straight into it without a
            // second copy.
            void *buf = XML_GetBuffer(m_parser, ChunkBytes);
            if (!buf) {
                failed(QStringLiteral("内存不足"));
                return Failed;
            }
            const zip_int64_t n = zip_fread(m_file, buf, ChunkBytes);
            // libzip compares the checksum when it reaches the end of the entry, so a mismatch can
            // show up here after the content has already been parsed.
            if (n < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(m_file));
                failed(code == ZIP_ER_CRC ? QStringLiteral("文件已损坏：%1 校验和不符").arg(m_name)
                                          : QStringLiteral("文件已损坏：无法解压 %1").arg(m_name));
                return Failed;
            }
            // Counted before parsing, so that the chunk that breaks a limit does not reach the
            // handlers.
            if (!count(n))
                return Failed;
            // An empty read marks the end. Passing it on as final makes expat report a document
            // that breaks off with elements still open.
            m_final = n == 0;
            const XML_Status st = XML_ParseBuffer(m_parser, int(n), m_final);
            if (st == XML_STATUS_SUSPENDED) {
                m_suspended = true;
                return Suspended;
            }
            if (st == XML_STATUS_ERROR)
                return stopped();
            if (m_final)
                return Finished;
        }
    }

    // Inflates what is left of the entry without parsing it, under the same limits.
    bool drain()
    {
        // With no entry open there is nothing to verify, and that counts as success.
        if (!m_file)
            return true;
        QByteArray buf(ChunkBytes, '\0');
        for (;;) {
            const zip_int64_t n = zip_fread(m_file, buf.data(), ChunkBytes);
            if (n < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(m_file));
                return failed(code == ZIP_ER_CRC ? QStringLiteral("文件已损坏：%1 校验和不符").arg(m_name)
                                                 : QStringLiteral("文件已损坏：无法解压 %1").arg(m_name));
            }
            // Reading has to get this far: the checksum is compared only at the end of the entry,
            // which finish() usually leaves unreached.
            if (n == 0)
                return true;
            if (!count(n))
                return false;
        }
    }

    // From a handler: ends the parse with this refusal.
    void stop(const QString &reason)
    {
        // The first reason is kept, since later ones tend to be consequences of it.
        if (m_error.isEmpty())
            m_error = reason;
        m_halted = true;
        // A stop that cannot be resumed makes the parse call return an error with the code
        // XML_ERROR_ABORTED, which stopped() then interprets.
        XML_StopParser(m_parser, XML_FALSE);
    }
    // From a handler: the rest of the part is not needed.
    void finish()
    {
        // Tells stopped() that this abort is a normal end, as expat reports it with the same code
        // as a refusal.
        m_done = true;
        m_halted = true;
        XML_StopParser(m_parser, XML_FALSE);
    }
    // Stopped for good: the parser may still report the end of an empty element, which the
    // handlers then ignore.
    bool halted() const { return m_halted; }
    // From a handler: hand back what has been read (a row); pump() goes on from here.
    void suspend() { XML_StopParser(m_parser, XML_TRUE); }

    QString error() const { return m_error; }
    QString name() const { return m_name; }

private:
    // Adds a chunk to the total and applies both limits; pump() and drain() share it, so parsed
    // and merely inflated bytes count alike.
    bool count(qint64 n)
    {
        m_inflated += n;
        if (m_inflated > m_limit)
            return failed(tooBig());
        // Both conditions must hold, so small but very regular parts pass. With a ratio of 100, an
        // entry packed into 1,000 bytes is refused above 100,000 bytes, provided that the floor is
        // passed too.
        if (m_inflated > m_ratioFloor && m_inflated > std::max<qint64>(m_compressed, 1) * m_ratio)
            return failed(QStringLiteral("文件中 %1 的压缩比超过 %2 倍，可能是恶意构造的文件").arg(m_name).arg(m_ratio));
        return true;
    }
    // Returns false so that callers can record a reason and leave in one statement; an earlier
    // reason is not overwritten.
    bool failed(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }
    QString tooBig() const
    {
        return QStringLiteral("文件中 %1 解压后超过 %2 的上限，可能是恶意构造的文件").arg(m_name, sizeText(m_limit));
    }
    // Sorts an expat error: an abort came from finish() or stop() and is Finished only when no
    // reason was recorded; other codes mean malformed XML. Expat counts columns from 0, hence the
    // + 1.
    Pump stopped()
    {
        const XML_Error code = XML_GetErrorCode(m_parser);
        if (code == XML_ERROR_ABORTED)
            return m_error.isEmpty() && m_done ? Finished : Failed;
        failed(QStringLiteral("文件已损坏：%1 不是有效的 XML（第 %2 行第 %3 列）")
                   .arg(m_name)
                   .arg(XML_GetCurrentLineNumber(m_parser))
                   .arg(XML_GetCurrentColumnNumber(m_parser) + 1));
        return Failed;
    }

    QString m_name;
    zip_file_t *m_file = nullptr;
    XML_Parser m_parser = nullptr;
    qint64 m_limit = 0;
    qint64 m_compressed = 0;
    qint64 m_inflated = 0;
    int m_ratio = 0;
    qint64 m_ratioFloor = 0;
    bool m_final = false;
    bool m_suspended = false;
    bool m_done = false;
    bool m_halted = false;
    QString m_error;
};

// The handlers are plain functions without state of their own, so what one element must tell the
// next is kept in fields here. Deriving from Handler lets one user pointer serve these handlers
// and XmlPart's own.
struct XlsxReader::Impl : XmlPart::Handler {
    XlsxReader *q = nullptr;
    zip_t *zip = nullptr;
    // Archive paths in the same order as the sheet list given to the base class, so a sheet's
    // index there is its index here.
    QStringList sheetParts;

    // Shared strings, kept as UTF-8 end to end.
    QByteArray sharedText;
    // String i runs from the end of string i - 1 to its own end: "ab", "" and "c" are stored as
    // "abc" with ends 2, 2, 3. The offsets have 32 bits, so the limit on the text must stay below
    // 4 GiB.
    QVector<quint32> sharedEnds;   // end offset of each string in sharedText

    // Indexed by a cell's "s" attribute.
    QVector<NumberFormat> xfFormats;   // per cell format
    QHash<int, QString> customCodes;   // numFmtId -> code

    // The part being parsed and what its handlers gather.
    XmlPart xml;
    // Expat may deliver one text in several pieces, so bytes are gathered here and converted once
    // the element is complete.
    QByteArray text;       // the text of the element being captured
    bool capture = false;
    // Shared strings count the open phonetic elements; a worksheet counts the levels of elements
    // inside the one being skipped.
    int skipDepth = 0;     // inside <rPh> (phonetic runs, not shown) or similar
    bool inSi = false;
    QString section;       // styles: the list being read

    // Workbook and relationships.
    struct SheetEntry {
        QString name;
        QString rid;
        bool hidden = false;
    };
    QVector<SheetEntry> entries;
    QHash<QString, std::pair<QString, QString>> rels;   // id -> (type, target)
    bool date1904 = false;

    // The sheet being read.
    SheetRow row;
    // Lets readRow() tell a completed row from the end of the part, since pump() returns in both
    // cases.
    bool rowReady = false;
    bool inRow = false;
    // The last row completed, 0 before the first. It serves the order check and numbers rows that
    // state no number.
    int lastRow = 0;
    int col = 0;
    enum CellType { Num, Shared, Inline, Str, Bool, Err, IsoDate } type = Num;
    int style = 0;
    // True between a cell's start and end tags, so that a "v" or "t" elsewhere is not taken for a
    // value.
    bool inValue = false;
    qint64 rowChars = 0;

    ~Impl()
    {
        // The member's own destructor would run after this body, when the archive is already gone,
        // so the entry is closed here first.
        xml.close();
        if (zip)
            zip_discard(zip);
    }

    const WorkbookLimits &limits() const { return q->limits(); }
    static Impl *self(void *u) { return static_cast<Impl *>(static_cast<XmlPart::Handler *>(u)); }

    // Passes the reason to the base class and returns false for the caller to hand on; row 0 is
    // used when no row is concerned.
    bool refuse(const QString &reason, int atRow = 0)
    {
        q->fail(reason, atRow);
        return false;
    }

    // Parses a whole part through the handlers given.
    bool parseAll(const QString &name, qint64 limit, XML_StartElementHandler s, XML_EndElementHandler e,
                  XML_CharacterDataHandler c)
    {
        // Set before open(), because the DTD handlers find the part through it.
        part = &xml;
        if (!xml.open(zip, name, limit, limits(), this, s, e, c))
            return refuse(xml.error());
        for (;;) {
            const XmlPart::Pump p = xml.pump();
            if (p == XmlPart::Finished)
                break;
            if (p == XmlPart::Failed) {
                xml.close();
                return refuse(xml.error());
            }
        }
        xml.close();
        return true;
    }

    static void capturedChars(void *u, const XML_Char *s, int len)
    {
        auto *d = self(u);
        if (!d->capture || d->skipDepth > 0 || d->xml.halted())
            return;
        // A bound on memory while the text is still arriving. A UTF-16 unit takes at most three
        // bytes in UTF-8, so four per character does not refuse a text within the limit.
        if (d->text.size() + len > qint64(d->limits().cellChars) * 4) {
            d->xml.stop(QStringLiteral("单元格文字超过 %1 字的上限").arg(d->limits().cellChars));
            return;
        }
        d->text.append(s, len);
    }

    // ---- _rels/.rels and the workbook's relationships

    bool readRels(const QString &name)
    {
        // Ids are unique only within one relationships part; entries left from the package root
        // would mix with the workbook's.
        rels.clear();
        const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return true;   // none: nothing is related
        return parseAll(
            name, limits().partBytes,
            [](void *u, const XML_Char *n, const XML_Char **a) {
                auto *d = self(u);
                if (!is(n, "Relationship"))
                    return;
                const char *id = attr(a, "Id");
                const char *type = attr(a, "Type");
                const char *target = attr(a, "Target");
                if (id && type && target && d->rels.size() < d->limits().entries)
                    d->rels.insert(QString::fromUtf8(id), {QString::fromUtf8(type), QString::fromUtf8(target)});
            },
            [](void *, const XML_Char *) {}, nullptr);
    }

    // The type is a URI whose front differs between the transitional and strict forms of the
    // format, so only its ending is compared. If several match, hash order decides which is
    // returned; if none does, the result is empty.
    QString relTarget(const QString &typeSuffix, const QString &base) const
    {
        for (auto it = rels.cbegin(); it != rels.cend(); ++it)
            if (it->first.endsWith(typeSuffix))
                return resolvePart(base, it->second);
        return QString();
    }

    // ---- xl/workbook.xml

    bool readWorkbook(const QString &name)
    {
        return parseAll(
            name, limits().partBytes,
            [](void *u, const XML_Char *n, const XML_Char **a) {
                auto *d = self(u);
                if (is(n, "workbookPr")) {
                    const char *v = attr(a, "date1904");
                    d->date1904 = v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
                } else if (is(n, "sheet")) {
                    if (d->entries.size() >= d->limits().sheets) {
                        d->xml.stop(QStringLiteral("工作表超过 %1 个的上限").arg(d->limits().sheets));
                        return;
                    }
                    SheetEntry e;
                    e.name = QString::fromUtf8(attr(a, "name") ? attr(a, "name") : "");
                    // Matches "r:id" by its local part. "sheetId" is a different local name and is
                    // not mistaken for it.
                    e.rid = QString::fromUtf8(attr(a, "id") ? attr(a, "id") : "");
                    const char *state = attr(a, "state");
                    // Covers "hidden" and "veryHidden" alike; a sheet without the attribute is
                    // visible.
                    e.hidden = state && std::strcmp(state, "visible") != 0;
                    d->entries.push_back(e);
                }
            },
            [](void *, const XML_Char *) {}, nullptr);
    }

    // ---- xl/styles.xml: each cell format's number format

    bool readStyles(const QString &name)
    {
        QVector<int> xfIds;
        section.clear();
        customCodes.clear();
        // The handlers are lambdas without captures and cannot see the local list, so they reach
        // it through this member. It is nulled after the parse, before the list goes out of scope.
        m_xfIds = &xfIds;
        const bool ok = parseAll(
            name, limits().partBytes,
            [](void *u, const XML_Char *n, const XML_Char **a) {
                auto *d = self(u);
                if (is(n, "numFmts") || is(n, "cellXfs") || is(n, "cellStyleXfs") || is(n, "dxfs")) {
                    // The same element names occur in several lists: a cell's style counts within
                    // cellXfs only, not cellStyleXfs, and dxfs may hold number formats of its own.
                    d->section = QString::fromLatin1(local(n));
                } else if (is(n, "numFmt") && d->section == QLatin1String("numFmts")) {
                    const char *id = attr(a, "numFmtId");
                    const char *code = attr(a, "formatCode");
                    if (!id || !code)
                        return;
                    if (d->customCodes.size() >= d->limits().numberFormats) {
                        d->xml.stop(QStringLiteral("数字格式超过 %1 个的上限").arg(d->limits().numberFormats));
                        return;
                    }
                    const QString c = QString::fromUtf8(code);
                    if (c.size() > d->limits().formatChars) {
                        d->xml.stop(QStringLiteral("数字格式超过 %1 字的上限").arg(d->limits().formatChars));
                        return;
                    }
                    d->customCodes.insert(std::atoi(id), c);
                } else if (is(n, "xf") && d->section == QLatin1String("cellXfs")) {
                    if (d->m_xfIds->size() >= d->limits().styles) {
                        d->xml.stop(QStringLiteral("单元格格式超过 %1 个的上限").arg(d->limits().styles));
                        return;
                    }
                    const char *id = attr(a, "numFmtId");
                    // An entry without an id is still added, as format 0; skipping it would shift
                    // the index of those that follow.
                    d->m_xfIds->push_back(id ? std::atoi(id) : 0);
                }
            },
            [](void *u, const XML_Char *n) {
                auto *d = self(u);
                if (is(n, "numFmts") || is(n, "cellXfs") || is(n, "cellStyleXfs") || is(n, "dxfs"))
                    d->section.clear();
            },
            nullptr);
        m_xfIds = nullptr;
        if (!ok)
            return false;
        // Compiled after the parse, when the custom codes are known, and once per id: cell formats
        // with ids 0, 14, 14, 0 need two compilations and give four entries.
        QHash<int, NumberFormat> compiled;
        xfFormats.clear();
        xfFormats.reserve(xfIds.size());
        for (int id : xfIds) {
            auto it = compiled.find(id);
            if (it == compiled.end()) {
                // A code defined in the file takes precedence over the built-in one with the same
                // id.
                const QString code = customCodes.contains(id) ? customCodes.value(id) : NumberFormat::builtinCode(id);
                it = compiled.insert(id, NumberFormat(code));
            }
            xfFormats.push_back(*it);
        }
        return true;
    }
    QVector<int> *m_xfIds = nullptr;

    // ---- xl/sharedStrings.xml

    bool readSharedStrings(const QString &name)
    {
        sharedText.clear();
        sharedEnds.clear();
        inSi = false;
        skipDepth = 0;
        capture = false;
        return parseAll(
            name, limits().sharedStringsBytes,
            [](void *u, const XML_Char *n, const XML_Char **a) {
                auto *d = self(u);
                const char *l = local(n);
                if (std::strcmp(l, "sst") == 0) {
                    const char *unique = attr(a, "uniqueCount");
                    // The stated count allows an early refusal, but it may be missing or wrong, so
                    // the strings are counted again as each one ends.
                    if (unique && std::atoll(unique) > d->limits().sharedStrings)
                        d->xml.stop(d->tooManyStrings());
                } else if (std::strcmp(l, "si") == 0) {
                    d->inSi = true;
                    // Cleared per string and not per "t", so the runs of a rich text join up: "Ab"
                    // and "cd" become "Abcd".
                    d->text.clear();
                } else if (std::strcmp(l, "rPh") == 0 || std::strcmp(l, "phoneticPr") == 0) {
                    // Phonetic runs hold "t" elements too; while this is above zero,
                    // capturedChars() drops their text.
                    ++d->skipDepth;
                } else if (std::strcmp(l, "t") == 0 && d->inSi) {
                    d->capture = true;
                }
            },
            [](void *u, const XML_Char *n) {
                auto *d = self(u);
                const char *l = local(n);
                if (d->xml.halted())
                    return;
                if (std::strcmp(l, "t") == 0) {
                    d->capture = false;
                } else if (std::strcmp(l, "rPh") == 0 || std::strcmp(l, "phoneticPr") == 0) {
                    --d->skipDepth;
                } else if (std::strcmp(l, "si") == 0) {
                    d->inSi = false;
                    if (d->sharedEnds.size() >= d->limits().sharedStrings) {
                        d->xml.stop(d->tooManyStrings());
                        return;
                    }
                    if (d->sharedText.size() + d->text.size() > d->limits().sharedTextBytes) {
                        d->xml.stop(QStringLiteral("共享文字超过 %1 的上限").arg(sizeText(d->limits().sharedTextBytes)));
                        return;
                    }
                    // The exact check in UTF-16 units; capturedChars() applied just the looser
                    // bound in bytes.
                    if (QString::fromUtf8(d->text).size() > d->limits().cellChars) {
                        d->xml.stop(QStringLiteral("共享文字第 %1 条超过 %2 字的上限")
                                        .arg(d->sharedEnds.size() + 1)
                                        .arg(d->limits().cellChars));
                        return;
                    }
                    d->sharedText += d->text;
                    // An empty string gets an end as well, because cells refer to strings by
                    // position.
                    d->sharedEnds.push_back(quint32(d->sharedText.size()));
                }
            },
            capturedChars);
    }
    QString tooManyStrings() const
    {
        return QStringLiteral("共享文字超过 %1 条的上限").arg(limits().sharedStrings);
    }

    // The caller must have checked that i is in range, as finishCell() does. Escapes are resolved
    // here, so the limits above count them in their written form.
    QString sharedString(int i) const
    {
        const quint32 begin = i == 0 ? 0 : sharedEnds.at(i - 1);
        return unescape(QString::fromUtf8(sharedText.constData() + begin, int(sharedEnds.at(i) - begin)));
    }

    // ---- a worksheet, row by row

    bool startSheet(int index)
    {
        part = &xml;
        row.clear(0);
        rowReady = false;
        inRow = false;
        lastRow = 0;
        capture = false;
        skipDepth = 0;
        // The index must lie within sheetParts; it is not checked here.
        if (!xml.open(zip, sheetParts.at(index), limits().sheetBytes, limits(), this, sheetStart, sheetEnd,
                      capturedChars))
            return refuse(xml.error());
        return true;
    }

    bool readRow(SheetRow &out)
    {
        rowReady = false;
        while (!rowReady) {
            const XmlPart::Pump p = xml.pump();
            if (p == XmlPart::Failed) {
                xml.close();
                // Names the row being parsed or, between rows, the one after the last completed: a
                // fault found after row 5 is reported at row 6.
                return refuse(xml.error(), inRow ? row.number : lastRow + 1);
            }
            if (p == XmlPart::Finished)
                break;   // the entry stays open for finishCheck()
        }
        // No refusal has been recorded at this point: the false means that the sheet has no more
        // rows.
        if (!rowReady)
            return false;
        // Hands the row over without copying its cells. What the caller's object held lies in row
        // until the next row tag clears it.
        std::swap(out, row);
        return true;
    }

    static void sheetStart(void *u, const XML_Char *n, const XML_Char **a)
    {
        auto *d = self(u);
        if (d->xml.halted())
            return;
        const char *l = local(n);
        // While something is skipped, each start tag adds a level and each end tag removes one, so
        // nested elements cannot end the skipping early.
        if (d->skipDepth > 0) {
            ++d->skipDepth;
            return;
        }
        if (std::strcmp(l, "c") == 0 && d->inRow) {
            const char *r = attr(a, "r");
            // A cell without a reference follows the one before it: after "C5" it is column 4.
            // columnOf() gives 0 or limit + 1 for an unusable reference, and the next test refuses
            // both.
            const int c = r ? columnOf(r, d->limits().columns) : d->col + 1;
            if (c < 1 || c > d->limits().columns) {
                d->xml.stop(QStringLiteral("单元格位置“%1”超出 %2 列").arg(QString::fromUtf8(r ? r : "")).arg(d->limits().columns));
                return;
            }
            d->col = c;
            const char *t = attr(a, "t");
            // Stands when the type is missing or not one of those below.
            d->type = Num;
            if (t) {
                if (std::strcmp(t, "s") == 0)
                    d->type = Shared;
                else if (std::strcmp(t, "inlineStr") == 0)
                    d->type = Inline;
                else if (std::strcmp(t, "str") == 0)
                    d->type = Str;
                else if (std::strcmp(t, "b") == 0)
                    d->type = Bool;
                else if (std::strcmp(t, "e") == 0)
                    d->type = Err;
                else if (std::strcmp(t, "d") == 0)
                    d->type = IsoDate;
            }
            const char *s = attr(a, "s");
            d->style = s ? std::atoi(s) : 0;
            d->text.clear();
            d->inValue = true;
        } else if (std::strcmp(l, "v") == 0 && d->inValue) {
            // An inline string has its text in "t" and the other types have theirs in "v"; the
            // element that does not fit the type is ignored.
            d->capture = d->type != Inline;
        } else if (std::strcmp(l, "t") == 0 && d->inValue) {
            d->capture = d->type == Inline;
        } else if (std::strcmp(l, "rPh") == 0 || std::strcmp(l, "f") == 0 || std::strcmp(l, "extLst") == 0) {
            // A formula's text is passed over, so the cell shows the result stored in "v".
            d->skipDepth = 1;
        } else if (std::strcmp(l, "row") == 0) {
            const char *r = attr(a, "r");
            const long long number = r ? std::atoll(r) : d->lastRow + 1;
            if (number > d->limits().rows) {
                d->xml.stop(QStringLiteral("行号 %1 超出 %2 行").arg(number).arg(d->limits().rows));
                return;
            }
            // Catches repeated numbers too and, as lastRow starts at 0, also zero and negative
            // ones.
            if (number <= d->lastRow) {
                d->row.clear(d->lastRow);   // reading stops after the last row in order
                // Makes readRow() take the row number for the refusal from row, which was just set
                // to the last good one.
                d->inRow = true;
                d->xml.stop(QStringLiteral("文件已损坏：行的顺序错乱（第 %1 行在第 %2 行之后）").arg(number).arg(d->lastRow));
                return;
            }
            d->row.clear(int(number));
            d->inRow = true;
            d->col = 0;
            d->rowChars = 0;
        }
    }

    static void sheetEnd(void *u, const XML_Char *n)
    {
        auto *d = self(u);
        if (d->xml.halted())
            return;
        if (d->skipDepth > 0) {
            --d->skipDepth;
            return;
        }
        const char *l = local(n);
        if (std::strcmp(l, "v") == 0 || std::strcmp(l, "t") == 0) {
            d->capture = false;
        } else if (std::strcmp(l, "c") == 0 && d->inValue) {
            d->inValue = false;
            d->capture = false;
            // Cells in columns nobody wants are not converted, so a bad value there does not
            // refuse the file.
            if (d->q->wantsColumn(d->col))
                d->finishCell();
        } else if (std::strcmp(l, "row") == 0 && d->inRow) {
            d->inRow = false;
            d->lastRow = d->row.number;
            d->rowReady = true;
            // The pause makes pump() return with this row complete. An empty row element also ends
            // here and is delivered without cells.
            d->xml.suspend();
        } else if (std::strcmp(l, "sheetData") == 0) {
            d->xml.finish();   // what follows (merged areas, page set-up) is not needed
        }
    }

    // Turns the gathered text into a cell at the end tag, when type, style and value are known. A
    // case that leaves early keeps the kind Empty, and the cell is then not stored.
    void finishCell()
    {
        SheetCell cell;
        switch (type) {
        case Shared: {
            if (text.isEmpty())
                break;
            bool ok = false;
            const qlonglong i = text.trimmed().toLongLong(&ok);
            // Indexes count from 0: with 3 strings, 2 is the last valid one and 3 is refused.
            if (!ok || i < 0 || i >= sharedEnds.size()) {
                xml.stop(QStringLiteral("单元格 %1 引用的共享文字第 %2 条不存在（共 %3 条）")
                             .arg(cellName(row.number, col), QString::fromUtf8(text.left(20)))
                             .arg(sharedEnds.size()));
                return;
            }
            cell.text = sharedString(int(i));
            cell.kind = cell.text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
            break;
        }
        case Inline:
        case Str:
            cell.text = unescape(QString::fromUtf8(text));
            cell.kind = cell.text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
            break;
        case Bool:
            if (text.isEmpty())
                break;
            cell.kind = SheetCell::Boolean;
            cell.number = text.trimmed() == "1" || text.trimmed() == "true" ? 1 : 0;
            cell.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            break;
        case Err:
            cell.kind = SheetCell::Error;
            cell.text = QString::fromUtf8(text).trimmed();
            break;
        case IsoDate:
        case Num: {
            const QByteArray v = text.trimmed();
            if (v.isEmpty())
                break;   // a cell with a format and no value
            double number = 0;
            bool ok = false;
            if (type == IsoDate) {
                QDateTime when = QDateTime::fromString(QString::fromLatin1(v), Qt::ISODateWithMs);
                // A text that does not parse as date and time is tried as a date alone and placed
                // at midnight.
                if (!when.isValid())
                    when = QDateTime(QDate::fromString(QString::fromLatin1(v), Qt::ISODate), QTime(0, 0));
                ok = when.isValid();
                // An ISO date becomes a serial number, so that it passes through the same
                // formatting as an ordinary numeric date.
                if (ok)
                    number = NumberFormat::serialOf(when, date1904);
            } else {
                number = v.toDouble(&ok);
            }
            if (!ok) {
                xml.stop(QStringLiteral("单元格 %1 的数值“%2”无法识别")
                             .arg(cellName(row.number, col), QString::fromUtf8(v.left(40))));
                return;
            }
            // The index comes unchecked from the file; one outside the list, or a workbook without
            // styles, gets the default format.
            const NumberFormat &f = style >= 0 && style < xfFormats.size() ? xfFormats.at(style) : m_general;
            cell.kind = SheetCell::Number;
            cell.number = number;
            cell.text = f.format(number, date1904);
            // A cell typed as an ISO date counts as a date even if its number format is not a date
            // format.
            if (f.isDate() || type == IsoDate) {
                cell.isDate = true;
                cell.dateTime = NumberFormat::dateTimeOf(number, date1904);
            }
            break;
        }
        }
        if (cell.kind == SheetCell::Empty)
            return;
        // Counts the text as shown, after formatting, and before the cell is stored, so the cell
        // that breaks the limit is not added.
        rowChars += cell.text.size();
        if (rowChars > limits().rowChars) {
            xml.stop(QStringLiteral("一行的文字超过 %1 字的上限").arg(limits().rowChars));
            return;
        }
        WorkbookReader::cellAt(row, col) = std::move(cell);
    }
    NumberFormat m_general;

    // ---- opening

    bool open()
    {
        int err = 0;
        // ZIP_CHECKCONS makes libzip compare the archive's directory with the entries' own headers
        // and refuse the archive if they disagree.
        zip = zip_open(QFile::encodeName(q->path()).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!zip) {
            if (err == ZIP_ER_NOZIP)   // it starts as an archive: one cut short or damaged
                return refuse(QStringLiteral("文件已损坏：压缩包不完整或目录无法读取"));
            if (err == ZIP_ER_OPEN || err == ZIP_ER_READ)
                return refuse(QStringLiteral("文件打不开"));
            if (err == ZIP_ER_MEMORY)
                return refuse(QStringLiteral("内存不足"));
            return refuse(QStringLiteral("文件已损坏：压缩包的目录无法读取"));
        }
        if (zip_get_num_entries(zip, 0) > limits().entries)
            return refuse(QStringLiteral("压缩包中的文件超过 %1 个的上限").arg(limits().entries));
        if (!readRels(QStringLiteral("_rels/.rels")))
            return false;
        // Resolved now because reading the workbook's relationships further down replaces the
        // package's.
        QString book = relTarget(QStringLiteral("/officeDocument"), QString());
        if (book.isEmpty())
            book = QStringLiteral("xl/workbook.xml");
        if (zip_name_locate(zip, book.toUtf8().constData(), ZIP_FL_NOCASE) < 0)
            return refuse(QStringLiteral("不是 Excel 工作簿（压缩包中没有工作簿）"));
        if (!readWorkbook(book))
            return false;
        const QString folder = folderOf(book);
        // A part's relationships lie in a "_rels" folder beside it: "xl/workbook.xml" has
        // "xl/_rels/workbook.xml.rels", and a workbook at the root has "_rels/workbook.xml.rels".
        const QString bookRels = folder.isEmpty() ? QStringLiteral("_rels/") + book + QStringLiteral(".rels")
                                                  : folder + QStringLiteral("/_rels/") + book.mid(folder.size() + 1)
                + QStringLiteral(".rels");
        if (!readRels(bookRels))
            return false;
        QVector<WorkbookReader::SheetInfo> infos;
        for (const SheetEntry &e : std::as_const(entries)) {
            // An id without a relationship gives an empty pair, which the next test passes over.
            const auto rel = rels.value(e.rid);
            if (!rel.first.endsWith(QLatin1String("/worksheet")))
                continue;   // chart and dialog sheets are not worksheets
            const QString target = resolvePart(folder, rel.second);
            // Checked while opening, so that a missing sheet is reported at once and not when its
            // turn comes.
            if (zip_name_locate(zip, target.toUtf8().constData(), ZIP_FL_NOCASE) < 0)
                return refuse(QStringLiteral("文件已损坏：缺少工作表“%1”的内容（%2）").arg(e.name, target));
            // Path and sheet information are added together, which keeps the two lists in step
            // when other kinds of sheet are skipped.
            sheetParts << target;
            infos.push_back({e.name, e.hidden});
        }
        // Some writers leave these two out of the relationships; their usual names then stand.
        auto orUsual = [&](const QString &target, const char *usual) {
            return target.isEmpty() ? resolvePart(folder, QString::fromLatin1(usual)) : target;
        };
        // A workbook may have no styles part at all; its numbers then take the default format.
        const QString styles = orUsual(relTarget(QStringLiteral("/styles"), folder), "styles.xml");
        if (!styles.isEmpty() && zip_name_locate(zip, styles.toUtf8().constData(), ZIP_FL_NOCASE) >= 0
            && !readStyles(styles))
            return false;
        // This part may be missing too; a cell that refers to a shared string is then refused when
        // its row is read.
        const QString shared = orUsual(relTarget(QStringLiteral("/sharedStrings"), folder), "sharedStrings.xml");
        if (!shared.isEmpty() && zip_name_locate(zip, shared.toUtf8().constData(), ZIP_FL_NOCASE) >= 0
            && !readSharedStrings(shared))
            return false;
        // The strings stay in memory as long as the workbook is open, so the spare capacity left
        // from growing is given back.
        text.clear();
        text.squeeze();
        sharedText.squeeze();
        sharedEnds.squeeze();
        // Reached only when the steps above succeeded, so a refused workbook passes on no sheets.
        q->setSheets(infos);
        q->setDate1904(date1904);
        return true;
    }
};

XlsxReader::XlsxReader(const QString &path, const WorkbookLimits &limits)
    : WorkbookReader(path, limits), d(std::make_unique<Impl>())
{
    // open() takes the limits and reports refusals through q, so q must be set first.
    d->q = this;
    d->part = &d->xml;
    // The result can be dropped: a refusal has already been recorded in the base class through
    // fail().
    d->open();
}

// Defined here because the unique_ptr needs the complete Impl to destroy it.
XlsxReader::~XlsxReader() = default;

bool XlsxReader::startSheet(int index)
{
    return d->startSheet(index);
}

bool XlsxReader::readStoredRow(SheetRow &row)
{
    return d->readRow(row);
}

bool XlsxReader::finishCheck()
{
    // The parser stops at the end of the sheet's data; inflating the rest of the entry brings the
    // checksum comparison and applies the size limits to it. The error outlives close(), so it can
    // be reported afterwards.
    const bool whole = d->xml.drain();
    d->xml.close();
    return whole || d->refuse(d->xml.error());
}
