#pragma once
#include "common/Base_Frm.h"
#include "common/FilesPage.h"
#include "common/Sys_Functions.h"
#include "data/Db.h"
#include "equipment/AttachmentStore.h"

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
// Writes the file to temp/view/ and opens it with the desktop's program; on failure the message by
// file kind ("文件不存在，无法打开文件！" for an unknown kind or a missing row). True when opened.
bool OpenAttachment(int fileId, QWidget *parent = nullptr);

// FileTransfer's store and write-out over JianDingRiQi_File (see there).
namespace AttachedFiles {
int store(int catalogId, int fileType, const QString &path, const QString &fileName, QWidget *parent = nullptr);
QString writeToTemp(int fileId, QWidget *parent = nullptr);
}

// The attachment list: a files page over JianDingRiQi_File for one owner and kind; adding and
// deleting need privilege 202, viewing does not.
class TJiChu_JianDingRiQi_File_Form : public TBase_Form {
    Q_OBJECT
public:
    TJiChu_JianDingRiQi_File_Form(int catalogId, int fileType, const QString &caption, QWidget *parent = nullptr);

    FilesPage *page() const { return m_page; }
    QListWidget *LV_ManageFile() const { return m_page->list(); }
    QPushButton *button(const QString &objectName) const { return m_page->button(objectName); }
    int catalogId() const { return m_catalogId; }
    int fileType() const { return m_fileType; }

    // Reads the owner's files into the list; throws DbError.
    void loadList() { m_page->loadList(); }
    void addFile() { m_page->addFile(); }
    void viewFile() { m_page->viewFile(); }
    void deleteFile() { m_page->deleteFile(); }
    static int entryFileId(const QListWidgetItem *item) { return FilesPage::entryFileId(item); }
    static int entryKind(const QListWidgetItem *item) { return FilesPage::entryKind(item); }

private:
    int m_catalogId;
    int m_fileType;
    FilesPage *m_page;
};

// Adds a file to JianDingRiQi_File for one owner.
class TAdd_JianDingRiQiFile_Form : public AddFileDialog {
    Q_OBJECT
public:
    TAdd_JianDingRiQiFile_Form(int catalogId, int fileType, QWidget *parent = nullptr);
};
