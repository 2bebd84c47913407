/*
 * Sets up the standards register as a description for CatalogRegister, which supplies the window's
 * behaviour. describe() ties together the category tree, the list and history SQL from
 * StandardQueries, the add and edit dialogs, and two extra buttons for import and export.
 * OpenStandardRegister is the way in: it shows the window through g_form and moves it to a
 * category and record if the pack names one.
 */
#include "standards/TaiZhang_BiaoZhunManage_Frm.h"
#include "common/Add_BiaoZhunFile_Frm.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "standards/Add_BiaoZhunInfo_Frm.h"
#include "standards/Export_BiaoZhunFile_Frm.h"
#include "standards/Modify_BiaoZhunInfo_Frm.h"
#include "standards/StandardBulkActions.h"
#include "standards/StandardQueries.h"
#include <QTreeWidgetItem>

namespace {
// Becomes null by itself when the window is destroyed, so StandardRegister() returns null while no
// register exists.
QPointer<TTaiZhang_BiaoZhunManage_Form> g_form;
TParaPack g_pack;
}

// The constructor calls this before the base class is built, so self may only be stored in the
// lambdas here, not used until they run later.
CatalogRegister::Spec TTaiZhang_BiaoZhunManage_Form::describe(TTaiZhang_BiaoZhunManage_Form *self)
{
    Spec s;
    s.className = QStringLiteral("TTaiZhang_BiaoZhunManage_Form");
    s.caption = QStringLiteral("标准管理");
    s.tables = StandardHistory::standards();
    s.listName = QStringLiteral("DSet_BiaoZhunInfo");
    s.historyName = QStringLiteral("DSet_BiaoZhun_JiLu");
    s.historyGrid = QStringLiteral("DBG_BiaoZhun_JiLu");
    s.numberColumn = QStringLiteral("BiaoZhunBianHao");
    s.nameColumn = QStringLiteral("BiaoZhunName");
    s.stateColumn = QStringLiteral("TechnicStandardState");

    // A reference into the Spec, so the lines below fill s.tree directly.
    CategoryPane::Setup &t = s.tree;
    t.fields.IdField = QStringLiteral("ID");
    t.fields.ParentField = QStringLiteral("ParentID");
    t.fields.NameField = QStringLiteral("Name");
    t.fields.CodeField = QStringLiteral("Code");
    t.fields.PositionField = QStringLiteral("Position");
    t.fields.RootCaption = QStringLiteral("标准类别目录");
    t.fields.RootImageIndex = t.fields.RootSelectedIndex = 2;
    t.fields.FolderImageIndex = t.fields.LeafImageIndex = 5;
    t.fields.FolderSelectedIndex = t.fields.LeafSelectedIndex = 6;
    // Links categories to their contents: a standard belongs to the category whose ID stands in
    // its CatalogID.
    t.child = {QStringLiteral("D_BiaoZhunInfo"), QStringLiteral("CatalogID")};
    t.table = QStringLiteral("J_BiaoZhunType");
    t.noCategoryText = QStringLiteral("请右击目录树增加标准类别！");
    t.insertText = QStringLiteral("插入分类(&I)");
    t.emptyNameMessage = t.noCategoryMessage = CategoryPane::Setup::Message::Info;
    t.newName = QStringLiteral("新添分类");
    t.fileTree = true;

    s.rights = {60101, 60102, 60103, 60104};
    // The number column sorts by the order columns that listSql computes rather than by its own
    // text. They must be the names used there, or the sort refers to columns the list does not
    // have.
    s.columns = {{"BiaoZhunBianHao", "标准号", 150, StandardQueries::orderColumns()},
                 {"BiaoZhunName", "标准名称", 500}, {"WithinNumber", "内部编号", 150}, {"EnglishName", "英文名称", 200},
                 {"TechnicStandardState", "标准状态", 100}, {"ReplaceNumber", "代替标准", 150},
                 {"IssuanceDate", "发布日期", 110}, {"ActualizeDate", "实施日期", 110}, {"ReturnedUnits", "归口单位", 200},
                 {"BeiAnHao", "备案号", 150}, {"FaZhengRiQi", "备案日期", 110}, {"YouXiaoRiQi", "有效日期", 110},
                 {"FaZhengDanWei", "备案单位", 200}, {"BeiZhu", "备注", 500}};
    // Columns without sort keys of their own sort by their field; of the 14 columns, all but
    // BiaoZhunBianHao are added here.
    for (const auto &c : s.columns)
        if (c.sortKeys.isEmpty())
            s.sortable << QString::fromLatin1(c.field);
    // The SQL is built on each call from the categories passed in, while listOrder below is worked
    // out once, when the window is described.
    s.listSql = [](const QList<int> &ids) { return StandardQueries::listSql(ids); };
    s.listRowSql = [](const QList<int> &ids) { return StandardQueries::listRowSql(ids); };
    s.listOrder = StandardQueries::keyOrder();
    // These are selected by listSql but are not columns of D_BiaoZhunInfo; a computed column added
    // to that query belongs here too.
    s.computed = {QStringLiteral("HasFiles"), QStringLiteral("SortLetters"), QStringLiteral("SortNumber"), QStringLiteral("SortCode")};
    s.historySql = StandardQueries::historySql();
    s.historyColumns = {{"BiaoZhunBianHao", "标准号", 150}, {"BeiAnHao", "备案号", 150}, {"FaZhengRiQi", "备案日期", 110},
                        {"YouXiaoRiQi", "有效日期", 110}, {"FaZhengDanWei", "备案单位", 200}};
    s.filesTab = QStringLiteral("标准相关文档");
    s.filesPage = StandardFiles::pageSpec();   // checked out and written back by Timer_BiaoZhunManage
    s.historyTab = QStringLiteral("历史备案记录");
    s.pictureTab = QStringLiteral("证书图片");
    s.emptyNameText = QStringLiteral("标准名称不能为空！");
    s.deleteQuestion = QStringLiteral("确定要删除标准号为:");
    s.historyDeleteQuestion = QStringLiteral("确定要删除当前选择的历史备案记录吗？");
    s.addDialog = [](int categoryId, QWidget *parent) { return ShowAddStandardDialog(categoryId, parent); };
    // Turns the dialog's yes or no into the form addDialog uses: the record's key when saved, 0
    // when not.
    s.modifyDialog = [](int key, const StandardHistory::Values &shown, QWidget *parent) {
        return ShowModifyStandardDialog(key, shown, parent) ? key : 0;
    };
    // 导入 follows 增加: a category below the root.
    const auto belowRoot = [self] { return self->categoryPane() && self->categoryPane()->currentNode() && self->categoryPane()->currentNode()->parent(); };
    // Import needs right 60101 and a category below the root, and is disabled without the right.
    // ImportStandardsFromExcel tests both again when pressed. Export is open to everyone.
    s.stripTail = {{"RzBt_Import", "导入", Action::Own, [self] { ImportStandardsFromExcel(self); }, 60101, Lacking::Disable, belowRoot},
                   {"RzBt_ExportFile", "导出附件", Action::Own, [self] { self->exportFiles(); }, Everyone}};
    return s;
}

