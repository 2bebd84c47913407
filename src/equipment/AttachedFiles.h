#pragma once
#include "common/Base_Frm.h"
#include "common/Sys_Functions.h"
#include "data/Db.h"
#include "equipment/AttachmentStore.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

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

// ---- lower level, used by the windows

// AttachmentStore::store() and writeToTemp() for a window: large files do not stop it, the work
// runs on a connection of its own, with a progress dialog and 取消 when it takes more than a moment.
// Stores the file at path under the given name.
// Returns the new FileID. Throws DbError or std::runtime_error on failure (nothing stored) and
// SilentAbort when the user cancelled. Not for use inside a transaction of the main connection:
// the worker's connection would wait for it (SQLite) and the row would not be part of it.
namespace AttachedFiles {
int store(int catalogId, int fileType, const QString &path, const QString &fileName,
                    QWidget *parent = nullptr);
// Empties temp/ (it holds the last opened file until the next opening) and writes the stored file
// into it. Returns the path, or empty when no row has the id. Throws std::runtime_error when the
// file cannot be written, SilentAbort when temp/ cannot be used (the box was shown) or the user
// cancelled.
QString writeToTemp(int fileId, QWidget *parent = nullptr);
}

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
