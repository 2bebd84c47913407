#include "common/Sys_Functions.h"
#include "core/Gbk.h"
#include "common/Unit_Form_ShowMessage.h"
#include "common/Unit_MessageBox.h"
#include "core/TextRules.h"
#include "data/DbError.h"
#include "core/AppDirs.h"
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
    const QString folder = AppDirs::sub(QStringLiteral("log"));
    if (folder.isEmpty()) {
        SystemMessageBox(QStringLiteral("建立日志文件夹失败！"), QStringLiteral("提示"));
        return;
    }
    // One entry per line, whatever the message holds.
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The log is an "ANSI" file: GBK, as the older copies of the program wrote it.
    const QByteArray line = toGbk(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  + QLatin1Char('\t') + text + QLatin1Char('\n'));
    QFile f(folder + stem + QStringLiteral(".txt"));
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(line) == line.size() && f.flush();
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) {
        SystemMessageBox(QStringLiteral("写日志文件出错！"), QStringLiteral("提示"));
        throw SilentAbort();
    }
}

void WriteDailyLog(const QString &message)
{
    WriteLogFile(message, QStringLiteral("TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

// ---- MDI children

namespace {
QPointer<QMdiArea> &mdiArea()
{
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
// The focus goes to the box the window chose (or last had), the window itself only when it
// chose none: a code scanned at once must land in the scan box, not on the form.
void focusChosen(QWidget *w, QWidget *chosen)
{
    if (chosen && chosen != w && w->isAncestorOf(chosen) && chosen->isEnabled() && chosen->isVisible())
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
    const auto subs = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : subs) {
        QWidget *w = sub->widget();
        if (!w || w->metaObject() != exactClass)
            continue;
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        if (w->isHidden())
            w->show();
        area->setActiveSubWindow(sub);
        sub->raise();
        focusChosen(w, w->focusWidget());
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
    // Chosen while the window was built; showing it in the area may move the focus elsewhere.
    QWidget *chosen = w->focusWidget();
    QMdiSubWindow *sub = area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    if (w->property(MdiMaximizedProperty).toBool())
        sub->showMaximized();
    else
        sub->show();
    focusChosen(w, chosen);
}

}

// ---- folders and files

QString ForceAppSubDir(const QString &name)
{
    const QString path = AppDirs::sub(name);
    if (path.isEmpty())
        ShowError(QStringLiteral("建立文件夹失败！"));
    return path;
}

namespace {
// Deep enough for any real tree; a deeper rest is left and its folders logged as not removed.
constexpr int MaxClearDepth = 64;

void logQuietly(const QString &text)
{
    try {
        WriteDailyLog(text);
    } catch (...) {
    }
}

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
                logQuietly(QStringLiteral("Delete Directory:") + path + QStringLiteral(" Error!"));
        } else if (!QFile::remove(path)) {   // a file, or a link of any kind removed as the link
            logQuietly(QStringLiteral("Delete file:") + path + QStringLiteral(" Error!"));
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
        logQuietly(QString::fromUtf8(e.what()));
        logQuietly(QStringLiteral("DeleteTree文件发生错误！"));
    } catch (...) {
        logQuietly(QStringLiteral("DeleteTree文件发生错误！"));
    }
}

bool ShellOpenFile(const QString &path)
{
    try {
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
