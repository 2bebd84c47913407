/*
 * Exercises the base windows that other forms derive from: the grid editor, the entry dialog, the
 * chooser and their life inside an MDI area. DeptEditor is a minimal grid editor over the
 * departments table, with a switch that makes its posts fail. The tests click its buttons by
 * object name, queue answers in ScriptedPrompt beforehand and count stored rows by SQL. Those that
 * open MDI children register a local QMdiArea with SetMdiArea, close the children and unregister
 * the area before it goes out of scope.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/Add_Base_Frm.h"
#include "common/Choose_Base_Frm.h"
#include "common/JiChu_Base_Frm.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "widgets/DataGrid.h"
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// A grid editor over the departments, as the dictionary editors derive it.
class DeptEditor : public TJiChu_Base_Form {
public:
    // Read at each post, not at construction, so a test can make posts fail and later let them
    // through on the same form.
    bool failPost = false;
    DeptEditor()
    {
        DSet_Edit()->setSql(QStringLiteral("SELECT BuMenBianHao, BuMenMingCheng, JianMa FROM J_ShiYongBuMen ORDER BY BuMenBianHao"));
        // The editorButtons test never sets BuMenBianHao, yet reads a value above zero after the
        // post: the key comes from storing the row. The query has to select that column for it to
        // be readable.
        DSet_Edit()->setUpdateTable(QStringLiteral("J_ShiYongBuMen"), QStringLiteral("BuMenBianHao"), true);
        // Throwing from this hook is how a post is refused; the closeQuestion test relies on the
        // record then staying in Insert with its values.
        DSet_Edit()->beforePost = [this](DataSet &) {
            if (failPost)
                throw std::runtime_error("refused");
        };
        // Comes last, when the dataset already has its query, its update table and its hook.
        FormCreate();
    }
    // Finds the button by its object name, so the tests go through the same click signal as a
    // user.
    void click(const char *name) { button(QString::fromLatin1(name))->click(); }
};

// Counts what is stored; a record still being edited in the form does not show up here.
int departments() { return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM J_ShiYongBuMen")).toInt(); }
}

class TestBaseWindows : public QObject {
    Q_OBJECT
private slots:
    void strips()
    {
        // Declared before the windows, so it is destroyed after them and outlives the datasets
        // they hold.
        TestDb db;
        DeptEditor e;
        QStringList captions;
        for (const char *n : {"SpB_Insert", "SpB_Post", "SpB_Cancel", "SpeedButton_Del", "SpBt_First", "SpBt_Prior",
                              "SpBt_Next", "SpBt_Last", "SpBt_Close"})
            captions << e.button(QString::fromLatin1(n))->text();
        // Joined into one string, a single comparison ties each caption to its object name and
        // shows the whole strip when one differs.
        QCOMPARE(captions.join(' '), QStringLiteral("增加 保存 取消 删除 首条 上条 下条 末条 关闭"));
        QVERIFY(e.minimumWidth() >= 600 && e.minimumHeight() >= 500);

        TAdd_Base_Form add;
        QCOMPARE(add.size(), QSize(447, 174));
        QCOMPARE(add.RzLab_Name()->text(), QStringLiteral("名称："));
        QCOMPARE(add.RzBt_Ok()->text(), QStringLiteral("保存"));
        TChoose_Base_Form choose;
        QCOMPARE(choose.findChild<QPushButton *>("RzBitB_Add")->text(), QStringLiteral("增 加"));
        QCOMPARE(choose.findChild<QPushButton *>("RzBitB_Choose")->text(), QStringLiteral("确 定"));
        QVERIFY(choose.findChild<QAction *>("BarBt_Check"));
        // The blank in this caption is the wide ideographic one, unlike the ASCII blank in the two
        // button captions above.
        QCOMPARE(choose.findChild<QAction *>("BarBt_Del_Choose")->text(), QStringLiteral("删　除"));
    }

    void editorButtons_data() { TestDb::addBackends(); }
    // Runs one record through insert, post and delete. It starts on an empty table, where delete,
    // post and cancel must all pass without a prompt.
    void editorButtons()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        DeptEditor e;
        e.click("SpeedButton_Del");     // empty: asks nothing
        e.click("SpB_Post");            // browsing: nothing
        e.click("SpB_Cancel");
        QCOMPARE(prompt.calls.size(), 0);

        e.click("SpB_Insert");
        e.DSet_Edit()->setValue(QStringLiteral("BuMenMingCheng"), QStringLiteral("计量室"));
        e.click("SpB_Post");
        QCOMPARE(departments(), 1);
        // After the post the form still stands on the new record, now with its key, so the delete
        // that follows hits that record.
        QVERIFY(e.DSet_Edit()->value(QStringLiteral("BuMenBianHao")).toInt() > 0);

        // Answering No must leave the row; only the second click, answered Yes, brings the count
        // from 1 to 0.
        prompt.button(QMessageBox::No);
        e.click("SpeedButton_Del");
        QCOMPARE(departments(), 1);
        prompt.button(QMessageBox::Yes);
        e.click("SpeedButton_Del");
        QCOMPARE(prompt.lastText(), QStringLiteral("真的删除这条记录吗？"));
        QCOMPARE(departments(), 0);
    }

    // The three outcomes of closing with an unsaved record: No closes and stores nothing, Yes
    // closes and stores one row, and Yes with a failing post keeps the window open and stores
    // nothing. Over two backends that makes six rows.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failPost");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("stored");
        for (int b = 0; b < 2; ++b) {
            const QString be = b ? "postgres" : "sqlite";
            QTest::newRow(qPrintable(be + ": no")) << b << int(QMessageBox::No) << false << true << 0;
            QTest::newRow(qPrintable(be + ": yes")) << b << int(QMessageBox::Yes) << false << true << 1;
            QTest::newRow(qPrintable(be + ": yes, post fails")) << b << int(QMessageBox::Yes) << true << false << 0;
        }
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, failPost);
        QFETCH(bool, closed);
        QFETCH(int, stored);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        QMdiArea area;
        SetMdiArea(&area);
        DeptEditor *e = nullptr;
        QVERIFY(ShowMDIChild<DeptEditor>(e));
        // A QPointer turns null when its object is deleted, which is how the test sees whether the
        // window has gone.
        QPointer<QMdiSubWindow> sub = area.subWindowList().first();
        e->click("SpB_Insert");
        e->DSet_Edit()->setValue(QStringLiteral("BuMenMingCheng"), QStringLiteral("质检部"));
        e->failPost = failPost;
        prompt.button(QMessageBox::StandardButton(answer));
        e->click("SpBt_Close");
        // Only the first text is pinned, since a failing post may add messages of its own.
        QCOMPARE(prompt.texts().first(), QStringLiteral("数据已更改,是/否要保存？"));
        // deleteLater only posts an event, and no event loop runs here to deliver it; without this
        // call the pointer would still be set after a successful close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(sub.isNull(), closed);
        QCOMPARE(departments(), stored);
        // The editor may be touched only on this path, as e dangles once the subwindow is deleted.
        // The record must be intact; then posting is allowed again and No is queued, so the last
        // close can finish before the area goes.
        if (!closed) {
            QCOMPARE(e->DSet_Edit()->state(), DataSet::Insert);
            QCOMPARE(e->DSet_Edit()->value(QStringLiteral("BuMenMingCheng")).toString(), QStringLiteral("质检部"));
            e->failPost = false;
            prompt.button(QMessageBox::No);
            sub->close();
        }
        SetMdiArea(nullptr);
    }

    // Esc in an MDI child neither hides nor closes it (it would leave an empty frame).
    void escInMdiChild_data() { TestDb::addBackends(); }
    void escInMdiChild()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        QMdiArea area;
        // isVisible() is true only if the ancestors are visible too, so without this the check
        // after Esc would fail for the wrong reason.
        area.show();
        SetMdiArea(&area);
        DeptEditor *e = nullptr;
        QVERIFY(ShowMDIChild<DeptEditor>(e));
        QTest::keyClick(e, Qt::Key_Escape);
        QVERIFY(e->isVisible());
        QVERIFY(area.subWindowList().first()->isMaximized());
        QVERIFY(prompt.calls.isEmpty());
        area.subWindowList().first()->close();
        SetMdiArea(nullptr);
    }

    // A shown MDI child closes with its subwindow, and a main window closing closes it too.
    void mdiChildCloses_data()
    {
        // Picks the way of closing: "SpBt_Close" clicks the form's own button, the other two close
        // the subwindow. "plain" also swaps the editor for a bare TBase_Form, to show that closing
        // does not depend on the editor class.
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << QStringLiteral("close box");
        QTest::newRow("关闭") << QStringLiteral("SpBt_Close");
        QTest::newRow("plain window") << QStringLiteral("plain");
    }
    void mdiChildCloses()
    {
        QFETCH(QString, how);
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        QMdiArea area;
        area.show();
        SetMdiArea(&area);
        QPointer<QWidget> child;
        if (how == QLatin1String("plain")) {
            TBase_Form *w = nullptr;
            QVERIFY(ShowMDIChild<TBase_Form>(w));
            child = w;
        } else {
            DeptEditor *e = nullptr;
            QVERIFY(ShowMDIChild<DeptEditor>(e));
            child = e;
        }
        QVERIFY(child->isVisible());
        QPointer<QMdiSubWindow> sub = area.subWindowList().first();
        // The cast holds because only the "plain" row creates something other than a DeptEditor.
        if (how == QLatin1String("SpBt_Close"))
            static_cast<DeptEditor *>(child.data())->click("SpBt_Close");
        else
            QVERIFY(sub->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sub.isNull());
        // The form must go with its frame: a child that outlived its subwindow would leak. Nothing
        // was edited, so no save question is expected either.
        QVERIFY(child.isNull());
        QCOMPARE(prompt.calls.size(), 0);
        SetMdiArea(nullptr);
    }

    void queryIdNo_data() { TestDb::addBackends(); }
    // The proposed number is 1 for an empty table and otherwise one above what is stored: 41 gives
    // 42.
    void queryIdNo()
    {
        TESSALY_OPEN_DB(db);
        TAdd_Base_Form d;
        QCOMPARE(d.QueryIDNo(QStringLiteral("BianHao"), QStringLiteral("D_YiQiSheBei")), 1);
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao) VALUES (41)"));
        QCOMPARE(d.QueryIDNo(QStringLiteral("BianHao"), QStringLiteral("D_YiQiSheBei")), 42);
    }

    // Runs the dialog through the prompt layer, which passes it to the handler instead of waiting
    // for a user. The click sets the dialog's result, and the handler hands that on as the outcome
    // of execDialog.
    void entryCancel()
    {
        ScriptedPrompt prompt;
        TAdd_Basal_Form d;
        prompt.dialog([](QDialog *dlg) {
            dlg->findChild<QPushButton *>(QStringLiteral("RzBt_Cancel"))->click();
            return dlg->result();
        });
        QCOMPARE(Prompt::current()->execDialog(&d), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestBaseWindows)
#include "tst_basewindows.moc"
