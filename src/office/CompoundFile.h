#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

// Reads streams out of a compound file (the container of .xls workbooks), checking every sector
// chain against the file so that a damaged or crafted container is refused instead of followed.
class CompoundFile {
public:
    // False (error() says why) when the header, the allocation table or the directory is damaged.
    bool open(const QString &path);
    QString error() const { return m_error; }

    // Whether the root holds a stream of this name (names compare case-insensitively).
    bool hasStream(const QString &name) const { return entry(name) >= 0; }
    qint64 streamSize(const QString &name) const
    {
        const int i = entry(name);
        return i < 0 ? -1 : qint64(m_entries.at(i).size);
    }
    // The whole stream; false when it is missing, damaged or larger than maxBytes.
    bool readStream(const QString &name, qint64 maxBytes, QByteArray &out);

private:
    struct Entry {
        QString name;
        int type = 0;        // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    int entry(const QString &name) const;
    bool fail(const QString &reason);
    // The sectors of a chain from `start` in `table`, at most `limit` of them.
    bool chain(const QVector<quint32> &table, quint32 start, qint64 limit, QVector<quint32> &out);
    bool readSector(quint32 sector, char *to);
    bool readRegular(quint32 start, quint64 size, QByteArray &out);

    QFile m_file;
    qint64 m_fileSize = 0;
    int m_shift = 9;
    qint64 m_sectorSize = 512;
    qint64 m_sectors = 0;          // sectors the file holds
    quint32 m_miniCutoff = 4096;
    quint32 m_firstMiniFat = 0;
    quint32 m_miniFatSectors = 0;
    QVector<quint32> m_fat;
    QVector<quint32> m_miniFat;
    QVector<Entry> m_entries;
    QString m_error;
};
