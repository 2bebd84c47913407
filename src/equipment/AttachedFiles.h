#pragma once
#include "common/Base_Frm.h"
#include "common/Sys_Functions.h"
#include "data/Db.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Attached files of instruments and of calibration records, stored as blobs in JianDingRiQi_File.
// FileType 1: a calibration record's file (CatalogID = C_JianDingRiQi.BianHao);
// FileType 2: an instrument's file (CatalogID = D_YiQiSheBei.BianHao).
enum AttachmentFileType { CalibrationFileType = 1, InstrumentFileType = 2 };

// ---- what the register calls

// The modal list of the owner's files (add, open, delete). Callers: the instrument's button
// 打开附件列表 (BianHao, InstrumentFileType, "仪器设备图片、附件") and a double-click on the
// attachment column of the calibration grid (record BianHao, CalibrationFileType, "检定记录附件").
void ShowAttachmentList(int catalogId, int fileType, const QString &caption, QWidget *parent = nullptr);
// The modal add dialog; true (and out filled) when a file was stored.
bool ShowAddAttachment(int catalogId, int fileType, TFileData &out, QWidget *parent = nullptr);
// Writes the file to temp/ and opens it with the desktop's program; on failure the message by
// file kind ("文件不存在，无法打开文件！" for an unknown kind or a missing row). True when opened.
bool OpenAttachment(int fileId, QWidget *parent = nullptr);

// Deletes for the caller's transaction (on its connection); each returns the rows deleted.
// Only the calibration record's own files: CatalogID = calibrationKey and FileType = 1.
int DeleteCalibrationFiles(int calibrationKey, QSqlDatabase db = Db::main());
// Every file of an instrument: its FileType-2 files and the FileType-1 files of its calibration
// records. Run it before the C_JianDingRiQi rows of the instrument are deleted.
int DeleteInstrumentFiles(int instrumentKey, QSqlDatabase db = Db::main());

// ---- lower level, used by the windows

// Stores the file at path under the given name (trimmed) with the next FileID, the logged-in
// account and now. Large files do not stop the window: the file is read in chunks and written
// on a connection of its own, with a progress dialog when that takes more than a moment.
// Returns the new FileID. Throws DbError or std::runtime_error on failure (nothing stored) and
// SilentAbort when the user cancelled. Not for use inside a transaction of the main connection:
// the worker's connection would wait for it (SQLite) and the row would not be part of it.
int StoreAttachment(int catalogId, int fileType, const QString &path, const QString &fileName,
                    QWidget *parent = nullptr);
// Empties temp/ (it holds the last opened file until the next opening; what cannot be deleted is
// logged and left), then writes the stored file into it under a bare safe form of its stored name
// (no folders, no "..", no control characters), with a counter when a file left behind holds the
// name, never over it, mode 0600 (never executable). Returns the path, or empty when no row has the id. Throws std::runtime_error when
// the file cannot be written, SilentAbort when temp/ cannot be made (the box was shown) or the
// user cancelled.
QString WriteAttachmentToTemp(int fileId, QWidget *parent = nullptr);
// The extension of a file name as stored in FileExt: lower case, with its dot ("" when none).
QString AttachmentExtension(const QString &fileName);

// The attachment list: large icons of the owner's files, 添加 / 查看 / 删除 at the right;
// adding and deleting need privilege 202, viewing does not.
class TJiChu_JianDingRiQi_File_Form : public TBase_Form {
    Q_OBJECT
public:
    TJiChu_JianDingRiQi_File_Form(int catalogId, int fileType, const QString &caption, QWidget *parent = nullptr);

    QListWidget *LV_ManageFile() const { return m_list; }
    QPushButton *button(const QString &objectName) const;
    int catalogId() const { return m_catalogId; }
    int fileType() const { return m_fileType; }

    // Reads the owner's files into the list; throws DbError.
    void loadList();
    void addFile();
    void viewFile();
    void deleteFile();
    // The entry's FileID and file kind (FileKindCode, -1 without an icon).
    static int entryFileId(const QListWidgetItem *item);
    static int entryKind(const QListWidgetItem *item);

private:
    QListWidgetItem *addEntry(const QString &name, int fileId, const QString &ext);

    int m_catalogId;
    int m_fileType;
    QListWidget *m_list;
};

// The add dialog's base: path and name of the chosen file, 确定 / 取消.
class TAdd_ManageFile_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TAdd_ManageFile_Form(QWidget *parent = nullptr);

    QLineEdit *Ed_FilePath() const { return m_path; }
    QLineEdit *Ed_FileName() const { return m_name; }
    QPushButton *Choose_FilePath() const { return m_browse; }
    QPushButton *Bt_Ok() const { return m_ok; }
    QPushButton *Bt_Cancel() const { return m_cancel; }
    // What was stored (after the dialog closed with OK).
    const TFileData &fileData() const { return m_data; }

    void browse();
    void confirm();

protected:
    // Stores the chosen file; accept() when stored, reject() when it failed, neither to stay open.
    virtual void storeFile() = 0;
    virtual QString browseTitle() const;
    virtual QString browseFilter() const;
    TFileData m_data;

private:
    QLineEdit *m_path;
    QLineEdit *m_name;
    QPushButton *m_browse;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Adds a file to JianDingRiQi_File for one owner.
class TAdd_JianDingRiQiFile_Form : public TAdd_ManageFile_Form {
    Q_OBJECT
public:
    TAdd_JianDingRiQiFile_Form(int catalogId, int fileType, QWidget *parent = nullptr);

protected:
    void storeFile() override;

private:
    int m_catalogId;
    int m_fileType;
};
