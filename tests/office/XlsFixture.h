#pragma once
// Writes small legacy .xls workbooks for the tests: BIFF8 records in the "Workbook" stream of a
// compound file, as Excel 97-2003 lays them out. Only what the reader tests need: shared and
// inline strings, numbers (plain and RK), booleans, errors, a formula with its cached value,
// dates through a date format, merged areas, hidden sheets, the 1904 date system, and a sheet
// whose stated dimensions are whatever the test asks.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtEndian>
#include <cstring>
#include <deque>

namespace xlsfixture {

inline void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
inline void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
inline void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}
// A string as BIFF8 stores it: 16-bit UTF-16 characters after an option byte of 1.
inline void putWide(QByteArray &b, const QString &s, bool longCount)
{
    if (longCount)
        put16(b, quint16(s.size()));
    else
        b.append(char(s.size()));
    b.append(char(1));
    for (QChar ch : s)
        put16(b, ch.unicode());
}

struct Sheet {
    QString name;
    quint8 state = 0;   // 0 visible, 1 hidden
    quint32 rows = 0;   // stated dimensions (rows, columns); 0: from the cells
    quint16 columns = 0;
    QByteArray cells;   // cell records
    quint32 lastRow = 0;
    quint16 lastCol = 0;

    void cellHead(QByteArray &b, int row, int col, int xf)
    {
        put16(b, quint16(row));
        put16(b, quint16(col));
        put16(b, quint16(xf));
        lastRow = std::max<quint32>(lastRow, quint32(row) + 1);
        lastCol = std::max<quint16>(lastCol, quint16(col + 1));
    }
    void record(quint16 type, const QByteArray &data)
    {
        put16(cells, type);
        put16(cells, quint16(data.size()));
        cells += data;
    }
};

// Rows and columns count from 0 as BIFF does; xf 15 is the plain cell format, xf 16 the date
// format "yyyy-mm-dd" (custom format 164), xf 17 the number format "0.00".
class Book {
public:
    enum { PlainXf = 15, DateXf = 16, TwoDecimalsXf = 17 };
    bool date1904 = false;

    Sheet &addSheet(const QString &name, bool hidden = false)
    {
        m_sheets.push_back(Sheet());
        m_sheets.back().name = name;
        m_sheets.back().state = hidden ? 1 : 0;
        return m_sheets.back();
    }
    int sharedString(const QString &s)
    {
        int i = m_sst.indexOf(s);
        if (i < 0) {
            m_sst << s;
            i = int(m_sst.size()) - 1;
        }
        return i;
    }

    void text(Sheet &sh, int row, int col, const QString &s)   // a shared string
    {
        QByteArray d;
        sh.cellHead(d, row, col, PlainXf);
        put32(d, quint32(sharedString(s)));
        sh.record(0x00FD, d);
    }
    void label(Sheet &sh, int row, int col, const QString &s)   // a string kept in the cell
    {
        QByteArray d;
        sh.cellHead(d, row, col, PlainXf);
        putWide(d, s, true);
        sh.record(0x0204, d);
    }
    void number(Sheet &sh, int row, int col, double v, int xf = PlainXf)
    {
        QByteArray d;
        sh.cellHead(d, row, col, xf);
        putDouble(d, v);
        sh.record(0x0203, d);
    }
    void rk(Sheet &sh, int row, int col, qint32 whole, int xf = PlainXf)   // an RK integer
    {
        QByteArray d;
        sh.cellHead(d, row, col, xf);
        put32(d, quint32(whole) << 2 | 2u);
        sh.record(0x027E, d);
    }
    void boolErr(Sheet &sh, int row, int col, quint8 value, bool error)
    {
        QByteArray d;
        sh.cellHead(d, row, col, PlainXf);
        d.append(char(value));
        d.append(char(error ? 1 : 0));
        sh.record(0x0205, d);
    }
    // A formula =1+2 (or any) with a cached number.
    void formula(Sheet &sh, int row, int col, double cached)
    {
        QByteArray d;
        sh.cellHead(d, row, col, PlainXf);
        putDouble(d, cached);
        put16(d, 0);    // flags
        put32(d, 0);    // chn
        put16(d, 7);    // cce: ptgInt 1, ptgInt 2, ptgAdd
        d.append(char(0x1E));
        put16(d, 1);
        d.append(char(0x1E));
        put16(d, 2);
        d.append(char(0x03));
        sh.record(0x0006, d);
    }
    void blank(Sheet &sh, int row, int col)
    {
        QByteArray d;
        sh.cellHead(d, row, col, PlainXf);
        sh.record(0x0201, d);
    }
    void merge(Sheet &sh, int row1, int row2, int col1, int col2)
    {
        QByteArray d;
        put16(d, 1);
        put16(d, quint16(row1));
        put16(d, quint16(row2));
        put16(d, quint16(col1));
        put16(d, quint16(col2));
        sh.record(0x00E5, d);
    }

