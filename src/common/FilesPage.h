#pragma once
#include "common/Base_Frm.h"
#include "common/CheckOutStore.h"
#include "common/FileStore.h"
#include "common/Sys_Functions.h"
#include <QIcon>
#include <QVariant>
#include <functional>
#include <memory>

class QFileInfo;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// FileStore's store and write-out for a window: large files do not stop it, the work runs on a
// connection of its own, with a progress dialog and 取消 when it takes more than a moment; one
// transfer at a time. A transfer asked for while a background write-back runs waits for it with
// its progress shown (取消 then gives up the asked-for transfer). Not for use inside a transaction
// of the main connection: the worker's connection would wait for it (SQLite) and the row would
// not be part of it.
namespace FileTransfer {
using Job = std::function<void(QSqlDatabase db, const FileStore::Progress &progress)>;
// Runs job on a worker over a connection of its own, after a running background job has ended;
// rethrows its exception, SilentAbort when the user cancelled. Without 取消 when not cancellable.
void run(const QString &label, const Job &job, QWidget *parent = nullptr, bool cancellable = true);
// Starts job on a worker and returns at once; done gets its failure (null when none) on this
// thread, unless context is gone by then. False, and nothing started, while another transfer runs.
bool runInBackground(QObject *context, const Job &job, const std::function<void(std::exception_ptr)> &done);
// Waits, with its progress and without 取消, for a background job still running.
void waitForBackground(QWidget *parent = nullptr);
// Whether a transfer (a user's or a background one) is running.
bool busy();

// Returns the new key. Throws DbError or std::runtime_error on failure (nothing stored) and
// SilentAbort when the user cancelled.
int store(const FileTable &table, const QVariant &owner, const QString &path, const QString &name,
          QWidget *parent = nullptr);
// Empties temp/view/ (it holds the last file opened for viewing until the next such opening; the
// check-outs' folders beside it are never touched) and writes the stored file into it. Returns the path, or empty when no row has the key. Throws std::runtime_error when the
// file cannot be written, SilentAbort when temp/ cannot be used (the box was shown) or the user
// cancelled.
QString writeToTemp(const FileTable &table, int fileId, QWidget *parent = nullptr);
// Writes the file to temp/view/ and opens it with the desktop's program; on failure the message by
// file kind ("文件不存在，无法打开文件！" for an unknown kind or a missing row). True when opened.
bool open(const FileTable &table, int fileId, QWidget *parent = nullptr);
// Opens a written file with the desktop's program; on failure the message by file kind. An empty
// path is a file that could not be written.
bool openPath(const QString &path);
}

// The icon of a file kind (FileKindCode, from 0: Word, Excel, BMP, JPG, GIF, PDF, …): a page with
// the kind's short name; a null icon for any other value.
QIcon FileKindIcon(int kind);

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

    const FileTable &table() const { return m_table; }
    QVariant owner() const { return m_owner; }

protected:
    void storeFile() override;
    QString nameOf(const QFileInfo &file) const override;

private:
    FileTable m_table;
    QVariant m_owner;
};

// A files page, described: the table and the rights to add, open and delete (0: anyone), read
// once when the page is made; the add dialog (unset: AddFileDialog).
struct FilesPageSpec {
    FileTable table;
    int addRight = 0;
    int viewRight = 0;
    int deleteRight = 0;
    // Shows the add dialog for the owner; true (out filled) when a file was stored.
    std::function<bool(const QVariant &owner, TFileData &out, QWidget *parent)> addDialog;
    // A report list (名称 / 添加时间, small icons; names renamed in place as typed) with the popup
    // 添加文件 / 查看文件 / 删除文件, and 查看 / 删除 enabled only with an entry selected. Else large
    // icons, 查看 / 删除 by right alone. 添加 either way needs an owner and the host's say.
    bool report = false;
    // The host's say on 添加 beside the right (e.g. "the owner's row is not being edited").
    std::function<bool()> mayAdd;
    // Opening checks the file out (a copy in a fresh folder of temp/, the row marked by the
    // account) and a timer of this name writes the saved copy back each second; unset: opened
    // without marks, in temp/view/.
    QString checkOutTimer;
    CheckOutStore::Marks marks;
};

// The files of one owner LV_ManageFile, with 添加 / 查看 / 删除 (Bt_Add, Bt_View, Bt_Delete) at the
// right; a double click opens an entry as 查看 does. Adding stores the file and adds its entry
// without reading the table again; deleting asks "真的要删除：<name> 吗？".
//
// With check-out, opening first writes back what the user saved to the copies opened so far, then
// releases every check-out of the account, deletes the earlier copies (temp/ but for view/) and
// checks the file out into a fresh folder of temp/. The timer writes back at most one batch at a
// time on a worker (a tick meanwhile does nothing); the host calls finishCheckOuts() when it
// closes, and the page calls it itself before a re-login as another account.
class FilesPage : public QWidget {
    Q_OBJECT
public:
    explicit FilesPage(FilesPageSpec spec, QWidget *parent = nullptr);
    ~FilesPage() override;

    const FilesPageSpec &spec() const { return m_spec; }
    // The icon list; null for a report list.
    QListWidget *list() const { return m_list; }
    // The report list; null for an icon list.
    QTreeWidget *reportList() const { return m_report; }
    QPushButton *button(const QString &objectName) const;
    // The owner whose files are listed; without a key nothing can be added.
    void setOwner(const QVariant &owner);
    QVariant owner() const { return m_owner; }

    // Reads the owner's files into the list; throws DbError.
    void loadList();
    void addFile();
    void viewFile();
    void deleteFile();
    // The buttons by the rights, the selection and the host's say.
    void updateButtons();
    int entryCount() const;
    // The entry's key and file kind (FileKindCode, -1 without an icon).
    static int entryFileId(const QListWidgetItem *item);
    static int entryKind(const QListWidgetItem *item);
    static int entryFileId(const QTreeWidgetItem *item);

    // ---- check-out
    CheckOutStore *checkOuts() const { return m_checkOuts.get(); }
    QTimer *checkOutTimer() const { return m_timer; }
    // One timer step: writes back the copies saved since, in the background.
    void writeBackTick();
    // Waits for a running write-back (its progress shown), writes back the last saves, then
    // releases every check-out of the account. A failure is shown; the release still runs.
    void finishCheckOuts();

signals:
    // A file was added or deleted.
    void changed();

private:
    void addEntry(const QString &name, int fileId, const QString &ext, const QString &added);
    bool currentEntry(int *fileId, QString *caption) const;
    void removeCurrentEntry();
    void renamed(QTreeWidgetItem *item);
    void checkOutAndOpen(int fileId);
    bool may(int right) const;
    void logOnce(const QString &text);

    FilesPageSpec m_spec;
    bool m_mayAdd = false, m_mayView = false, m_mayDelete = false;
    QVariant m_owner;
    QListWidget *m_list = nullptr;
    QTreeWidget *m_report = nullptr;
    QMenu *m_popup = nullptr;
    std::unique_ptr<CheckOutStore> m_checkOuts;
    QTimer *m_timer = nullptr;
    QString m_lastLogged;
};
