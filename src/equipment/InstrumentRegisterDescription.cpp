/*
 * Describes the instrument register window as data for RegisterFrame instead of building it by
 * hand. describe() fills in buttons, category tree, record page, list, lookups, detail tabs and
 * closing questions, taking the actions from the caller's hooks and the SQL and columns from
 * InstrumentQueries. describeFields() gives the list and record data sets the typed, computed and
 * looked-up fields that the grid shows by name, and choosers() ties record columns to their
 * selection dialogs. The parts refer to each other by plain strings, so a renamed field, box or
 * lookup has to be changed wherever it occurs.
 */
#include "equipment/InstrumentRegisterDescription.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/Base_Frm.h"
#include "core/Gbk.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "equipment/InstrumentInput.h"
#include "equipment/InstrumentQueries.h"
#include "widgets/TreeLookupCombo.h"
#include <QVBoxLayout>
#include <algorithm>

namespace InstrumentRegisterDescription {

namespace {

using Utf8::S;

// The grid: field, caption.
const char *const GridColumns[][2] = {
    {"SheBeiBianHao", "统一编号"}, {"GuZiBianHao", "固资编号"}, {"SheBeiMingCheng", "仪器名称"},
    {"SheBeiPinPai", "仪器品牌"}, {"ChuChangBianHao", "出厂编号"}, {"XingHaoGuiGe", "型号规格"},
    {"JingDu", "仪器精度"}, {"SheBeiDengJi", "仪器等级"}, {"ShengChanRiQi", "出厂日期"}, {"DanJia", "原值(元)"},
    {"GouRuRiQi", "购买日期"}, {"ShengChanChangJia", "生产厂家"}, {"Lookup_YiQiType", "仪器类别"},
    {"SheBeiZhuangTai", "仪器状态"}, {"ZheJiuNianXian", "折旧年限(年)"}, {"PeiShuDanWei", "管理部门"},
    {"CunFanWeiZi", "存放位置"}, {"Cal_JieYongBuMen", "使用部门"}, {"Cal_JieYongRiQi", "使用日期"},
    {"Cal_JieYongRen", "使用人"}, {"Cal_JieYongLinkmanTel", "联系电话"}, {"JianDingYaoQiu", "检定要求"},
    {"Cal_JianDingRiQi", "检定日期"}, {"JianDingZhouQi", "检定周期(月)"}, {"Cal_JianDingDanWei", "检定单位"},
    {"Cal_JianDingJieGuo", "检定结果"}, {"Cal_JianDingJieLun", "检定结论"}, {"Cal_JianDingRen", "检定人"},
    {"BeiZhu", "备注"}};

// The record page: the instrument on the left; the latest records, cycles and next dates, the
// calibration of the instrument and the remarks on the right.
using RecordPage::Editor;
// Each inner brace is one row of boxes: caption, field or object name, editor, then optional
// settings. The rows marked true are the seven columns listed in choosers(), so the two must
// change together. A column can occur twice: JianDingRiQi is a Shown box near the top of the right
// group and a Date box below it, so a box is not identified by its column alone. In the Checks row
// the parts between the bars pair up by position, JiLiang with 计量 and IsNoInfoCar with 有信息卡.
const QVector<RecordPage::Group> &recordPage()
{
    static const QVector<RecordPage::Group> page = {
        {"GroupBox_Left",
         {{{"统一编号", "SheBeiBianHao", Editor::Line}, {"固资编号", "GuZiBianHao", Editor::Line}},
          {{"仪器名称", "SheBeiMingCheng", Editor::Combo, 3, true}},
          {{"型号规格", "XingHaoGuiGe", Editor::Line}, {"仪器精度", "JingDu", Editor::Combo}},
          {{"仪器品牌", "SheBeiPinPai", Editor::Combo, 1, true}, {"仪器等级", "SheBeiDengJi", Editor::Combo}},
          {{"存放位置", "CunFanWeiZi", Editor::Line, 1, true}, {"仪器类别", "CatalogID", Editor::Tree}},
          {{"管理部门", "PeiShuDanWei", Editor::Combo}, {"保养类型", "BaoYangFangShi", Editor::Combo}},
          {{"原值(元)", "DanJia", Editor::Line}, {"购买日期", "GouRuRiQi", Editor::Date}},
          {{"出厂编号", "ChuChangBianHao", Editor::Line}, {"出厂日期", "ShengChanRiQi", Editor::Date}},
          {{"仪器状态", "SheBeiZhuangTai", Editor::Combo}, {"生产厂家", "ShengChanChangJia", Editor::Combo, 1, true}},
          {{"级别", "JiBie", Editor::Line}, {"启用日期", "QiYouRiQi", Editor::Date}},
          {{"量程", "LiangCheng", Editor::Line}, {"保管人", "BaoGuanRen", Editor::Line}},
          {{"借用人", "JieYongRen", Editor::Combo}, {"借用日期", "JieYongRiQi", Editor::Date}},
          {{"使用位置", "SuoYongWeiZhi", Editor::Combo, 1, true}, {"使用部门", "ShiYouBuMen", Editor::Combo}},
          {{"销售单位", "JingXiaoShang", Editor::Combo, 1, true}, {"联系电话", "JingXiaoShangTel", Editor::Line}},
          {{"仪器数量", "ShuLiang", Editor::Line}, {"计量类别", "JiLiangLeiBie", Editor::List}},
          {{"责任人", "ZeRenRen", Editor::Line}, {"健康状况", "JianKangZhuangKuang", Editor::Line}},
          {{"设备误差", "SheBeiWuCha", Editor::Line}, {"出厂日期", "ChuChangRiQiStr", Editor::Line}},
          {{"购买日期", "GouMaiRiQiStr", Editor::Line}, {"使用日期", "QiYouRiQiStr", Editor::Line}},
          {{nullptr, "JiLiang|IsNoInfoCar", Editor::Checks, 1, false, "计量|有信息卡"},
           {"图片附件", "RzBt_Attachments", Editor::Button, 1, false, "打开附件列表"}}}},
        {"GroupBox_Right",
         {{{"使用部门", "JieYongBuMen", Editor::Shown}, {"使用日期", "JieYongRiQi", Editor::Shown}},
          {{"使用人", "JieYongRen", Editor::Shown}, {"联系电话", "JieYongLinkmanTel", Editor::Shown}},
          {{"检定日期", "JianDingRiQi", Editor::Shown}, {"检定单位", "JianDingDanWei", Editor::Shown}},
          {{"检定结果", "JianDingJieGuo", Editor::Shown}, {"检定结论", "JianDingJieLun", Editor::Shown}},
          {{"检定人", "JianDingRen", Editor::Shown}},
          {{"检定周期(月)", "JianDingZhouQi", Editor::Line}, {"下次检定日期", "XiaCiJianDingRiQi", Editor::Shown}},
          {{"保养周期(月)", "BaoYangZhouQi", Editor::Line}, {"下次保养日期", "XiaCiBaoYangRiQi", Editor::Shown}},
          {{"核查周期(月)", "HeChaZhouQi", Editor::Line}, {"下次核查日期", "XiaCiHeChaRiQi", Editor::Shown}},
          {{"检定要求", "JianDingYaoQiu", Editor::Combo}, {"折旧年限(年)", "ZheJiuNianXian", Editor::Line}},
          {{"检定单位", "JianDingDanWei", Editor::Combo, 1, true}, {"检定费用", "JianDingFeiYong", Editor::Line}},
          {{"最后检定日期", "JianDingRiQi", Editor::Date}, {"下次检定日期", "XiaCiJianDingRiQi", Editor::Line}},
          {{"计划检定日期", "ZhiXingRiQi", Editor::Date}, {"检定结论", "JianDingJieLun", Editor::Line}},
          {{"编号定位", "Edit_Locate", Editor::Locate, 1, false, "查找", "RzBt_Locate"}},
          {{"备注", "BeiZhu", Editor::Memo, 3}}}},
    };
    return page;
}

}

// The hooks are copied into the description, so whatever they refer to must live as long as the
// window using it. Every call also creates a new set of detail pages.
RegisterFrame::Description describe(const Hooks &h)
{
    using Action = RegisterFrame::Action;
    using Lacking = RegisterFrame::Lacking;
    RegisterFrame::Description d;
    d.className = QStringLiteral("TForm_EquipmentCurtain");
    d.caption = S("仪器设备台帐");
    d.minimumSize = QSize(1024, 600);
    const int edit = EditRight;
    // Rows with Action::Own bring their own function, while Save, Cancel and the moves name a
    // standard action and leave the function empty. A row that ends before the right keeps the
    // default one, as the query, navigation and exit buttons do.
    d.strip = {{"RzBt_Add", "增加", Action::Own, h.add, edit},
               {"RzBt_Save", "保存", Action::Save, {}, edit},
               {"RzBt_Cancel", "取消", Action::Cancel, {}, edit},
               {"RzBt_Delete", "删除", Action::Own, h.remove, edit},
               {"RzBt_Query", "查询", Action::Own, RegisterFrame::opens(QStringLiteral("OpenInstrumentQuery"))},
               {"RzBt_First", "首条", Action::First}, {"RzBt_Prior", "上条", Action::Prior},
               {"RzBt_Next", "下条", Action::Next}, {"RzBt_Last", "末条", Action::Last},
               {"RzBt_Exit", "退出", Action::Exit},
               // 202 as the register's other changes; off while their hooks are unset.
               {"RzBt_Import", "导入", Action::Own, h.importWorkbook, edit, Lacking::Disable, h.importReady},
               {"RzBt_BatchDelete", "批量删除", Action::Own, h.batchDelete, edit, Lacking::Disable, h.batchDeleteReady}};
    d.navigation.saveFirst = true;

    RegisterFrame::Tree tree;
    tree.setup.fields.IdField = QStringLiteral("ID");
    tree.setup.fields.ParentField = QStringLiteral("ParentID");
    tree.setup.fields.NameField = QStringLiteral("Name");
    tree.setup.fields.RootCaption = S("仪器类别");
    tree.setup.fields.NodeImageIndex = 5;
    tree.setup.fields.NodeSelectedIndex = 6;
    tree.setup.fields.RootImageIndex = 2;
    tree.setup.fields.RootSelectedIndex = 2;
    // The table and column by which instruments are filed under a category; InstrumentQueries
    // selects the list by the same categories.
    tree.setup.child = TChildTablePack{QStringLiteral("D_YiQiSheBei"), QStringLiteral("CatalogID")};
    tree.setup.table = QStringLiteral("J_YiQiType");
    tree.setup.noCategoryText = S("请右击目录树增加仪器类别！");
    // One right for each of the four changes to the tree, all the same as for changing an
    // instrument.
    tree.rights = {edit, edit, edit, edit};
    tree.show = h.showCategories;
    tree.lookup = QStringLiteral("DSet_YiQiType");
    d.tree = tree;

    d.page.caption = S(" 输入数据 ");
    d.page.groups = recordPage();
    // The first two names must equal those in the Locate row of recordPage(); the third is the
    // field searched.
    d.page.locate = {QStringLiteral("Edit_Locate"), QStringLiteral("RzBt_Locate"), QStringLiteral("SheBeiBianHao")};
    d.page.money = {QStringLiteral("JianDingFeiYong")};
    // These three cycles are numbers of months, from which the next dates are worked out.
    d.page.whole = {QStringLiteral("JianDingZhouQi"), QStringLiteral("BaoYangZhouQi"), QStringLiteral("HeChaZhouQi")};

    d.list.caption = S(" 仪器列表 ");
    // Only columns named by InstrumentQueries get a sort key; the others stay without one. The
    // prefix d. is the alias in the list's SELECT, so SheBeiBianHao becomes d.SheBeiBianHao.
    // Computed and looked-up columns such as Lookup_YiQiType do not exist under that alias and
    // must not be made sortable this way.
    const QStringList sortable = InstrumentQueries::sortableColumns();
    for (const auto &c : GridColumns) {
        RegisterFrame::Column col{c[0], c[1]};
        if (sortable.contains(QLatin1String(c[0]), Qt::CaseInsensitive))
            col.sortKeys = {QStringLiteral("d.") + QLatin1String(c[0])};
        d.list.columns.push_back(col);
    }
    // The footers are set by position: 0 is 统一编号 and 2 is 仪器名称. A column inserted before them in
    // GridColumns would shift the total and the count to the wrong place.
    d.list.columns[0].footer = DataGrid::FooterKind::Text;
    d.list.columns[0].footerText = S("合计");
    d.list.columns[0].footerAlignment = Qt::AlignCenter;
    d.list.columns[0].footerBold = true;
    d.list.columns[2].footer = DataGrid::FooterKind::Count;
    // The count arrives as a double. Without the conversion QString::number() would print 1234567
    // as 1.23457e+06.
    d.list.columns[2].footerFormat = [](double n) { return QString::number(qlonglong(n)) + S(" 条记录"); };
    d.list.columns[2].footerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    d.list.columns[2].footerBold = true;
    d.list.editable = true;
    d.list.yesNoText = true;
    d.list.footerColour = TBase_Form::colorFromBgr(TBase_Form::GridColor);
    d.list.menu = {{"N_DeleteRecord", "删除记录", Action::Own, h.remove, edit}};
    // A plain field name, unlike the sort keys above, which carry the table alias.
    d.list.defaultSort = QStringLiteral("SheBeiBianHao");
    d.list.orderTail = h.orderTail;

    d.link.list = {QStringLiteral("ADOD_EquipmentCurtain")};
    // The record is read by its own SELECT through the parameter :BianHao, and D_YiQiSheBei with
    // the key BianHao is named as its table. The list is never the one written.
    d.link.record = {QStringLiteral("ADOD_EquipmentRecord"), InstrumentQueries::recordSql(), QString(),
                     QStringLiteral("D_YiQiSheBei"), QStringLiteral("BianHao"), false};
    d.link.key = QStringLiteral("BianHao");
    // Worked out from both column lists, so a column added to both in InstrumentQueries is shared
    // without a change here.
    d.link.shared = ListRecordLink::commonFields(InstrumentQueries::listColumns(), InstrumentQueries::recordColumns());

    for (const InstrumentQueries::Lookup &l : InstrumentQueries::lookups()) {
        // The entry is copied into the reader, which therefore does not depend on the loop
        // variable. A lookup without SQL gets no reader at all.
        RegisterFrame::Lookup lookup{l.name, l.column};
        if (!l.sql.isEmpty())
            lookup.read = [l] { return InstrumentQueries::readLookup(l); };
        // The categories are read when the function is called, not while the window is described,
        // so later changes to the tree are picked up at the next call.
        lookup.tree = [] {
            // CatalogID 0 files an instrument directly under the root.
            QVector<TreeLookupCombo::Node> nodes{{QVariant(0), QVariant(), S("仪器类别")}};
            // categoryRows() leaves the root out, which is why it is put in first with key 0 and
            // no parent. A category 5 with parent 0 then becomes a node directly below it.
            for (const InstrumentQueries::CategoryRow &r : InstrumentQueries::categoryRows())
                nodes.push_back({QVariant(r.id), QVariant(r.parentId), r.name});
            return nodes;
        };
        d.lookups.push_back(lookup);
    }
    d.dictionaries = DictionaryNotifier::Register::Instrument;
    d.editRight = edit;

    // Object name and caption of each detail tab, in the order shown. The calibration records must
    // stay first, because the height function below treats page 0 specially: it gets the window
    // height less 308, so 600 gives 292, while 400 would give 92 and is raised to 120. The other
    // pages get 175.
    const char *const tabs[][2] = {
        {"TabSheet_JianDingJiLv", "检定记录"}, {"TabSheet_JieYongJiLv", "使用记录"},
        {"TabSheet_WeiXiuJiLv", "维修记录"},   {"TabSheet_BaoYangJiLu", "保养记录"},
        {"TabSheet_HeChaJiLu", "期间核查"},    {"TabSheet_SuiJiZiLiao", "随机资料"},
        {"TabSheet_FuJian", "主要附件"},       {"TabSheet_TingYongJiLv", "停用记录"},
        {"TabSheet_BaoFeiJiLv", "报废记录"},   {"TabSheet_GuiHuanJiLv", "归还记录"},
        {"TabSheet_BeiZhu", "备注"},           {"TabSheet_Picture", "设备图片"}};
    for (const auto &t : tabs) {
        // Created without a parent, so whoever takes over the description must give each page one
        // or delete it. The empty layout without margins is there for the tab's content to be
        // added later.
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(t[0]));
        (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
        d.details.push_back({S(t[1]), page});
    }
    d.detailsUnder = RegisterFrame::DetailsUnder::Pages;
    // The detail lists take their own cells.
    const auto detail = [](const char *name, const char *text, Action a = Action::Own, int right = RegisterFrame::Everyone, const QString &hint = {}) {
        // The function slots stay empty here, so a row gives no more than name, caption, action,
        // right and hint. A call with just name and caption gets Action::Own and Everyone from the
        // defaults.
        return RegisterFrame::StripRow{name, text, a, {}, right, Lacking::Ignore, {}, hint, false};
    };
    d.detailStrip = {detail("RzBt_DetailAdd", "新增"), detail("RzBt_DetailEdit", "修改"), detail("RzBt_DetailDelete", "删除"),
                     detail("RzBt_DetailSave", "保存", Action::Save, edit), detail("RzBt_DetailExport", "导出", Action::Own, RegisterFrame::Everyone, S("导出到Excel文件"))};
    // Measured on the window's client area, not on the pane below the button strip.
    d.detailHeight = [](int page, int windowHeight) { return std::max(page == 0 ? windowHeight - 308 : 175, 120); };

    // Unsaved input is stored when the user says so; No leaves it (it goes with the window).
    using Box = RegisterFrame::Box;
    using OnCancel = RegisterFrame::OnCancel;
    // The first entry covers the record, with a fixed question, h.save and the edit right. The
    // second has no text of its own and leaves the matter of the detail lists to h.askDetails.
    d.close = {{nullptr, S("数据已更改，是/否保存？"), Box::Confirm, OnCancel::Keep, h.save, true, edit},
               {nullptr, {}, Box::Confirm, OnCancel::Keep, {}, false, RegisterFrame::Everyone, h.askDetails}};
    d.focus.field = QStringLiteral("SheBeiBianHao");
    return d;
}

// Declares the fields the SELECTs cannot describe by themselves. The grid finds Lookup_YiQiType
// and BeiZhu only under the names given here.
void describeFields(DataSet &list, DataSet &record)
{
    DataSet *const l = &list;
    // The list: grid columns and the latest records; it writes nothing, the record does.
    l->setFieldType(QStringLiteral("Cal_JianDingRiQi"), FieldType::DateTime);
    l->setFieldType(QStringLiteral("Cal_JieYongRiQi"), FieldType::DateTime);
    // The source of the BeiZhu field below; it holds at most the first 50 characters of the
    // remarks.
    l->setFieldType(QStringLiteral("BeiZhuCut"), FieldType::String);
    l->addCalcField(QStringLiteral("Calc_JL"), S("计量"), [](const DataSet &ds, int row) -> QVariant {
        // NULL counts as no, so a row never shows an empty cell for 计量.
        const QVariant v = ds.valueAt(row, QStringLiteral("JiLiang"));
        return S(!v.isNull() && v.toBool() ? "是" : "否");
    }, FieldType::String);
    // Remarks show in grids cut to 50 bytes of the old code page; the full text is edited on the record.
    l->addCalcField(QStringLiteral("BeiZhu"), S("备注"), [](const DataSet &ds, int row) -> QVariant {
        const QVariant v = ds.valueAt(row, QStringLiteral("BeiZhuCut"));
        // A Chinese character takes two bytes in GBK, so 50 of them are cut to 25, while 50 ASCII
        // characters stay whole. As every character takes at least one byte, the 50 characters
        // read are always enough. NULL stays NULL instead of becoming an empty text.
        return v.isNull() ? QVariant() : QVariant(gbkLeft(v.toString(), 50));
    }, FieldType::String);
    // Turns CatalogID into the category's name for the grid, from the (ID, Name) rows of this
    // SELECT.
    l->addLookupField(QStringLiteral("Lookup_YiQiType"), S("仪器类别"), QStringLiteral("CatalogID"), InstrumentQueries::categoryLookupSql());
    InstrumentInput::limitCycles(record);
    InstrumentInput::limitCycles(list);
}

// Each entry joins a record column, the name of the lookup behind its box and the dialog function
// that picks a value. The table is static, so the returned reference stays valid for the whole
// run.
const QVector<Chooser> &choosers()
{
    static const QVector<Chooser> list = {
        {"SheBeiMingCheng", "ADOD_Lookup_SBMC", &ChooseSheBeiMingCheng},
        {"JianDingDanWei", "ADOD_Lookup_JDDW", &ChooseJianDingDanWei},
        {"ShengChanChangJia", "DSet_ChangJia", &ChooseShengChanChangJia},
        {"JingXiaoShang", "DSet_JingXiaoShang", &ChooseJingXiaoShang},
        {"CunFanWeiZi", "DSet_FangZhiDiDian", &ChooseCunFanWeiZi},
        {"SuoYongWeiZhi", "DSet_SuoYongWeiZhi", &ChooseSuoYongWeiZhi},
        {"SheBeiPinPai", "DSet_SheBeiPinPai", &ChooseSheBeiPinPai},
    };
    return list;
}

}
