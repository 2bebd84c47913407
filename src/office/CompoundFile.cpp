/*
 * Opens a compound file and copies named streams out of it. Opening reads the 512-byte header,
 * then the allocation table, which the directory and the short-stream table need because both are
 * found by following chains in it. These tables stay in memory and the file stays open, so a
 * stream can be read only after a successful open. Streams from the cutoff size upwards are read
 * straight from the file's sectors, while shorter ones are assembled from pieces of the root
 * entry's stream.
 */
#include "office/CompoundFile.h"
#include <QtEndian>
#include <cstring>

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr int HeaderDifat = 109;

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

const QString Damaged = QStringLiteral("文件已损坏：容器结构无法读取");

}

// Keeps the first reason, so a caller that fails again on the way out does not replace the more
// specific one. The constant false lets a check end with a single return.
bool CompoundFile::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool CompoundFile::readSector(quint32 sector, char *to)
{
    if (qint64(sector) >= m_sectors)
        return fail(Damaged);
    // The header takes the place of one whole sector, so sector 0 starts right after it. With
    // 512-byte sectors, sector 2 starts at (2 + 1) << 9 = 1536.
    if (!m_file.seek((qint64(sector) + 1) << m_shift))
        return fail(Damaged);
    const qint64 got = m_file.read(to, m_sectorSize);
    if (got <= 0)
        return fail(Damaged);
    if (got < m_sectorSize)
        std::memset(to + got, 0, size_t(m_sectorSize - got));   // an unpadded last sector
    return true;
}

bool CompoundFile::chain(const QVector<quint32> &table, quint32 start, qint64 limit, QVector<quint32> &out)
{
    out.clear();
    // Each table slot holds the number of the sector that follows it. A free-sector mark inside a
    // chain lies beyond the table and is refused like any other bad number.
    for (quint32 s = start; s != EndOfChain; s = table.at(int(s))) {
        if (s >= quint32(table.size()) || out.size() >= limit)
            return fail(Damaged);   // off the table, or a loop
        out.push_back(s);
    }
    return true;
}

