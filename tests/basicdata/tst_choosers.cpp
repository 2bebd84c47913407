/*
 * Drives the name choosers and their quick-add dialogs as a user would, by click, key and typed
 * text, against SQLite and PostgreSQL databases. A typical test fills the tables, queues callbacks
 * in a ScriptedPrompt, then calls the chooser's opener. The callbacks run in the order queued as
 * the dialogs come up, chooser first and quick-add second, and copy what they see into locals that
 * the test compares once the opener has returned. Answers to message boxes are queued too, before
 * the click that raises the question. The members() table lets one test body serve all seven
 * dictionaries.
 */
#include "widgets/TextLimit.h"
#include "ScriptedPrompt.h"
#include "core/Gbk.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "basicdata/Add_Choose_SheBeiMingCheng_Frm.h"
#include "basicdata/Choose_Dictionary.h"
#include "basicdata/Choose_JingXiaoShang_Frm.h"
#include "basicdata/Choose_SheBeiPinPai_Frm.h"
#include "basicdata/JianDingDanWei_Choose_Frm.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "widgets/DataGrid.h"
#include "widgets/TreeLookupCombo.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QtTest>
#include <functional>

namespace {
// One name dictionary as the user meets it: its opener, table and texts.
struct Member {
    // Names the data rows, and picks out the members that differ: "dealer" and "maker" have a code
    // box, "name" has a category, "calibration" and "name" have two search boxes.
    QString tag;
    std::function<QString()> open;
    // The column nameCol of table holds the name. The label ends in a full-width colon, which
    // blankAndDuplicate strips to build the expected message; duplicate is the whole text shown
    // when a name is already stored.
    QString table, nameCol, dictName, label, duplicate;
    // The PRIVILEGE_ID whose rows privilegeOff deletes. Two members may share one: 108 serves
    // calibration and dealer, 104 serves use place and brand.
    int privilege;
    // Object name of the chooser's grid, by which the callbacks find it.
    QString gridName;
};

// The order is part of the contract: layout_data refers to the members by the fixed numbers 0 to
// 6, and the other tests by the index their data rows carry. A new member belongs at the end, or
// those numbers must change with it.
const QList<Member> &members()
{
    static const QList<Member> list = {
        {"calibration", [] { return ChooseJianDingDanWei(); }, "J_JianDingDanWei", "MingCheng", "检定单位", "单位名称：",
         "该检定单位已存在,请重新输入！", 108, "DBG_Choose"},
        {"name", [] { return ChooseSheBeiMingCheng(); }, "J_SheBeiMingCheng", "SheBeiMingCheng", "仪器名称", "仪器名称：",
         "该仪器名称已存在,请重新输入!", 101, "DBG_SheBei"},
        {"dealer", [] { return ChooseJingXiaoShang(); }, "J_JingXiaoShang", "sname", "销售单位", "单位名称：",
         "该销售单位已存在,请重新输入!", 108, "DBG_Choose"},
        {"maker", [] { return ChooseShengChanChangJia(); }, "J_ChangJia", "sname", "生产厂家", "单位名称：",
         "该生产厂家已存在,请重新输入!", 109, "DBG_Choose"},
        {"storage", [] { return ChooseCunFanWeiZi(); }, "J_FangZhiDiDian", "FangZhiDiDian", "存放位置", "存放位置：",
         "该存放位置已存在,请重新输入!", 103, "DBG_Choose"},
        {"use place", [] { return ChooseSuoYongWeiZhi(); }, "J_SuoYongWeiZhi", "SuoYongWeiZhi", "使用位置", "使用位置：",
         "该使用位置已存在,请重新输入!", 104, "DBG_Choose"},
        {"brand", [] { return ChooseSheBeiPinPai(); }, "J_SheBeiPinPai", "SheBeiPinPai", "仪器品牌", "仪器品牌：",
         "该仪器品牌已存在,请重新输入!", 104, "DBG_Choose"},
    };
    return list;
}

// Adds one data row for each backend and member. An empty list takes every member, which gives 2 x
// 7 = 14 rows such as "postgres: brand".
void addMemberRows(const QStringList &only = {})
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("member");
    for (int b = 0; b < 2; ++b)
        for (int m = 0; m < members().size(); ++m)
            if (only.isEmpty() || only.contains(members()[m].tag))
                QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + members()[m].tag)) << b << m;
}

// Table and condition are pasted into the statement as they stand; only the values in p are bound.
int rows(const QString &table, const QString &where = QString(), const SqlParams &p = {})
{
    return Sql::scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), p).toInt();
}

// Fills the name column alone and leaves the rest to the table's defaults, so such a row carries
// no account, time or category of its own.
void insertName(const Member &m, const QString &name)
{
    Sql::execute("INSERT INTO " + m.table + " (" + m.nameCol + ") VALUES (:n)", {{":n", name}});
}

// Takes the list from the grid instead of by object name, because that name differs between
// choosers (ADOQ_Choose or DSet_Choose). Null if the dialog has no grid.
DataSet *listOf(QDialog *chooser)
{
    auto *grid = chooser->findChild<DataGrid *>();
    return grid ? grid->dataSet() : nullptr;
}

// Sorted, so a comparison checks which names are listed and not their order. The expected list has
// to be sorted the same way, as filter_data does.
QStringList namesOf(DataSet *ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, field).toString();
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the log of the current day, whose name carries the date, and converts it from GBK. A file
// that cannot be opened gives an empty string, which the callers take as nothing logged.
QString logText()
{
    QFile f(QDir(AppDirs::base()).filePath("log/TessalyLog" + QDate::currentDate().toString("yyyyMMdd") + ".txt"));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}

