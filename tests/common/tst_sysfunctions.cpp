/*
 * Exercises the shared helpers of the application: message boxes and forms, the daily log, folder
 * clearing, file naming and writing, MDI children, host queries, the exception guard and the
 * company name lookup. init puts the application base into a fresh temporary folder before each
 * test function and data row, so a log found there was written by the current run of it.
 * ScriptedPrompt stands in for the user: a test queues answers, calls the helper, then compares
 * the recorded calls. registeredFormsShowForReal goes without it and answers real modal forms from
 * the event loop through whenModal. main creates a TessalyApplication first, because
 * applicationIsTheLastNet relies on how it treats exceptions that leave an event handler.
 */
#include "support/ScriptedPrompt.h"
#include "TestDb.h"
#include "core/Gbk.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Unit_Form_ShowMessage.h"
#include "common/Unit_MessageBox.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "platform/HostInfo.h"
#include "platform/SafeFile.h"
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

// A window with a title that showMdiChild later finds again on the surrounding subwindow.
class ChildA : public QWidget {
    Q_OBJECT
public:
    ChildA() { setWindowTitle(QStringLiteral("甲窗口")); }
};

// Q_OBJECT gives this subclass its own class name while a cast to ChildA still accepts it. That
// difference lets showMdiChild tell a match on the exact class from a match on "is a ChildA".
class ChildB : public ChildA {
    Q_OBJECT
};

// Declared ahead because g_childC needs the type and showEvent in the class body needs g_childC.
class ChildC;
// Passed to ShowMDIChild as the caller's variable. It is global so that the window can look at it
// from inside its own showEvent.
ChildC *g_childC = nullptr;
class ChildC : public QWidget {
    Q_OBJECT
public:
    // Stays false when the window is shown before ShowMDIChild has assigned the caller's variable.
    // Each further show overwrites it, so it tells about the latest one.
    bool varWasSetWhenShown = false;
protected:
    void showEvent(QShowEvent *) override { varWasSetWhenShown = (g_childC == this); }
};

// Lets an exception escape from an event handler. A QEvent::User event throws, as
// std::runtime_error or, with silent set, as SilentAbort; other events take the normal QObject
// path.
class Thrower : public QObject {
    Q_OBJECT
public:
    bool silent = false;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            if (silent)
                throw SilentAbort();
            throw std::runtime_error("事件处理出错");
        }
        return QObject::event(e);
    }
};

namespace {
// The date is taken at each call, so the name has the form log/TessalyLog plus four digits of
// year, two of month and two of day.
QString todaysLog()
{
    return AppDirs::base() + QStringLiteral("/log/TessalyLog")
           + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}

// Decodes the log from GBK and gives one string per entry. Empty parts are skipped, so the newline
// after the last entry does not count as another one; a file that cannot be opened gives an empty
// list.
QStringList logLines()
{
    QFile f(todaysLog());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return fromGbk(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A short write counts as failure as well as a failed open. The default content serves tests where
// it matters only that the file exists.
bool writeFile(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A missing file and an empty one both give an empty array, so callers compare with known content
// or look for known bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drives the next modal widget from the event loop: waits for it, hands it to act.
void whenModal(const std::function<void(QWidget *)> &act)
{
    // The count sits behind a shared pointer because a lambda that is not mutable cannot change an
    // int it captured by value.
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    // Only the pending timer owns the poll; a poll owning itself would never be freed.
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [act, tries, self] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            act(w);
            return;
        }
        // The polls are 10 ms apart and stop when the count reaches 300, after about three
        // seconds. act is then not called, so a modal widget that opens later has to be closed
        // some other way.
        if (++*tries < 300)
            if (auto next = self.lock())
                QTimer::singleShot(10, [next] { (*next)(); });
    };
    // The timer fires once an event loop runs, which is the loop of the modal form itself.
    // whenModal therefore has to be called before the call that blocks.
    QTimer::singleShot(0, [poll] { (*poll)(); });
}
}

class TstSysFunctions : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_base;

private slots:
    void init()
    {
        m_base = std::make_unique<QTemporaryDir>();
        // A failed check in init makes QtTest skip the test function, so no test runs against a
        // base folder that was not created.
        QVERIFY(m_base->isValid());
        AppDirs::setBase(m_base->path());
    }
    // Destroying the QTemporaryDir deletes the folder with its logs and files.
    void cleanup() { m_base.reset(); }