TTaiZhang_BiaoZhunManage_Form::TTaiZhang_BiaoZhunManage_Form(QWidget *parent) : CatalogRegister(describe(this), parent)
{
    // Adds the maximized flag and keeps the other window state flags.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TTaiZhang_BiaoZhunManage_Form::~TTaiZhang_BiaoZhunManage_Form() = default;

void TTaiZhang_BiaoZhunManage_Form::openFor(int categoryId)
{
    open(categoryId);
}

void TTaiZhang_BiaoZhunManage_Form::exportFiles()
{
    // The export covers the selected category and those below it. With nothing selected the dialog
    // still opens, with an empty category list.
    const QTreeWidgetItem *node = categoryPane() ? categoryPane()->currentNode() : nullptr;
    OpenExportAttachmentsDialog(node ? CategoryPane::collectIds(node) : QList<int>(), this);
}

TTaiZhang_BiaoZhunManage_Form *StandardRegister() { return g_form.data(); }

void OpenStandardRegister(TParaPack pack)
{
    CatalogRegister::showFor<TTaiZhang_BiaoZhunManage_Form>(g_form, g_pack, pack, [](TTaiZhang_BiaoZhunManage_Form *f, const TParaPack &p) {
        // A pack without a record key opens the register with -1, even if it carries a category.
        // With a key, the category is opened first and the record is then located in it.
        f->openFor(p.recordKey > 0 ? p.categoryId : -1);
        if (p.recordKey > 0)
            f->position(p.categoryId, p.recordKey);
    });
}
