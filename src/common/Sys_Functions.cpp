#include "common/Sys_Functions.h"
#include "common/Unit_Form_ShowMessage.h"
#include "common/Unit_MessageBox.h"
#include "core/TextRules.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "core/LogFile.h"
#include "platform/Prompt.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

TCaoZuoYuanInfo CurCaoZuoYuan;
bool AllowEdit = false;
bool YiQiTaiZhangOpen = false;
bool GongJuTaiZhangOpen = false;

namespace {
const QString Caption = QStringLiteral("Tessaly");

QMessageBox::StandardButton box(Prompt::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    return Prompt::current()->message(icon, Caption, text, buttons, defaultButton);
}
}

bool AskYesNo(const QString &text)
{
    // An answer other than Yes counts as no. Yes is the default button here, whereas AskOkCancel()
    // defaults to Cancel.
    return box(Prompt::Icon::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool ConfirmDelete(const QString &name)
{
    return AskYesNo(QStringLiteral("真的要删除：") + name + QStringLiteral(" 吗？"));
}

bool AskOkCancel(const QString &text)
{
    return box(Prompt::Icon::Warning, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

void ShowInfo(const QString &text)
{
    box(Prompt::Icon::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowWarning(const QString &text)
{
    box(Prompt::Icon::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void WarnEmptyField(const QString &labelCaption)
{
    const QString field = KeepChineseChars(labelCaption);
    ShowWarning(field + QStringLiteral("不能为空，请输入") + field + QStringLiteral("！"));
}

void WarnDuplicateField(const QString &labelCaption)
{
    ShowWarning(QStringLiteral("已有相同") + KeepChineseChars(labelCaption) + QStringLiteral("，请重新输入！"));
}

void ShowError(const QString &text)
{
    box(Prompt::Icon::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowSaveError()
{
    ShowError(QStringLiteral("保存出错！"));
}

void ShowDeleteError()
{
    ShowError(QStringLiteral("删除出错！"));
}

void SystemMessageBox(const QString &text, const QString &caption)
{
    Prompt::current()->message(Prompt::Icon::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

// ---- message forms

void ShowMessageForm(int kind, const QString &text)
{
    Prompt::current()->messageForm(Prompt::FormKind::ShowMessage, kind, text);
}

bool ConfirmBox(const QString &text)
{
    return Prompt::current()->messageForm(Prompt::FormKind::MessageBox, 0, text);
}

namespace {
bool showMessageForm(Prompt::FormKind form, int kind, const QString &text)
{
    if (form == Prompt::FormKind::ShowMessage) {
        TForm_ShowMessage f;
        f.setMessage(kind, text);
        return f.exec() == QDialog::Accepted;
    }
    TForm_MessageBox f;
    f.setText(text);
    return f.exec() == QDialog::Accepted;
}
}

void RegisterMessageForms()
{
    SystemPrompt::setFormFactory(&showMessageForm);
}

// ---- log

void WriteLogFile(const QString &message, const QString &stem)
{
    const QString folder = LogFile::folder();
    if (folder.isEmpty()) {
        SystemMessageBox(QStringLiteral("建立日志文件夹失败！"), QStringLiteral("提示"));
        return;
    }
    if (!LogFile::append(folder + stem + QStringLiteral(".txt"), message)) {
        SystemMessageBox(QStringLiteral("写日志文件出错！"), QStringLiteral("提示"));
        throw SilentAbort();
    }
}

void WriteDailyLog(const QString &message)
{
    WriteLogFile(message, LogFile::dailyStem());
}

void WriteDailyLogQuietly(const QString &message)
{
    try {
        WriteDailyLog(message);
    } catch (...) {
    }
}

// ---- MDI children

namespace {
QPointer<QMdiArea> &mdiArea()
{
    // The QPointer turns null when the area is destroyed; MdiArea() then returns null and the
    // functions below treat windows as standing alone.
    static QPointer<QMdiArea> area;
    return area;
}
}

void SetMdiArea(QMdiArea *area)
{
    mdiArea() = area;
}

QMdiArea *MdiArea()
{
    return mdiArea().data();
}

namespace SysDetail {

namespace {
// The box an MDI child last had the focus in. The area moves the focus of a maximised window it
// deactivates on to its next box; what the window had before that is put back when a window is
// brought up here, so that coming back to it finds the box it left (a scan box, typically).
class FocusMemory : public QObject {
public:
    explicit FocusMemory(QWidget *window) : QObject(window) { setObjectName(QString::fromLatin1(Name)); }
    static constexpr char Name[] = "tessalyFocusMemory";
    QPointer<QWidget> last;
};

// Made when the window is added, never while the focus moves (the area watches new children).
FocusMemory *focusMemory(QWidget *w)
{
    // By name: the class has no meta-object of its own to be found by.
    return w ? static_cast<FocusMemory *>(w->findChild<QObject *>(QString::fromLatin1(FocusMemory::Name), Qt::FindDirectChildrenOnly))
             : nullptr;
}

void trackFocus()
{
    static bool tracking = false;
    if (tracking)
        return;
    tracking = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
        for (QWidget *p = now; p; p = p->parentWidget())
            if (p->parentWidget() && qobject_cast<QMdiSubWindow *>(p->parentWidget())) {
                if (FocusMemory *m = focusMemory(p); m && p != now)
                    m->last = now;
                return;
            }
    });
}

// The active child and its focus box, to be remembered as they are before another comes up.
struct ActiveFocus {
    QPointer<QWidget> window, box;
    explicit ActiveFocus(QMdiArea *area)
    {
        QMdiSubWindow *sub = area->activeSubWindow();
        window = sub ? sub->widget() : nullptr;
        QWidget *f = QApplication::focusWidget();
        if (window && f && window->isAncestorOf(f))
            box = f;
    }
    void restore() const
    {
        if (FocusMemory *m = focusMemory(window); m && box)
            m->last = box;
    }
};

bool mayTakeFocus(QWidget *w, QWidget *box)
{
    return box && box != w && w->isAncestorOf(box) && box->isEnabled() && box->isVisible();
}

// The focus goes to the box the window chose (or last had), the window itself only when it
// chose none: a code scanned at once must land in the scan box, not on the form.
void focusChosen(QWidget *w, QWidget *chosen)
{
    if (mayTakeFocus(w, chosen))
        chosen->setFocus();
    else
        w->setFocus();
}
}

QWidget *FindMdiChild(const QMetaObject *exactClass)
{
    QMdiArea *area = MdiArea();
    if (!area) {
        // No main window (tools, tests): the windows stand alone.
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops) {
            if (w->metaObject() == exactClass && w->isVisible()) {   // a closed one waits for deletion
                if (w->isMinimized())
                    w->showNormal();
                else
                    w->show();
                w->raise();
                w->activateWindow();
                focusChosen(w, w->focusWidget());
                return w;
            }
        }
        return nullptr;
    }
    trackFocus();
    const auto subs = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : subs) {
        QWidget *w = sub->widget();
        if (!w || w->metaObject() != exactClass)
            continue;
        FocusMemory *memory = focusMemory(w);
        const QPointer<QWidget> remembered = memory ? memory->last : nullptr;
        const ActiveFocus before(area);
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        if (w->isHidden())
            w->show();
        area->setActiveSubWindow(sub);
        sub->raise();
        if (before.window != w)
            before.restore();
        focusChosen(w, mayTakeFocus(w, remembered) ? remembered.data() : w->focusWidget());
        return w;
    }
    return nullptr;
}

void AddMdiChild(QWidget *w)
{
    QMdiArea *area = MdiArea();
    if (!area) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return;
    }
    trackFocus();
    // Chosen while the window was built; showing it in the area may move the focus elsewhere.
    QWidget *chosen = w->focusWidget();
    const ActiveFocus before(area);
    new FocusMemory(w);
    QMdiSubWindow *sub = area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    if (w->property(MdiMaximizedProperty).toBool())
        sub->showMaximized();
    else
        sub->show();
    before.restore();
    focusChosen(w, chosen);
}

}

// ---- folders and files

QString ForceAppSubDir(const QString &name)
{
    const QString path = AppDirs::sub(name);
    if (path.isEmpty())
        ShowError(QStringLiteral("建立文件夹失败！"));
    // Callers have to test for the empty text: a file name appended to it would resolve against
    // the working folder.
    return path;
}

namespace {
// Deep enough for any real tree; a deeper rest is left and its folders logged as not removed.
constexpr int MaxClearDepth = 64;

void clearLevel(const QString &folder, int depth)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &fi : entries) {
        const QString path = dir.filePath(fi.fileName());
        if (fi.isDir() && !fi.isSymLink()) {
            // A read-only folder would keep its entries.
            QFile::setPermissions(path, fi.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
            if (depth < MaxClearDepth)
                clearLevel(path, depth + 1);
            if (!QDir().rmdir(path))
                WriteDailyLogQuietly(QStringLiteral("Delete Directory:") + path + QStringLiteral(" Error!"));
        } else if (!QFile::remove(path)) {   // a file, or a link of any kind removed as the link
            WriteDailyLogQuietly(QStringLiteral("Delete file:") + path + QStringLiteral(" Error!"));
        }
    }
}
}

void ClearFolderTree(const QString &folder)
{
    try {
        if (folder.trimmed().isEmpty())   // QDir would take the working folder
            return;
        const QString root = QDir::cleanPath(folder);
        const QFileInfo fi(root);
        if (fi.isSymLink() || !fi.isDir())
            return;
        clearLevel(root, 1);
    } catch (const std::exception &e) {
        WriteDailyLogQuietly(QString::fromUtf8(e.what()));
        WriteDailyLogQuietly(QStringLiteral("DeleteTree文件发生错误！"));
    } catch (...) {
        WriteDailyLogQuietly(QStringLiteral("DeleteTree文件发生错误！"));
    }
}

bool ShellOpenFile(const QString &path)
{
    try {
        // An exception from the prompt counts as a failure to open.
        return Prompt::current()->openWith(path);
    } catch (...) {
        return false;
    }
}

QDateTime FileLastWriteTime(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    return fi.lastModified();
}

QString ConfiguredCompanyName()
{
    return Sql::scalar(QStringLiteral("SELECT CompanyName FROM S_UIConfigure ORDER BY ID LIMIT 1")).toString();
}
