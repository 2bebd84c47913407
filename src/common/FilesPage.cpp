/*
 * Moves attachments between database and disk on worker threads and shows them on a page where
 * they can be added, viewed, renamed and deleted. A user's transfer waits in a local event loop
 * inside runWithProgress(), while a write-back goes through runInBackground() and reports later;
 * g_userBusy and g_background keep the two from running together. A worker's exception is carried
 * back as an exception_ptr. Viewing either writes a plain copy to the view folder or, when the
 * page has a check-out timer, checks the file out. The timer then writes changed copies back until
 * finishCheckOuts() stores the last ones and releases the marks.
 */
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
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QApplication>
#include <atomic>
#include <climits>
#include <exception>

namespace {
using Utf8::S;

constexpr int ShowProgressAfterMs = 400;
// Connection names are shared by the whole process. One fixed name is enough because one user
// transfer runs at a time and runOnWorker() removes the connection before its thread ends. The
// background job uses a different name.
const char *const WorkerConnection = "AttachmentFiles";

// Shared by two threads: the worker writes done and total, the UI thread reads them and sets
// cancelled.
struct Progress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};   // 0: no measure (a database step), the bar just moves
    std::atomic<bool> cancelled{false};
    void check() const
    {
        // Thrown on the worker from inside the progress callback, so a cancel takes effect at the
        // next progress report and not in the middle of a database call.
        if (cancelled)
            throw SilentAbort();
    }
};

// One transfer at a time, on the UI thread's word: a user's (waited for in a local loop) or one
// started in the background (a write-back).
bool g_userBusy = false;
// Lives on the heap from runInBackground() until the finished handler there deletes it. failure is
// not atomic: the worker writes it, and the UI thread reads it once the thread has ended.
struct Background {
    QThread *thread = nullptr;
    Progress progress;
    std::exception_ptr failure;
};
Background *g_background = nullptr;

