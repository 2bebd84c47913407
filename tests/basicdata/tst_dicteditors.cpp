/*
 * Drives the dictionary editor windows through their real buttons and grid models, answers their
 * questions from a script, and compares the prompt texts, the dataset state and the rows in the
 * database. Two routes lead to an editor: a table of single-table editors builds them directly for
 * the rule and notification tests, while the layout and close tests have Openers place them in an
 * MDI area and the menu test triggers the main window's actions. Answers must be scripted before
 * the click or close that asks for them. The MDI area and the two register-open flags are global
 * state, set for a test and reset at its end.
 */
#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "basicdata/FangZhiDiDian_Frm.h"
#include "basicdata/JiChu_BaoYangFangShi_Frm.h"
#include "basicdata/JiChu_ChangJia_Frm.h"
#include "basicdata/JiChu_JianDingYaoQiu_Frm.h"
#include "basicdata/JiChu_JieYongRen_Frm.h"
#include "basicdata/JiChu_JingXiaoShang_Frm.h"
#include "basicdata/JiChu_PeiShuDanWei_Frm.h"
#include "basicdata/JiChu_SheBeiDengJi_Frm.h"
#include "basicdata/JiChu_SheBeiJingDu_Frm.h"
#include "basicdata/JiChu_SheBeiPinPai_Frm.h"
#include "basicdata/JiChu_SuoYongWeiZhi_Frm.h"
#include "basicdata/JianDingDanWei_Frm.h"
#include "basicdata/SheBeiZhuangTai_Frm.h"
#include "basicdata/ShiYongBuMen_Frm.h"
#include "basicdata/WuZhiMingCheng_Frm.h"
#include "basicdata/WuZhiZhuangTai_Frm.h"
#include "basicdata/YiQiLeiBie_Frm.h"
#include "common/DictionaryNotifier.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {
// A register row that uses a dictionary value: the statement binds :v with the row's key, its
// key as text, or its name.
struct Referrer {
    // The binding follows what the register column holds, so a row keyed 7 is bound as the integer
    // 7, the text "7", or its name.
    enum Bind { Key, KeyText, Name };
    QString sql;
    // Name binds the fixed name 甲, not a value read from the row, so it fits only a test whose
    // current row carries that name.
    Bind bind;
};

// Expectations for one single-table editor. Tests pick an entry by its position in members(), and
// notifier_data() has those positions written out as numbers, so adding or moving an entry in the
// middle shifts them.
struct Member {
    QString caption;
    // Hands over a new editor that the caller owns; the tests put it straight into a unique_ptr.
    std::function<DictionaryEditor *()> make;
    // These names are pasted into SQL text, because identifiers cannot be bound as parameters.
    QString table, keyField, nameField;
    // Prompt texts are compared exactly, so full-width and half-width punctuation count as
    // different. inUse may stay empty only when referrers is empty, since the loop over the
    // referrers is its one reader.
    QString empty, duplicate /* empty: names may repeat */, inUse, deleteQuestion, closeQuestion;
    QList<Referrer> referrers;
};

// Only the column name is filled in by arg(); :v stays in the text for Sql::execute to bind. The
// instrument row always gets BianHao 1, so checks() empties the table again before it inserts for
// the next referrer.
const QString instrumentSql = QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, %1) VALUES (1, :v)");
const QString toolSql = QStringLiteral("INSERT INTO D_BiaoZhunWuZhi (%1) VALUES (:v)");

