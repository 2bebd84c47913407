/*
 * Drives the dictionary editors and the choosers' quick-add dialogs to check that a name differing
 * from a stored one only in case, or in the editors also by a trailing blank, is refused. Two
 * static lists describe the windows under test; addRows pairs their indexes with both backends,
 * and each test body uses the index to find its entry again. Both tests store "Abc-1" straight
 * through SQL, then work the real windows with clicks and keys while ScriptedPrompt answers and
 * records the messages. Answers are queued before the click that raises the prompt, because that
 * click returns only after the prompt is over.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "basicdata/Choose_Dictionary.h"
#include "basicdata/FangZhiDiDian_Frm.h"
#include "basicdata/JiChu_JieYongRen_Frm.h"
#include "basicdata/JianDingDanWei_Frm.h"
#include "basicdata/SheBeiZhuangTai_Frm.h"
#include "basicdata/ShiYongBuMen_Frm.h"
#include "basicdata/YiQiLeiBie_Frm.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "widgets/DataGrid.h"
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

// Dictionary names compare as codes do: the same name in other ASCII case, or with blanks around
// it, is a duplicate, in the editors and in the quick-add dialogs of the choosers alike.
namespace {
// One dictionary editor under test. make returns a new form that the caller owns; nameField is
// spelled out because it does not follow from the table name, as with BuMenMingCheng in
// J_ShiYongBuMen.
struct Editor {
    const char *tag;
    std::function<TJiChu_Base_Form *()> make;
    QString table, nameField, duplicate;
};

// The list is static, so the reference a test takes to an entry stays valid, and an index means
// the same entry in the data function and in the test body.
const QList<Editor> &editors()
{
    static const QList<Editor> list = {
        {"categories", [] { return new TYiQiLeiBie_Form; }, "J_YiQiLeiBie", "YiQiLeiBie", "该仪器类别已存在,请重新输入!"},
        {"calibration bodies", [] { return new TJianDingDanWei_Form; }, "J_JianDingDanWei", "MingCheng",
         "该检定单位已存在,请重新输入!"},
        {"departments", [] { return new TShiYongBuMen_Form; }, "J_ShiYongBuMen", "BuMenMingCheng", "该使用部门已存在,请重新输入!"},
        {"states", [] { return new TSheBeiZhuangTai_Form; }, "J_SheBeiZhuangTai", "SheBeiZhuangTai", "该仪器状态已存在,请重新输入!"},
        {"storage places", [] { return new TFangZhiDiDian_Form; }, "J_FangZhiDiDian", "FangZhiDiDian", "该所处位置已存在,请重新输入!"},
        {"persons", [] { return new TJiChu_JieYongRen_Form; }, "J_JieYongRen", "FangZhiDiDian", "该人员已存在,请重新输入!"},
    };
    return list;
}

// One chooser with a quick-add dialog. open runs the whole chooser and returns only when it has
// closed, so everything to be done inside it must be scripted beforehand.
struct QuickAdd {
    const char *tag;
    std::function<QString()> open;
    QString table, nameField, duplicate;
};

const QList<QuickAdd> &quickAdds()
{
    // The duplicate texts are compared whole, punctuation included: the one for calibration bodies
    // ends in a full-width mark here, while its counterpart in editors() ends in an ASCII one.
    static const QList<QuickAdd> list = {
        {"calibration bodies", [] { return ChooseJianDingDanWei(); }, "J_JianDingDanWei", "MingCheng", "该检定单位已存在,请重新输入！"},
        {"instrument names", [] { return ChooseSheBeiMingCheng(); }, "J_SheBeiMingCheng", "SheBeiMingCheng",
         "该仪器名称已存在,请重新输入!"},
        {"dealers", [] { return ChooseJingXiaoShang(); }, "J_JingXiaoShang", "sname", "该销售单位已存在,请重新输入!"},
        {"manufacturers", [] { return ChooseShengChanChangJia(); }, "J_ChangJia", "sname", "该生产厂家已存在,请重新输入!"},
        {"storage places", [] { return ChooseCunFanWeiZi(); }, "J_FangZhiDiDian", "FangZhiDiDian", "该存放位置已存在,请重新输入!"},
        {"places of use", [] { return ChooseSuoYongWeiZhi(); }, "J_SuoYongWeiZhi", "SuoYongWeiZhi", "该使用位置已存在,请重新输入!"},
        {"brands", [] { return ChooseSheBeiPinPai(); }, "J_SheBeiPinPai", "SheBeiPinPai", "该仪器品牌已存在,请重新输入!"},
    };
    return list;
}

// Makes one data row per backend and entry. With b = 0 and i = 1 over editors() the row is named
// "sqlite: calibration bodies" and carries 0 and 1; six editors give twelve rows. List needs only
// size() and entries with a tag.
template <class List> void addRows(const List &list)
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("member");
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < list.size(); ++i)
            QTest::newRow(qPrintable(QString::fromLatin1(b ? "postgres: " : "sqlite: ") + QLatin1String(list[i].tag))) << b << i;
}

// Stores a name behind the windows' back, so their duplicate check plays no part. Table and column
// are joined into the text because SQL cannot bind identifiers; only the name is a parameter.
void insertName(const QString &table, const QString &column, const QString &name)
{
    Sql::execute("INSERT INTO " + table + " (" + column + ") VALUES (:n)", {{":n", name}});
}

int rows(const QString &table) { return Sql::scalar("SELECT COUNT(*) FROM " + table).toInt(); }

// Types into the grid's cell as its editor takes it, then Enter.
bool typeInCell(DataGrid *g, int row, const QString &field, const QString &text)
{
    // Returns false when no editor opens, so the caller can fail the test there rather than type
    // into nothing.
    QTableView *v = g->view();
    v->setCurrentIndex(g->model()->index(row, g->model()->columnOf(field)));
    v->edit(v->currentIndex());
    QLineEdit *editor = nullptr;
    // Item views parent their cell editors to the viewport. Hidden line edits may still be among
    // its children, so only a visible one counts.
    for (QLineEdit *e : v->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return false;
    // The cell's old text is removed first; otherwise "ABC-1" could be added to "Abc-1" instead of
    // replacing it.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits queued
    return true;
}
}

class TestDictNames : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each data row, so no row depends on an account left by an earlier
    // one.
    void init() { SetCurrentZhangHao(QStringLiteral("Admin")); }

    // "abc-1 " typed beside the stored "Abc-1" is refused; the stored row itself may change the
    // case of its own name.
    void editorIgnoresCase_data() { addRows(editors()); }
    void editorIgnoresCase()
    {
        QFETCH(int, member);
        const Editor &m = editors()[member];
        TESSALY_OPEN_DB(db);
        insertName(m.table, m.nameField, "Abc-1");
        ScriptedPrompt prompt;
        std::unique_ptr<TJiChu_Base_Form> e(m.make());
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.get()));
        DataGrid *g = e->DBG_Edit();
        DataSet *ds = e->DSet_Edit();

        click(e.get(), "SpB_Insert");
        // The new record's own position serves as the grid row, so the text goes into the inserted
        // line and not into the stored one.
        QVERIFY(typeInCell(g, ds->recNo(), m.nameField, "abc-1 "));
        prompt.form(true);
        click(e.get(), "SpB_Post");
        QCOMPARE(prompt.texts(), QStringList{m.duplicate});
        // Still in Insert, the refused record can be corrected or cancelled; the count below shows
        // that nothing reached the table.
        QCOMPARE(ds->state(), DataSet::Insert);
        QCOMPARE(rows(m.table), 1);
        // Drops the refused line, which leaves the stored name as row 0 for the second half.
        click(e.get(), "SpB_Cancel");

        // Forgets the duplicate message, so that an empty call list below proves the rename itself
        // asked nothing.
        prompt.clear();
        QVERIFY(typeInCell(g, 0, m.nameField, "ABC-1"));
        click(e.get(), "SpB_Post");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        // Read back by SQL rather than from the dataset, so an edit that was never stored would
        // show. No WHERE is needed with a single row.
        QCOMPARE(Sql::scalar("SELECT " + m.nameField + " FROM " + m.table).toString(), QStringLiteral("ABC-1"));
        QCOMPARE(rows(m.table), 1);
    }

    // The quick-add of each chooser refuses "abc-1" beside the stored "Abc-1", input kept.
    void quickAddIgnoresCase_data() { addRows(quickAdds()); }
    void quickAddIgnoresCase()
    {
        QFETCH(int, member);
        const QuickAdd &m = quickAdds()[member];
        TESSALY_OPEN_DB(db);
        Sql::execute("INSERT INTO J_SheBeiLieBie (ID, ParentID, Name) VALUES (1, 0, '电学')");
        insertName(m.table, m.nameField, "Abc-1");
        ScriptedPrompt prompt;
        QString kept;
        // The handlers nest: the first gets the chooser, and its click on the add button opens the
        // entry dialog, which the second handles before that click returns. Both must be queued
        // before open() is called.
        prompt.dialog([&](QDialog *d) {
            button(d, "RzBitB_Add")->click();
            return int(QDialog::Rejected);
        });
        prompt.dialog([&](QDialog *d) {
            auto *name = child<QLineEdit>(d, "cxDBTxt_Name");
            name->setFocus();
            QTest::keyClicks(name, "abc-1");
            button(d, "RzBt_Ok")->click();
            // Taken after the refusal and before Cancel, while the dialog still holds the input.
            kept = name->text();
            // Cancelling with changed input raises the save question, so its answer has to be
            // waiting before the click.
            prompt.button(QMessageBox::No);
            button(d, "RzBt_Cancel")->click();
            return d->result();
        });
        QCOMPARE(m.open(), QString());
        // The order matters: first the refusal from the save button, then the save question from
        // Cancel.
        QCOMPARE(prompt.texts(), QStringList({m.duplicate, "数据已更改，是否保存？"}));
        QCOMPARE(kept, QStringLiteral("abc-1"));
        QCOMPARE(rows(m.table), 1);
    }
};

QTEST_MAIN(TestDictNames)
#include "tst_dictnames.moc"