// Runs job on the calling (worker) thread over a connection of its own to the main database.
void runOnWorker(const FileTransfer::Job &job, Progress &progress, std::exception_ptr &failure, const QString &name)
{
    {
        // Qt allows a connection to be used only in the thread that created it, so the worker
        // clones the main one by name. The inner block destroys this handle before
        // removeDatabase(), which otherwise finds the connection still in use.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QString::fromLatin1(Db::MainName), name);
        try {
            if (!db.open()) {
                const QSqlError e = db.lastError();
                throw DbError(e.driverText() + QStringLiteral(": ") + e.databaseText(), e.nativeErrorCode(),
                              QStringLiteral("open"));
            }
            if (Db::dialect(db) == Dialect::Sqlite) {
                // SQLite keeps these settings per connection, so the clone needs its own. With the
                // timeout, a locked database is waited for up to 5000 ms before the statement
                // fails.
                Sql::execute(QStringLiteral("PRAGMA foreign_keys = OFF"), {}, db);
                Sql::execute(QStringLiteral("PRAGMA busy_timeout = 5000"), {}, db);
            }
            job(db, [&progress](qint64 done, qint64 total) {
                progress.total = total;
                progress.done = done;
                progress.check();
            });
        } catch (...) {
            // Everything is caught, SilentAbort included, because an exception that leaves a
            // thread's function would end the program.
            failure = std::current_exception();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// While a transfer runs in a local loop, and before its modal dialog is up, the user's input
// elsewhere is dropped: a second click would start nothing, and a window closed meanwhile would
// take the dialog's parent with it.
class InputHold : public QObject {
public:
    explicit InputHold(QWidget *dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // An event aimed at something other than a widget passes. Qt then hands a window's input
        // on to a widget, where this filter sees it.
        auto *w = qobject_cast<QWidget *>(target);
        if (!w || w == m_dialog || m_dialog->isAncestorOf(w))
            return false;
        // A close event arrives already accepted, so swallowing it alone would still let the
        // window close.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }

private:
    QWidget *m_dialog;
};

// Runs job on a worker thread, so a large blob never stops the window: the UI thread keeps
// painting and shows a progress dialog with 取消 once the job takes longer than a moment. A
// background job still running is waited for first, its progress shown. The job's exception is
// rethrown here.
void runWithProgress(QWidget *parent, const QString &label, const FileTransfer::Job &job, bool cancellable = true)
{
    if (g_userBusy)
        throw SilentAbort();   // a second request from inside the first one's loop
    g_userBusy = true;
    // Resets the flag on every way out, exceptions included; otherwise a failed transfer would
    // block all later ones.
    const auto notBusy = qScopeGuard([] { g_userBusy = false; });

    Progress progress;
    std::exception_ptr failure;
    QThread *thread = nullptr;
    bool waiting = false;
    QEventLoop loop;

    QProgressDialog dlg(label, S("取消"), 0, 0, parent);
    dlg.setObjectName(QStringLiteral("ProgressDialog_File"));
    dlg.setWindowTitle(QStringLiteral("Tessaly"));
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setMinimumDuration(INT_MAX);   // shown by the timer below
    // By default the dialog resets and hides itself on reaching its maximum. Here the end of the
    // thread decides, not the bar.
    dlg.setAutoClose(false);
    dlg.setAutoReset(false);
    if (!cancellable)
        dlg.setCancelButton(nullptr);
    // Declared after dlg and so destroyed before it, since the filter keeps a plain pointer to the
    // dialog.
    const InputHold hold(&dlg);
    // Closing the dialog's window emits this signal too, so it can arrive when there is no cancel
    // button; the dialog is then simply shown again.
    QObject::connect(&dlg, &QProgressDialog::canceled, &dlg, [&] {
        if (!cancellable) {
            dlg.show();
            return;
        }
        progress.cancelled = true;
        if (waiting) {
            loop.quit();   // the write-back goes on; the asked-for transfer is given up
            return;
        }
        // The dialog hid itself; it stays up until the worker has stopped.
        dlg.setLabelText(S("正在取消……"));
        dlg.setRange(0, 0);
        dlg.show();
    });
    QTimer show;
    show.setSingleShot(true);
    // The 400 ms may run out just as the work ends, so the dialog appears only if there is still
    // something to wait for.
    QObject::connect(&show, &QTimer::timeout, &dlg, [&] {
        if (waiting || (thread && thread->isRunning()))
            dlg.show();
    });
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &dlg, [&] {
        // The finished handler clears g_background from within this loop, and this test is what
        // ends the wait, at most about one tick later. It must come before the pointer is used
        // below.
        if (waiting && !g_background) {
            loop.quit();
            return;
        }
        const Progress &shown = waiting ? g_background->progress : progress;
        const qint64 total = shown.total;
        const qint64 done = shown.done;
        // Byte counts may exceed the int the bar takes, so they are scaled to thousandths: 3 MB of
        // 12 MB gives 250. Once done reaches total the bar goes back to plain movement while the
        // database finishes.
        if (total > 0 && done < total) {
            dlg.setRange(0, 1000);
            dlg.setValue(int(done * 1000 / total));
        } else {
            dlg.setRange(0, 0);
        }
    });

    // The write-back must end before this job starts. No worker of this call exists yet, so a
    // cancel here sets this call's own flag and leaves the write-back's progress untouched.
    if (g_background) {
        waiting = true;
        dlg.setLabelText(S("正在写回附件，请稍候……"));
        show.start(ShowProgressAfterMs);
        tick.start();
        loop.exec();
        waiting = false;
        tick.stop();
        show.stop();
        dlg.hide();
        if (progress.cancelled)
            throw SilentAbort();
        dlg.setLabelText(label);
    }
    // waitForBackground() passes an empty job: it wants the wait above and nothing more.
    if (!job)
        return;

    // The lambda refers to locals of this function. That holds because the function does not
    // return before wait() has seen the thread end.
    thread = QThread::create(
        [&] { runOnWorker(job, progress, failure, QString::fromLatin1(WorkerConnection)); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);   // queued: lands in loop.exec()
    thread->start();
    show.start(ShowProgressAfterMs);
    tick.start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended, and deleting a running
    // QThread aborts the program. After the wait, failure can also be read without a lock.
    thread->wait();
    delete thread;
    tick.stop();
    show.stop();
    dlg.hide();
    if (failure)
        std::rethrow_exception(failure);
}

// The icons of the file kinds: a coloured page with the kind's short name.
QIcon kindIcon(int kind)
{
    struct Look { const char *text; QRgb colour; };
    // Indexed by the code from FileKindCode(), so the order matters: 0 is W and 1 is X, the same
    // codes openPath() uses for its Word and Excel messages, and 5 is PDF. A code outside the
    // table, such as -1, gets an empty icon.
    static const Look looks[] = {{"W", 0x2B579A}, {"X", 0x217346}, {"BMP", 0x8E44AD}, {"JPG", 0xD35400},
                                 {"GIF", 0x16A085}, {"PDF", 0xC0392B}, {"EXB", 0x7F8C8D}, {"TXT", 0x34495E},
                                 {"RAR", 0x8E6C3A}, {"CHM", 0x2980B9}, {"DWG", 0xB7950B}};
    if (kind < 0 || kind >= int(std::size(looks)))
        return {};
    static QIcon cache[std::size(looks)];
    // Each icon is drawn on first use and then kept for the life of the program.
    if (cache[kind].isNull()) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x555555));
        p.setBrush(Qt::white);
        // The half-pixel offsets put the one-pixel outline on pixel centres, so antialiasing does
        // not blur it.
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
constexpr int NameRole = Qt::UserRole + 2;   // the name as stored, to put back when a rename fails
}

QIcon FileKindIcon(int kind)
{
    return kindIcon(kind);
}

// ---- transfers

void FileTransfer::waitForBackground(QWidget *parent)
{
    // Returns at once when nothing runs in the background. Called from inside a user transfer's
    // loop, it throws SilentAbort like any second request.
    runWithProgress(parent, QString(), {}, false);
}

void FileTransfer::run(const QString &label, const Job &job, QWidget *parent, bool cancellable)
{
    runWithProgress(parent, label, job, cancellable);
}

bool FileTransfer::busy()
{
    return g_userBusy || g_background;
}

bool FileTransfer::runInBackground(QObject *context, const Job &job, const std::function<void(std::exception_ptr)> &done)
{
    // A refused job returns false and done is not called, so the caller must not wait for it.
    if (busy())
        return false;
    auto *bg = new Background;
    g_background = bg;
    // The job is captured by value, since this function returns while the thread is still using
    // it.
    bg->thread = QThread::create([bg, job] { runOnWorker(job, bg->progress, bg->failure, QStringLiteral("AttachmentWriteBack")); });
    QPointer<QObject> alive(context);
    // Cleaned up by the application, not the context: the thread is waited for even when the
    // window went first.
    QObject::connect(bg->thread, &QThread::finished, qApp, [bg, alive, done] {
        // The order matters: the thread must have ended before it is deleted, and failure is
        // copied before bg goes. g_background is cleared ahead of done, so that done may start
        // another transfer. If the context has been destroyed, alive is null and done is skipped.
        bg->thread->wait();
        delete bg->thread;
        const std::exception_ptr failure = bg->failure;
        if (g_background == bg)
            g_background = nullptr;
        delete bg;
        if (alive && done)
            done(failure);
    }, Qt::QueuedConnection);
    bg->thread->start();
    return true;
}

int FileTransfer::store(const FileTable &table, const QVariant &owner, const QString &path, const QString &name,
                        QWidget *parent)
{
    // Set on the worker and read after runWithProgress() has waited for it. A failed store leaves
    // by exception, so the 0 is not returned as a key.
    int id = 0;
    runWithProgress(parent, S("正在保存附件，请稍候……"), [&](QSqlDatabase db, const FileStore::Progress &progress) {
        id = FileStore::store(table, owner, path, name, progress, db);
    });
    return id;
}

QString FileTransfer::writeToTemp(const FileTable &table, int fileId, QWidget *parent)
{
    QString dir;
    try {
        dir = FileStore::viewFolder();   // never the check-outs' folders beside it
    } catch (const std::exception &e) {
        // The user has been told here, so SilentAbort is thrown instead of the original error;
        // open() answers it without a second message.
        ShowError(QString::fromStdString(e.what()));
        throw SilentAbort();
    }
    ClearFolderTree(dir);
    QString path;
    runWithProgress(parent, S("正在打开附件，请稍候……"), [&](QSqlDatabase db, const FileStore::Progress &progress) {
        path = FileStore::writeToFolder(table, fileId, dir, progress, db);
    });
    return path;
}

bool FileTransfer::openPath(const QString &path)
{
    if (!path.isEmpty() && ShellOpenFile(path))
        return true;
    // Kinds without a case of their own give no message here, and the caller learns of the failure
    // from the return value.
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
        WriteDailyLogQuietly(reason);
        ShowError(reason);
        return false;
    }
    return openPath(path);
}

// ---- the page

FilesPage::FilesPage(FilesPageSpec spec, QWidget *parent) : QWidget(parent), m_spec(std::move(spec))
{
    // The rights are asked for once, here, and updateButtons() and the actions go by the stored
    // answers. A right of 0 means that none is needed.
    m_mayAdd = may(m_spec.addRight);
    m_mayView = may(m_spec.viewRight);
    m_mayDelete = may(m_spec.deleteRight);
    QAbstractItemView *view = nullptr;
    // The page has either the tree or the icon list. The other methods tell the two apart by
    // whether m_report is set.
    if (m_spec.report) {
        m_report = new QTreeWidget(this);
        m_report->setHeaderLabels({S("名称"), S("添加时间")});
        m_report->setColumnWidth(0, 500);
        m_report->setColumnWidth(1, 200);
        m_report->setRootIsDecorated(false);
        m_report->setUniformRowHeights(true);
        m_report->setIconSize(QSize(16, 16));
        m_report->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        connect(m_report, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
            // viewFile() works on the current entry, so the clicked one is made current first.
            m_report->setCurrentItem(item);
            guard(this, [&] { viewFile(); });
        });
        // This signal also fires when the program changes an item, not just after the user's edit.
        // addEntry() and renamed() therefore block the tree's signals while they write to one.
        connect(m_report, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
            if (column == 0)
                guard(this, [&] { renamed(item); });
        });
        connect(m_report, &QTreeWidget::itemSelectionChanged, this, &FilesPage::updateButtons);
        view = m_report;
    } else {
        m_list = new QListWidget(this);
        m_list->setViewMode(QListView::IconMode);
        m_list->setIconSize(QSize(32, 32));
        m_list->setGridSize(QSize(96, 72));
        m_list->setMovement(QListView::Static);
        m_list->setResizeMode(QListView::Adjust);
        m_list->setWordWrap(true);
        connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
            m_list->setCurrentItem(item);
            guard(this, [&] { viewFile(); });
        });
        view = m_list;
    }
    view->setObjectName(QStringLiteral("LV_ManageFile"));
    view->setSelectionMode(QAbstractItemView::SingleSelection);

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

    if (m_spec.report) {
        m_popup = new QMenu(this);
        m_popup->setObjectName(QStringLiteral("PM_ManageFile"));
        auto item = [&](const char *name, const char *text, void (FilesPage::*slot)()) {
            QAction *a = m_popup->addAction(S(text));
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, [this, slot] { guard(this, [&] { (this->*slot)(); }); });
        };
        // updateButtons() reaches these three actions by position, so their order here must match
        // the indexes there.
        item("N_AddFile", "添加文件", &FilesPage::addFile);
        item("N_ViewFile", "查看文件", &FilesPage::viewFile);
        item("N_DeleteFile", "删除文件", &FilesPage::deleteFile);
        m_report->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_report, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            updateButtons();
            m_popup->popup(m_report->viewport()->mapToGlobal(pos));
        });
    }

    // Creating m_checkOuts is what makes viewFile() check files out instead of opening plain
    // copies. The timer is not started here; checkOutAndOpen() does that once there is a copy to
    // watch.
    if (!m_spec.checkOutTimer.isEmpty()) {
        m_checkOuts = std::make_unique<CheckOutStore>(m_spec.table, m_spec.marks);
        m_timer = new QTimer(this);
        m_timer->setObjectName(m_spec.checkOutTimer);
        m_timer->setInterval(1000);
        connect(m_timer, &QTimer::timeout, this, [this] { writeBackTick(); });
        // The copies are checked out under the account that opened them: before another account
        // takes over, their last saves are written back and their marks released under it.
        connect(LoginNotifier::instance(), &LoginNotifier::accountChanging, this,
                [this](const QString &from, const QString &to) {
                    if (from != to && !m_checkOuts->isEmpty())
                        guard(this, [&] { finishCheckOuts(); });
                });
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    // Comes last, because it needs the buttons and the menu to exist.
    updateButtons();
}

