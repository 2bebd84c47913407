#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "admin/ABOUT_Frm.h"
#include "admin/Login_Frm.h"
#include "admin/Sys_UIConfigure_Frm.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/PasswordHash.h"
#include "core/Scramble.h"
#include "data/Sql.h"
#include "platform/AppDirs.h"
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

namespace {
using Attempt = std::pair<QString, QString>;

// Drives the real login dialog: types each account/password pair and presses 登 录 while the
// dialog stays open.
ScriptedPrompt::DialogHandler login(QList<Attempt> attempts)
{
    return [attempts](QDialog *d) {
        for (const Attempt &a : attempts) {
            if (!d->isVisible())
                break;
            d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"))->setEditText(a.first);
            d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"))->setText(a.second);
            d->findChild<QPushButton *>(QStringLiteral("GBtn_Login"))->click();
        }
        return d->result();
    };
}

void addUser(int id, const QString &account, const QString &pass, int state, const QList<int> &privileges)
{
    Sql::execute(QStringLiteral("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) "
                                "VALUES (:id, :a, :a2, :p, :s, :c)"),
                 {{":id", id}, {":a", account}, {":a2", account}, {":p", pass}, {":s", state}, {":c", false}});
    for (int p : privileges)
        Sql::execute(QStringLiteral("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (:u, :p)"),
                     {{":u", id}, {":p", p}});
}

bool enabled(TForm_Main &w, const QString &name)
{
    if (QMenu *m = w.menu(name))
        return m->menuAction()->isEnabled();
    QAction *a = w.action(name);
    if (!a)
        a = w.findChild<QAction *>(name);
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a->isEnabled();
}

// Every menu target gets a stand-in opener, so that only privileges decide the states.
void registerStandIns()
{
    for (const auto &item : TForm_Main::itemTable())
        if (!Openers::has(item.target))
            Openers::add(item.target, [](TForm_Main *) {});
}
}

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }

    // The real start-up on a fresh base folder: the database is made, the login dialog opens by
    // itself, Admin logs in with the empty password and the window shows who is working.
    void startUpAndLogin()
    {
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        ScriptedPrompt prompt;
        prompt.dialog(login({{QStringLiteral("Admin"), QString()}}));
        {
            TForm_Main w;
            QVERIFY(w.startUp());
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Data/tessaly.db"))));
            QSignalSpy done(&w, &TForm_Main::firstLoginDone);
            w.show();
            QVERIFY(done.wait(5000));
            QCOMPARE(done.first().first().toBool(), true);
            QCOMPARE(prompt.calls.first().text, QStringLiteral("TLogin_Form"));
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel_Operator"))->text(), QStringLiteral("操作员：Admin"));
            QCOMPARE(CurrentZhangHao(), QStringLiteral("Admin"));
            QCOMPARE(CurCaoZuoYuan.UserID, 1);
            QVERIFY(enabled(w, QStringLiteral("N_XiTongGuanLi")));
            QVERIFY(enabled(w, QStringLiteral("N_UIConfigure")));
            QVERIFY(w.confirmExit());
            QVERIFY(AllowEdit);
            QVERIFY(w.findChild<QLabel *>(QStringLiteral("ImageMain")));
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabSoftName"))->text(), QStringLiteral("Tessaly V6.5"));
            QVERIFY(w.findChild<QLabel *>(QStringLiteral("LabCompanyName"))->isHidden());
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}年\\d{1,2}月\\d{1,2}日 \\d\\d:\\d\\d:\\d\\d$"))
                        .match(w.findChild<QLabel *>(QStringLiteral("StatusPanel_Clock"))->text()).hasMatch());
            // The empty legacy password was replaced by a hash at this first good login.
            QVERIFY(IsPasswordHash(Sql::scalar(QStringLiteral("SELECT UserPass FROM Sys_Users WHERE UserID = 1")).toString()));

            // Closing asks once a user is logged in; Cancel keeps the window.
            prompt.form(false);
            QVERIFY(!w.close());
            QCOMPARE(prompt.lastText(), QStringLiteral("确认退出系统？"));
            prompt.form(true);
            QVERIFY(w.close());
        }
        Db::close();
    }

    void abandonedFirstLoginEndsWithoutQuestion()
    {
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("GBtn_Cancel"))->click(); return d->result(); });
        TForm_Main w;
        QVERIFY(w.startUp());
        QSignalSpy done(&w, &TForm_Main::firstLoginDone);
        w.show();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(!w.isVisible());
        QCOMPARE(prompt.texts(), QStringList());
        Db::close();
    }

    void connectionFailureEnds()
    {
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        QFile f(dir.filePath(QStringLiteral("ConfigParam.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[DataBaseConnect]\r\nDatabaseType=0\r\nDatabasePath=/nonexistent/x.db\r\n");
        f.close();
        ScriptedPrompt prompt;
        TForm_Main w;
        QVERIFY(!w.startUp());
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("无法连接数据库！")});
        QFile log(dir.filePath(QStringLiteral("log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("无法连接数据库！")));
    }

    void attempts_data()
    {
        QTest::addColumn<QStringList>("passwords");   // "~x": press on the suspended account
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QStringList>("texts");
        const QString wrong = QStringLiteral("密码错误！");
        const QString susp = QStringLiteral("该用户暂停使用,请与管理员联系！");
        QTest::newRow("three wrong, then right") << QStringList{"a", "b", "c", "pw"} << true << false
                                                 << QStringList{wrong, wrong, wrong};
        QTest::newRow("four wrong closes") << QStringList{"a", "b", "c", "d", "pw"} << false << false
                                           << QStringList{wrong, wrong, wrong, wrong};
        QTest::newRow("suspended presses do not count") << QStringList{"~", "~", "a", "b", "c"} << false << true
                                                        << QStringList{susp, susp, wrong, wrong, wrong};
        QTest::newRow("unknown account counts") << QStringList{"?", "?", "?", "?"} << false << false
                                                << QStringList(4, QStringLiteral("用户名错误！"));
    }
    void attempts()
    {
        QFETCH(QStringList, passwords);
        QFETCH(bool, loggedIn);
        QFETCH(bool, stillOpen);
        QFETCH(QStringList, texts);
        TestDb db;
        QVERIFY(db.ok());
        addUser(2, QStringLiteral("zhang"), ScramblePassword(QStringLiteral("pw"), QString()), 0, {});
        addUser(3, QStringLiteral("li"), QString(), 2, {});
        ScriptedPrompt prompt;
        bool open = false;
        prompt.dialog([&](QDialog *d) {
            for (const QString &p : passwords) {
                if (!d->isVisible())
                    break;
                const QString account = p == QLatin1String("~") ? QStringLiteral("li")
                                        : p == QLatin1String("?") ? QStringLiteral("nobody") : QStringLiteral("zhang");
                d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"))->setEditText(account);
                d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"))->setText(p);
                d->findChild<QPushButton *>(QStringLiteral("GBtn_Login"))->click();
            }
            open = d->isVisible();
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        TForm_Main w;
        QCOMPARE(w.ShowLogin(), loggedIn);
        QCOMPARE(open, stillOpen);
        QCOMPARE(prompt.texts(), texts);
        for (const auto &c : prompt.calls)
            if (c.kind == QLatin1String("form"))
                QCOMPARE(c.formKind, 1);
    }

    void menuStates_data()
    {
        TestDb::addBackends();
    }
    void menuStates()
    {
        TESSALY_OPEN_DB(db);
        registerStandIns();
        addUser(2, QStringLiteral("Meter"), QString(), 0, {1, 101, 2, 201, 4, 403});
        TForm_Main w;
        QVERIFY(!enabled(w, QStringLiteral("N_JiChuXinXi")));   // nothing before a login
        QVERIFY(enabled(w, QStringLiteral("N_ReLogin")));

        struct Case { QString account; QStringList on; QStringList off; };
        const QList<Case> cases = {
            {QStringLiteral("Meter"),
             {"N_JiChuXinXi", "N_SheBeiMingCheng", "N_BaoYangFangShi", "N_YeWuTaiZhang", "N_YiQiSheBeiTaiZhang",
              "BarBt_YiQiSheBeiTaiZhang", "N_ZhengShu", "N_About", "N_ChangePass"},
             {"N_SheBeiZhuangTai", "N_ChuRuKuDengJi", "BarBt_ChuRuKuDengJi", "N_ZongHeChaXun", "N_ShiYongFeiYong",
              "BarBt_YiQiSheBeiChaXun", "N_XiTongGuanLi", "N_UserManager", "N_UIConfigure"}},
            // The account compares without case for privileges, but 系统管理 wants exactly "Admin".
            {QStringLiteral("admin"), {"N_JiChuXinXi", "N_ZongHeChaXun", "N_YiQiSheBeiChaXun"},
             {"N_XiTongGuanLi", "N_UserManager", "N_Backup"}},
            {QStringLiteral("Admin"), {"N_XiTongGuanLi", "N_UserManager", "N_Backup", "N_UIConfigure", "N_WakenConfig"}, {}},
        };
        for (const Case &c : cases) {
            ScriptedPrompt prompt;
            prompt.dialog(login({{c.account, QString()}}));
            QVERIFY2(w.ShowLogin(), qPrintable(c.account));
            QCOMPARE(w.CurrentZhangHao(), c.account);
            for (const QString &n : c.on)
                QVERIFY2(enabled(w, n), qPrintable(c.account + QStringLiteral(": ") + n));
            for (const QString &n : c.off)
                QVERIFY2(!enabled(w, n), qPrintable(c.account + QStringLiteral(": ") + n));
        }
        // An abandoned re-login changes nothing.
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog *d) { d->reject(); return d->result(); });
        QVERIFY(!w.ShowLogin());
        QCOMPARE(w.CurrentZhangHao(), QStringLiteral("Admin"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel_Operator"))->text(), QStringLiteral("操作员：Admin"));
        QVERIFY(enabled(w, QStringLiteral("N_XiTongGuanLi")));
    }

    void menuTableComplete()
    {
        const auto &items = TForm_Main::itemTable();
        QCOMPARE(items.size(), 56);
        QSet<QString> names;
        for (const auto &i : items)
            names.insert(i.name);
        QCOMPARE(names.size(), items.size());
        TestDb db;
        TForm_Main w;
        QStringList toolbar;
        for (QAction *a : w.findChild<QToolBar *>(QStringLiteral("Bar_Tool"))->actions())
            toolbar << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(toolbar.join(QLatin1Char(' ')),
                 QStringLiteral("仪器台帐 仪器查询 | 出入库登记 扫描条码入库 | 文件管理 | 仪器提醒 核查提醒 保养提醒 报修记录"));
        // Every privilege the menu tests exists in a new database.
        for (const auto &i : items)
            if (i.privilege > 0)
                QVERIFY2(Sql::scalar(QStringLiteral("SELECT Privilege_Id FROM Privilege WHERE Privilege_Id = :p"),
                                     {{":p", i.privilege}}).isValid(), qPrintable(QString::number(i.privilege)));
    }

    void hasPrivilegeBeforeLogin()
    {
        TestDb db;
        SetCurrentZhangHao(QString());
        QVERIFY(!HasPrivilege(1));
        SetCurrentZhangHao(QStringLiteral("Admin"));
        QVERIFY(HasPrivilege(1));
        SetCurrentZhangHao(QString());
    }

    void backgroundPicture_data() { TestDb::addBackends(); }
    void backgroundPicture()
    {
        TESSALY_OPEN_DB(db);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString src = db.baseDir() + QStringLiteral("/source/bild.bmp");
        QDir().mkpath(db.baseDir() + QStringLiteral("/source"));
        QVERIFY(img.save(src));
        QFile f(src);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();

        ScriptedPrompt prompt;
        prompt.file(src);
        TForm_Main w;
        w.ChangeBackground();   // an empty S_UIConfigure gets its first row
        Sql q;
        q.exec(QStringLiteral("SELECT BackgroundPicture, FileName FROM S_UIConfigure ORDER BY ID"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), bytes);
        QCOMPARE(q.value(1).toString(), QStringLiteral("bild.bmp"));
        QFile written(db.baseDir() + QStringLiteral("/temppic/bild.bmp"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("ImageMain"))->pixmap().size(), QSize(40, 30));

        prompt.file(QString());   // cancelled: nothing changes
        w.ChangeBackground();
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM S_UIConfigure")).toInt(), 1);
    }

    void uiConfigure_data() { TestDb::addBackends(); }
    void uiConfigure()
    {
        TESSALY_OPEN_DB(db);
        // Two rows: the first by ID holds the settings.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName, SoftName) VALUES ('first', 'a')"));
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName, SoftName) VALUES ('second', 'b')"));
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog *d) {
            auto *c = d->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_CompanyName"));
            [&] { QCOMPARE(c->toPlainText(), QStringLiteral("first")); }();
            c->setPlainText(QString(250, QChar(0x8BA1)));   // longer than the column
            d->findChild<QPushButton *>(QStringLiteral("RzBt_Save"))->click();
            return d->result();
        });
        QVERIFY(ShowUIConfigure(nullptr));
        QCOMPARE(ConfiguredCompanyName(), QString(200, QChar(0x8BA1)));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT CompanyName FROM S_UIConfigure WHERE SoftName = 'b'")).toString(),
                 QStringLiteral("second"));

        prompt.dialog([](QDialog *d) {
            d->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_SoftName"))->setPlainText(QStringLiteral("typed"));
            d->findChild<QPushButton *>(QStringLiteral("RzBt_Cancel"))->click();
            return d->result();
        });
        QVERIFY(!ShowUIConfigure(nullptr));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SoftName FROM S_UIConfigure ORDER BY ID")).toString(), QStringLiteral("a"));
    }

    void aboutBox()
    {
        Tfrm_about about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于 Tessaly"));
        QVERIFY(QRegularExpression(QStringLiteral("^可用内存：\\d{1,3}(,\\d{3})* KB$"))
                    .match(about.findChild<QLabel *>(QStringLiteral("Lab_Memory"))->text()).hasMatch());
        QVERIFY(about.findChild<QLabel *>(QStringLiteral("Lab_OS"))->text().startsWith(QStringLiteral("操作系统：Linux\n")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
