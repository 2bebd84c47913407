#pragma once
#include "common/FileStore.h"
#include <QString>

// Attached files of instruments and of calibration records, stored as blobs in JianDingRiQi_File.
// FileType 1: a calibration record's file (CatalogID = C_JianDingRiQi.BianHao);
// FileType 2: an instrument's file (CatalogID = D_YiQiSheBei.BianHao).
enum AttachmentFileType { CalibrationFileType = 1, InstrumentFileType = 2 };

// The instrument's side of FileStore over JianDingRiQi_File (FileName holds the extension).
namespace AttachmentStore {
// The files of one kind.
FileTable table(int fileType);

// The extension of a file name as stored in FileExt: lower case, with its dot ("" when none).
QString extension(const QString &fileName);

// Deletes for the caller's transaction (on its connection); each returns the rows deleted.
// Only the calibration record's own files: CatalogID = calibrationKey and FileType = 1.
int deleteCalibrationFiles(int calibrationKey, QSqlDatabase db = Db::main());
// Every file of an instrument: its FileType-2 files and the FileType-1 files of its calibrations.
// Run it before the C_JianDingRiQi rows of the instrument are deleted.
int deleteInstrumentFiles(int instrumentKey, QSqlDatabase db = Db::main());

// FileStore's store, write-out and delete for this table (see there).
using Progress = FileStore::Progress;
int store(int catalogId, int fileType, const QString &path, const QString &fileName, const Progress &progress = {},
          QSqlDatabase db = Db::main());
QString writeToFolder(int fileId, const QString &dir, const Progress &progress = {}, QSqlDatabase db = Db::main());
QString tempFolder();
QString writeToTemp(int fileId, const Progress &progress = {}, QSqlDatabase db = Db::main());
bool remove(int fileId, QSqlDatabase db = Db::main());
}