FilesPage::~FilesPage() = default;

bool FilesPage::may(int right) const
{
    return right == 0 || HasPrivilege(right);
}

QPushButton *FilesPage::button(const QString &objectName) const
{
    // Found by object name, and updateButtons() uses the result without a null test. The names set
    // in the constructor must stay the ones asked for.
    return findChild<QPushButton *>(objectName);
}

void FilesPage::setOwner(const QVariant &owner)
{
    // The entries shown stay as they are until loadList() is called for the new owner.
    m_owner = owner;
    updateButtons();
}

void FilesPage::updateButtons()
{
    // Adding needs an owner to store under. An unset mayAdd callback adds no condition of its own.
    bool add = m_mayAdd && m_owner.isValid() && !m_owner.isNull() && (!m_spec.mayAdd || m_spec.mayAdd());
    bool view = m_mayView, remove = m_mayDelete;
    // The icon list has no selection signal connected, so its buttons follow the rights alone;
    // viewFile() and deleteFile() test for a selected entry themselves.
    if (m_spec.report) {
        const bool selected = currentEntry(nullptr, nullptr);
        view = view && selected;
        remove = remove && selected;
        const QList<QAction *> items = m_popup->actions();
        items.at(0)->setEnabled(add);
        items.at(1)->setEnabled(view);
        items.at(2)->setEnabled(remove);
    }
    button(QStringLiteral("Bt_Add"))->setEnabled(add);
    button(QStringLiteral("Bt_View"))->setEnabled(view);
    button(QStringLiteral("Bt_Delete"))->setEnabled(remove);
}

