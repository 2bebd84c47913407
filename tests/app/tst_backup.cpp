#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/JiChu_Base_Frm.h"
#include "data/DbOperation.h"
#include "data/Sql.h"
#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSqlQuery>
#include <QtTest>

namespace {
void addDepartment(const QString &name)
{
    Sql::execute(QStringLiteral("INSERT INTO J_ShiYongBuMen (BuMenMingCheng) VALUES (:n)"), {{":n", name}});
}

QStringList column(const QString &sql)
{
    QStringList out;
    Sql q;
    q.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList departments() { return column(QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenMingCheng")); }
QStringList bodies() { return column(QStringLiteral("SELECT MingCheng FROM J_JianDingDanWei ORDER BY MingCheng")); }

QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

QString dailyLog(const QString &base)
{
    QFile f(base + QStringLiteral("/log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

const ScriptedPrompt::Call *callOf(const ScriptedPrompt &prompt, const char *kind)
{
    for (const ScriptedPrompt::Call &c : prompt.calls)
        if (c.kind == QLatin1String(kind))
            return &c;
    return nullptr;
}

// Types into the grid's cell as its editor takes it, then Enter.
bool typeInCell(DataGrid *g, int row, const QString &field, const QString &text)
{
    QTableView *v = g->view();
    v->setCurrentIndex(g->model()->index(row, g->model()->columnOf(field)));
    v->edit(v->currentIndex());
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : v->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return false;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits queued
    return true;
}

// Opens 检定单位 from the menu and types a new body's name into a new row, left unsaved.
TJiChu_Base_Form *editorWithNewRow(TForm_Main &w, const QString &name)
{
    w.action(QStringLiteral("N_JianDingDanWei"))->trigger();
    auto *e = qobject_cast<TJiChu_Base_Form *>(w.mdiArea()->activeSubWindow()->widget());
    click(e, "SpB_Insert");
    if (!typeInCell(e->DBG_Edit(), e->DSet_Edit()->recNo(), QStringLiteral("MingCheng"), name))
        return nullptr;
    return e;
}

// Shows the main window, whose login comes up by itself, and signs in as Admin.
bool showLoggedIn(TForm_Main &w, ScriptedPrompt &prompt)
{
    prompt.dialog(loginAdmin());
    QSignalSpy done(&w, &TForm_Main::firstLoginDone);
    w.show();
    return done.wait(5000) && done.first().first().toBool();
}

const QString stamp = QStringLiteral("\\d{4}年\\d\\d月\\d\\d日 \\d\\d时\\d\\d分\\d\\d秒\\.bak");
}

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }
    void cleanup() { DbOperation::setLockTimeout(5000); }

    // 备份数据 proposes the everyday name in Backup/ (made for its owner alone); a name typed
    // without an extension gets .bak; the backup is made and said so.
    void backupFromMenu_data() { TestDb::addBackends(); }
    void backupFromMenu()
    {
        TESSALY_OPEN_OWN_DB(db);
        addDepartment(S("计量室"));
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        prompt.clear();
        const QString folder = db.baseDir() + QStringLiteral("/Backup/");
        prompt.file(folder + S("三月"));
        prompt.button(QMessageBox::Ok);
        QVERIFY(w.action(QStringLiteral("N_Backup"))->isEnabled());
        w.action(QStringLiteral("N_Backup"))->trigger();

        const ScriptedPrompt::Call *save = callOf(prompt, "saveFile");
        QVERIFY(save);
        QCOMPARE(save->text, QStringLiteral("*.bak"));
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(folder) + S("Ver6\\.5日常备份_") + stamp + '$')
                     .match(save->dir).hasMatch(),
                 qPrintable(save->dir));
        QCOMPARE(prompt.texts(), QStringList{S("数据库备份成功！")});
        QCOMPARE(prompt.unexpected, QStringList());
        QCOMPARE(filesIn(folder), QStringList{S("三月.bak")});
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
        QVERIFY(DbOperation::checkBackup(db.spec(), folder + S("三月.bak")).ok());
    }

    // 还原数据: the question, the open windows closed (their save lands in the safety backup),
    // the safety backup, the file, the restore, and the program ends without asking. The
    // database holds the backup's rows.
    void restoreFromMenu_data() { TestDb::addBackends(); }
    void restoreFromMenu()
    {
        TESSALY_OPEN_OWN_DB(db);
        addDepartment(S("备份时"));
        const QString folder = db.baseDir() + QStringLiteral("/Backup/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(DbOperation::backup(db.spec(), folder + QStringLiteral("old.bak")).ok());
        Sql::execute(S("UPDATE J_ShiYongBuMen SET BuMenMingCheng = '还原前'"));

        TForm_Main w;
        ScriptedPrompt prompt;
        QVERIFY(showLoggedIn(w, prompt));
        QVERIFY(w.confirmExit());
        TJiChu_Base_Form *editor = editorWithNewRow(w, QStringLiteral("Lab A"));
        QVERIFY(editor);
        prompt.clear();
        prompt.button(QMessageBox::Yes);              // 还原？
        prompt.form(true);                            // the editor: save the row
        prompt.button(QMessageBox::Ok);               // 即将进行数据库备份！
        prompt.file(folder + QStringLiteral("safety.bak"));
        prompt.file(folder + QStringLiteral("old.bak"));
        prompt.button(QMessageBox::Ok);               // done
        w.action(QStringLiteral("N_Restore"))->trigger();

        QCOMPARE(prompt.texts(), QStringList({S("是否确定真的要还原数据库吗？"), S("数据已更改,是/否要保存"), S("即将进行数据库备份！"),
                                              S("数据库还原成功！程序将退出，请重新启动。")}));
        QCOMPARE(prompt.unexpected, QStringList());
        const ScriptedPrompt::Call *save = callOf(prompt, "saveFile");
        QVERIFY(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(folder) + S("Ver6\\.5还原数据前备份_") + stamp + '$')
                    .match(save->dir).hasMatch());
        const ScriptedPrompt::Call *open = callOf(prompt, "openFile");
        QCOMPARE(open->dir, folder);
        QCOMPARE(open->text, QStringLiteral("*.bak"));
        QVERIFY(!w.isVisible());
        QVERIFY(!w.confirmExit());
        QCOMPARE(departments(), QStringList{S("备份时")});
        QCOMPARE(bodies(), QStringList());

        // The safety backup holds what was there, the row the editor saved on closing among it.
        QVERIFY(DbOperation::restore(db.spec(), folder + QStringLiteral("safety.bak")).ok());
        QCOMPARE(departments(), QStringList{S("还原前")});
        QCOMPARE(bodies(), QStringList{QStringLiteral("Lab A")});
    }

    // A window that stays open (its save failed, the input is kept) stops the restore before
    // any backup; answered No at the first question, nothing happens at all; a cancelled safety
    // backup stops it before the file is asked for.
    void restoreStops()
    {
        TestDb db;
        QVERIFY(db.ok());
        Sql::execute(QStringLiteral("INSERT INTO J_JianDingDanWei (MingCheng) VALUES ('Lab A')"));
        TForm_Main w;
        ScriptedPrompt prompt;
        QVERIFY(showLoggedIn(w, prompt));
        QVERIFY(editorWithNewRow(w, QStringLiteral("Lab A")));
        prompt.clear();
        prompt.button(QMessageBox::No);
        w.action(QStringLiteral("N_Restore"))->trigger();
        QCOMPARE(prompt.texts(), QStringList{S("是否确定真的要还原数据库吗？")});
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);

        prompt.clear();
        prompt.button(QMessageBox::Yes);
        prompt.form(true);   // save: a body of that name is there already
        w.action(QStringLiteral("N_Restore"))->trigger();
        QCOMPARE(prompt.texts(), QStringList({S("是否确定真的要还原数据库吗？"), S("数据已更改,是/否要保存"), S("该检定单位已存在,请重新输入!")}));
        QVERIFY(!callOf(prompt, "saveFile"));
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(filesIn(db.baseDir() + QStringLiteral("/Backup")), QStringList());

        // Once the windows are closed, a cancelled safety backup stops it too.
        click(child<TJiChu_Base_Form>(&w, "TJianDingDanWei_Form"), "SpB_Cancel");
        prompt.clear();
        prompt.button(QMessageBox::Yes);
        prompt.button(QMessageBox::Ok);
        prompt.file(QString());
        w.action(QStringLiteral("N_Restore"))->trigger();
        QCOMPARE(prompt.texts(), QStringList({S("是否确定真的要还原数据库吗？"), S("即将进行数据库备份！")}));
        QCOMPARE(w.mdiArea()->subWindowList().size(), 0);
        QVERIFY(!callOf(prompt, "openFile"));
        QCOMPARE(filesIn(db.baseDir() + QStringLiteral("/Backup")), QStringList());
        QCOMPARE(prompt.unexpected, QStringList());
    }

    // A failed backup says so with the tool's own text, in the box and the daily log; the
    // password reaches pg_dump only through its environment and is shown and logged nowhere.
    void failedBackupKeepsPasswordSecret()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        OwnDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        ConnectionSpec spec = db.spec();
        const QString password = QStringLiteral("Geheim-7391");
        spec.password = password;
        Db::open(spec);

        // A pg_dump that notes how it was called and fails.
        QTemporaryDir bin;
        const QString seen = bin.filePath(QStringLiteral("seen"));
        QFile tool(bin.filePath(QStringLiteral("pg_dump")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\necho \"PGPASSWORD=$PGPASSWORD\" >> '%1'\n"
                                  "echo 'pg_dump: error: server version: 99.0; pg_dump version: 15.0' >&2\n"
                                  "echo 'pg_dump: detail: aborting because of server version mismatch' >&2\nexit 1\n")
                       .arg(seen)
                       .toUtf8());
        tool.close();
        QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        prompt.clear();
        const QString folder = db.baseDir() + QStringLiteral("/Backup/");
        prompt.file(folder + QStringLiteral("x.bak"));
        prompt.button(QMessageBox::Ok);
        w.action(QStringLiteral("N_Backup"))->trigger();

        const QString text = S("数据库备份失败！\npg_dump: error: server version: 99.0; pg_dump version: 15.0\n"
                               "pg_dump: detail: aborting because of server version mismatch");
        QCOMPARE(prompt.texts(), QStringList{text});
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Critical);
        QVERIFY(dailyLog(db.baseDir()).contains(S("pg_dump: detail: aborting because of server version mismatch")));
        QVERIFY(!dailyLog(db.baseDir()).contains(password));
        QCOMPARE(filesIn(folder), QStringList());
        QFile f(seen);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.last(), QStringLiteral("PGPASSWORD=") + password);
        for (const QString &arg : lines.mid(0, lines.size() - 1))
            QVERIFY2(!arg.contains(password), qPrintable(arg));
        QVERIFY(lines.contains(QStringLiteral("--format=custom")));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
