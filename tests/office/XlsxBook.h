/*
 * Unzips a workbook and turns three of its parts, the first sheet, the shared strings and the
 * styles, into a Book that is queried by references such as "B1". Xml wraps expat for all three
 * passes and hands the elements over through callbacks. The strings are gathered before the sheet
 * is walked, because text cells are resolved on the spot, while a cell's style stays an index that
 * Book::style() looks up later. A part that cannot be read comes back as empty bytes, and only the
 * sheet decides Book::ok.
 */
#pragma once
// A small reader of the workbooks our exports write, for the tests: the first sheet's cells with
// their types and styles, row heights and column widths. Enough for what GridExport writes
// (shared strings, numbers, blanks, fonts, number formats, thin borders, alignment, wrapping).
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <expat.h>
#include <functional>
#include <zip.h>

namespace xlsxbook {

struct XStyle {
    QString font;
    double size = 0;
    bool bold = false;
    // An id that is neither preset in readBook() nor declared in the workbook stays here as its
    // number in text form.
    QString numFmt;        // "General", "@", "#,##0.00", ...
    bool border = false;   // thin on all four edges
    bool wrap = false;
    QString halign;
    QString valign;
};

// A third type, "blank", marks a cell that is present, usually for its style, but holds no value.
struct XCell {
    QString type;          // "s" (text) or "n" (number)
    // For a number this is the stored text without its format: 1234.5 under "#,##0.00" reads
    // "1234.5".
    QString text;
    double number = 0;
    int style = 0;
};

struct Book {
    QHash<QString, XCell> cells;    // "B1" -> cell
    // Only rows marked with a custom height are entered, so value() gives 0 for the rest.
    QHash<int, double> rowHeights;  // 1-based row -> points
    QHash<int, double> colWidths;   // 1-based column -> width
    QVector<XStyle> styles;
    // Taken from the row elements, so a row without cells counts too.
    int maxRow = 0;
    bool ok = false;

    // Null for a cell the sheet does not have, which is how a test tells absent from blank. The
    // pointer leads into the hash and holds only while the Book lives and its cells stay
    // unchanged.
    const XCell *cell(const QString &ref) const
    {
        auto it = cells.constFind(ref);
        return it == cells.cend() ? nullptr : &*it;
    }
    QString text(const QString &ref) const
    {
        const XCell *c = cell(ref);
        return c ? c->text : QString();
    }
    // An absent cell, or an index past the style table, gives a default style: no font, no border.
    XStyle style(const QString &ref) const
    {
        const XCell *c = cell(ref);
        return c && c->style < styles.size() ? styles.at(c->style) : XStyle();
    }
    // A number cell read as a date of the sheet (1900 system, from March 1900); invalid otherwise.
    QDateTime dateTime(const QString &ref) const
    {
        const XCell *c = cell(ref);
        if (!c || c->type != QLatin1String("n") || c->number < 61)
            return QDateTime();
        // The whole part counts days from 1899-12-30, so serial 61 is 1 March 1900 and 45356 is
        // 2024-03-05.
        const qint64 days = qint64(c->number);
        // The fraction is a part of a day, rounded to the nearest millisecond: 0.25 gives
        // 21600000, which is 06:00.
        const qint64 ms = qint64((c->number - double(days)) * 86400000.0 + 0.5);
        return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0)).addMSecs(ms);
    }
    static QString ref(int row, int column)   // both from 1
    {
        QString name;
        // Letters have no zero digit, hence the n - 1 in both places. Column 28 gives 'B', then n
        // becomes 27 / 26 = 1 and gives 'A', so the name is "AB".
        for (int n = column; n > 0; n = (n - 1) / 26)
            name.prepend(QChar('A' + (n - 1) % 26));
        return name + QString::number(row);
    }
    // The texts of columns 1..columns of a row.
    QStringList row(int r, int columns) const
    {
        QStringList out;
        for (int c = 1; c <= columns; ++c)
            out << text(ref(r, c));
        return out;
    }
    // Every cell of rows first..last, columns 1..columns, has thin lines on its four edges; the
    // first cell that has not, or empty.
    QString unbordered(int first, int last, int columns) const
    {
        // An absent cell has the default style and is therefore reported as well.
        for (int r = first; r <= last; ++r)
            for (int c = 1; c <= columns; ++c)
                if (!style(ref(r, c)).border)
                    return ref(r, c);
        return QString();
    }
};

// A missing entry, one that cannot be opened and a short read all end as an empty array, so the
// caller has a single case to handle.
inline QByteArray entry(zip_t *z, const char *name)
{
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0)
        return {};
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return {};
    QByteArray out(qsizetype(st.size), '\0');
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size) ? out : QByteArray();
}

// Calls back with each element's name, attributes and (at its end) the text inside it.
struct Xml {
    std::function<void(const QString &, const QHash<QString, QString> &)> start;
    std::function<void(const QString &, const QString &)> end;
    // Restarted at each opening tag, so it is exact only for elements without children; readBook()
    // uses it just for "t" and "v".
    QString text;