int FilesPage::entryFileId(const QListWidgetItem *item)
{
    return item ? item->data(FileIdRole).toInt() : 0;
}

int FilesPage::entryKind(const QListWidgetItem *item)
{
    return item ? item->data(KindRole).toInt() : -1;
}

int FilesPage::entryFileId(const QTreeWidgetItem *item)
{
    return item ? item->data(0, FileIdRole).toInt() : 0;
}

int FilesPage::entryCount() const
{
    return m_report ? m_report->topLevelItemCount() : m_list->count();
}

void FilesPage::addEntry(const QString &name, int fileId, const QString &ext, const QString &added)
{
    const int kind = FileKindCode(ext.toLower());
    if (m_report) {
        // Blocks itemChanged, which would be taken for a rename, and also the selection signal.
        // Callers therefore run updateButtons() themselves.
        const QSignalBlocker quiet(m_report);
        auto *item = new QTreeWidgetItem(m_report, {name, added, QString::number(fileId)});
        item->setIcon(0, kindIcon(kind));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, FileIdRole, fileId);
        item->setData(0, KindRole, kind);
        // Kept beside the visible caption so that renamed() can tell what was stored before the
        // edit.
        item->setData(0, NameRole, name);
        m_report->setCurrentItem(item);
        return;
    }
    auto *item = new QListWidgetItem(kindIcon(kind), name, m_list);
    item->setData(FileIdRole, fileId);
    item->setData(KindRole, kind);
    m_list->setCurrentItem(item);
}

