#include "common/FilesPage.h"
#include "common/Guard.h"
#include "common/Sys_Privilege.h"
#include "core/Numbers.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <climits>
#include <exception>

namespace {
using Utf8::S;

constexpr int ShowProgressAfterMs = 400;
const char *const WorkerConnection = "AttachmentFiles";

struct Progress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};   // 0: no measure (a database step), the bar just moves
    std::atomic<bool> cancelled{false};
    void check() const
    {
        if (cancelled)
            throw SilentAbort();
    }
};

bool g_busy = false;

// Runs job on a worker thread over a connection of its own to the main database, so a large
// blob never stops the window: the UI thread keeps painting and shows a progress dialog with
// 取消 once the job takes longer than a moment. The job's exception is rethrown here.
void runWithProgress(QWidget *parent, const QString &label, const std::function<void(QSqlDatabase, Progress &)> &job)
{
    if (g_busy)
        throw SilentAbort();   // one transfer at a time
    g_busy = true;
    const auto notBusy = qScopeGuard([] { g_busy = false; });

    Progress progress;
    std::exception_ptr failure;
    const QString name = QString::fromLatin1(WorkerConnection);
    QThread *thread = QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QString::fromLatin1(Db::MainName), name);
            try {
                if (!db.open()) {
                    const QSqlError e = db.lastError();
                    throw DbError(e.driverText() + QStringLiteral(": ") + e.databaseText(), e.nativeErrorCode(),
                                  QStringLiteral("open"));
                }
                if (Db::dialect(db) == Dialect::Sqlite) {
                    Sql::execute(QStringLiteral("PRAGMA foreign_keys = OFF"), {}, db);
                    Sql::execute(QStringLiteral("PRAGMA busy_timeout = 5000"), {}, db);
                }
                job(db, progress);
            } catch (...) {
                failure = std::current_exception();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });

    QProgressDialog dlg(label, S("取消"), 0, 0, parent);
    dlg.setObjectName(QStringLiteral("ProgressDialog_File"));
    dlg.setWindowTitle(QStringLiteral("Tessaly"));
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setMinimumDuration(INT_MAX);   // shown by the timer below
    dlg.setAutoClose(false);
    dlg.setAutoReset(false);
    QObject::connect(&dlg, &QProgressDialog::canceled, &dlg, [&] {
        progress.cancelled = true;
        // The dialog hid itself; it stays up until the worker has stopped.
        dlg.setLabelText(S("正在取消……"));
        dlg.setRange(0, 0);
        dlg.show();
    });
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dlg, [&] {
        if (thread->isRunning())
            dlg.show();
    });
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &dlg, [&] {
        const qint64 total = progress.total;
        const qint64 done = progress.done;
        if (total > 0 && done < total) {
            dlg.setRange(0, 1000);
            dlg.setValue(int(done * 1000 / total));
        } else {
            dlg.setRange(0, 0);
        }
    });

    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);   // queued: lands in loop.exec()
    thread->start();
    show.start(ShowProgressAfterMs);
    tick.start();
    loop.exec();
    thread->wait();
    delete thread;
    tick.stop();
    show.stop();
    dlg.hide();
    if (failure)
        std::rethrow_exception(failure);
}

// The worker's progress as FileStore takes it.
FileStore::Progress reporter(Progress &progress)
{
    return [&progress](qint64 done, qint64 total) {
        progress.total = total;
        progress.done = done;
        progress.check();
    };
}

void logQuietly(const QString &text)
{
    try {
        WriteDailyLog(text);
    } catch (...) {
    }
}

// The icons of the file kinds: a coloured page with the kind's short name.
QIcon kindIcon(int kind)
{
    struct Look { const char *text; QRgb colour; };
    static const Look looks[] = {{"W", 0x2B579A}, {"X", 0x217346}, {"BMP", 0x8E44AD}, {"JPG", 0xD35400},
                                 {"GIF", 0x16A085}, {"PDF", 0xC0392B}, {"EXB", 0x7F8C8D}, {"TXT", 0x34495E},
                                 {"RAR", 0x8E6C3A}, {"CHM", 0x2980B9}, {"DWG", 0xB7950B}};
    if (kind < 0 || kind >= int(std::size(looks)))
        return {};
    static QIcon cache[std::size(looks)];
    if (cache[kind].isNull()) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x555555));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 23, 29));
        p.fillRect(QRect(5, 14, 23, 11), QColor::fromRgb(looks[kind].colour));
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(5, 14, 23, 11), Qt::AlignCenter, QString::fromLatin1(looks[kind].text));
        p.end();
        cache[kind] = QIcon(pm);
    }
    return cache[kind];
}