// The order of this list is part of the tests: 0 is the category, 1 the verification body, 2 the
// department, 3 the instrument state, 4 the tool state, 5 the tool name, 6 the storage place, 7
// the person.
const QList<Member> &members()
{
    // Built once on first use and kept to the end of the program, so the references that tests
    // take to an entry stay valid.
    static const QList<Member> m = {
        {QStringLiteral("仪器类别"), [] { return new TYiQiLeiBie_Form; }, QStringLiteral("J_YiQiLeiBie"),
         QStringLiteral("BianHao"), QStringLiteral("YiQiLeiBie"), QStringLiteral("仪器类别不能为空！"),
         QStringLiteral("该仪器类别已存在,请重新输入!"), QStringLiteral("该仪器类别已引用,不能删除!"),
         QStringLiteral("真的要删除吗？"), QStringLiteral("数据已经更改,是/否保存？"),
         {{instrumentSql.arg(QStringLiteral("YiQiLeiBie")), Referrer::KeyText}}},
        {QStringLiteral("检定单位"), [] { return new TJianDingDanWei_Form; }, QStringLiteral("J_JianDingDanWei"),
         QStringLiteral("BianHao"), QStringLiteral("MingCheng"), QStringLiteral("检定单位名称不能为空!"),
         QStringLiteral("该检定单位已存在,请重新输入!"), QStringLiteral("该检定单位已被引用,不能删除!"),
         QStringLiteral("真的删除吗?"), QStringLiteral("数据已更改,是/否要保存"),
         {{toolSql.arg(QStringLiteral("JianDingBuMen")), Referrer::Key},
          {instrumentSql.arg(QStringLiteral("JianDingDanWei")), Referrer::Name}}},
        {QStringLiteral("部门信息"), [] { return new TShiYongBuMen_Form; }, QStringLiteral("J_ShiYongBuMen"),
         QStringLiteral("BuMenBianHao"), QStringLiteral("BuMenMingCheng"), QStringLiteral("部门名称不能为空!"),
         QStringLiteral("该使用部门已存在,请重新输入!"), QStringLiteral("该使用部门已被引用,不能删除!"),
         QStringLiteral("真的要删除吗?"), QStringLiteral("数据已更改,是/否保存?"),
         {{toolSql.arg(QStringLiteral("ShiYongBuMen")), Referrer::Key},
          {instrumentSql.arg(QStringLiteral("ShiYouBuMen")), Referrer::Name}}},
        {QStringLiteral("仪器状态"), [] { return new TSheBeiZhuangTai_Form; }, QStringLiteral("J_SheBeiZhuangTai"),
         QStringLiteral("BianHao"), QStringLiteral("SheBeiZhuangTai"), QStringLiteral("仪器状态不能为空!"),
         QStringLiteral("该仪器状态已存在,请重新输入!"), QStringLiteral("该仪器状态已被引用,不能删除!"),
         QStringLiteral("真的要删除吗？"), QStringLiteral("数据已更改,是/否保存?"),
         {{instrumentSql.arg(QStringLiteral("SheBeiZhuangTai")), Referrer::Name}}},
        {QStringLiteral("工具状态"), [] { return new TWuZhiZhuangTai_Form; }, QStringLiteral("J_WuZhiZhuangTai"),
         QStringLiteral("BianHao"), QStringLiteral("WuZhiZhuangTai"), QStringLiteral("设备状态不能为空！"), QString(),
         QStringLiteral("该设备状态已引用,不能删除!"), QStringLiteral("真的要删除吗？"),
         QStringLiteral("数据已经更改,是/否保存？"), {{toolSql.arg(QStringLiteral("ZhuangTai")), Referrer::Key}}},
        {QStringLiteral("工具名称"), [] { return new TWuZhiMingCheng_Form; }, QStringLiteral("J_WuZhiMingCheng"),
         QStringLiteral("BianHao"), QStringLiteral("WuZhiMingCheng"), QStringLiteral("设备名称不能为空！"), QString(),
         QStringLiteral("该设备名称已引用,不能删除!"), QStringLiteral("真的要删除吗？"),
         QStringLiteral("数据已经更改,是/否保存？"), {{toolSql.arg(QStringLiteral("WuZhiMingCheng")), Referrer::Key}}},
        {QStringLiteral("存放位置"), [] { return new TFangZhiDiDian_Form; }, QStringLiteral("J_FangZhiDiDian"),
         QStringLiteral("BianHao"), QStringLiteral("FangZhiDiDian"), QStringLiteral("所处位置不能为空!"),
         QStringLiteral("该所处位置已存在,请重新输入!"), QStringLiteral("该所处位置已被引用,不能删除!"),
         QStringLiteral("真的要删除吗?"), QStringLiteral("数据已更改,是/否要保存?"),
         {{toolSql.arg(QStringLiteral("FangZhiDiDian_ID")), Referrer::Key},
          {instrumentSql.arg(QStringLiteral("FangZhiDiDian_ID")), Referrer::Key}}},
        {QStringLiteral("人员管理"), [] { return new TJiChu_JieYongRen_Form; }, QStringLiteral("J_JieYongRen"),
         QStringLiteral("BianHao"), QStringLiteral("FangZhiDiDian"), QStringLiteral("人员名称不能为空!"),
         QStringLiteral("该人员已存在,请重新输入!"), QString(), QStringLiteral("真的要删除吗?"),
         QStringLiteral("数据已更改,是/否要保存?"), {}},
    };
    return m;
}