bool FilesPage::currentEntry(int *fileId, QString *caption) const
{
    if (m_report) {
        QTreeWidgetItem *item = m_report->currentItem();
        // An item can be current without being selected. It then counts as none, so an action
        // applies to what is highlighted.
        if (!item || !item->isSelected())
            return false;
        if (fileId)
            *fileId = entryFileId(item);
        if (caption)
            *caption = item->text(0);
        return true;
    }
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return false;
    if (fileId)
        *fileId = entryFileId(item);
    if (caption)
        *caption = item->text();
    return true;
}

void FilesPage::removeCurrentEntry()
{
    if (m_report)
        delete m_report->currentItem();
    else
        delete m_list->currentItem();
    updateButtons();
}

void FilesPage::loadList()
{
    {
        const QSignalBlocker quiet(m_report ? static_cast<QObject *>(m_report) : m_list);
        if (m_report)
            m_report->clear();
        else
            m_list->clear();
    }
    if (m_owner.isValid() && !m_owner.isNull()) {
        // The view has been emptied by now, so if the query throws, the page shows nothing rather
        // than the previous owner's files.
        const QVector<FileStore::Entry> entries = FileStore::list(m_spec.table, m_owner);
        for (const FileStore::Entry &e : entries)
            addEntry(e.name, e.id, e.ext, e.added.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // addEntry() makes each new entry current, so after loading, the last one would otherwise
        // remain so.
        if (m_report)
            m_report->setCurrentItem(nullptr);
        else
            m_list->setCurrentItem(nullptr);
    }
    updateButtons();
}

void FilesPage::addFile()
{
    // Asks the mayAdd callback again, as its answer may have changed since the button was last
    // updated. The menu action passes the same test.
    updateButtons();
    if (!button(QStringLiteral("Bt_Add"))->isEnabled() || !m_owner.isValid() || m_owner.isNull())
        return;
    TFileData data;
    // A page may bring its own dialog, which must fill data and return true once the file is
    // stored. Otherwise AddFileDialog runs, and its result counts only if it was accepted with a
    // key above 0.
    const bool stored = m_spec.addDialog ? m_spec.addDialog(m_owner, data, this) : [&] {
        AddFileDialog dlg(m_spec.table, m_owner, this);
        if (Prompt::current()->execDialog(&dlg) != QDialog::Accepted || dlg.fileData().FileID <= 0)
            return false;
        data = dlg.fileData();
        return true;
    }();
    if (stored) {
        // A dialog that leaves the path empty gets no entry here, but changed() is still emitted.
        if (!data.FilePath.isEmpty())
            addEntry(data.FileName, data.FileID, data.FileExt, data.AddTime);
        emit changed();
    }
    updateButtons();
}

void FilesPage::viewFile()
{
    int fileId = 0;
    // The right is tested again because a double click gets here without passing the button.
    if (!m_mayView || !currentEntry(&fileId, nullptr))
        return;
    if (m_checkOuts)
        checkOutAndOpen(fileId);
    else
        FileTransfer::open(m_spec.table, fileId, this);
}

void FilesPage::deleteFile()
{
    int fileId = 0;
    QString caption;
    if (!m_mayDelete || !currentEntry(&fileId, &caption))
        return;
    if (!ConfirmDelete(caption))
        return;
    // A write-back holds the table (SQLite) until it ends: waited for with its progress.
    FileTransfer::waitForBackground(this);
    try {
        FileStore::remove(m_spec.table, fileId);
    } catch (const std::exception &) {
        ShowWarning(S("删除文件出错！"));
        return;
    }
    // The row is gone, so its copy is dropped and later ticks have nothing to write back to it.
    if (m_checkOuts)
        m_checkOuts->forget(fileId);
    removeCurrentEntry();
    emit changed();
}

// Stored as typed (cut to the column); a row deleted meanwhile is told and the caption goes back.
void FilesPage::renamed(QTreeWidgetItem *item)
{
    const QString before = item->data(0, NameRole).toString();
    const QString typed = item->text(0);
    // itemChanged also comes for changes other than the caption, and for an edit that ends as it
    // began. Neither needs a statement.
    if (typed == before)
        return;
    auto restore = [&](const QString &text) {
        // Without the blocker, setText() would emit itemChanged and call renamed() again from
        // within itself.
        const QSignalBlocker quiet(m_report);
        item->setText(0, text);
        item->setData(0, NameRole, text);
    };
    const QString stored = FileStore::storedText(m_spec.table, m_spec.table.name, typed);
    int changed = 0;
    try {
        FileTransfer::waitForBackground(this);
        changed = Sql::execute(QStringLiteral("UPDATE %1 SET %2 = :FileName WHERE %3 = :FileID")
                                   .arg(m_spec.table.table, m_spec.table.name, m_spec.table.key),
                               {{QStringLiteral(":FileName"), stored}, {QStringLiteral(":FileID"), entryFileId(item)}});
    } catch (...) {
        // Covers a wait that was refused as well as a database error: in both cases the caption
        // returns to the stored name before the error goes on to guard().
        restore(before);
        throw;
    }
    if (changed == 0) {
        restore(before);
        ShowWarning(S("要更新的记录已不存在"));
        return;
    }
    // Shows the text as it went into the row, which is shorter than the typed one when the column
    // is.
    restore(stored);
}

void FilesPage::logOnce(const QString &text)
{
    // The timer would otherwise log the same failure every second. Only repeats in a row are
    // dropped: A, A, B, A is logged as A, B, A.
    if (text == m_lastLogged)
        return;
    m_lastLogged = text;
    WriteDailyLogQuietly(text);
}

namespace {
// Filled on the worker and read on the UI thread after the job has ended. It is held by
// shared_ptr, so it survives even if the page goes while a background job still runs.
struct WriteBackResult {
    QVector<CheckOutStore::Copy> stored;
    QVector<int> unmarked;
    QStringList failures;
};

// Writes each copy back on the worker's connection; one that fails does not stop the others.
FileTransfer::Job writeBackJob(const FileTable &table, const CheckOutStore::Marks &marks,
                               const QVector<CheckOutStore::Copy> &due, const QString &account,
                               const std::shared_ptr<WriteBackResult> &result)
{
    // Captures everything by value, because a background job outlives the call that made it and
    // may outlive the page.
    return [=](QSqlDatabase db, const FileStore::Progress &progress) {
        // Each copy is taken by value, so the result receives it as writeBack() left it and the
        // captured list stays unchanged.
        for (CheckOutStore::Copy copy : due) {
            try {
                switch (CheckOutStore::writeBack(table, marks, copy, account, progress, db)) {
                case CheckOutStore::Outcome::Stored:
                    result->stored.push_back(copy);
                    break;
                case CheckOutStore::Outcome::Unmarked:
                    result->unmarked.push_back(copy.fileId);
                    break;
                case CheckOutStore::Outcome::NotNewer:
                    break;
                }
            } catch (const SilentAbort &) {
                // A stop ends the whole batch, while other errors are noted and the next copy is
                // tried.
                throw;
            } catch (const std::exception &e) {
                result->failures.push_back(QString::fromUtf8(e.what()));
            }
        }
    };
}

void takeResult(CheckOutStore &store, const WriteBackResult &result)
{
    for (const CheckOutStore::Copy &c : result.stored)
        if (store.copy(c.fileId))
            store.remember(c);
    for (int id : result.unmarked)
        store.forget(id);
}
}

void FilesPage::writeBackTick()
{
    if (!m_checkOuts || FileTransfer::busy())
        return;   // one write-back at a time; a user's transfer has it next
    QVector<CheckOutStore::Copy> due;
    try {
        due = m_checkOuts->due(CurrentZhangHao());
    } catch (const std::exception &e) {
        logOnce(QString::fromUtf8(e.what()));   // the next tick tries again
        return;
    }
    // With no copies left there is nothing to watch. checkOutAndOpen() starts the timer again with
    // the next one.
    if (m_checkOuts->isEmpty()) {
        m_timer->stop();
        return;
    }
    if (due.isEmpty())
        return;
    auto result = std::make_shared<WriteBackResult>();
    // The result can be ignored, as busy() was tested above on this same thread. Capturing this is
    // possible because the page is passed as the context, and done is skipped once the page has
    // been destroyed.
    FileTransfer::runInBackground(this, writeBackJob(m_spec.table, m_spec.marks, due, CurrentZhangHao(), result),
                                  [this, result](std::exception_ptr failure) {
                                      // Taken over even when the job failed, since copies written
                                      // before the failure are stored.
                                      takeResult(*m_checkOuts, *result);
                                      if (failure) {
                                          try {
                                              std::rethrow_exception(failure);
                                          } catch (const std::exception &e) {
                                              result->failures.push_back(QString::fromUtf8(e.what()));
                                          }
                                      }
                                      if (!result->failures.isEmpty())
                                          logOnce(result->failures.join(QLatin1Char('\n')));
                                  });
}

void FilesPage::checkOutAndOpen(int fileId)
{
    // Read once, so that the write-back, the release of the marks and the new check-out all use
    // the same account.
    const QString account = CurrentZhangHao();
    // The last saves of the copies opened so far are stored before their marks go.
    FileTransfer::waitForBackground(this);
    // By now the wait above has let a running write-back hand its results to m_checkOuts, so due()
    // works from the current state.
    auto result = std::make_shared<WriteBackResult>();
    QVector<CheckOutStore::Copy> due;
    try {
        due = m_checkOuts->due(account);
    } catch (const std::exception &e) {
        logOnce(QString::fromUtf8(e.what()));
    }
    const FileTable table = m_spec.table;
    const CheckOutStore::Marks marks = m_spec.marks;
    const FileTransfer::Job writeBack = writeBackJob(table, marks, due, account, result);
    // Not cancellable, because a stop after the write-back would skip releaseAll() and leave the
    // marks set.
    FileTransfer::run(S("正在写回附件，请稍候……"), [&](QSqlDatabase db, const FileStore::Progress &progress) {
        writeBack(db, progress);
        CheckOutStore::releaseAll(table, marks, account, db);
    }, this, false);
    takeResult(*m_checkOuts, *result);
    m_checkOuts->forgetAll();
    if (!result->failures.isEmpty())
        ShowWarning(S("附件的修改未能写回数据库：\n") + result->failures.join(QLatin1Char('\n')));

    QString folder;
    // Must follow the write-back, because the files deleted here are the copies it stores.
    try {
        // The earlier copies go (their marks went above); the files opened for viewing stay.
        folder = CheckOutStore::freshFolder(FileStore::clearCheckOutCopies());
    } catch (const std::exception &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    CheckOutStore::Copy copy;
    try {
        FileTransfer::run(S("正在打开附件，请稍候……"), [&](QSqlDatabase db, const FileStore::Progress &progress) {
            copy = CheckOutStore::checkOut(table, marks, fileId, folder, account, progress, db);
        }, this);
    } catch (const SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        const QString reason = QString::fromStdString(e.what());
        WriteDailyLogQuietly(reason);
        ShowError(reason);
        return;
    }
    // A copy without a key is neither remembered nor watched, but openPath() still runs and
    // reports a path that cannot be opened.
    if (copy.fileId > 0) {
        m_checkOuts->remember(copy);
        m_timer->start();
    }
    FileTransfer::openPath(copy.path);
}

void FilesPage::finishCheckOuts()
{
    if (!m_checkOuts)
        return;
    // Stopped first, because the local loops below go on delivering timer events and a tick could
    // start another write-back.
    m_timer->stop();
    FileTransfer::waitForBackground(this);
    const QString account = CurrentZhangHao();
    auto result = std::make_shared<WriteBackResult>();
    QVector<CheckOutStore::Copy> due;
    try {
        due = m_checkOuts->due(account);
    } catch (const std::exception &e) {
        // Joins the failures shown at the end, so the user hears of it even though no copy was
        // written.
        result->failures.push_back(QString::fromUtf8(e.what()));
    }
    const FileTable table = m_spec.table;
    const CheckOutStore::Marks marks = m_spec.marks;
    const FileTransfer::Job writeBack = writeBackJob(table, marks, due, account, result);
    FileTransfer::run(S("正在写回附件，请稍候……"), [&](QSqlDatabase db, const FileStore::Progress &progress) {
        writeBack(db, progress);
        CheckOutStore::releaseAll(table, marks, account, db);
    }, this, false);
    // The results need not be taken over copy by copy, as the whole store is emptied.
    m_checkOuts->forgetAll();
    if (!result->failures.isEmpty())
        ShowWarning(S("附件的修改未能写回数据库：\n") + result->failures.join(QLatin1Char('\n')));
}

// ---- the add dialog

TAdd_ManageFile_Form::TAdd_ManageFile_Form(QWidget *parent)
    : TBase_Form(parent), m_path(new QLineEdit(this)), m_name(new QLineEdit(this)), m_browse(new QPushButton(this)),
      m_ok(new QPushButton(S("确定"), this)), m_cancel(new QPushButton(S("取消"), this))
{
    setObjectName(QStringLiteral("TAdd_ManageFile_Form"));
    setWindowTitle(S("添加文件"));

    m_path->setObjectName(QStringLiteral("Ed_FilePath"));
    // Read-only, so the path can come only from browse(), which has checked that the file exists.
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
    // A cancelled choice leaves the earlier path and name in place.
    if (path.isEmpty())
        return;
    const QFileInfo fi(path);
    if (!fi.isFile())
        return;   // only an existing file in an existing folder
    // Shown with the platform's separators; storeFile() turns them back before the path is used.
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
    // The derived dialog does the storing and closes the dialog itself, so nothing may follow here
    // that relies on it being open.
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
    // "Plan.DWG" loses the four characters of ".dwg" and becomes "Plan"; "a.tar.gz" becomes
    // "a.tar".
    return bare.left(bare.size() - FileStore::extension(bare).size());
}

void AddFileDialog::storeFile()
{
    const QString path = QDir::fromNativeSeparators(Ed_FilePath()->text());
    // Trimmed as store() does it, so the name put into m_data below matches the one in the row.
    const QString name = Ed_FileName()->text().trimmed();
    int id = 0;
    try {
        id = FileTransfer::store(m_table, m_owner, path, name, this);
    } catch (const SilentAbort &) {
        return;   // cancelled: the dialog stays open
    } catch (const std::exception &e) {
        // The log gets the reason, while the user sees the general save message and the dialog
        // closes.
        WriteDailyLogQuietly(QString::fromUtf8(e.what()));
        ShowSaveError();
        reject();
        return;
    }
    // The entry shows the add time as stored (a table without one has none).
    QString added;
    if (!m_table.added.isEmpty()) {
        // The row is already stored at this point, so a failed read must not turn the result into
        // an error: the entry then just shows no time.
        try {
            added = sqlDateTime(Sql::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Key")
                                                .arg(m_table.added, m_table.table, m_table.key),
                                            {{QStringLiteral(":Key"), id}}))
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        } catch (const std::exception &) {
        }
    }
    // Name and extension are cut the same way store() cuts them, so the page shows what the row
    // holds without reading it again. The path is filled in, which tells addFile() to add an
    // entry.
    m_data = TFileData{id, path, FileStore::storedText(m_table, m_table.name, name),
                       FileStore::storedText(m_table, m_table.ext, FileStore::extension(path)), added};
    accept();
}