constexpr int FileIdRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
}

// ---- transfers

int FileTransfer::store(const FileTable &table, const QVariant &owner, const QString &path, const QString &name,
                        QWidget *parent)
{
    int id = 0;
    runWithProgress(parent, S("正在保存附件，请稍候……"), [&](QSqlDatabase db, Progress &progress) {
        id = FileStore::store(table, owner, path, name, reporter(progress), db);
    });
    return id;
}

QString FileTransfer::writeToTemp(const FileTable &table, int fileId, QWidget *parent)
{
    QString dir;
    try {
        dir = FileStore::tempFolder();
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()));
        throw SilentAbort();
    }
    ClearFolderTree(dir);
    QString path;
    runWithProgress(parent, S("正在打开附件，请稍候……"), [&](QSqlDatabase db, Progress &progress) {
        path = FileStore::writeToFolder(table, fileId, dir, reporter(progress), db);
    });
    return path;
}

bool FileTransfer::open(const FileTable &table, int fileId, QWidget *parent)
{
    QString path;
    try {
        path = writeToTemp(table, fileId, parent);
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        // A full disk or a refused folder: the reason, not "the file does not exist".
        const QString reason = QString::fromStdString(e.what());
        logQuietly(reason);
        ShowError(reason);
        return false;
    }
    if (!path.isEmpty() && ShellOpenFile(path))
        return true;
    switch (FileKindCode(path.isEmpty() ? QString() : FileStore::extension(path))) {
    case 0:
        ShowError(S("无法打开文件，可能是系统中未安装Word！"));
        break;
    case 1:
        ShowError(S("无法打开文件，可能是系统中未安装Excel！"));
        break;
    case -1:
        ShowError(S("文件不存在，无法打开文件！"));
        break;
    default:
        break;
    }
    return false;
}

// ---- the page