// Two top categories (ParentID 0) and one child: 万用表 (2) under 电学 (1). The tests count on these
// IDs: 1 is the category a new name gets by default, 2 the child that categoryKept picks.
void seedCategories()
{
    Sql::execute("INSERT INTO J_SheBeiLieBie (ID, ParentID, Name) VALUES (1, 0, '电学'), (2, 1, '万用表'), (3, 0, '力学')");
}
}

// Qt Test runs each slot once for every row its _data slot adds, with init and cleanup around each
// run, so no run may lean on what another left behind.
class TestChoosers : public QObject {
    Q_OBJECT
private slots:
    // The account has to be set before a quick-add saves, since it ends up in the Operator column:
    // quickAddThenChoose looks for 'Admin' there, and failedInsert provokes its duplicate with it.
    void init() { SetCurrentZhangHao("Admin"); }
    // Runs after a failed test as well, so the account does not leak into the next one.
    void cleanup() { SetCurrentZhangHao(QString()); }

    // What each chooser and its quick-add dialog show, and a double click on a row choosing it.
    void layout_data()
    {
        // An index into members(), so the numbers in the rows below must follow the order of that
        // list.
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("searchLabels");   // label name=text, then the box it belongs to
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("dialogLabels");   // label name=text:max length of its editor
        // Entries are split at '|', then at '=' and '>'. "Label_MC=名称：>Edit_MC" asks for a label
        // named Label_MC with the text 名称： whose buddy is the box Edit_MC.
        const QString twoBoxes = "Label_MC=名称：>Edit_MC|Label_JM=简码：>Ed_Query";
        const QString oneBox = "Label_MC=查询：>RzEd_DingWei";
        // Shared by dealer and maker, the two dialogs with a code editor. The number after the
        // last colon is the character limit of the editor: 100 for the name, 50 for the code.
        const QString firm = "RzLab_Name=单位名称：:100|RzLab_BianHao=单位编号：:50";
        QTest::newRow("calibration") << 0 << "TJianDingDanWei_Choose_Form" << "选择检定单位" << "ADOQ_Choose" << "检定单位"
                                     << twoBoxes << "TAdd_Choose_JianDingDanWei_Form" << "RzLab_Name=单位名称：:50";
        // The buddy of the category label is not a QLineEdit, so layout reports -1 for it in place
        // of a length.
        QTest::newRow("name") << 1 << "TSheBeiMingCheng_Choose_Form" << "选择仪器名称" << "ADOQ_Choose" << "仪器名称"
                              << twoBoxes << "TAdd_Choose_SheBeiMingCheng_Form"
                              << "RzLab_YiQiType=仪器类别：:-1|RzLab_Name=仪器名称：:50";
        QTest::newRow("dealer") << 2 << "TChoose_JingXiaoShang_Form" << "选择销售单位" << "DSet_Choose"
                                << "销售单位|单位编号" << oneBox << "TAdd_Choose_JingXiaoShang_Form" << firm;
        QTest::newRow("maker") << 3 << "TChoose_ShengChanChangJia_Form" << "选择生产厂家" << "DSet_Choose"
                               << "生产厂家|厂家编号" << oneBox << "TAdd_Choose_ShengChanChangJia_Form" << firm;
        QTest::newRow("storage") << 4 << "TChoose_CunFanWeiZi_Form" << "选择存放位置" << "DSet_Choose" << "存放位置"
                                 << oneBox << "TAdd_Choose_CunFanWeiZi_Form" << "RzLab_Name=存放位置：:50";
        QTest::newRow("use place") << 5 << "TChoose_SuoYongWeiZhi_Form" << "选择使用位置" << "DSet_Choose" << "使用位置"
                                   << oneBox << "TAdd_Choose_SuoYongWeiZhi_Form" << "RzLab_Name=使用位置：:100";
        QTest::newRow("brand") << 6 << "TChoose_SheBeiPinPai_Form" << "选择仪器品牌" << "DSet_Choose" << "仪器品牌"
                               << oneBox << "TAdd_Choose_SheBeiPinPai_Form" << "RzLab_Name=仪器品牌：:100";
    }
    void layout()
    {
        QFETCH(int, member);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QString, listName);
        QFETCH(QString, titles);
        QFETCH(QString, searchLabels);
        QFETCH(QString, dialogName);
        QFETCH(QString, dialogLabels);
        const Member &m = members()[member];
        // The rows of this test carry no backend; the layout is checked on one database only.
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        seedCategories();
        insertName(m, "甲");
        insertName(m, "乙");
        QString seen, firstRow;
        QStringList got, popup, dialogGot;
        // Runs inside m.open() further down, which is why it may capture the locals by reference.
        // It returns -1, neither Accepted nor Rejected, when the dialog is not as expected.
        prompt.dialog([&](QDialog *d) {
            seen = d->objectName() + '/' + d->windowTitle();
            // The list must be found under its expected name and also be the very one the grid
            // shows. Leaving early keeps firstRow empty, which the check after the opener catches.
            DataSet *ds = d->findChild<DataSet *>(listName);
            auto *grid = d->findChild<DataGrid *>(m.gridName);
            if (!ds || !grid || grid->dataSet() != ds)
                return -1;
            QStringList heads;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                heads << grid->model()->headerData(c, Qt::Horizontal).toString();
            // All titles go into one string, "销售单位|单位编号" for the dealer, so a missing, extra or
            // swapped column shows as a mismatch.
            got << heads.join('|');
            // Rebuilds each entry from the live widgets in the notation of the data row. A missing
            // label, or a box that is not the label's buddy, leaves a "?", so the failure message
            // tells which half is wrong.
            for (const QString &pair : searchLabels.split('|')) {
                auto *lab = d->findChild<QLabel *>(pair.section('=', 0, 0));
                auto *box = d->findChild<QLineEdit *>(pair.section('>', 1));
                got << (lab ? lab->objectName() + '=' + lab->text() : "?") + '>'
                           + (box && lab->buddy() == box ? box->objectName() : "?");
            }
            for (const char *n : {"RzBitB_Add", "RzBitB_Choose", "RzBitB_Cancel"})
                got << button(d, n)->text();
            auto *menu = d->findChild<QMenu *>("BarPM_Choose");
            // Separators become "-", so the comparison covers the grouping and order of the
            // commands along with their names and texts.
            for (QAction *a : menu->actions())
                popup << (a->isSeparator() ? "-" : a->objectName() + '=' + a->text());
            // Does not return before the quick-add has closed; the second callback runs within
            // this click. It cancels without typing, so the list keeps its two rows.
            button(d, "RzBitB_Add")->click();
            // Read from the list instead of assuming whether 甲 or 乙 comes first, since the sort
            // order is not the point here.
            firstRow = ds->valueAt(0, m.nameCol).toString();
            // A real double click: the view needs the press on the same cell first.
            QTableView *view = grid->view();
            // Lets pending layout work finish; otherwise the cell rectangle taken next could be
            // out of date and the click miss the row.
            QApplication::processEvents();
            // visualRect gives viewport coordinates, so the clicks must go to the viewport and not
            // to the view itself.
            const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            return d->isVisible() ? -1 : d->result();
        });
        prompt.dialog([&](QDialog *d) {
            dialogGot << d->objectName();
            for (const QString &pair : dialogLabels.split('|')) {
                auto *lab = d->findChild<QLabel *>(pair.section('=', 0, 0));
                // The editor is reached through its label's buddy, which checks that link at the
                // same time.
                auto *edit = lab ? qobject_cast<QLineEdit *>(lab->buddy()) : nullptr;
                dialogGot << (lab ? lab->objectName() + '=' + lab->text() : "?") + ':'
                                 + QString::number(edit ? charLimit(edit) : -1);
            }
            dialogGot << button(d, "RzBt_Ok")->text() + '|' + button(d, "RzBt_Cancel")->text();
            button(d, "RzBt_Cancel")->click();
            return d->result();
        });
        QCOMPARE(m.open(), firstRow);
        // Without this the comparison above could pass with two empty strings, when the callback
        // gave up before reading the row.
        QVERIFY(!firstRow.isEmpty());
        QCOMPARE(seen, className + '/' + caption);
        // Built in the order in which the callback filled got: column titles, search labels, then
        // the three buttons.
        QStringList expected{titles};
        expected << searchLabels.split('|') << QStringList{"增 加", "确 定", "取 消"};
        QCOMPARE(got, expected);
        QCOMPARE(popup, QStringList({"BarBt_Check=选　定", "-", "BarBt_Add_Choose=新　增", "BarBt_Del_Choose=删　除"}));
        QCOMPARE(dialogGot, QStringList{dialogName} << dialogLabels.split('|') << "保存|取消");
        // Zero means both queued callbacks were used, so the quick-add really came up.
        QCOMPARE(prompt.pending(), 0);
    }

    // The name column takes the width the other columns leave, also after a search reads the list again.
    void nameColumnFills_data()
    {
        QTest::addColumn<int>("member");
        for (int m = 0; m < members().size(); ++m)
            QTest::newRow(qPrintable(members()[m].tag)) << m;
    }
    void nameColumnFills()
    {
        QFETCH(int, member);
        const Member &m = members()[member];
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        seedCategories();
        insertName(m, "甲");
        QList<QPair<int, int>> seen;   // name column width, viewport width less the other columns
        prompt.dialog([&](QDialog *d) {
            QTableView *view = d->findChild<DataGrid *>(m.gridName)->view();
            // Column 0 is the name. With a viewport of 500 and a second column of 120, rest is 380
            // and the name column must be 380 wide; with a single column it must equal the whole
            // viewport.
            auto measure = [&] {
                QApplication::processEvents();
                int rest = view->viewport()->width();
                for (int c = 1; c < view->model()->columnCount(); ++c)
                    rest -= view->columnWidth(c);
                seen << qMakePair(view->columnWidth(0), rest);
            };
            measure();
            // The choosers with two search boxes have no box of this name in use here, so the name
            // box Edit_MC serves instead.
            QLineEdit *search = d->findChild<QLineEdit *>("RzEd_DingWei");
            if (!search)
                search = d->findChild<QLineEdit *>("Edit_MC");
            // 甲 matches the stored row, so the list is read again but not emptied before the
            // second measurement.
            search->setText("甲");
            measure();
            return int(QDialog::Rejected);
        });
        m.open();
        // One measurement before the search and one after; fewer means the callback did not run to
        // its end.
        QCOMPARE(seen.size(), 2);
        for (const auto &s : seen) {
            // Equality alone would also hold for a name column squeezed into a narrow view, hence
            // the lower bound.
            QVERIFY2(s.first > 300, qPrintable(QString::number(s.first)));
            QCOMPARE(s.first, s.second);
        }
    }

    // Search: anywhere in the name or the search column, without regard to case, wildcards taken literally.
    void filter_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        // A row without initials is listed by an empty box; one with neither name nor initials is not.
        const QStringList brands{"50%折扣", "A_B", "Fluke", "安捷伦", "福禄克中国", "无简码"};
        // The field name goes into the chooser's main search box; code is used for calibration
        // alone, which has a second box.
        struct Case { const char *tag, *chooser, *name, *code; QStringList expected; };
        // "flk" finds Fluke by FLK and 福禄克中国 by FLKZG, while "LUK" occurs only inside the name
        // Fluke. Taken as wildcards, "%" and "_" would list far more than the one row that
        // contains them. In calibration both boxes must match: 计量 alone finds two rows, and sjls
        // narrows them to 市计量所.
        const QList<Case> cases = {
            {"brand: empty box", "brand", "", "", brands},
            {"brand: initials, other case", "brand", "flk", "", {"Fluke", "福禄克中国"}},
            {"brand: inside the name, other case", "brand", "LUK", "", {"Fluke"}},
            {"brand: Chinese inside", "brand", "禄克", "", {"福禄克中国"}},
            {"brand: % typed", "brand", "%", "", {"50%折扣"}},
            {"brand: _ typed", "brand", "_", "", {"A_B"}},
            {"brand: ! typed", "brand", "!", "", {}},
            {"brand: nothing", "brand", "xyz", "", {}},
            {"dealer: user code", "dealer", "sh-", "", {"上海仪表"}},
            {"dealer: code other case", "dealer", "BJ", "", {"北京仪器"}},
            {"dealer: name", "dealer", "仪", "", {"上海仪表", "北京仪器"}},
            {"calibration: both empty", "calibration", "", "", {"华测", "市计量所", "省计量院", "无简码单位"}},
            {"calibration: name", "calibration", "计量", "", {"市计量所", "省计量院"}},
            {"calibration: name and initials", "calibration", "计量", "sjls", {"市计量所"}},
            {"calibration: initials other case", "calibration", "", "Hc", {"华测"}},
            {"calibration: blanks are no condition", "calibration", "  ", " ", {"华测", "市计量所", "省计量院", "无简码单位"}},
        };
        // Sixteen cases on two backends, 32 rows, because case handling and pattern matching in
        // SQL differ between the two databases.
        for (int b = 0; b < 2; ++b)
            for (const Case &c : cases) {
                // A sorted copy, in the same order as namesOf returns; the cases stay readable as
                // written.
                QStringList e = c.expected;
                std::sort(e.begin(), e.end());
                QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + c.tag))
                    << b << c.chooser << c.name << c.code << e;
            }
    }
    void filter()
    {
        QFETCH(QString, chooser);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        // The last row has neither name nor initials and must stay out of the list even when the
        // box is empty; 无简码, with a name but no initials, must stay in.
        Sql::execute("INSERT INTO J_SheBeiPinPai (SheBeiPinPai, JianMa) VALUES ('Fluke', 'FLK'), ('福禄克中国', 'FLKZG'), "
                     "('安捷伦', 'AJL'), ('50%折扣', 'ZK'), ('A_B', 'AB'), ('无简码', NULL), (NULL, NULL)");
        // One code in upper and one in lower case, so that "sh-" and "BJ" each have to match
        // against the other case.
        Sql::execute("INSERT INTO J_JingXiaoShang (sname, bianhao) VALUES ('上海仪表', 'SH-01'), ('北京仪器', 'bj-02')");
        Sql::execute("INSERT INTO J_JianDingDanWei (MingCheng, JianMa) VALUES ('省计量院', 'SJLY'), ('市计量所', 'SJLS'), "
                     "('华测', 'HC'), ('无简码单位', NULL)");
        // The chooser is built directly and never shown: the search follows the text change, so no
        // event loop or queued callback is needed, and the list can be read straight after.
        std::unique_ptr<QDialog> w;
        QString field;
        if (chooser == "brand") {
            w.reset(new TChoose_SheBeiPinPai_Form);
            field = "SheBeiPinPai";
        } else if (chooser == "dealer") {
            w.reset(new TChoose_JingXiaoShang_Form);
            field = "sname";
        } else {
            w.reset(new TJianDingDanWei_Choose_Form);
            field = "MingCheng";
        }
        if (chooser == "calibration") {
            child<QLineEdit>(w.get(), "Edit_MC")->setText(name);
            child<QLineEdit>(w.get(), "Ed_Query")->setText(code);
        } else {
            // Typed and emptied again, so the empty box is a search too.
            child<QLineEdit>(w.get(), "RzEd_DingWei")->setText("x");
            child<QLineEdit>(w.get(), "RzEd_DingWei")->setText(name);
        }
        QCOMPARE(namesOf(listOf(w.get()), field), expected);
        // Nothing was queued, so any message box or dialog raised by a search shows up here, with
        // its text in the failure message.
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // A quick-add stores the trimmed name with account and time, and stays the last, current row
    // of the chooser, so 确 定 right after returns it. Closing with a typed name and Yes stores it too.
    void quickAddThenChoose_data() { addMemberRows(); }
    void quickAddThenChoose()
    {
        QFETCH(int, member);
        const Member &m = members()[member];
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        seedCategories();
        insertName(m, "甲");
        insertName(m, "丙");
        QString caption;
        // The click on 增 加 covers the whole quick-add session, so what follows it sees the list
        // with both new rows.
        prompt.dialog([&](QDialog *d) {
            button(d, "RzBitB_Add")->click();
            DataSet *ds = listOf(d);
            // The two stored rows plus 乙 and 丁 make 4, and recNo 3 is the last of them counted
            // from zero. Browse means no unfinished insert is left. Only when all three hold is
            // the choice made.
            if (ds->recordCount() == 4 && ds->recNo() == 3 && ds->state() == DataSet::Browse)
                button(d, "RzBitB_Choose")->click();
            return d->result();
        });
        prompt.dialog([&](QDialog *d) {
            caption = d->windowTitle();
            auto *name = child<QLineEdit>(d, "cxDBTxt_Name");
            // The blanks around the name and the code must be gone in the table, which the queries
            // for '乙' and 'B-7' check.
            type(name, "  乙 ");
            if (auto *code = d->findChild<QLineEdit *>("cxDBTxt_BianHao"))
                type(code, " B-7 ");
            button(d, "RzBt_Ok")->click();
            // A successful save leaves the dialog open with an empty name box, ready for the next
            // entry.
            const bool cleared = name->text().isEmpty() && d->isVisible();
            type(name, "丁");
            // The answer has to be waiting before the click, because the question comes up while
            // the click is still being handled.
            prompt.button(QMessageBox::Yes);
            button(d, "RzBt_Cancel")->click();
            return cleared && !d->isVisible() ? d->result() : -1;
        });
        QCOMPARE(m.open(), QStringLiteral("丁"));
        QCOMPARE(caption, "\"添加\"" + m.dictName);
        // The save of 乙 by button raises no message; the one text comes from closing with 丁 typed.
        QCOMPARE(prompt.texts(), QStringList{"数据已更改，是否保存？"});
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(rows(m.table, m.nameCol + " = '乙' AND Operator = 'Admin' AND AddTime IS NOT NULL"), 1);
        QCOMPARE(rows(m.table, m.nameCol + " = '丁'"), 1);
        if (m.tag == "dealer" || m.tag == "maker")
            QCOMPARE(rows(m.table, "bianhao = 'B-7'"), 1);
        // The rows put in by insertName have no category from the dialog, so the two counted are 乙
        // and 丁.
        if (m.tag == "name")
            QCOMPARE(rows(m.table, "CatalogID = 1"), 2);   // the first category by default
    }

    // Blanks alone are no name; a stored name typed with blanks around it is refused; closing
    // with the input unsaved asks: Yes keeps the dialog open when the check refuses, No closes.
    void blankAndDuplicate_data() { addMemberRows(); }
    void blankAndDuplicate()
    {
        QFETCH(int, member);
        const Member &m = members()[member];
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        seedCategories();
        insertName(m, "甲");
        QString kept;
        bool stillOpen = false;
        // The chooser is never confirmed here, so the opener must return an empty name.
        prompt.dialog([&](QDialog *d) {
            button(d, "RzBitB_Add")->click();
            return d->result();
        });
        // Five messages in all: blanks give the empty-name text, 甲 the duplicate text. Closing
        // with Yes asks, tries to save and is refused as a duplicate again; closing with No asks
        // once more and ends the dialog.
        prompt.dialog([&](QDialog *d) {
            auto *name = child<QLineEdit>(d, "cxDBTxt_Name");
            type(name, "   ");
            button(d, "RzBt_Ok")->click();
            type(name, " 甲 ");
            button(d, "RzBt_Ok")->click();
            kept = name->text();
            prompt.button(QMessageBox::Yes);
            button(d, "RzBt_Cancel")->click();
            // Yes means save first, so a refused save must not close the dialog and lose the
            // input.
            stillOpen = d->isVisible();
            prompt.button(QMessageBox::No);
            button(d, "RzBt_Cancel")->click();
            return d->isVisible() ? -1 : d->result();
        });
        QCOMPARE(m.open(), QString());
        // "单位名称：" becomes "单位名称", which gives the expected text "单位名称不能为空，请输入单位名称！".
        const QString field = QString(m.label).remove("：");
        QCOMPARE(prompt.texts(), QStringList({field + "不能为空，请输入" + field + "！", m.duplicate, "数据已更改，是否保存？",
                                              m.duplicate, "数据已更改，是否保存？"}));
        // A refused save leaves the input as typed, blanks included; trimming applies to what is
        // checked and stored.
        QCOMPARE(kept, QStringLiteral(" 甲 "));
        QVERIFY(stillOpen);
        QCOMPARE(rows(m.table), 1);
    }

    // By keyboard alone. The chooser opens in its (first) search box, Tab goes on to 增 加, and
    // Space there opens the quick-add: it opens in its name box, Tab walks its editors and then
    // 保存 and 取消, Enter saves, Esc asks about unsaved input. Back in the chooser the arrows walk
    // the list and Enter chooses; a search then Enter chooses the match; Esc chooses nothing.
    void keyboard_data() { addMemberRows(); }
    void keyboard()
    {
        QFETCH(int, member);
        const Member &m = members()[member];
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        seedCategories();
        insertName(m, "Alpha");
        insertName(m, "Beta");
        QStringList opened, walked;
        bool savedOnEnter = false;
        int escResult = -1;
        // Key presses go to the focused widget, so the dialog must first become the active window;
        // if that fails the callback gives up with -1.
        prompt.dialog([&](QDialog *d) {
            if (!activate(d))
                return -1;
            opened << focusedName();
            // Stops at four names so that a broken tab order ends in a failed comparison and not
            // in an endless loop. The longest correct walk has three: Edit_MC, Ed_Query,
            // RzBitB_Add.
            while (opened.last() != "RzBitB_Add" && opened.size() < 4) {
                pressKey(Qt::Key_Tab);
                opened << focusedName();
            }
            pressKey(Qt::Key_Space);
            // Back from the quick-add its row is the current one, the last: Up steps to Beta.
            if (!activate(d))
                return -1;
            // The arrow keys act on the list only when the grid has the focus. The rows are then
            // Alpha, Beta and Gamma with Gamma current.
            child<DataGrid>(d, m.gridName)->view()->setFocus();
            pressKey(Qt::Key_Up);
            pressKey(Qt::Key_Return);
            return d->isVisible() ? -1 : d->result();
        });
        prompt.dialog([&](QDialog *d) {
            if (!activate(d))
                return -1;
            walked << focusedName();
            // Tab comes before the test because the walk starts on the name box and ends when it
            // returns there. The longest correct walk has five entries, as for dealer: name, code,
            // save, cancel, name. The bound of six leaves room to show one stray stop.
            do {
                pressKey(Qt::Key_Tab);
                walked << focusedName();
            } while (walked.last() != "cxDBTxt_Name" && walked.size() < 6);
            // The full cycle has brought the focus back to the name box, so the text lands there.
            QTest::keyClicks(QApplication::focusWidget(), "Gamma");
            pressKey(Qt::Key_Return);
            auto *name = child<QLineEdit>(d, "cxDBTxt_Name");
            // Enter has to save without closing, and leave an empty, focused name box for the next
            // entry.
            savedOnEnter = d->isVisible() && name->text().isEmpty() && name->hasFocus();
            QTest::keyClicks(name, "Delta");
            // No drops Delta, which the last count in this test confirms, and then lets Esc close
            // the dialog.
            prompt.button(QMessageBox::No);
            pressKey(Qt::Key_Escape);
            return d->isVisible() ? -1 : d->result();
        });
        QCOMPARE(m.open(), QStringLiteral("Beta"));
        prompt.dialog([&](QDialog *d) {
            if (!activate(d))
                return -1;
            // The chooser opens in its search box, so typing needs no click. "Alp" leaves Alpha as
            // the only match, and Enter in the box chooses it.
            QTest::keyClicks(QApplication::focusWidget(), "Alp");
            pressKey(Qt::Key_Return);
            return d->isVisible() ? -1 : d->result();
        });
        // Queued for the third opening: the first one used up the chooser and quick-add callbacks,
        // the second takes the search above.
        prompt.dialog([&](QDialog *d) {
            if (!activate(d))
                return -1;
            pressKey(Qt::Key_Escape);
            escResult = d->isVisible() ? -1 : d->result();
            return escResult;
        });
        QCOMPARE(m.open(), QStringLiteral("Alpha"));
        QCOMPARE(m.open(), QString());
        // An empty name alone could also come from choosing in an empty list, so the result of the
        // dialog is checked as well.
        QCOMPARE(escResult, int(QDialog::Rejected));
        const bool twoBoxes = m.tag == "calibration" || m.tag == "name";
        QCOMPARE(opened, twoBoxes ? QStringList({"Edit_MC", "Ed_Query", "RzBitB_Add"})
                                  : QStringList({"RzEd_DingWei", "RzBitB_Add"}));
        QStringList dialogOrder{"cxDBTxt_Name"};
        if (m.tag == "dealer" || m.tag == "maker")
            dialogOrder << "cxDBTxt_BianHao";
        dialogOrder << "RzBt_Ok" << "RzBt_Cancel";
        if (m.tag == "name")
            dialogOrder << "dxDBLTV_YiQiType";   // above the name, the first of the cycle
        dialogOrder << "cxDBTxt_Name";
        QCOMPARE(walked, dialogOrder);
        QVERIFY(savedOnEnter);
        QCOMPARE(prompt.texts(), QStringList{"数据已更改，是否保存？"});
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(rows(m.table, m.nameCol + " = 'Gamma'"), 1);
        QCOMPARE(rows(m.table, m.nameCol + " = 'Delta'"), 0);
    }

    // The instrument-name dialog keeps the chosen category (a child or a parent) between entries.
    void categoryKept_data() { TestDb::addBackends(); }
    // Works on the dialog directly, without a chooser around it: it is shown without blocking, and
    // the test acts on it step by step.
    void categoryKept()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        seedCategories();
        // The dialog adds its rows to the list it is given, so the test supplies one that can
        // write back to the table.
        DataSet list;
        list.setSql("SELECT * FROM J_SheBeiMingCheng");
        list.setUpdateTable("J_SheBeiMingCheng", "BianHao", true);
        list.open();
        TAdd_Choose_SheBeiMingCheng_Form d(&list);
        d.show();
        TreeLookupCombo *box = d.dxDBLTV_YiQiType();
        // The first top category is preselected. Next, category 2 must be shown under its parent
        // 1.
        QCOMPARE(box->currentText(), QStringLiteral("电学"));
        QCOMPARE(box->shownParentId(2).toInt(), 1);
        box->showPopup();
        QTreeView *view = box->popupView();
        // First child of the first top category, that is 万用表 under 电学.
        const QModelIndex child = box->model()->index(0, 0, box->model()->index(0, 0));
        QCOMPARE(child.data().toString(), QStringLiteral("万用表"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(child).center());
        QVERIFY(!box->isPopupVisible());
        // Two saves in a row, because the category must outlast the clearing of the name box after
        // each.
        for (const char *n : {"数字万用表", "指针万用表"}) {
            type(d.cxDBTxt_Name(), QString::fromUtf8(n));
            d.RzBt_Ok()->click();
            QCOMPARE(d.cxDBTxt_Name()->text(), QString());
            QCOMPARE(box->currentText(), QStringLiteral("万用表"));
        }
        QCOMPARE(rows("J_SheBeiMingCheng", "CatalogID = 2"), 2);
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(prompt.calls.size(), 0);

        // Without categories there is nothing to file under.
        Sql::execute("DELETE FROM J_SheBeiLieBie");
        // Built after the categories are gone, so its box has nothing to preselect; the save is
        // refused and the count stays at 2.
        TAdd_Choose_SheBeiMingCheng_Form empty(&list);
        type(empty.cxDBTxt_Name(), "钳形表");
        empty.RzBt_Ok()->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("仪器类别不能为空，请输入仪器类别！"));
        QCOMPARE(rows("J_SheBeiMingCheng"), 2);
    }

    // A refused insert, by the row or only by the commit: a log line, "保存出错！", no row in the
    // table and none left in the list.
    void failedInsert_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("member");
        QTest::addColumn<bool>("atCommit");
        for (int b = 0; b < 2; ++b)
            for (int m = 0; m < members().size(); ++m)
                if (members()[m].tag == "calibration" || members()[m].tag == "brand")
                    for (bool atCommit : {false, true})
                        QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + members()[m].tag
                                                 + (atCommit ? ", at commit" : "")))
                            << b << m << atCommit;
    }
    // Both routes must look the same to the user: one error message, the table unchanged, and a
    // list that is back to its single row and still usable.
    void failedInsert()
    {
        QFETCH(int, member);
        QFETCH(bool, atCommit);
        const Member &m = members()[member];
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        // The operator is the account set in init. A quick-add stores that account too, so under
        // the unique index below its row collides with this one.
        Sql::execute("INSERT INTO " + m.table + " (" + m.nameCol + ", Operator) VALUES ('甲', 'Admin')");
        if (!atCommit) {
            // A second row of the same account cannot be stored.
            Sql::execute("CREATE UNIQUE INDEX ux_operator_once ON " + m.table + " (Operator)");
        } else {
            // The row is written; the commit refuses it (a deferred reference to a missing row).
            Sql::execute("CREATE TABLE T_Missing (id INTEGER PRIMARY KEY)");
            // The column is added without a default first, so 甲 gets NULL; the default 1 then
            // applies to new rows only. Adding both at once would give 甲 a reference to a missing
            // row, and PostgreSQL would refuse the change.
            if (db.backend() == TestDb::Postgres) {
                Sql::execute("ALTER TABLE " + m.table + " ADD COLUMN Mark INTEGER REFERENCES T_Missing (id) "
                             "DEFERRABLE INITIALLY DEFERRED");
                Sql::execute("ALTER TABLE " + m.table + " ALTER COLUMN Mark SET DEFAULT 1");
            } else {
                Sql::execute("ALTER TABLE " + m.table + " ADD COLUMN Mark INTEGER DEFAULT 1 REFERENCES T_Missing (id) "
                             "DEFERRABLE INITIALLY DEFERRED");
                Sql::execute("PRAGMA foreign_keys = ON");
            }
        }
        int listRows = -1;
        bool browsing = false;
        prompt.dialog([&](QDialog *d) {
            button(d, "RzBitB_Add")->click();
            listRows = listOf(d)->recordCount();
            browsing = listOf(d)->state() == DataSet::Browse;
            // Chooses from the list as the failure left it; the only row, 甲, must still be
            // current.
            button(d, "RzBitB_Choose")->click();
            return d->result();
        });
        prompt.dialog([&](QDialog *d) {
            type(child<QLineEdit>(d, "cxDBTxt_Name"), "乙");
            button(d, "RzBt_Ok")->click();
            // After the failed save, closing asks nothing: the error is the only message expected.
            button(d, "RzBt_Cancel")->click();
            return d->result();
        });
        QCOMPARE(m.open(), QStringLiteral("甲"));
        QCOMPARE(prompt.texts(), QStringList{"保存出错！"});
        // The calls include the dialogs themselves, both opened earlier, so the last one is the
        // message box.
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Critical);
        QCOMPARE(listRows, 1);
        QVERIFY(browsing);
        QCOMPARE(rows(m.table), 1);
        QVERIFY(!logText().isEmpty());
    }

    // Without the dictionary's privilege the three change commands are off, and the handlers
    // refuse even when reached; searching and choosing still work.
    void privilegeOff_data() { addMemberRows(); }
    void privilegeOff()
    {
        QFETCH(int, member);
        const Member &m = members()[member];
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        insertName(m, "甲");
        insertName(m, "乙");
        // Must happen before the chooser opens. The row is removed for all staff, the current
        // account included.
        Sql::execute("DELETE FROM Staff_Privilege WHERE PRIVILEGE_ID = :p", {{":p", m.privilege}});
        QStringList off, on;
        prompt.dialog([&](QDialog *d) {
            for (const char *n : {"RzBitB_Add", "RzBitB_Choose", "RzBitB_Cancel"})
                (button(d, n)->isEnabled() ? on : off) << n;
            for (const char *n : {"BarBt_Check", "BarBt_Add_Choose", "BarBt_Del_Choose"})
                (child<QAction>(d, n)->isEnabled() ? on : off) << n;
            // Enabling the button by force gets past the first barrier, so the click reaches the
            // handler and its own check. A dialog or question raised here would count as a further
            // call below.
            auto *add = button(d, "RzBitB_Add");
            add->setEnabled(true);
            add->click();                                    // no dialog opens
            auto *del = child<QAction>(d, "BarBt_Del_Choose");
            del->setEnabled(true);
            del->trigger();                                  // nothing asked, nothing deleted
            // Takes the single search box where it is present and visible, else the name box of
            // the choosers with two.
            auto *box = d->findChild<QLineEdit *>("RzEd_DingWei");
            if (!box || !box->isVisibleTo(d))
                box = child<QLineEdit>(d, "Edit_MC");
            box->setText("乙");
            // Chooses through the popup command, the search having left 乙 as the only row.
            child<QAction>(d, "BarBt_Check")->trigger();
            return d->result();
        });
        QCOMPARE(m.open(), QStringLiteral("乙"));
        // The order follows the two loops: buttons first, then popup commands.
        QCOMPARE(off, QStringList({"RzBitB_Add", "BarBt_Add_Choose", "BarBt_Del_Choose"}));
        QCOMPARE(on, QStringList({"RzBitB_Choose", "RzBitB_Cancel", "BarBt_Check"}));
        QCOMPARE(prompt.calls.size(), 1);   // the chooser itself
        QCOMPARE(rows(m.table), 2);
    }

    // An empty list: 确 定 ends with OK and the empty name.
    void emptyChoose_data() { addMemberRows(); }
    void emptyChoose()
    {
        QFETCH(int, member);
        const Member &m = members()[member];
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        int result = -1;
        bool grid = false;
        prompt.dialog([&](QDialog *d) {
            // The pointer turns into true or false here. The grid must be there even without rows.
            grid = d->findChild<DataGrid *>(m.gridName);
            button(d, "RzBitB_Choose")->click();
            result = d->result();
            return result;
        });
        QCOMPARE(m.open(), QString());
        QVERIFY(grid);
        // The returned name is empty after a cancel too; only the result of the dialog tells the
        // two apart.
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Delete from the popup: asked by name, gone on Yes; a failing delete keeps the row.
    void deleteFromChooser_data() { TestDb::addBackends(); }
    void deleteFromChooser()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        Sql::execute("INSERT INTO J_FangZhiDiDian (FangZhiDiDian) VALUES ('仓库A'), ('仓库B')");
        // An instrument that refers to storage place 1, to show that deleting a place does not
        // touch the instruments using it.
        Sql::execute("INSERT INTO D_YiQiSheBei (BianHao, FangZhiDiDian_ID) VALUES (1, 1)");
        int afterNo = -1, afterYes = -1, afterFailure = -1;
        prompt.dialog([&](QDialog *d) {
            DataSet *ds = listOf(d);
            auto *del = child<QAction>(d, "BarBt_Del_Choose");
            // Delete acts on the current row, so the row is set first; the question must then name
            // 仓库A.
            ds->locate("FangZhiDiDian", "仓库A");
            prompt.button(QMessageBox::No);
            del->trigger();
            afterNo = ds->recordCount();
            prompt.button(QMessageBox::Yes);
            del->trigger();
            afterYes = ds->recordCount();
            // With the table renamed the delete statement fails in the database. It is named back
            // before the chooser goes on and before the rows are counted.
            Sql::execute("ALTER TABLE J_FangZhiDiDian RENAME TO J_FangZhiDiDian_off");   // the delete cannot reach it
            prompt.button(QMessageBox::Yes);
            del->trigger();
            afterFailure = ds->recordCount();
            Sql::execute("ALTER TABLE J_FangZhiDiDian_off RENAME TO J_FangZhiDiDian");
            button(d, "RzBitB_Choose")->click();
            return d->result();
        });
        QCOMPARE(ChooseCunFanWeiZi(), QStringLiteral("仓库B"));
        // Three questions, each with a queued answer, then the error. Once 仓库A is gone 仓库B is the
        // current row, which is why the third question names it.
        QCOMPARE(prompt.texts(), QStringList({"真的要删除：仓库A 吗？", "真的要删除：仓库A 吗？", "真的要删除：仓库B 吗？",
                                              "删除出错！"}));
        QCOMPARE(afterNo, 2);
        QCOMPARE(afterYes, 1);
        QCOMPARE(afterFailure, 1);
        QCOMPARE(rows("J_FangZhiDiDian"), 1);
        QCOMPARE(rows("D_YiQiSheBei", "FangZhiDiDian_ID = 1"), 1);   // instruments keep their value
        QVERIFY(!logText().isEmpty());
    }

    // The tool-name chooser writes the chosen key into the register's current record.
    void toolName_data() { TestDb::addBackends(); }
    void toolName()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        Sql::execute("INSERT INTO J_WuZhiMingCheng (WuZhiMingCheng, JianMa) VALUES ('游标卡尺', 'YBKC'), ('千分尺', 'QFC')");
        Sql::execute("INSERT INTO D_BiaoZhunWuZhi (BianHao, WuZhiBianHao) VALUES (1, 'T-1')");
        // Looked up instead of assumed, since the database hands out the key.
        const int qfc = Sql::scalar("SELECT BianHao FROM J_WuZhiMingCheng WHERE JianMa = 'QFC'").toInt();
        // Plays the part of the register: one record, which is current after open.
        DataSet record;
        record.setSql("SELECT * FROM D_BiaoZhunWuZhi");
        record.setUpdateTable("D_BiaoZhunWuZhi", "BianHao", false);
        record.open();

        prompt.dialog([&](QDialog *d) {   // cancelled: nothing changes
            button(d, "RzBitB_Cancel")->click();
            return d->result();
        });
        ChooseWuZhiMingCheng(&record);
        // A cancel must not even put the record into edit mode.
        QCOMPARE(record.state(), DataSet::Browse);

        QStringList found;
        prompt.dialog([&](QDialog *d) {
            // The box searches the initials only: a name finds nothing.
            child<QLineEdit>(d, "Ed_Query")->setText("卡尺");
            // The first search adds nothing and the second exactly one name, so a single entry in
            // found proves both. Lower-case "qf" also has to match QFC.
            found << namesOf(listOf(d), "WuZhiMingCheng");
            child<QLineEdit>(d, "Ed_Query")->setText("qf");
            found << namesOf(listOf(d), "WuZhiMingCheng");
            button(d, "RzBitB_Choose")->click();
            return d->result();
        });
        ChooseWuZhiMingCheng(&record);
        QCOMPARE(found, QStringList({"千分尺"}));
        // The chooser sets the value but does not save it: the record stays in Edit, and the post
        // is left to the caller.
        QCOMPARE(record.state(), DataSet::Edit);
        QCOMPARE(record.value("WuZhiMingCheng").toInt(), qfc);
        record.post();
        // Despite its name the register column WuZhiMingCheng holds the key of the tool name, not
        // its text.
        QCOMPARE(Sql::scalar("SELECT WuZhiMingCheng FROM D_BiaoZhunWuZhi WHERE BianHao = 1").toInt(), qfc);
    }
};

// Supplies main with a QApplication, which the widgets need. The include after it brings in the
// meta-object code, required because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