// Finds the button by object name anywhere below the widget. The click runs its handlers before
// returning, so the caller can compare results on the next line; a disabled button does nothing. A
// missing button is reported under its name, and the return leaves this helper only, not the
// calling test.
void click(QWidget *w, const char *name)
{
    QPushButton *b = w->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

// Counts what is stored in the database, so a row still being edited in a dataset is not included.
int rows(const QString &table) { return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

// With both backends the eight members give 16 rows: first all of them for backend 0, named
// "/sqlite", then all for backend 1, named "/postgres". Without them only the first eight are
// made.
void addMemberRows(bool withBackends)
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("member");
    for (int b = 0; b < (withBackends ? 2 : 1); ++b)
        for (int i = 0; i < members().size(); ++i)
            QTest::newRow(qPrintable(members()[i].caption + (b ? QStringLiteral("/postgres") : QStringLiteral("/sqlite"))))
                << b << i;
}

// One joined string lets a single comparison cover the number, the order and the wording of the
// columns. The titles come from the model, so widths set in the view play no part.
QString columnTitles(TJiChu_Base_Form *e)
{
    QStringList titles;
    DataSetModel *m = e->DBG_Edit()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    return titles.join(QLatin1Char('|'));
}

QString buttonCaptions(TJiChu_Base_Form *e)
{
    // The names are asked for in a fixed order and a button the form lacks is skipped. A form
    // without a close button therefore yields eight captions instead of nine, which is how
    // layout() tells the two kinds apart.
    QStringList out;
    for (const char *n : {"SpB_Insert", "SpB_Post", "SpB_Cancel", "SpeedButton_Del", "SpBt_First", "SpBt_Prior",
                          "SpBt_Next", "SpBt_Last", "SpBt_Close"})
        if (QPushButton *b = e->button(QString::fromLatin1(n)))
            out << b->text();
    return out.join(QLatin1Char('|'));
}
}

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Every test opens its own database, so the row counts below start from an empty
// table or from the rows the test inserts itself.
class TestDictEditors : public QObject {
    Q_OBJECT
private slots:
    // What each window shows: caption, grid titles, buttons (the close button only where it belongs).
    void layout_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("buttons");
        const QString plain = QStringLiteral("增加|保存|取消|删除|首条|上条|下条|末条|关闭");
        // This set has no ninth caption: the forms that use it must not offer a close button.
        const QString spaced = QStringLiteral("增 加|保 存|取 消|删 除|首记录|上一条|下一条|末记录");
        // Shared by the manufacturer and the seller, whose titles differ only in column 1. With
        // eight titles the last column, 备注, has index 7.
        const QString firm = QStringLiteral("编号|%1|地址|邮编|电话/传真|联系人|联系电话|备注");
        // The class name serves both as the name of the data row and as the target passed to
        // Openers::run().
        auto row = [](const char *t, const char *c, const QString &titles, const QString &buttons) {
            QTest::newRow(t) << QString::fromLatin1(t) << QString::fromUtf8(c) << titles << buttons;
        };
        row("TYiQiLeiBie_Form", "仪器类别", QStringLiteral("仪器类别|简码"), spaced);
        row("TJianDingDanWei_Form", "检定单位", QStringLiteral("单位名称|地址|邮编|电话/传真|联系人|联系电话|备注"), plain);
        row("TShiYongBuMen_Form", "部门信息", QStringLiteral("部门编号|部门名称|简码"), plain);
        row("TSheBeiZhuangTai_Form", "仪器状态", QStringLiteral("编号|仪器状态|简码"), plain);
        row("TWuZhiZhuangTai_Form", "工具状态", QStringLiteral("编号|设备状态|简码"), spaced);
        row("TWuZhiMingCheng_Form", "工具名称", QStringLiteral("物质编号|设备名称|简码"), spaced);
        row("TFangZhiDiDian_Form", "存放位置", QStringLiteral("编号|存放位置|简码"), plain);
        row("TJiChu_JieYongRen_Form", "人员管理", QStringLiteral("编号|人员名称|简码"), plain);
        row("TJiChu_SuoYongWeiZhi_Form", "使用位置", QStringLiteral("使用位置|简码"), plain);
        row("TJiChu_SheBeiPinPai_Form", "仪器品牌", QStringLiteral("仪器品牌|简码"), plain);
        row("TJiChu_SheBeiDengJi_Form", "仪器等级", QStringLiteral("仪器等级|简码"), plain);
        row("TJiChu_SheBeiJingDu_Form", "仪器精度", QStringLiteral("仪器精度|简码"), plain);
        row("TJiChu_PeiShuDanWei_Form", "管理部门", QStringLiteral("管理部门|简码"), plain);
        row("TJiChu_BaoYangFangShi_Form", "保养类型", QStringLiteral("保养类型|简码"), plain);
        row("TJiChu_JianDingYaoQiu_Form", "检定要求", QStringLiteral("检定要求|简码"), plain);
        row("TJiChu_ChangJia_Form", "生产厂家", firm.arg(QStringLiteral("厂家名称")), plain);
        row("TJiChu_JingXiaoShang_Form", "销售单位", firm.arg(QStringLiteral("单位名称")), plain);
    }
    void layout()
    {
        QFETCH(QString, target);
        QFETCH(QString, caption);
        QFETCH(QString, titles);
        QFETCH(QString, buttons);
        TestDb db;
        QVERIFY(db.ok());
        QMdiArea area;
        // Must come before Openers::run(), which is given no area of its own; the test then looks
        // for the window in this one.
        SetMdiArea(&area);
        Openers::registerAll();
        QVERIFY(Openers::run(target, nullptr));
        QCOMPARE(area.subWindowList().size(), 1);
        QMdiSubWindow *sub = area.subWindowList().first();
        auto *e = qobject_cast<TJiChu_Base_Form *>(sub->widget());
        QVERIFY(e);
        // openFromMainMenu() recognises windows by object name, so the name has to equal the
        // target under which the editor is opened.
        QCOMPARE(e->objectName(), target);
        QCOMPARE(e->windowTitle(), caption);
        QCOMPARE(sub->windowTitle(), caption);
        QVERIFY(sub->isMaximized());
        QCOMPARE(e->DBG_Edit()->objectName(), QStringLiteral("DBG_Edit"));
        QCOMPARE(columnTitles(e), titles);
        QCOMPARE(buttonCaptions(e), buttons);
        // A second request brings the same window to the front.
        QVERIFY(Openers::run(target, nullptr));
        QCOMPARE(area.subWindowList().size(), 1);
        QCOMPARE(area.activeSubWindow(), sub);
        // Column widths are checked for two editors only. Here 0, 1 and 7 are the number, the name
        // and the remark of the eight-column layout.
        if (target == QLatin1String("TJiChu_ChangJia_Form")) {
            QHeaderView *h = e->DBG_Edit()->view()->horizontalHeader();
            QCOMPARE(h->sectionSize(0), 80);
            QCOMPARE(h->sectionSize(1), 300);
            QCOMPARE(h->sectionSize(7), 200);
        }
        if (target == QLatin1String("TJiChu_SheBeiDengJi_Form"))
            QCOMPARE(e->DBG_Edit()->view()->horizontalHeader()->sectionSize(0), 430);
        sub->close();
        // The area is a local object, so the global pointer is cleared before it goes out of
        // scope.
        SetMdiArea(nullptr);
    }

    // Every single-table editor: empty and blank names, duplicates, values in use, the delete
    // and close questions.
    void checks_data() { addMemberRows(true); }
    // Takes one editor through its life in a fixed order, each step building on the rows left by
    // the one before: refused blank name, first save, repeated name, trimmed name, refused delete,
    // real delete, close. Moving a step changes the row counts that later steps expect.
    void checks()
    {
        QFETCH(int, member);
        TESSALY_OPEN_DB(db);
        const Member &m = members()[member];
        // Declared before the editor, so it is destroyed after it and can still receive a prompt
        // while the editor goes away.
        ScriptedPrompt prompt;
        std::unique_ptr<DictionaryEditor> e(m.make());
        DataSet *ds = e->DSet_Edit();

        click(e.get(), "SpeedButton_Del");   // empty list: nothing asked
        QCOMPARE(prompt.calls.size(), 0);

        click(e.get(), "SpB_Insert");
        // Blanks alone count as an empty name. The refusal leaves the new row in Insert state with
        // nothing stored, which is why the next name is set without pressing insert again.
        ds->setValue(m.nameField, QStringLiteral("   "));
        click(e.get(), "SpB_Post");
        QCOMPARE(prompt.texts(), QStringList{m.empty});
        QCOMPARE(prompt.calls.last().kind, QStringLiteral("form"));
        // formKind 1 goes with the messages that refuse something; the delete question further
        // down arrives as -1.
        QCOMPARE(prompt.calls.last().formKind, 1);
        QCOMPARE(ds->state(), DataSet::Insert);
        QCOMPARE(rows(m.table), 0);

        ds->setValue(m.nameField, QStringLiteral("甲"));
        click(e.get(), "SpB_Post");
        QCOMPARE(ds->state(), DataSet::Browse);
        QCOMPARE(rows(m.table), 1);

        // texts() gathers every prompt since the last clear, so the log is emptied before each
        // step that compares the whole list.
        prompt.clear();
        click(e.get(), "SpB_Insert");
        ds->setValue(m.nameField, QStringLiteral("甲"));
        click(e.get(), "SpB_Post");
        // Both branches must end with a row in Insert state for the next step. Where names may
        // repeat, the second 甲 has been stored and a further insert is needed; where they may not,
        // the refused row is still open and simply gets another name.
        if (m.duplicate.isEmpty()) {
            QCOMPARE(prompt.calls.size(), 0);
            QCOMPARE(rows(m.table), 2);
            click(e.get(), "SpB_Insert");
        } else {
            QCOMPARE(prompt.texts(), QStringList{m.duplicate});
            QCOMPARE(ds->state(), DataSet::Insert);
            QCOMPARE(ds->value(m.nameField).toString(), QStringLiteral("甲"));
            QCOMPARE(rows(m.table), 1);
        }
        // Stored without the blanks around it.
        ds->setValue(m.nameField, QStringLiteral(" 乙 "));
        click(e.get(), "SpB_Post");
        QCOMPARE(ds->state(), DataSet::Browse);
        // Matches the bare name only, so a value stored with its surrounding blanks would give 0
        // here.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + m.table + QStringLiteral(" WHERE ") + m.nameField
                             + QStringLiteral(" = :n"), {{":n", QStringLiteral("乙")}}).toInt(), 1);

        // In use by each register column: refused without a question.
        QVERIFY(ds->first());
        const QVariant key = ds->value(m.keyField);
        // Two rows where duplicates are refused (甲, 乙), three where names may repeat (甲, 甲, 乙).
        const int before = rows(m.table);
        for (const Referrer &r : m.referrers) {
            // Each branch is wrapped in a QVariant because the conditional operator needs one
            // common type. The type inside still differs: a key of 1 goes out as the number 1 or
            // as the text "1".
            const QVariant v = r.bind == Referrer::Key ? QVariant(key.toInt())
                               : r.bind == Referrer::KeyText ? QVariant(key.toString()) : QVariant(QStringLiteral("甲"));
            Sql::execute(r.sql, {{":v", v}});
            prompt.clear();
            click(e.get(), "SpeedButton_Del");
            QCOMPARE(prompt.texts(), QStringList{m.inUse});
            QCOMPARE(prompt.calls.last().formKind, 1);
            QCOMPARE(rows(m.table), before);
            // Both registers are emptied so that the next referrer alone must cause its refusal,
            // and so that the row is unused once the loop ends. The person editor has no referrers
            // and skips the loop.
            Sql::execute(QStringLiteral("DELETE FROM D_YiQiSheBei"));
            Sql::execute(QStringLiteral("DELETE FROM D_BiaoZhunWuZhi"));
        }

        // Unused: the question decides.
        prompt.clear();
        // Scripted ahead of the click, because the question is asked and answered before click()
        // returns.
        prompt.form(false);
        click(e.get(), "SpeedButton_Del");
        QCOMPARE(prompt.texts(), QStringList{m.deleteQuestion});
        QCOMPARE(prompt.calls.last().formKind, -1);
        QCOMPARE(rows(m.table), before);
        prompt.form(true);
        click(e.get(), "SpeedButton_Del");
        QCOMPARE(rows(m.table), before - 1);
        // Looks for the remembered key instead of the name: where names may repeat, another 甲 is
        // still there. An invalid result means that no row matched.
        QVERIFY(!Sql::scalar(QStringLiteral("SELECT 1 FROM ") + m.table + QStringLiteral(" WHERE ") + m.keyField
                             + QStringLiteral(" = :k"), {{":k", key}}).isValid());

        // The close question, answered Cancel: the window closes and the new row is dropped.
        prompt.clear();
        click(e.get(), "SpB_Insert");
        ds->setValue(m.nameField, QStringLiteral("丁"));
        prompt.form(false);
        // close() returns true when the widget accepts the close, so a Cancel answer must not hold
        // the window open. The row count then shows that 丁 was never stored.
        QVERIFY(e->close());
        QCOMPARE(prompt.texts(), QStringList{m.closeQuestion});
        QCOMPARE(rows(m.table), before - 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Renaming to another row's name is refused; changing only the initials passes.
    void renameToExisting_data() { TestDb::addBackends(); }
    void renameToExisting()
    {
        TESSALY_OPEN_DB(db);
        // The rows are inserted before the form is built, so that it finds them when it loads. The
        // test takes 电学 as model row 0 and 力学 as row 1.
        Sql::execute(QStringLiteral("INSERT INTO J_YiQiLeiBie (YiQiLeiBie, JianMa) VALUES ('电学', 'DX')"));
        Sql::execute(QStringLiteral("INSERT INTO J_YiQiLeiBie (YiQiLeiBie, JianMa) VALUES ('力学', 'LX')"));
        ScriptedPrompt prompt;
        TYiQiLeiBie_Form e;
        DataSetModel *model = e.DBG_Edit()->model();
        const int nameCol = model->columnOf(QStringLiteral("YiQiLeiBie"));
        const int initialsCol = model->columnOf(QStringLiteral("JianMa"));
        // Edits through the model as a grid cell would, which puts the dataset into Edit state;
        // nothing reaches the table before the save.
        QVERIFY(model->setData(model->index(1, nameCol), QStringLiteral("电学")));
        click(&e, "SpB_Post");
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("该仪器类别已存在,请重新输入!")});
        QCOMPARE(e.DSet_Edit()->state(), DataSet::Edit);
        QCOMPARE(e.DSet_Edit()->value(QStringLiteral("YiQiLeiBie")).toString(), QStringLiteral("电学"));
        // The refused name is still in the row, so it is cancelled before the second half starts
        // from the stored values.
        click(&e, "SpB_Cancel");

        prompt.clear();
        // The name 力学 stays as it is and already exists in the table, as this very row. The
        // duplicate check must leave out the row being edited, or no other field could ever be
        // saved.
        QVERIFY(model->setData(model->index(1, initialsCol), QStringLiteral("L")));
        click(&e, "SpB_Post");
        QCOMPARE(prompt.calls.size(), 0);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT JianMa FROM J_YiQiLeiBie WHERE YiQiLeiBie = '力学'")).toString(),
                 QStringLiteral("L"));
        // Leaving a refused row in the grid keeps the cursor on it.
        QVERIFY(model->setData(model->index(1, nameCol), QStringLiteral(" 电学")));
        // Moving to another row tries to save the pending edit. The save is refused, so the record
        // number stays at 1, the row of 力学 counted from 0. The leading blank in the new name does
        // not get it past the duplicate check.
        e.DBG_Edit()->view()->setCurrentIndex(model->index(0, nameCol));
        QCOMPARE(e.DSet_Edit()->recNo(), 1);
        QCOMPARE(prompt.lastText(), QStringLiteral("该仪器类别已存在,请重新输入!"));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM J_YiQiLeiBie WHERE YiQiLeiBie = '电学'")).toInt(), 1);
    }

    // Deleting a new, unsaved row only asks and drops it, even when its name is in use.
    void deleteUnsavedRow_data() { TestDb::addBackends(); }
    void deleteUnsavedRow()
    {
        TESSALY_OPEN_DB(db);
        // The register refers to departments by name here. A saved department called 计量室 would be
        // refused with the in-use message, so the question being the only prompt shows that the
        // check is skipped for an unsaved row.
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, ShiYouBuMen) VALUES (1, '计量室')"));
        ScriptedPrompt prompt;
        TShiYongBuMen_Form e;
        click(&e, "SpB_Insert");
        e.DSet_Edit()->setValue(QStringLiteral("BuMenMingCheng"), QStringLiteral("计量室"));
        prompt.form(true);
        click(&e, "SpeedButton_Del");
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("真的要删除吗?")});
        // Browse state and no records mean that the pending insert was dropped, not stored and
        // then deleted.
        QCOMPARE(e.DSet_Edit()->state(), DataSet::Browse);
        QCOMPARE(e.DSet_Edit()->recordCount(), 0);
        QCOMPARE(rows(QStringLiteral("J_ShiYongBuMen")), 0);
    }

    // Persons are not storage places: a place or a register row with the same name or key
    // neither blocks a save nor a delete.
    void personsAreNotStoragePlaces_data() { TestDb::addBackends(); }
    void personsAreNotStoragePlaces()
    {
        TESSALY_OPEN_DB(db);
        // The person table names its name column FangZhiDiDian too, so a query aimed at the wrong
        // table would still run. The place and both registers are filled to make such a mix-up
        // show as a refusal.
        Sql::execute(QStringLiteral("INSERT INTO J_FangZhiDiDian (FangZhiDiDian) VALUES ('张三')"));
        const QVariant place = Sql::scalar(QStringLiteral("SELECT BianHao FROM J_FangZhiDiDian"));
        Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunWuZhi (FangZhiDiDian_ID) VALUES (:k)"), {{":k", place}});
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, FangZhiDiDian_ID, FangZhiDiDian) VALUES (1, :k, '张三')"),
                     {{":k", place}});
        ScriptedPrompt prompt;
        TJiChu_JieYongRen_Form e;
        click(&e, "SpB_Insert");
        e.DSet_Edit()->setValue(QStringLiteral("FangZhiDiDian"), QStringLiteral("张三"));
        click(&e, "SpB_Post");
        QCOMPARE(prompt.calls.size(), 0);
        // The rest of the test depends on this: only when person and place share a key does the
        // delete show that a key used by the registers for a place does not block the person.
        QCOMPARE(e.DSet_Edit()->value(QStringLiteral("BianHao")), place);   // same key as the place
        prompt.form(true);
        click(&e, "SpeedButton_Del");
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("真的要删除吗?")});
        QCOMPARE(rows(QStringLiteral("J_JieYongRen")), 0);
        // The place with the same key and name survives, so the delete touched the person table
        // alone.
        QCOMPARE(rows(QStringLiteral("J_FangZhiDiDian")), 1);
    }

    // Open registers hear of a change: after a save, and after a delete where the editor says so.
    void notifier_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<bool>("instrumentOpen");
        QTest::addColumn<bool>("toolsOpen");
        QTest::addColumn<bool>("remove");
        // Expected signals in the order they arrive, written as "register:lookup", where 0 is the
        // instrument register and 1 the tool register.
        QTest::addColumn<QStringList>("heard");
        const QString jddw = QStringLiteral("ADOD_Lookup_JDDW");
        QTest::newRow("state saved, register open") << 3 << true << false << false << QStringList{"0:ADOD_SBZT"};
        QTest::newRow("state saved, nothing open") << 3 << false << false << false << QStringList{};
        // Both registers are open, yet only the instrument register is told, since the tool
        // register has no use for this state.
        QTest::newRow("state deleted") << 3 << true << true << true << QStringList{"0:ADOD_SBZT"};
        QTest::newRow("body saved") << 1 << true << true << false << QStringList{"0:" + jddw, "1:" + jddw};
        // With the same registers open, a save of this editor is announced to both and a delete to
        // neither.
        QTest::newRow("body deleted") << 1 << true << true << true << QStringList{};
        QTest::newRow("department deleted, tools open") << 2 << false << true << true << QStringList{"1:ADOD_UseDeparment"};
        QTest::newRow("category saved") << 0 << true << true << false << QStringList{"0:ADOD_YQLB"};
        QTest::newRow("tool state saved") << 4 << true << true << false << QStringList{"1:ADOD_WuZhiZhuangTai"};
        QTest::newRow("tool name deleted") << 5 << true << true << true << QStringList{"1:ADOD_Lookup_WZMC"};
        // Storage places and persons announce nothing, even with both registers open.
        QTest::newRow("storage place saved") << 6 << true << true << false << QStringList{};
        QTest::newRow("person saved") << 7 << true << true << false << QStringList{};
    }
    void notifier()
    {
        QFETCH(int, member);
        QFETCH(bool, instrumentOpen);
        QFETCH(bool, toolsOpen);
        QFETCH(bool, remove);
        QFETCH(QStringList, heard);
        TestDb db;
        QVERIFY(db.ok());
        const Member &m = members()[member];
        ScriptedPrompt prompt;
        std::unique_ptr<DictionaryEditor> e(m.make());
        // The row to be deleted is saved before the flags are set and the signal is connected, so
        // that its own save does not end up in the list.
        if (remove) {
            click(e.get(), "SpB_Insert");
            e->DSet_Edit()->setValue(m.nameField, QStringLiteral("旧"));
            click(e.get(), "SpB_Post");
        }
        YiQiTaiZhangOpen = instrumentOpen;
        GongJuTaiZhangOpen = toolsOpen;
        QStringList got;
        // Ties the connection to this test: the notifier is shared and lives on, but the
        // connection ends with this object. It is declared after the list, so it is destroyed
        // first and the lambda cannot write to a list that is gone.
        QObject context;
        connect(DictionaryNotifier::instance(), &DictionaryNotifier::reloadLookup, &context,
                [&](DictionaryNotifier::Register reg, const QString &lookup) {
                    got << QString::number(int(reg)) + QLatin1Char(':') + lookup;
                });
        if (remove) {
            prompt.form(true);
            click(e.get(), "SpeedButton_Del");
            QCOMPARE(rows(m.table), 0);
        } else {
            click(e.get(), "SpB_Insert");
            e->DSet_Edit()->setValue(m.nameField, QStringLiteral("新"));
            click(e.get(), "SpB_Post");
            QCOMPARE(rows(m.table), 1);
        }
        // Reset before the comparison, because a failing QCOMPARE returns at once and would leave
        // the flags set for the next test.
        YiQiTaiZhangOpen = GongJuTaiZhangOpen = false;
        QCOMPARE(got, heard);
    }

    // Closing with an unsaved row: the answer decides; a refused save keeps the window open.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("texts");
        // The two families of editors word the question differently: the grid editors end it with
        // a full-width question mark, the single-table one with none.
        const QString grid = QStringLiteral("数据已更改,是/否要保存？");
        const QString single = QStringLiteral("数据已更改,是/否要保存");
        // Six cases on each backend. One row named 甲 is always there first, so stored is 2 when
        // the new row was saved and 1 when it was dropped or refused.
        for (int b = 0; b < 2; ++b) {
            const QString be = b ? QStringLiteral("postgres: ") : QStringLiteral("sqlite: ");
            QTest::newRow(qPrintable(be + "manufacturer, yes")) << b << "TJiChu_ChangJia_Form" << true << "新厂" << true << 2 << QStringList{grid};
            QTest::newRow(qPrintable(be + "manufacturer, no")) << b << "TJiChu_ChangJia_Form" << false << "新厂" << true << 1 << QStringList{grid};
            // Nothing is checked here: the same name once more is stored.
            QTest::newRow(qPrintable(be + "brand, same name")) << b << "TJiChu_SheBeiPinPai_Form" << true << "甲" << true << 2 << QStringList{grid};
            QTest::newRow(qPrintable(be + "body, ok")) << b << "TJianDingDanWei_Form" << true << "新单位" << true << 2 << QStringList{single};
            QTest::newRow(qPrintable(be + "body, cancel")) << b << "TJianDingDanWei_Form" << false << "新单位" << true << 1 << QStringList{single};
            // Answering yes leads to a second prompt: the save runs the duplicate check, is
            // refused, and the window has to stay open.
            QTest::newRow(qPrintable(be + "body, duplicate")) << b << "TJianDingDanWei_Form" << true << "甲" << false << 1
                                                               << QStringList{single, QStringLiteral("该检定单位已存在,请重新输入!")};
        }
    }
    void closeQuestion()
    {
        QFETCH(QString, target);
        QFETCH(bool, yes);
        QFETCH(QString, name);
        QFETCH(bool, closed);
        QFETCH(int, stored);
        QFETCH(QStringList, texts);
        TESSALY_OPEN_DB(db);
        // The single-table editor checks names and asks through its own form; the other two ask
        // through a message box. This flag picks the table, the name field and the way to answer.
        const bool singleTable = target == QLatin1String("TJianDingDanWei_Form");
        const QString table = singleTable ? QStringLiteral("J_JianDingDanWei")
                              : target == QLatin1String("TJiChu_ChangJia_Form") ? QStringLiteral("J_ChangJia")
                                                                                 : QStringLiteral("J_SheBeiPinPai");
        const QString field = singleTable ? QStringLiteral("MingCheng")
                              : table == QLatin1String("J_ChangJia") ? QStringLiteral("sname") : QStringLiteral("SheBeiPinPai");
        Sql::execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + field + QStringLiteral(") VALUES ('甲')"));
        ScriptedPrompt prompt;
        QMdiArea area;
        SetMdiArea(&area);
        Openers::registerAll();
        QVERIFY(Openers::run(target, nullptr));
        // Becomes null when the window is deleted, which is how the test sees whether the close
        // went through.
        QPointer<QMdiSubWindow> sub = area.subWindowList().first();
        auto *e = qobject_cast<TJiChu_Base_Form *>(sub->widget());
        click(e, "SpB_Insert");
        e->DSet_Edit()->setValue(field, name);
        if (singleTable)
            prompt.form(yes);
        else
            prompt.button(yes ? QMessageBox::Yes : QMessageBox::No);
        sub->close();
        // A closed window is deleted later, from the event loop, and none is running inside a test
        // function. Delivering the deferred deletes by hand makes the pointer above meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(prompt.texts(), texts);
        QCOMPARE(sub.isNull(), closed);
        QCOMPARE(rows(table), stored);
        if (!closed) {
            // e may be used only in this branch; after a successful close it was deleted along
            // with its window.
            QCOMPARE(e->DSet_Edit()->state(), DataSet::Insert);
            QCOMPARE(e->DSet_Edit()->value(field).toString(), name);
            // The refused row with its typed name is still pending, so the second close asks
            // again. This time the answer drops the row and the window goes away.
            prompt.form(false);
            sub->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(sub.isNull());
        }
        SetMdiArea(nullptr);
    }

    // The grid editors check nothing: an empty row and a repeated name are stored; a brand in
    // use is deleted and the instruments keep the text.
    void gridEditorsCheckNothing_data() { TestDb::addBackends(); }
    void gridEditorsCheckNothing()
    {
        TESSALY_OPEN_DB(db);
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiPinPai) VALUES (1, '甲')"));
        ScriptedPrompt prompt;
        TJiChu_SheBeiPinPai_Form e;
        click(&e, "SpB_Insert");
        // Saved without entering anything, so this row has no name. With the two rows named 甲 from
        // the loop, three are stored.
        click(&e, "SpB_Post");
        for (int i = 0; i < 2; ++i) {
            click(&e, "SpB_Insert");
            e.DSet_Edit()->setValue(QStringLiteral("SheBeiPinPai"), QStringLiteral("甲"));
            click(&e, "SpB_Post");
        }
        QCOMPARE(prompt.calls.size(), 0);
        QCOMPARE(rows(QStringLiteral("J_SheBeiPinPai")), 3);
        prompt.button(QMessageBox::Yes);
        click(&e, "SpeedButton_Del");
        // The only question is whether to delete; the instrument that still names 甲 is not looked
        // up.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("真的删除这条记录吗？")});
        QCOMPARE(rows(QStringLiteral("J_SheBeiPinPai")), 2);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SheBeiPinPai FROM D_YiQiSheBei")).toString(), QStringLiteral("甲"));
    }

    // The main menu's items are enabled once their editors are registered, and open them.
    void openFromMainMenu()
    {
        TestDb db;
        QVERIFY(db.ok());
        // Comes before the main window and the login, so that the editors are known by the time
        // the menu items are enabled.
        Openers::registerAll();
        TForm_Main w;
        ScriptedPrompt prompt;
        // The reply to the login dialog is scripted first, because ShowLogin() returns only with
        // the outcome of the login.
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        // Pairs each menu action with the object name of the window it opens. The window name
        // cannot be built from the action name, as some have TJiChu_ in front and others only T.
        const QList<std::pair<const char *, const char *>> items = {
            {"N_SheBeiZhuangTai", "TSheBeiZhuangTai_Form"},   {"N_SheBeiDengJi", "TJiChu_SheBeiDengJi_Form"},
            {"N_SheBeiPinPai", "TJiChu_SheBeiPinPai_Form"},     {"N_SheBeiJingDu", "TJiChu_SheBeiJingDu_Form"},
            {"N_BaoYangFangShi", "TJiChu_BaoYangFangShi_Form"}, {"N_JianDingYaoQiu", "TJiChu_JianDingYaoQiu_Form"},
            {"N_PeiShuDanWei", "TJiChu_PeiShuDanWei_Form"},     {"N_ShiYongBuMen", "TShiYongBuMen_Form"},
            {"N_JianDingDanWei", "TJianDingDanWei_Form"},       {"N_ChangJia", "TJiChu_ChangJia_Form"},
            {"N_JieYongRen", "TJiChu_JieYongRen_Form"},         {"N_YiQiLeiBie", "TYiQiLeiBie_Form"},
            {"N_FangZhiDiDian", "TFangZhiDiDian_Form"},         {"N_JingXiaoShang", "TJiChu_JingXiaoShang_Form"},
            {"N_SuoYongWeiZhi", "TJiChu_SuoYongWeiZhi_Form"},   {"N_WuZhiZhuangTai", "TWuZhiZhuangTai_Form"},
            {"N_WuZhiMingCheng", "TWuZhiMingCheng_Form"}};
        for (const auto &item : items) {
            QAction *a = w.action(QString::fromLatin1(item.first));
            QVERIFY2(a && a->isEnabled(), item.first);
            a->trigger();
            // Triggered twice on purpose: the second request must activate the window already
            // open, so exactly one with this name is counted.
            a->trigger();
            int open = 0;
            for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
                open += sub->widget()->objectName() == QLatin1String(item.second);
            QCOMPARE(open, 1);
            QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), QString::fromLatin1(item.second));
        }
        // The windows stay open from item to item, so the total also shows that no action opened
        // an extra one.
        QCOMPARE(w.mdiArea()->subWindowList().size(), items.size());
        w.mdiArea()->closeAllSubWindows();
        // No editor holds unsaved changes, so closing all of them must not ask anything.
        QCOMPARE(prompt.texts(), QStringList());
    }
};

// Supplies main() with the application object that widgets need. The class is declared in this
// source file, so its moc output has to be included below for the Q_OBJECT parts to be defined.
QTEST_MAIN(TestDictEditors)
#include "tst_dicteditors.moc"
