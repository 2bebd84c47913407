#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "admin/Sys_UIConfigure_Frm.h"
#include "common/Sys_Functions.h"
#include "common/TreeUtils.h"
#include "core/Gbk.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "widgets/DataGrid.h"
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

// Writes that meet a row another user changed or deleted meanwhile: nothing is reported as done
// that was not done, and nothing is stored that nobody typed.
namespace {
QString dailyLog()
{
    QFile f(QDir(AppDirs::base()).filePath(QStringLiteral("log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                           + QStringLiteral(".txt")));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}
}

class TestVanished : public QObject {
    Q_OBJECT
private slots:
    void init() { YiQiTaiZhangOpen = false; }

    // A category renamed in the register after another user deleted it: the failure is shown, the
    // caption keeps the old name and nothing is stored under the new one.
    void renameDeletedCategory_data() { TestDb::addBackends(); }
    void renameDeletedCategory()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        category(2, 0, QStringLiteral("力学"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(w));
        TTreeUtils::SelectNodeById(w->RzTv_Catalog(), 2);
        w->RzTv_Catalog()->setFocus();
        pressKey(Qt::Key_F2);
        auto *editor = w->RzTv_Catalog()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("光学"));
        QCoreApplication::sendEvent(editor, &typed);
        QSqlDatabase other = db.openSecond(QStringLiteral("other"));
        Sql::execute(QStringLiteral("DELETE FROM J_YiQiType WHERE ID = 2"), {}, other);
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(prompt.calls.size(), 1);
        QVERIFY2(prompt.lastText().contains(QStringLiteral("要更新的记录已不存在")), qPrintable(prompt.lastText()));
        QCOMPARE(w->RzTv_Catalog()->currentItem()->text(0), QStringLiteral("力学"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM J_YiQiType WHERE Name = '光学'")), 0);
        QVERIFY(dailyLog().contains(QStringLiteral("UPDATE J_YiQiType")));
    }

    // The interface settings saved over a row another user deleted: the dialog says so and stays
    // open with the input; nothing is stored.
    void settingsRowDeleted_data() { TestDb::addBackends(); }
    void settingsRowDeleted()
    {
        TESSALY_OPEN_DB(db);
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName, SoftName) VALUES ('甲公司', 'Tessaly')"));
        ScriptedPrompt prompt;
        bool stayed = false;
        QString kept;
        prompt.dialog([&](QDialog *d) {
            auto *company = child<QPlainTextEdit>(d, "DBMemo_CompanyName");
            company->setFocus();
            company->moveCursor(QTextCursor::End);
            QTest::keyClicks(company, " Ltd");
            Sql::execute(QStringLiteral("DELETE FROM S_UIConfigure"));
            button(d, "RzBt_Save")->click();
            stayed = d->isVisible() && d->result() != QDialog::Accepted;
            kept = company->toPlainText();
            button(d, "RzBt_Cancel")->click();
            return d->result();
        });
        QVERIFY(!ShowUIConfigure(nullptr));
        QVERIFY(stayed);
        QCOMPARE(kept, QStringLiteral("甲公司 Ltd"));
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY2(prompt.texts().first().contains(QStringLiteral("要更新的记录已不存在")), qPrintable(prompt.texts().first()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM S_UIConfigure")), 0);
    }

    // 保存 with nothing typed on an empty settings table stores no row; typed names make the row.
    void settingsNothingTyped_data() { TestDb::addBackends<bool>("typed", {{"nothing typed", false}, {"name typed", true}}); }
    void settingsNothingTyped()
    {
        QFETCH(bool, typed);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        prompt.dialog([&](QDialog *d) {
            if (typed) {
                auto *soft = child<QPlainTextEdit>(d, "DBMemo_SoftName");
                soft->setFocus();
                QTest::keyClicks(soft, "Tessaly");
            }
            button(d, "RzBt_Save")->click();
            return d->result();
        });
        QVERIFY(ShowUIConfigure(nullptr));
        QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM S_UIConfigure")), typed ? 1 : 0);
        if (typed)
            QCOMPARE(Sql::scalar(QStringLiteral("SELECT SoftName FROM S_UIConfigure")).toString(), QStringLiteral("Tessaly"));
    }

    // A delivered document added while another user stored this instrument's number 1 gets the
    // next number when it is written, not the one shown when it was added.
    void sequenceNumberAtWrite_data() { TestDb::addBackends(); }
    void sequenceNumberAtWrite()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageSuiJiZiLiao);
        DataGrid *g = child<DataGrid>(w, "DBG_SuiJiZiLiao");
        click(w, "RzBt_DetailAdd");
        QCOMPARE(g->dataSet()->value(QStringLiteral("XuHao")).toInt(), 1);
        QSqlDatabase other = db.openSecond(QStringLiteral("other"));
        Sql::execute(QStringLiteral("INSERT INTO C_SuiJiZiLiao (SBBH, XuHao, sName) VALUES (1, 1, '合格证')"), {}, other);
        QVERIFY(setCell(g, g->dataSet()->recNo(), "sName", QStringLiteral("说明书")));
        click(w, "RzBt_DetailSave");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(ints(QStringLiteral("SELECT XuHao FROM C_SuiJiZiLiao WHERE SBBH = 1 ORDER BY XuHao")), QList<int>({1, 2}));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT sName FROM C_SuiJiZiLiao WHERE XuHao = 2")).toString(), QStringLiteral("说明书"));
        QCOMPARE(g->dataSet()->value(QStringLiteral("XuHao")).toInt(), 2);
    }
};

QTEST_MAIN(TestVanished)
#include "tst_vanished.moc"