    QByteArray workbookStream() const
    {
        QByteArray globals;
        auto rec = [](QByteArray &b, quint16 type, const QByteArray &data) {
            put16(b, type);
            put16(b, quint16(data.size()));
            b += data;
        };
        auto bof = [](quint16 kind) {
            QByteArray d;
            put16(d, 0x0600);
            put16(d, kind);
            put16(d, 0x0DBB);
            put16(d, 0x07CC);
            put32(d, 0);
            put32(d, 0x06);
            return d;
        };
        rec(globals, 0x0809, bof(0x0005));
        { QByteArray d; put16(d, 1200); rec(globals, 0x0042, d); }                 // CODEPAGE: UTF-16
        { QByteArray d; put16(d, date1904 ? 1 : 0); rec(globals, 0x0022, d); }     // DATEMODE
        for (int i = 0; i < 5; ++i) {                                               // FONT
            QByteArray d;
            put16(d, 200); put16(d, 0); put16(d, 0x7FFF); put16(d, 400);
            put16(d, 0); d.append(char(0)); d.append(char(0)); d.append(char(0)); d.append(char(0));
            putWide(d, QStringLiteral("Arial"), false);
            rec(globals, 0x0031, d);
        }
        {                                                                           // FORMAT 164
            QByteArray d;
            put16(d, 164);
            putWide(d, QStringLiteral("yyyy-mm-dd"), true);
            rec(globals, 0x041E, d);
        }
        auto xf = [&](quint16 fmt, bool style) {
            QByteArray d;
            put16(d, 0);                              // font
            put16(d, fmt);
            put16(d, style ? 0xFFF5 : 0x0001);        // style XF / cell XF of style 0, locked
            d.append(char(0x20)); d.append(char(0)); d.append(char(0)); d.append(char(style ? 0 : 0xF8));
            put32(d, 0); put32(d, 0); put16(d, 0x20C0);
            rec(globals, 0x00E0, d);
        };
        for (int i = 0; i < 15; ++i)
            xf(0, true);
        xf(0, false);      // 15
        xf(164, false);    // 16
        xf(2, false);      // 17
        {                                                                           // STYLE
            QByteArray d; put16(d, 0x8000); d.append(char(0)); d.append(char(0xFF));
            rec(globals, 0x0293, d);
        }
        QVector<int> sheetOffsetAt;
        for (const Sheet &s : m_sheets) {                                           // BOUNDSHEET
            QByteArray d;
            sheetOffsetAt << int(globals.size() + 4);
            put32(d, 0);   // filled in below
            d.append(char(s.state));
            d.append(char(0));
            putWide(d, s.name, false);
            rec(globals, 0x0085, d);
        }
        {                                                                           // SST
            QByteArray d;
            put32(d, quint32(m_sst.size()));
            put32(d, quint32(m_sst.size()));
            for (const QString &s : m_sst)
                putWide(d, s, true);
            rec(globals, 0x00FC, d);
        }
        rec(globals, 0x000A, {});

        QByteArray out = globals;
        for (int i = 0; i < int(m_sheets.size()); ++i) {
            const Sheet &s = m_sheets[size_t(i)];
            const quint32 at = quint32(out.size());
            qToLittleEndian(at, out.data() + sheetOffsetAt.at(i));
            rec(out, 0x0809, bof(0x0010));
            QByteArray dim;
            put32(dim, 0);
            put32(dim, s.rows ? s.rows : s.lastRow);
            put16(dim, 0);
            put16(dim, s.columns ? s.columns : s.lastCol);
            put16(dim, 0);
            rec(out, 0x0200, dim);
            out += s.cells;
            rec(out, 0x000A, {});
        }
        return out;
    }