bool CompoundFile::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("文件打不开（%1）").arg(m_file.errorString()));
    m_fileSize = m_file.size();
    const QByteArray h = m_file.read(512);
    if (h.size() < 512 || !h.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return fail(Damaged);
    m_shift = u16(h.constData() + 30);
    if ((m_shift != 9 && m_shift != 12) || u16(h.constData() + 32) != 6)
        return fail(Damaged);
    m_sectorSize = qint64(1) << m_shift;
    // Rounds up, leaving out the header's sector. A file of 1300 bytes with 512-byte sectors gives
    // 1299 / 512 = 2: one full sector and one of 276 bytes.
    m_sectors = (m_fileSize - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
    if (m_sectors <= 0)
        return fail(Damaged);
    const quint32 fatCount = u32(h.constData() + 44);
    const quint32 firstDir = u32(h.constData() + 48);
    m_miniCutoff = u32(h.constData() + 56);
    m_firstMiniFat = u32(h.constData() + 60);
    m_miniFatSectors = u32(h.constData() + 64);
    quint32 difat = u32(h.constData() + 68);
    const quint32 difatCount = u32(h.constData() + 72);
    // The counts come from the file itself, so they are bounded by its real sectors before they
    // size a table or limit a loop.
    if (qint64(fatCount) > m_sectors || qint64(difatCount) > m_sectors || qint64(m_miniFatSectors) > m_sectors
        || m_miniCutoff != 4096)
        return fail(Damaged);

    // The sectors of the allocation table: 109 in the header, the rest in a chain of its own.
    QVector<quint32> fatSectors;
    for (int i = 0; i < HeaderDifat && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors.push_back(u32(h.constData() + 76 + 4 * i));
    QByteArray sector(int(m_sectorSize), '\0');
    const int perSector = int(m_sectorSize / 4);
    // The last number in each of these sectors links to the next one, so a 512-byte sector yields
    // 127 entries. A table of 200 sectors takes 109 from the header and 91 from the first linked
    // sector.
    for (quint32 k = 0; k < difatCount && quint32(fatSectors.size()) < fatCount; ++k) {
        if (difat == EndOfChain || difat == FreeSector || !readSector(difat, sector.data()))
            return fail(Damaged);
        for (int i = 0; i < perSector - 1 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors.push_back(u32(sector.constData() + 4 * i));
        difat = u32(sector.constData() + 4 * (perSector - 1));
    }
    if (quint32(fatSectors.size()) < fatCount)
        return fail(Damaged);
    m_fat.clear();
    m_fat.reserve(int(fatCount) * perSector);
    // The order matters: an entry's position in the joined table is the number of the sector it
    // describes.
    for (quint32 s : std::as_const(fatSectors)) {
        if (!readSector(s, sector.data()))
            return false;
        for (int i = 0; i < perSector; ++i)
            m_fat.push_back(u32(sector.constData() + 4 * i));
    }

    QVector<quint32> dirSectors;
    if (!chain(m_fat, firstDir, m_sectors, dirSectors))
        return false;
    m_entries.clear();
    for (quint32 s : std::as_const(dirSectors)) {
        if (!readSector(s, sector.data()))
            return false;
        for (int off = 0; off + 128 <= m_sectorSize; off += 128) {
            const char *e = sector.constData() + off;
            Entry entry;
            const int nameBytes = std::min<int>(u16(e + 64), 64);
            for (int i = 0; i + 1 < nameBytes; i += 2) {
                const QChar c(u16(e + i));
                if (c.isNull())
                    break;
                entry.name += c;
            }
            entry.type = quint8(e[66]);
            entry.start = u32(e + 116);
            // With 512-byte sectors only the low 32 bits of the size field are used.
            entry.size = m_shift == 9 ? u32(e + 120) : u64(e + 120);
            m_entries.push_back(entry);
        }
    }
    // The root must come first, because short streams are cut out of the first entry's stream.
    if (m_entries.isEmpty() || m_entries.first().type != 5)
        return fail(Damaged);

    m_miniFat.clear();
    if (m_miniFatSectors > 0 && m_firstMiniFat != EndOfChain) {
        QVector<quint32> miniSectors;
        if (!chain(m_fat, m_firstMiniFat, m_miniFatSectors, miniSectors))
            return false;
        for (quint32 s : std::as_const(miniSectors)) {
            if (!readSector(s, sector.data()))
                return false;
            for (int i = 0; i < perSector; ++i)
                m_miniFat.push_back(u32(sector.constData() + 4 * i));
        }
    }
    return true;
}

// Starts at 1 to pass over the root. If names repeat, the first in directory order wins.
int CompoundFile::entry(const QString &name) const
{
    for (int i = 1; i < m_entries.size(); ++i)
        if (m_entries.at(i).type == 2 && m_entries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The size, not the end mark, decides how many links are followed; a chain that ends early fails
// the table check. For 1000 bytes in 512-byte sectors, two are read and the second gives 488
// bytes. Size 0 reads nothing and ignores the start.
bool CompoundFile::readRegular(quint32 start, quint64 size, QByteArray &out)
{
    const qint64 needed = qint64((size + quint64(m_sectorSize) - 1) / quint64(m_sectorSize));
    if (needed > m_sectors)
        return fail(Damaged);
    out.resize(qsizetype(size));
    QByteArray sector(int(m_sectorSize), '\0');
    quint32 s = start;
    for (qint64 i = 0; i < needed; ++i) {
        if (s >= quint32(m_fat.size()) || !readSector(s, sector.data()))
            return fail(Damaged);
        const qint64 at = i * m_sectorSize;
        std::memcpy(out.data() + at, sector.constData(), size_t(std::min<qint64>(m_sectorSize, qint64(size) - at)));
        s = m_fat.at(int(s));
    }
    return true;
}

// After a failure the output may be resized and partly filled, so it counts only when the result
// is true.
bool CompoundFile::readStream(const QString &name, qint64 maxBytes, QByteArray &out)
{
    const int i = entry(name);
    if (i < 0)
        return fail(Damaged);
    const Entry &e = m_entries.at(i);
    if (e.size > quint64(maxBytes) || qint64(e.size) > m_fileSize)
        return fail(Damaged);
    // A stream of exactly 4096 bytes is regular; one of 4095 is short.
    if (e.size >= m_miniCutoff)
        return readRegular(e.start, e.size, out);
    // A short stream lives in 64-byte pieces inside the root's stream.
    const Entry &root = m_entries.first();
    if (qint64(root.size) > m_fileSize)
        return fail(Damaged);
    QByteArray mini;
    if (!readRegular(root.start, root.size, mini))
        return false;
    const qint64 pieces = qint64((e.size + 63) / 64);
    out.resize(qsizetype(e.size));
    quint32 s = e.start;
    for (qint64 k = 0; k < pieces; ++k) {
        // The whole piece must lie inside the root's stream: piece 3 covers bytes 192 to 255 and
        // needs at least 256.
        if (s >= quint32(m_miniFat.size()) || (qint64(s) + 1) * 64 > mini.size())
            return fail(Damaged);
        const qint64 at = k * 64;
        std::memcpy(out.data() + at, mini.constData() + qint64(s) * 64, size_t(std::min<qint64>(64, qint64(e.size) - at)));
        s = m_miniFat.at(int(s));
    }
    return true;
}