FilesPage::FilesPage(FilesPageSpec spec, QWidget *parent)
    : QWidget(parent), m_spec(std::move(spec)), m_list(new QListWidget(this))
{
    m_list->setObjectName(QStringLiteral("LV_ManageFile"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setGridSize(QSize(96, 72));
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_list->setCurrentItem(item);
        guard(this, [&] { viewFile(); });
    });

    auto *buttons = new QVBoxLayout;
    auto add = [&](const char *name, const char *text, void (FilesPage::*slot)()) {
        auto *b = new QPushButton(S(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, slot] { guard(this, [&] { (this->*slot)(); }); });
        buttons->addWidget(b);
    };
    add("Bt_Add", "添加", &FilesPage::addFile);
    add("Bt_View", "查看", &FilesPage::viewFile);
    add("Bt_Delete", "删除", &FilesPage::deleteFile);
    buttons->addStretch(1);
    button(QStringLiteral("Bt_Add"))->setEnabled(may(m_spec.addRight));
    button(QStringLiteral("Bt_View"))->setEnabled(may(m_spec.viewRight));
    button(QStringLiteral("Bt_Delete"))->setEnabled(may(m_spec.deleteRight));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

bool FilesPage::may(int right) const
{
    return right == 0 || HasPrivilege(right);
}

QPushButton *FilesPage::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

int FilesPage::entryFileId(const QListWidgetItem *item)
{
    return item ? item->data(FileIdRole).toInt() : 0;
}

int FilesPage::entryKind(const QListWidgetItem *item)
{
    return item ? item->data(KindRole).toInt() : -1;
}

QListWidgetItem *FilesPage::addEntry(const QString &name, int fileId, const QString &ext)
{
    const int kind = FileKindCode(ext.toLower());
    auto *item = new QListWidgetItem(kindIcon(kind), name, m_list);
    item->setData(FileIdRole, fileId);
    item->setData(KindRole, kind);
    return item;
}

void FilesPage::loadList()
{
    m_list->clear();
    if (!m_owner.isValid() || m_owner.isNull())
        return;
    for (const FileStore::Entry &e : FileStore::list(m_spec.table, m_owner))
        addEntry(e.name, e.id, e.ext);
}

void FilesPage::addFile()
{
    if (!may(m_spec.addRight) || !m_owner.isValid() || m_owner.isNull())
        return;
    TFileData data;
    const bool stored = m_spec.addDialog ? m_spec.addDialog(m_owner, data, this) : [&] {
        AddFileDialog dlg(m_spec.table, m_owner, this);
        if (Prompt::current()->execDialog(&dlg) != QDialog::Accepted || dlg.fileData().FileID <= 0)
            return false;
        data = dlg.fileData();
        return true;
    }();
    if (stored) {
        m_list->setCurrentItem(addEntry(data.FileName, data.FileID, data.FileExt));
        emit changed();
    }
}

void FilesPage::viewFile()
{
    if (!may(m_spec.viewRight))
        return;
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    FileTransfer::open(m_spec.table, entryFileId(item), this);
}

void FilesPage::deleteFile()
{
    if (!may(m_spec.deleteRight))
        return;
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    if (!ConfirmDelete(item->text()))
        return;
    try {
        FileStore::remove(m_spec.table, entryFileId(item));
    } catch (const std::exception &) {
        ShowWarning(S("删除文件出错！"));
        return;
    }
    delete item;
    emit changed();
}

// ---- the add dialog

TAdd_ManageFile_Form::TAdd_ManageFile_Form(QWidget *parent)
    : TBase_Form(parent), m_path(new QLineEdit(this)), m_name(new QLineEdit(this)), m_browse(new QPushButton(this)),
      m_ok(new QPushButton(S("确定"), this)), m_cancel(new QPushButton(S("取消"), this))
{
    setObjectName(QStringLiteral("TAdd_ManageFile_Form"));
    setWindowTitle(S("添加文件"));

    m_path->setObjectName(QStringLiteral("Ed_FilePath"));
    m_path->setReadOnly(true);
    m_name->setObjectName(QStringLiteral("Ed_FileName"));
    m_name->setReadOnly(true);
    m_browse->setObjectName(QStringLiteral("Choose_FilePath"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setAutoDefault(false);
    m_ok->setObjectName(QStringLiteral("Bt_Ok"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("Bt_Cancel"));
    m_cancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(S("文件路径："), this), 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(new QLabel(S("文件名称："), this), 1, 0);
    grid->addWidget(m_name, 1, 1, 1, 2);
    auto *strip = new QHBoxLayout;
    strip->addStretch(1);
    strip->addWidget(m_ok);
    strip->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(strip);

    connect(m_browse, &QPushButton::clicked, this, [this] { guard(this, [&] { browse(); }); });
    connect(m_ok, &QPushButton::clicked, this, [this] { guard(this, [&] { confirm(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(460, 150);
}

QString TAdd_ManageFile_Form::browseTitle() const { return S("浏览"); }

// Every file, with or without an extension.
QString TAdd_ManageFile_Form::browseFilter() const { return S("所有支持 文件 (*)"); }

QString TAdd_ManageFile_Form::nameOf(const QFileInfo &file) const { return file.fileName(); }

void TAdd_ManageFile_Form::browse()
{
    const QString path = Prompt::current()->openFileName(browseTitle(), QString(), browseFilter());
    if (path.isEmpty())
        return;
    const QFileInfo fi(path);
    if (!fi.isFile())
        return;   // only an existing file in an existing folder
    m_path->setText(QDir::toNativeSeparators(fi.absoluteFilePath()));
    m_name->setText(nameOf(fi));
}

void TAdd_ManageFile_Form::confirm()
{
    if (m_path->text().isEmpty()) {
        ShowWarning(S("请选择文件！"));
        m_path->setFocus();
        return;
    }
    storeFile();
}

AddFileDialog::AddFileDialog(const FileTable &table, const QVariant &owner, QWidget *parent)
    : TAdd_ManageFile_Form(parent), m_table(table), m_owner(owner)
{
}

QString AddFileDialog::nameOf(const QFileInfo &file) const
{
    if (m_table.nameWithExtension)
        return file.fileName();
    // Without what FileStore::extension() takes as the extension.
    const QString bare = file.fileName();
    return bare.left(bare.size() - FileStore::extension(bare).size());
}

void AddFileDialog::storeFile()
{
    const QString path = QDir::fromNativeSeparators(Ed_FilePath()->text());
    const QString name = Ed_FileName()->text().trimmed();
    int id = 0;
    try {
        id = FileTransfer::store(m_table, m_owner, path, name, this);
    } catch (const SilentAbort &) {
        return;   // cancelled: the dialog stays open
    } catch (const std::exception &e) {
        logQuietly(QString::fromUtf8(e.what()));
        ShowSaveError();
        reject();
        return;
    }
    m_data = TFileData{id, path, FileStore::storedText(m_table, m_table.name, name),
                       FileStore::storedText(m_table, m_table.ext, FileStore::extension(path)), QString()};
    accept();
}