    // The compound file around the stream: header, one FAT sector, one directory sector, the
    // stream in 512-byte sectors (a short stream goes into the mini stream as the format asks).
    QByteArray file() const { return compoundFile(workbookStream()); }
    bool save(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(file()) >= 0;
    }

    static QByteArray compoundFile(const QByteArray &stream)
    {
        constexpr quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSect = 0xFFFFFFFD;
        const bool mini = stream.size() < 4096;
        QByteArray data = stream;   // what goes into regular sectors after FAT, directory, mini FAT
        QByteArray miniFat;
        if (mini) {
            const int miniSectors = int((stream.size() + 63) / 64);
            for (int i = 0; i < miniSectors; ++i)
                put32(miniFat, i + 1 < miniSectors ? quint32(i + 1) : End);
            while (miniFat.size() % 512)
                put32(miniFat, Free);
            data.resize(miniSectors * 64, '\0');
        }
        while (data.size() % 512)
            data.append('\0');
        const quint32 miniFatSectors = quint32(miniFat.size() / 512);
        const quint32 dataSectors = quint32(data.size() / 512);
        // Sector 0 FAT, 1 directory, then mini FAT, then data.
        const quint32 total = 2 + miniFatSectors + dataSectors;
        Q_ASSERT(total <= 128);
        QByteArray fat;
        put32(fat, FatSect);
        put32(fat, End);
        for (quint32 i = 0; i < miniFatSectors; ++i)
            put32(fat, i + 1 < miniFatSectors ? 2 + i + 1 : End);
        const quint32 dataStart = 2 + miniFatSectors;
        for (quint32 i = 0; i < dataSectors; ++i)
            put32(fat, i + 1 < dataSectors ? dataStart + i + 1 : End);
        while (fat.size() < 512)
            put32(fat, Free);

        auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
            QByteArray e;
            for (QChar ch : name)
                put16(e, ch.unicode());
            e.resize(64, '\0');
            put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
            e.append(char(type));
            e.append(char(1));   // black
            put32(e, 0xFFFFFFFF);
            put32(e, 0xFFFFFFFF);
            put32(e, child);
            e.append(QByteArray(16 + 4 + 16, '\0'));
            put32(e, start);
            put32(e, size);
            put32(e, 0);
            return e;
        };
        QByteArray dir;
        dir += entry(QStringLiteral("Root Entry"), 5, 1, mini ? dataStart : End, mini ? quint32(data.size()) : 0);
        dir += entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, mini ? 0 : dataStart, quint32(stream.size()));
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);

        QByteArray head;
        head.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        head.append(QByteArray(16, '\0'));
        put16(head, 0x003E);
        put16(head, 0x0003);
        put16(head, 0xFFFE);
        put16(head, 9);
        put16(head, 6);
        head.append(QByteArray(6, '\0'));
        put32(head, 0);                          // directory sectors (version 3: 0)
        put32(head, 1);                          // FAT sectors
        put32(head, 1);                          // first directory sector
        put32(head, 0);
        put32(head, 4096);
        put32(head, mini ? 2 : End);             // first mini FAT sector
        put32(head, miniFatSectors);
        put32(head, End);                        // first DIFAT sector
        put32(head, 0);
        put32(head, 0);                          // DIFAT[0]: the FAT is sector 0
        while (head.size() < 512)
            put32(head, Free);
        return head + fat + dir + miniFat + data;
    }

private:
    std::deque<Sheet> m_sheets;   // references stay valid as sheets are added
    QStringList m_sst;
};

}
