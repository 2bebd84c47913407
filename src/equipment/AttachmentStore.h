#pragma once
#include "data/BlobIo.h"
#include "data/Db.h"
#include <QString>

// Attached files of instruments and of calibration records, stored as blobs in JianDingRiQi_File.
// FileType 1: a calibration record's file (CatalogID = C_JianDingRiQi.BianHao);
// FileType 2: an instrument's file (CatalogID = D_YiQiSheBei.BianHao).
enum AttachmentFileType { CalibrationFileType = 1, InstrumentFileType = 2 };

// The extension of a file name as stored in FileExt: lower case, with its dot ("" when none).
namespace AttachmentStore {
QString extension(const QString &fileName);

// Deletes for the caller's transaction (on its connection); each returns the rows deleted.
// Only the calibration record's own files: CatalogID = calibrationKey and FileType = 1.
int deleteCalibrationFiles(int calibrationKey, QSqlDatabase db = Db::main());
// Every file of an instrument: its FileType-2 files and the FileType-1 files of its calibrations.
// Run it before the C_JianDingRiQi rows of the instrument are deleted.
int deleteInstrumentFiles(int instrumentKey, QSqlDatabase db = Db::main());

// Storing, writing out and deleting attached files without any window: the attachment dialogs
// run these on a worker, and so can check-out, write-back and export. Progress is told the bytes
// moved and the total and may throw SilentAbort to stop; a stop or failure leaves nothing behind.
using Progress = BlobIo::Progress;

// Stores the file at path under fileName (trimmed) with the next FileID, the logged-in account
// and now, in pieces. Returns the new FileID; throws DbError or std::runtime_error (nothing stored).
int store(int catalogId, int fileType, const QString &path, const QString &fileName, const Progress &progress = {},
          QSqlDatabase db = Db::main());

// Writes the stored file into dir under a bare safe form of its stored name (no folders, no "..",
// no control characters, short enough for any file system), with a counter when the name is
// taken, never over an existing file nor through a link, mode 0600. Returns the path, empty when
// no row has the id. Throws std::runtime_error naming the file and the write error.
QString writeToFolder(int fileId, const QString &dir, const Progress &progress = {}, QSqlDatabase db = Db::main());

// temp/ of the base folder, created when missing. Throws std::runtime_error with the message for
// the user when it cannot be made or is a symbolic link (nothing is written through one).
QString tempFolder();

// Empties temp/ (what cannot be deleted is logged and left), then writeToFolder() into it.
QString writeToTemp(int fileId, const Progress &progress = {}, QSqlDatabase db = Db::main());

// Deletes one file; false when no row had the id.
bool remove(int fileId, QSqlDatabase db = Db::main());
}