    bool parse(const QByteArray &data)
    {
        XML_Parser p = XML_ParserCreate("UTF-8");
        XML_SetUserData(p, this);
        XML_SetElementHandler(
            p,
            [](void *u, const XML_Char *name, const XML_Char **atts) {
                auto *self = static_cast<Xml *>(u);
                QHash<QString, QString> a;
                // Expat passes names and values alternately, with a null pointer at the end.
                for (int i = 0; atts[i]; i += 2)
                    a.insert(QString::fromUtf8(atts[i]), QString::fromUtf8(atts[i + 1]));
                self->text.clear();
                if (self->start)
                    self->start(QString::fromUtf8(name), a);
            },
            [](void *u, const XML_Char *name) {
                auto *self = static_cast<Xml *>(u);
                if (self->end)
                    self->end(QString::fromUtf8(name), self->text);
            });
        // Expat may deliver one text in several pieces, so they are appended.
        XML_SetCharacterDataHandler(p, [](void *u, const XML_Char *s, int len) {
            static_cast<Xml *>(u)->text += QString::fromUtf8(s, len);
        });
        // The whole document goes in at once, marked as final; empty data therefore fails, as
        // there is no root element.
        const bool ok = XML_Parse(p, data.constData(), int(data.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(p);
        return ok;
    }
};

inline Book readBook(const QString &path)
{
    Book b;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return b;
    const QByteArray sheet = entry(z, "xl/worksheets/sheet1.xml");
    const QByteArray shared = entry(z, "xl/sharedStrings.xml");
    const QByteArray styles = entry(z, "xl/styles.xml");
    zip_close(z);

    QStringList sst;
    {
        Xml x;
        QString si;
        // A string may be split into several runs, each with its own "t"; they are joined until
        // "si" closes. The position in sst is the index the cells use.
        x.end = [&](const QString &n, const QString &t) {
            if (n == "t")
                si += t;
            else if (n == "si") {
                sst << si;
                si.clear();
            }
        };
        x.parse(shared);
    }
    {
        QHash<int, QString> fmts = {{0, "General"}, {4, "#,##0.00"}, {49, "@"}};
        struct F { QString name; double size = 11; bool bold = false; };
        QVector<F> fonts;
        QVector<bool> borders;
        int bEdges = 0;
        // The last of the four tables opened. It keeps the "xf" entries of cellStyleXfs out of the
        // style list, which must match the indexes of cellXfs alone.
        QString section;
        Xml x;
        x.start = [&](const QString &n, const QHash<QString, QString> &a) {
            if (n == "numFmt")
                fmts.insert(a.value("numFmtId").toInt(), a.value("formatCode"));
            else if (n == "fonts" || n == "borders" || n == "cellXfs" || n == "cellStyleXfs")
                section = n;
            else if (section == "fonts" && n == "font")
                fonts.push_back(F());
            else if (section == "fonts" && n == "b")
                fonts.back().bold = true;
            else if (section == "fonts" && n == "sz")
                fonts.back().size = a.value("val").toDouble();
            else if (section == "fonts" && n == "name")
                fonts.back().name = a.value("val");
            else if (section == "borders" && n == "border")
                bEdges = 0;
            else if (section == "borders" && (n == "left" || n == "right" || n == "top" || n == "bottom")
                     && a.value("style") == "thin")
                ++bEdges;
            else if (section == "cellXfs" && n == "xf") {
                XStyle s;
                // Fonts, borders and formats are looked up at once, which relies on their tables
                // standing before cellXfs in the part.
                const F f = fonts.value(a.value("fontId").toInt());
                s.font = f.name;
                s.size = f.size;
                s.bold = f.bold;
                s.numFmt = fmts.value(a.value("numFmtId").toInt(), a.value("numFmtId"));
                s.border = borders.value(a.value("borderId").toInt());
                b.styles.push_back(s);
            } else if (section == "cellXfs" && n == "alignment") {
                b.styles.back().wrap = a.value("wrapText") == "1";
                b.styles.back().halign = a.value("horizontal");
                b.styles.back().valign = a.value("vertical");
            }
        };
        x.end = [&](const QString &n, const QString &) {
            // An entry counts as bordered only when all four edges were thin; its place in the
            // list is the borderId.
            if (section == "borders" && n == "border")
                borders.push_back(bEdges == 4);
        };
        x.parse(styles);
    }
    Xml x;
    XCell cur;
    QString ref;
    QString value;
    x.start = [&](const QString &n, const QHash<QString, QString> &a) {
        if (n == "row") {
            const int r = a.value("r").toInt();
            b.maxRow = std::max(b.maxRow, r);
            if (a.contains("ht") && a.value("customHeight") == "1")
                b.rowHeights.insert(r, a.value("ht").toDouble());
        } else if (n == "col") {
            // One element may cover several columns: min 2 and max 4 set the width of 2, 3 and 4.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                b.colWidths.insert(c, a.value("width").toDouble());
        } else if (n == "c") {
            cur = XCell();
            ref = a.value("r");
            cur.style = a.value("s").toInt();
            // The type attribute is left out for plain numbers.
            cur.type = a.value("t", "n");
            value.clear();
        }
    };
    x.end = [&](const QString &n, const QString &t) {
        if (n == "v" || n == "t")
            value += t;
        else if (n == "c") {
            if (cur.type == "s") {
                cur.text = sst.value(value.toInt());
            } else if (cur.type == "inlineStr" || cur.type == "str") {
                // Text stored in the cell itself is reported like shared text, so tests need not
                // know which way it was written.
                cur.type = "s";
                cur.text = value;
            } else {
                cur.number = value.toDouble();
                cur.text = value;
            }
            if (value.isEmpty() && cur.type == "n")
                cur.type = "blank";
            b.cells.insert(ref, cur);
        }
    };
    // Only the sheet's parse counts here; a workbook without shared strings can still be ok.
    b.ok = x.parse(sheet);
    return b;
}

}

using xlsxbook::Book;
using xlsxbook::readBook;
