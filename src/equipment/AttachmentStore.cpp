#include "equipment/AttachmentStore.h"
#include "data/Sql.h"

namespace AttachmentStore {

FileTable table(int fileType)
{
    FileTable t;
    t.table = QStringLiteral("JianDingRiQi_File");
    t.kind = QStringLiteral("FileType");
    t.kindValue = fileType;
    return t;
}

QString extension(const QString &fileName)
{
    return FileStore::extension(fileName);
}

int deleteCalibrationFiles(int calibrationKey, QSqlDatabase db)
{
    return FileStore::removeOwned(table(CalibrationFileType), calibrationKey, db);
}

int deleteInstrumentFiles(int instrumentKey, QSqlDatabase db)
{
    int n = FileStore::removeOwned(table(InstrumentFileType), instrumentKey, db);
    n += Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE FileType = 1 AND CatalogID IN "
                                     "(SELECT BianHao FROM C_JianDingRiQi WHERE SBBH = :SBBH)"),
                      {{QStringLiteral(":SBBH"), instrumentKey}}, db);
    return n;
}

int store(int catalogId, int fileType, const QString &path, const QString &fileName, const Progress &progress,
          QSqlDatabase db)
{
    return FileStore::store(table(fileType), catalogId, path, fileName, progress, db);
}

QString writeToFolder(int fileId, const QString &dir, const Progress &progress, QSqlDatabase db)
{
    return FileStore::writeToFolder(table(InstrumentFileType), fileId, dir, progress, db);
}

QString tempFolder()
{
    return FileStore::tempFolder();
}

QString writeToTemp(int fileId, const Progress &progress, QSqlDatabase db)
{
    return FileStore::writeToTemp(table(InstrumentFileType), fileId, progress, db);
}

bool remove(int fileId, QSqlDatabase db)
{
    return FileStore::remove(table(InstrumentFileType), fileId, db);
}

}
