#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

class QMdiArea;
class QMetaObject;
class QWidget;

// The operator record of the login.
struct TCaoZuoYuanInfo {
    int UserID = 0;
    QString UserZhangHao;
    int Unused = 0;
    QString IP;
    QString MAC;
};

// What the picture viewer shows: Mode 2 = load FileName, then delete that file.
struct TPicInfoPack {
    int ID = 0;
    QString FileName;
    int Mode = 0;
};

// One entry of an attachment list.
struct TFileData {
    int FileID = 0;
    QString FilePath;   // the file chosen on disk; empty when nothing was added
    QString FileName;
    QString FileExt;    // lower case, with its dot
    QString AddTime;
};

extern TCaoZuoYuanInfo CurCaoZuoYuan;
extern bool AllowEdit;             // the login's edit right of the registration registers
extern bool YiQiTaiZhangOpen;      // the instrument register is open
extern bool GongJuTaiZhangOpen;    // a tools or fixtures register is open

// Message boxes, caption "Tessaly", through the prompt seam.
bool AskYesNo(const QString &text);                 // question; Yes/No; true for Yes
bool ConfirmDelete(const QString &name);            // "真的要删除：" + name + " 吗？"
bool AskOkCancel(const QString &text);              // warning; OK/Cancel, Cancel default; true for OK
void ShowInfo(const QString &text);
void ShowWarning(const QString &text);
void WarnEmptyField(const QString &labelCaption);   // "仪器名称：" -> "仪器名称不能为空，请输入仪器名称！"
void WarnDuplicateField(const QString &labelCaption);
void ShowError(const QString &text);
void ShowSaveError();                               // "保存出错！"
void ShowDeleteError();                             // "删除出错！"
// A plain information box with its own caption.
void SystemMessageBox(const QString &text, const QString &caption);

// The two modal message forms.
void ShowMessageForm(int kind, const QString &text);   // kind 1: "信息：", other: "错误："
bool ConfirmBox(const QString &text);                   // true when answered OK
// Lets the production prompt show TForm_ShowMessage and TForm_MessageBox; main() calls it.
void RegisterMessageForms();

// Appends "yyyy-MM-dd HH:mm:ss<TAB>message" to log/<stem>.txt under the base folder.
// A log folder that cannot be made shows "建立日志文件夹失败！" and writes nothing; a failed
// write shows "写日志文件出错！" and throws SilentAbort.
void WriteLogFile(const QString &message, const QString &stem);
void WriteDailyLog(const QString &message);   // stem "TessalyLog" + today as yyyyMMdd
// The same where the log cannot be allowed to stop anything: a failure has shown its box and is
// swallowed, so the caller still tells the user how its action ended.
void WriteDailyLogQuietly(const QString &message);

// CompanyName of the first row of S_UIConfigure, the name the prints head with; empty without
// a row or a name.
QString ConfiguredCompanyName();

// The MDI area of the main window, where ShowMDIChild puts its windows.
void SetMdiArea(QMdiArea *area);
QMdiArea *MdiArea();

// A widget with this property set to true is shown maximised in the MDI area.
inline constexpr char MdiMaximizedProperty[] = "tessalyMdiMaximized";

namespace SysDetail {
template <class T> struct Identity { using type = T; };
// Restored, raised and focused when found; the focus goes to the box the window last had (or
// chose while it was built), the window itself only without one.
QWidget *FindMdiChild(const QMetaObject *exactClass);
void AddMdiChild(QWidget *w);
}

// Show-or-create of an MDI child window: an open window of exactly class T (not of a subclass)
// is restored, brought to the front and focused (false); otherwise a new one is made by make()
// or new T and shown in a subwindow that frees itself on close (true). var is set either way,
// before a new window is shown. var is not cleared when the window closes.
template <class T>
bool ShowMDIChild(T *&var, std::function<typename SysDetail::Identity<T>::type *()> make = nullptr)
{
    if (QWidget *open = SysDetail::FindMdiChild(&T::staticMetaObject)) {
        var = static_cast<T *>(open);
        return false;
    }
    T *w = make ? make() : new T;
    var = w;
    SysDetail::AddMdiChild(w);
    return true;
}

// base()/name/, made when missing; on failure the error box "建立文件夹失败！" and the empty text.
QString ForceAppSubDir(const QString &name);

// Deletes everything below folder and keeps folder itself. Symbolic links are removed as links,
// their targets are never touched; a folder that is itself a link is left alone. Read-only
// entries are deleted too. Never throws; what cannot be deleted is written to the daily log.
void ClearFolderTree(const QString &folder);

// Opens the file with the desktop's registered program; false when that failed.
bool ShellOpenFile(const QString &path);

// Local last-write time of the file; invalid when the path does not exist.
QDateTime FileLastWriteTime(const QString &path);