    // A row holds the helper's name, its argument, the queued answer and the expected box. Helpers
    // that return nothing have true in the result column, because messageBoxes starts from true
    // and leaves it alone for them.
    void messageBoxes_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<int>("answer");   // NoButton: left unanswered
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("result");
        // The flags are combined into plain ints so that the table can carry them in int columns.
        const int yesNo = QMessageBox::Yes | QMessageBox::No, okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        const int q = int(Prompt::Icon::Question), w = int(Prompt::Icon::Warning),
                  i = int(Prompt::Icon::Information), e = int(Prompt::Icon::Critical);
        const QString t = QStringLiteral("Tessaly");
        QTest::newRow("AskYesNo yes") << "AskYesNo" << "继续吗？" << int(QMessageBox::Yes) << q << t << "继续吗？" << yesNo << true;
        QTest::newRow("AskYesNo no") << "AskYesNo" << "继续吗？" << int(QMessageBox::No) << q << t << "继续吗？" << yesNo << false;
        // The argument is only the item's name; the helper builds the question around it, so 千分尺
        // becomes 真的要删除：千分尺 吗？.
        QTest::newRow("ConfirmDelete") << "ConfirmDelete" << "千分尺" << int(QMessageBox::Yes) << q << t
                                       << "真的要删除：千分尺 吗？" << yesNo << true;
        QTest::newRow("AskOkCancel ok") << "AskOkCancel" << "覆盖吗？" << int(QMessageBox::Ok) << w << t << "覆盖吗？" << okCancel << true;
        // With no answer queued the result has to be false, the same as for Cancel: an unanswered
        // question must not count as consent.
        QTest::newRow("AskOkCancel default is Cancel") << "AskOkCancel" << "覆盖吗？" << int(QMessageBox::NoButton) << w << t
                                                       << "覆盖吗？" << okCancel << false;
        QTest::newRow("ShowInfo") << "ShowInfo" << "完成" << int(QMessageBox::NoButton) << i << t << "完成" << int(QMessageBox::Ok) << true;
        QTest::newRow("ShowWarning") << "ShowWarning" << "注意" << int(QMessageBox::NoButton) << w << t << "注意" << int(QMessageBox::Ok) << true;
        // The trailing colon of a form label is dropped and the rest is used twice: 仪器名称： gives
        // 仪器名称不能为空，请输入仪器名称！.
        QTest::newRow("WarnEmptyField") << "WarnEmptyField" << "仪器名称：" << int(QMessageBox::NoButton) << w << t
                                        << "仪器名称不能为空，请输入仪器名称！" << int(QMessageBox::Ok) << true;
        // The full-width letter, the ASCII colon and the blank all go, so "Ａ名称: " leaves 名称 for
        // both places in the sentence.
        QTest::newRow("WarnEmptyField full-width and ASCII dropped")
            << "WarnEmptyField" << "Ａ名称: " << int(QMessageBox::NoButton) << w << t
            << "名称不能为空，请输入名称！" << int(QMessageBox::Ok) << true;
        QTest::newRow("WarnDuplicateField") << "WarnDuplicateField" << "统一编号：" << int(QMessageBox::NoButton) << w << t
                                            << "已有相同统一编号，请重新输入！" << int(QMessageBox::Ok) << true;
        QTest::newRow("ShowError") << "ShowError" << "坏了" << int(QMessageBox::NoButton) << e << t << "坏了" << int(QMessageBox::Ok) << true;
        // The argument is empty because ShowSaveError and ShowDeleteError take none; their texts
        // are fixed.
        QTest::newRow("ShowSaveError") << "ShowSaveError" << "" << int(QMessageBox::NoButton) << e << t << "保存出错！" << int(QMessageBox::Ok) << true;
        QTest::newRow("ShowDeleteError") << "ShowDeleteError" << "" << int(QMessageBox::NoButton) << e << t << "删除出错！" << int(QMessageBox::Ok) << true;
        // This helper takes its title from the caller, so the row expects 提示 where the other rows
        // expect Tessaly.
        QTest::newRow("SystemMessageBox") << "SystemMessageBox" << "无法连接数据库！" << int(QMessageBox::NoButton) << i << "提示"
                                          << "无法连接数据库！" << int(QMessageBox::Ok) << true;
    }
    void messageBoxes()
    {
        QFETCH(QString, helper);
        QFETCH(QString, arg);
        QFETCH(int, answer);
        ScriptedPrompt prompt;
        // For NoButton nothing is queued, so these rows show what a helper does when the prompt
        // has no scripted answer.
        if (answer != QMessageBox::NoButton)
            prompt.button(QMessageBox::StandardButton(answer));
        // Keeps its value for the helpers without a return value, which matches their rows.
        bool result = true;
        if (helper == "AskYesNo") result = AskYesNo(arg);
        else if (helper == "ConfirmDelete") result = ConfirmDelete(arg);
        else if (helper == "AskOkCancel") result = AskOkCancel(arg);
        else if (helper == "ShowInfo") ShowInfo(arg);
        else if (helper == "ShowWarning") ShowWarning(arg);
        else if (helper == "WarnEmptyField") WarnEmptyField(arg);
        else if (helper == "WarnDuplicateField") WarnDuplicateField(arg);
        else if (helper == "ShowError") ShowError(arg);
        else if (helper == "ShowSaveError") ShowSaveError();
        else if (helper == "ShowDeleteError") ShowDeleteError();
        else if (helper == "SystemMessageBox") SystemMessageBox(arg, QStringLiteral("提示"));
        else QFAIL("unknown helper");

        // One helper call must make exactly one box. The check also has to precede first(), which
        // may not be called on an empty list.
        QCOMPARE(prompt.calls.size(), 1);
        const ScriptedPrompt::Call &c = prompt.calls.first();
        QCOMPARE(c.kind, QStringLiteral("message"));
        // QTEST compares with the named column of the current row, so the expected values are not
        // fetched above.
        QTEST(int(c.icon), "icon");
        QTEST(c.title, "title");
        QTEST(c.text, "text");
        QTEST(int(c.buttons), "buttons");
        QTEST(result, "result");
    }

    void messageFormsGoThroughPrompt()
    {
        ScriptedPrompt prompt;
        // Called before any answer is queued: the message form has just one way out, so its result
        // is not asked for.
        ShowMessageForm(1, QStringLiteral("用户名错误！"));
        // The answers are used up in order: the first ConfirmBox gets true, the second false.
        prompt.form(true).form(false);
        QVERIFY(ConfirmBox(QStringLiteral("确定要删除当前入库记录吗？")));
        QVERIFY(!ConfirmBox(QStringLiteral("数据已更改，是/否保存？")));
        QCOMPARE(prompt.calls.size(), 3);
        QCOMPARE(prompt.calls[0].kind, QStringLiteral("form"));
        QCOMPARE(prompt.calls[0].formKind, 1);
        QCOMPARE(prompt.calls[0].text, QStringLiteral("用户名错误！"));
        // A confirmation has no message kind, and the recorded call has -1 in that place.
        QCOMPARE(prompt.calls[1].formKind, -1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    void showMessageFormKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("1 is information") << 1 << "信息：";
        QTest::newRow("2 is error") << 2 << "错误：";
        // Kind 0 shows that the error label is not tied to the value 2; of the three kinds tested,
        // just 1 gives the information label.
        QTest::newRow("0 is error") << 0 << "错误：";
    }
    void showMessageFormKind()
    {
        QFETCH(int, kind);
        TForm_ShowMessage f;
        f.setMessage(kind, QStringLiteral("密码错误！"));
        QCOMPARE(f.objectName(), QStringLiteral("TForm_ShowMessage"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessaly"));
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(f.windowFlags() & Qt::WindowCloseButtonHint));
        // The lookup goes by object name, so renaming a label in the form makes findChild return
        // null and the check below fails.
        auto *labelKind = f.findChild<QLabel *>(QStringLiteral("Label_Kind"));
        auto *labelTip = f.findChild<QLabel *>(QStringLiteral("Label_Tip"));
        QVERIFY(labelKind && labelTip);
        QTEST(labelKind->text(), "label");
        QCOMPARE(labelTip->text(), QStringLiteral("密码错误！"));
        QVERIFY(labelTip->wordWrap());
        QVERIFY(labelTip->alignment() & Qt::AlignHCenter);

        // Enter closes it with OK.
        f.show();
        // show() does not block as exec() would, so the key can be sent from here, and result()
        // can still be read after the form has closed.
        QTest::keyClick(&f, Qt::Key_Return);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    // The key decides, not the button that has it: Enter accepts even on Cancel and Esc rejects
    // even on OK. A mouse click follows the button it hits.
    void confirmFormKeys_data()
    {
        QTest::addColumn<int>("key");          // 0: a mouse click
        QTest::addColumn<QString>("target");   // the widget that gets the key or click
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Esc on the default Cancel") << int(Qt::Key_Escape) << "Btn_Cancel" << false;
        QTest::newRow("Enter on the default Cancel answers OK") << int(Qt::Key_Return) << "Btn_Cancel" << true;
        QTest::newRow("keypad Enter on Cancel") << int(Qt::Key_Enter) << "Btn_Cancel" << true;
        QTest::newRow("Esc on OK") << int(Qt::Key_Escape) << "Btn_OK" << false;
        QTest::newRow("Enter on the form") << int(Qt::Key_Return) << "form" << true;
        QTest::newRow("click OK") << 0 << "Btn_OK" << true;
        QTest::newRow("click Cancel") << 0 << "Btn_Cancel" << false;
    }
    void confirmFormKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, target);
        TForm_MessageBox f;
        f.setText(QStringLiteral("确定要删除吗？"));
        QCOMPARE(f.objectName(), QStringLiteral("TForm_MessageBox"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessaly"));
        auto *cancel = f.findChild<QPushButton *>(QStringLiteral("Btn_Cancel"));
        // In a plain QDialog, Enter on a default Cancel button would press Cancel. The rows that
        // expect OK there need the form to handle the key itself.
        QVERIFY(cancel && cancel->isDefault());
        QVERIFY(f.findChild<QLabel *>(QStringLiteral("Label_Tip")));
        f.show();
        // "form" sends the key to the dialog itself, other targets are button names. A name that
        // matches no button gives null and fails in the next check.
        QWidget *w = target == "form" ? static_cast<QWidget *>(&f) : f.findChild<QPushButton *>(target);
        QVERIFY(w);
        // Key 0 marks the click rows, which go to the same widget with the left mouse button.
        if (key)
            QTest::keyClick(w, Qt::Key(key));
        else
            QTest::mouseClick(w, Qt::LeftButton);
        QVERIFY2(!f.isVisible(), "the form did not close");
        QTEST(f.result() == QDialog::Accepted, "accepted");
    }

    // The production prompt shows the real forms once they are registered.
    void registeredFormsShowForReal()
    {
        RegisterMessageForms();
        QString kindSeen;
        // Capturing by reference works because the callback runs inside ShowMessageForm, which
        // does not return until the form is closed.
        whenModal([&](QWidget *w) {
            // If another form comes up, kindSeen stays empty and the comparison below fails. The
            // key is sent in either case, so that the modal loop ends and the test does not hang.
            if (auto *f = qobject_cast<TForm_ShowMessage *>(w))
                kindSeen = f->Label_Kind->text();
            QTest::keyClick(w, Qt::Key_Return);
        });
        ShowMessageForm(2, QStringLiteral("删除出错！"));
        QCOMPARE(kindSeen, QStringLiteral("错误："));

        QString tipSeen;
        whenModal([&](QWidget *w) {
            if (auto *f = qobject_cast<TForm_MessageBox *>(w))
                tipSeen = f->Label_Tip->text();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(!ConfirmBox(QStringLiteral("数据已更改，是/否保存？")));
        QCOMPARE(tipSeen, QStringLiteral("数据已更改，是/否保存？"));

        // The same form answered with Enter must give true, the counterpart of the Esc case above.
        whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
        QVERIFY(ConfirmBox(QStringLiteral("确定？")));
    }

    void dailyLogFileAndLines()
    {
        ScriptedPrompt prompt;
        // The log stamp has whole seconds while the clock has milliseconds. An entry written at
        // 12:00:00.700 reads 12:00:00, which would lie before a start time of 12:00:00.650 without
        // the second of slack.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        WriteDailyLog(QStringLiteral("无法连接数据库！"));
        WriteDailyLog(QStringLiteral("first\r\nsecond"));
        QVERIFY(prompt.calls.isEmpty());
        QVERIFY2(QFile::exists(todaysLog()), qPrintable(todaysLog()));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 2);
        // Captures the stamp and the text on either side of the tab that separates them in an
        // entry.
        const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\t(.*)$"));
        const auto m1 = re.match(lines[0]), m2 = re.match(lines[1]);
        QVERIFY2(m1.hasMatch(), qPrintable(lines[0]));
        QCOMPARE(m1.captured(2), QStringLiteral("无法连接数据库！"));
        // written in the old code page, as an "ANSI" file
        QVERIFY(readFile(todaysLog()).contains(toGbk(QStringLiteral("\t无法连接数据库！\n"))));
        // The UTF-8 bytes of the same word must be absent, which together with the check above
        // settles the encoding.
        QVERIFY(!readFile(todaysLog()).contains(QStringLiteral("无法").toUtf8()));
        const QDateTime at = QDateTime::fromString(m1.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(at >= before && at <= QDateTime::currentDateTime().addSecs(1));
        // a message with line breaks stays one entry
        QVERIFY(m2.hasMatch());
        QCOMPARE(m2.captured(2), QStringLiteral("first second"));
    }

    void dailyLogFailures()
    {
        ScriptedPrompt prompt;
        // "log" cannot be a folder: the box, no entry, no abort.
        QVERIFY(writeFile(AppDirs::file(QStringLiteral("log"))));
        WriteDailyLog(QStringLiteral("a"));
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls[0].text, QStringLiteral("建立日志文件夹失败！"));
        QCOMPARE(prompt.calls[0].title, QStringLiteral("提示"));
        QCOMPARE(prompt.calls[0].icon, Prompt::Icon::Information);

        // The day's file cannot be written: the box and a silent abort of the caller.
        QVERIFY(QFile::remove(AppDirs::file(QStringLiteral("log"))));
        // A folder in the place of the log file makes opening it for writing fail whatever the
        // account's rights are, which permission bits would not do for root. mkpath creates the
        // parent "log" folder too.
        QVERIFY(QDir().mkpath(todaysLog()));
        // Drops the box of the first half, so that calls[0] below belongs to the second.
        prompt.clear();
        bool aborted = false;
        // Other exception types are not caught here, so the test would fail on them instead of
        // taking them for the silent abort.
        try {
            WriteDailyLog(QStringLiteral("b"));
        } catch (const SilentAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("写日志文件出错！")});
        QCOMPARE(prompt.calls[0].title, QStringLiteral("提示"));
    }

    // Builds a tree with the awkward cases: a read-only file, a folder without write permission,
    // hidden and nested files, and links to a file, a folder and nothing. Everything in it must go
    // while the root and the link targets stay.
    void clearFolderTreeKeepsFolderAndLinkTargets()
    {
        ScriptedPrompt prompt;
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("temp"));
        const QString outside = tmp.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(root + "/sub/deeper") && QDir().mkpath(root + "/ro") && QDir().mkpath(outside + "/dir"));
        QVERIFY(writeFile(outside + "/target.txt", "keep") && writeFile(outside + "/dir/keep.txt", "keep"));
        QVERIFY(writeFile(root + "/readonly.txt") && writeFile(root + "/.hidden") && writeFile(root + "/sub/inner.txt")
                && writeFile(root + "/sub/deeper/x.doc") && writeFile(root + "/ro/in.txt"));
        QVERIFY(QFile::setPermissions(root + "/readonly.txt", QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // Without write permission on the folder an ordinary user cannot remove in.txt, so the
        // clearing has to change the permission before it can empty the folder.
        QVERIFY(QFile::setPermissions(root + "/ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(QFile::link(outside + "/target.txt", root + "/link_file"));
        QVERIFY(QFile::link(outside + "/dir", root + "/link_dir"));
        QVERIFY(QFile::link(outside + "/dir", root + "/sub/link_dir2"));
        QVERIFY(QFile::link(outside + "/missing", root + "/dangling"));

        // The trailing slash is part of the test: the folder is named in this form and must itself
        // remain.
        ClearFolderTree(root + "/");

        QVERIFY(QFileInfo(root).isDir());
        // Hidden brings in .hidden, and System brings in dangling links, which QDir otherwise
        // leaves out. Without these filters, leftovers of both sorts would go unnoticed.
        const QStringList left =
            QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
        QCOMPARE(readFile(outside + "/target.txt"), QByteArray("keep"));
        QCOMPARE(readFile(outside + "/dir/keep.txt"), QByteArray("keep"));
        QVERIFY(!QFile::exists(todaysLog()));   // nothing failed, nothing logged
        QVERIFY(prompt.calls.isEmpty());

        // A folder that is itself a link is not followed; an empty name is not the working folder.
        QVERIFY(QFile::link(outside, tmp.filePath(QStringLiteral("linked"))));
        ClearFolderTree(tmp.filePath(QStringLiteral("linked")));
        QCOMPARE(readFile(outside + "/target.txt"), QByteArray("keep"));
        const QString cwd = QDir::currentPath();
        // The working folder is moved to one that has something to lose: if an empty name were
        // taken as ".", target.txt would disappear. The old folder is restored before the
        // comparison, so a mismatch there does not leave later tests in a deleted folder.
        QVERIFY(QDir::setCurrent(outside));
        ClearFolderTree(QString());
        QVERIFY(QDir::setCurrent(cwd));
        QCOMPARE(readFile(outside + "/target.txt"), QByteArray("keep"));
    }

    // The expected rule: keep what follows the last slash or backslash, drop control characters,
    // trim blanks at the ends, and use "file" when nothing or nothing but dots is left.
    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("parent steps") << "../../x" << "x";
        QTest::newRow("slash") << "a/b" << "b";
        QTest::newRow("backslash") << "a\\b" << "b";
        // The backslash separates on every platform, so a Windows path loses its folders on Linux
        // too.
        QTest::newRow("windows path") << "C:\\Windows\\规程.doc" << "规程.doc";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("control chars") << QStringLiteral("na\u0001me\n\t.txt") << "name.txt";
        QTest::newRow("C1 and DEL") << QStringLiteral("x\u0085y\u007f.pdf") << "xy.pdf";
        QTest::newRow("dot dot") << ".." << "file";
        QTest::newRow("dot") << "." << "file";
        QTest::newRow("dots after a slash") << "a/..." << "file";
        QTest::newRow("empty") << "" << "file";
        // The name is not empty at the start; it becomes so when the control characters go, so the
        // test for emptiness has to come after that step.
        QTest::newRow("only controls") << QStringLiteral("\u0001\u0002") << "file";
        // The part after the last slash is empty, and "file" is used rather than going back to
        // "dir".
        QTest::newRow("trailing slash") << "dir/" << "file";
        QTest::newRow("plain name kept") << "检定证书 2024.pdf" << "检定证书 2024.pdf";
        QTest::newRow("inner dots kept") << "a..b.txt" << "a..b.txt";
        QTest::newRow("edges trimmed") << "  x.xls " << "x.xls";
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QTEST(SafeFile::safeName(name), "safe");
    }

    // A taken name gets a number in brackets before its extension, starting at 2 and rising until
    // the path is free: a.txt, a (2).txt, a (3).txt.
    void uniqueFilePath()
    {
        QTemporaryDir tmp;
        const QString d = tmp.path();
        QCOMPARE(SafeFile::uniquePath(d, "a.txt"), d + "/a.txt");
        QVERIFY(writeFile(d + "/a.txt"));
        QCOMPARE(SafeFile::uniquePath(d, "a.txt"), d + "/a (2).txt");
        QVERIFY(writeFile(d + "/a (2).txt"));
        // A slash at the end of the folder must not appear twice in the result.
        QCOMPARE(SafeFile::uniquePath(d + "/", "a.txt"), d + "/a (3).txt");
        QVERIFY(writeFile(d + "/noext") && writeFile(d + "/.profile"));
        QCOMPARE(SafeFile::uniquePath(d, "noext"), d + "/noext (2)");
        // The leading dot does not start an extension, so the number goes at the end and not in
        // front of ".profile".
        QCOMPARE(SafeFile::uniquePath(d, ".profile"), d + "/.profile (2)");
        // QFile::exists follows a link and answers false when the target is missing, so it would
        // call b.txt free although the name is in use.
        QVERIFY(QFile::link(d + "/nowhere", d + "/b.txt"));   // dangling link is taken
        QCOMPARE(SafeFile::uniquePath(d, "b.txt"), d + "/b (2).txt");
        // The name is reduced to its last part first, which keeps the result inside the given
        // folder.
        QCOMPARE(SafeFile::uniquePath(d, "../../c.txt"), d + "/c.txt");
    }

    void writeFileNoExec()
    {
        QTemporaryDir tmp;
        // Covers the execute bits of owner, current user, group and others; the checks pass when
        // none of them is set.
        const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ExeUser;
        const QString p = tmp.filePath("new.doc");
        QVERIFY(SafeFile::writeNoExec(p, "abc"));
        QCOMPARE(readFile(p), QByteArray("abc"));
        QVERIFY(!(QFile::permissions(p) & exec));

        const QString script = tmp.filePath("run.sh");
        QVERIFY(writeFile(script, "old"));
        // Opening an existing file for writing keeps its permissions, so new content alone would
        // leave the script executable. The bits have to be taken away explicitly.
        QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | exec));
        QVERIFY(SafeFile::writeNoExec(script, "new"));
        QCOMPARE(readFile(script), QByteArray("new"));
        QVERIFY(!(QFile::permissions(script) & exec));

        // a link at the path is replaced; its target stays as it was
        const QString target = tmp.filePath("target.txt"), link = tmp.filePath("link.txt");
        QVERIFY(writeFile(target, "keep") && QFile::link(target, link));
        QVERIFY(SafeFile::writeNoExec(link, "written"));
        QCOMPARE(readFile(target), QByteArray("keep"));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readFile(link), QByteArray("written"));

        // Missing folders are not created on the way; the write reports false.
        QVERIFY(!SafeFile::writeNoExec(tmp.filePath("no/such/folder/x.txt"), "x"));
    }

    // ShowMDIChild returns true when it made a window and false when it brought back one that was
    // open; the caller's variable points to the window in both cases.
    void showMdiChild()
    {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        SetMdiArea(&area);

        // ChildB is opened first on purpose. If the lookup accepted anything castable to ChildA,
        // the request for a ChildA below would return this window instead of making one.
        ChildB *b = nullptr;
        QVERIFY(ShowMDIChild(b));
        ChildA *a = nullptr;
        QVERIFY2(ShowMDIChild(a), "a subclass window must not satisfy its parent class");
        QVERIFY(a && static_cast<QWidget *>(a) != static_cast<QWidget *>(b));
        QCOMPARE(area.subWindowList().size(), 2);
        QCOMPARE(area.subWindowList().last()->windowTitle(), QStringLiteral("甲窗口"));

        // the second request brings the first one back
        QMdiSubWindow *subA = qobject_cast<QMdiSubWindow *>(a->parentWidget());
        QVERIFY(subA);
        // Minimized so that bringing it back has to restore the window as well as activate it.
        subA->showMinimized();
        ChildA *again = nullptr;
        QVERIFY(!ShowMDIChild(again));
        QCOMPARE(again, a);
        QCOMPARE(area.subWindowList().size(), 2);
        QVERIFY(!subA->isMinimized());
        QCOMPARE(area.activeSubWindow(), subA);
        ChildB *b2 = nullptr;
        QVERIFY(!ShowMDIChild(b2));
        QCOMPARE(b2, b);

        // a maker is used, and the variable is set before the window is shown
        QVERIFY(ShowMDIChild<ChildC>(g_childC, [] {
            auto *c = new ChildC;
            // The name shows that the window came from this maker and not from a default
            // construction inside ShowMDIChild.
            c->setObjectName(QStringLiteral("made"));
            return c;
        }));
        QCOMPARE(g_childC->objectName(), QStringLiteral("made"));
        QVERIFY(g_childC->varWasSetWhenShown);

        // a closed window frees itself, and the next request makes a new one
        QPointer<ChildA> gone(a);
        subA->close();
        // The closed window is deleted through a posted event. No event loop runs here, so the
        // deferred deletes are delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        // The ChildB and ChildC windows are left.
        QCOMPARE(area.subWindowList().size(), 2);
        // The variable still holds the old window's address at this point, and the request must
        // make a new window all the same.
        QVERIFY(ShowMDIChild(a));
        // The area is a local variable, so it is withdrawn before it is destroyed at the end of
        // this function.
        SetMdiArea(nullptr);
    }

    // The values depend on the machine, so their form and order are checked. A MAC may be empty;
    // otherwise it is six pairs of upper-case hex digits joined by hyphens.
    void hostInfo()
    {
        const QString mac = GetAdapterMAC();
        if (!mac.isEmpty())
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$")).match(mac).hasMatch(),
                     qPrintable(mac));
        bool loopbackSeen = false;
        for (const QString &ip : GetLocalIPList()) {
            QHostAddress a;
            QVERIFY2(a.setAddress(ip) && a.protocol() == QAbstractSocket::IPv4Protocol, qPrintable(ip));
            // Once a loopback address has been seen, each later one must be loopback too. Callers
            // that take the first entry thus get a real address whenever the list has one.
            QVERIFY2(!(loopbackSeen && !a.isLoopback()), "a loopback address stands before a real one");
            loopbackSeen = loopbackSeen || a.isLoopback();
        }
    }

    // The shown and logged texts are separate columns because they differ for a database error;
    // for an ordinary exception both are its own message.
    void guardCatches_data()
    {
        QTest::addColumn<QString>("throws");
        QTest::addColumn<QString>("shown");   // empty: nothing shown, nothing logged
        QTest::addColumn<QString>("logged");
        QTest::newRow("nothing") << "none" << "" << "";
        QTest::newRow("silent abort") << "silent" << "" << "";
        QTest::newRow("exception") << "runtime" << "数据不完整" << "数据不完整";
        // The box says it in words; the driver's text and the SQL go to the log only.
        QTest::newRow("database error") << "db" << "数据库出错，操作没有完成（详细原因见错误日志）。"
                                        << QString::fromStdString(DbError("no such table: X", "1", "SELECT 1").what());
    }
    void guardCatches()
    {
        QFETCH(QString, throws);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        ScriptedPrompt prompt;
        // Shows that the guarded action ran, even in the rows where nothing else is to be seen.
        bool ran = false;
        guard(nullptr, [&] {
            ran = true;
            if (throws == "silent") throw SilentAbort();
            if (throws == "runtime") throw std::runtime_error("数据不完整");
            if (throws == "db") throw DbError("no such table: X", "1", "SELECT 1");
        });
        QVERIFY(ran);
        if (shown.isEmpty()) {
            QVERIFY(prompt.calls.isEmpty());
            // Holds because init gave this row a base folder without a log.
            QVERIFY(!QFile::exists(todaysLog()));
            return;
        }
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls[0].icon, Prompt::Icon::Critical);
        QCOMPARE(prompt.calls[0].title, QStringLiteral("Tessaly"));
        QCOMPARE(prompt.calls[0].text, shown);
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        // The entry starts with a time that is not known here, so the comparison covers the tab
        // and what follows it.
        QVERIFY(lines[0].endsWith(QLatin1Char('\t') + logged));
    }

    // An exception that no guard caught must end in the application's event delivery: a box for an
    // ordinary one, nothing for SilentAbort, and the program goes on.
    void applicationIsTheLastNet()
    {
        ScriptedPrompt prompt;
        Thrower t;
        QEvent e1(QEvent::User);
        // sendEvent passes through the application's notify, where the exception is caught; the
        // event then counts as not handled.
        QVERIFY(!QCoreApplication::sendEvent(&t, &e1));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("事件处理出错")});
        t.silent = true;
        QEvent e2(QEvent::User);
        QCoreApplication::sendEvent(&t, &e2);
        // Still the one box from the first event, so the silent abort added none.
        QCOMPARE(prompt.calls.size(), 1);
    }

    // The prints head with the name of the first configuration row: empty without a row or a
    // name, the name as stored otherwise.
    void configuredCompanyName_data() { TestDb::addBackends(); }
    void configuredCompanyName()
    {
        TESSALY_OPEN_DB(db);
        QCOMPARE(ConfiguredCompanyName(), QString());
        // The row leaves CompanyName unset, and the result must be an empty string just as with no
        // row at all.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (SoftName) VALUES ('Tessaly')"));
        QCOMPARE(ConfiguredCompanyName(), QString());
        // The quote and the brackets have a meaning in SQL text. Bound as a parameter they are
        // stored as they are and must come back unchanged.
        Sql::execute(QStringLiteral("UPDATE S_UIConfigure SET CompanyName = :c"), {{":c", QStringLiteral("计量'中心[x]")}});
        // A second row with another name shows that the first row is the one that counts.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName) VALUES ('second')"));
        QCOMPARE(ConfiguredCompanyName(), QStringLiteral("计量'中心[x]"));
    }
};

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget is made, and it has to outlive the tests.
    TessalyApplication app(argc, argv);
    TstSysFunctions t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sysfunctions.moc"
