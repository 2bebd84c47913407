#pragma once
#include "common/Base_Frm.h"
#include "common/FileStore.h"
#include "common/Sys_Functions.h"
#include <QVariant>
#include <functional>

class QFileInfo;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// FileStore's store and write-out for a window: large files do not stop it, the work runs on a
// connection of its own, with a progress dialog and 取消 when it takes more than a moment; one
// transfer at a time. Not for use inside a transaction of the main connection: the worker's
// connection would wait for it (SQLite) and the row would not be part of it.
namespace FileTransfer {
// Returns the new key. Throws DbError or std::runtime_error on failure (nothing stored) and
// SilentAbort when the user cancelled.
int store(const FileTable &table, const QVariant &owner, const QString &path, const QString &name,
          QWidget *parent = nullptr);
// Empties temp/ (it holds the last opened file until the next opening) and writes the stored file
// into it. Returns the path, or empty when no row has the key. Throws std::runtime_error when the
// file cannot be written, SilentAbort when temp/ cannot be used (the box was shown) or the user
// cancelled.
QString writeToTemp(const FileTable &table, int fileId, QWidget *parent = nullptr);
// Writes the file to temp/ and opens it with the desktop's program; on failure the message by
// file kind ("文件不存在，无法打开文件！" for an unknown kind or a missing row). True when opened.
bool open(const FileTable &table, int fileId, QWidget *parent = nullptr);
}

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
    // The name box's text for the chosen file: its name with the extension.
    virtual QString nameOf(const QFileInfo &file) const;
    TFileData m_data;

private:
    QLineEdit *m_path;
    QLineEdit *m_name;
    QPushButton *m_browse;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Adds a file to a file table for one owner; the name box shows the name as the table keeps it.
// A failed store is logged and told as "保存出错！", and the dialog ends as cancelled.
class AddFileDialog : public TAdd_ManageFile_Form {
    Q_OBJECT
public:
    AddFileDialog(const FileTable &table, const QVariant &owner, QWidget *parent = nullptr);

protected:
    void storeFile() override;
    QString nameOf(const QFileInfo &file) const override;

private:
    FileTable m_table;
    QVariant m_owner;
};

// A files page, described: the table and the rights to add, open and delete (0: anyone); the
// add dialog (unset: AddFileDialog).
struct FilesPageSpec {
    FileTable table;
    int addRight = 0;
    int viewRight = 0;
    int deleteRight = 0;
    // Shows the add dialog for the owner; true (out filled) when a file was stored.
    std::function<bool(const QVariant &owner, TFileData &out, QWidget *parent)> addDialog;
};

// The files of one owner as large icons LV_ManageFile, with 添加 / 查看 / 删除 (Bt_Add, Bt_View,
// Bt_Delete) at the right; a double click opens an entry as 查看 does. Adding stores the file
// and adds its entry without reading the table again; deleting asks "真的要删除：<name> 吗？".
class FilesPage : public QWidget {
    Q_OBJECT
public:
    explicit FilesPage(FilesPageSpec spec, QWidget *parent = nullptr);

    const FilesPageSpec &spec() const { return m_spec; }
    QListWidget *list() const { return m_list; }
    QPushButton *button(const QString &objectName) const;
    // The owner whose files are listed; without a key nothing can be added.
    void setOwner(const QVariant &owner) { m_owner = owner; }
    QVariant owner() const { return m_owner; }

    // Reads the owner's files into the list; throws DbError.
    void loadList();
    void addFile();
    void viewFile();
    void deleteFile();
    // The entry's key and file kind (FileKindCode, -1 without an icon).
    static int entryFileId(const QListWidgetItem *item);
    static int entryKind(const QListWidgetItem *item);

signals:
    // A file was added or deleted.
    void changed();

private:
    QListWidgetItem *addEntry(const QString &name, int fileId, const QString &ext);
    bool may(int right) const;

    FilesPageSpec m_spec;
    QVariant m_owner;
    QListWidget *m_list;
};
