#include "tools/Unit_Form_StandardGoodsCurtain.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "equipment/InstrumentInput.h"
#include "tools/TaiZhang_JiaJu_Frm.h"
#include "tools/ToolDetailLists.h"
#include "tools/ToolRecord.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QPushButton>

namespace {

int g_openRegisters = 0;   // tools and fixtures registers open now

using RecordPage::Editor;
// The record page; 保 管 人 edits the custodian and 所用位置 the place of use.
const QVector<RecordPage::Group> RecordGroups = {
    {"GroupBox_Left",
     {{{"出厂编号", "ChuChangBianHao"}, {"设备编码", "WuZhiBianHao"}},
      {{"设备名称", "WuZhiMingCheng", Editor::List, 3, true}},
      {{"型号规格", "XingHaoGuiGe"}, {"精度等级", "DengJiJingDu"}},
      {{"设备状态", "ZhuangTai", Editor::List}, {"单 价(元)", "DanJia"}},
      {{"购入日期", "GouRuRiQi", Editor::Date}, {"有 效 期", "YouXiaoQi", Editor::Date}},
      {{"设备品牌", "ShiYongYiQi"}, {"使用部门", "ShiYongBuMen", Editor::List}},
      {{"生产厂家", "ShengChanChangJia"}, {"数    量", "ShuLiang"}},
      {{nullptr, "JiLiang|IsNoInfoCar", Editor::Checks, 1, false, "计量|有信息卡"}}}},
    {"GroupBox_Right",
     {{{"借 用 人", "JieYongRen", Editor::List}, {"借用日期", "JieYongRiQi", Editor::Date}},
      {{"检定周期(月)", "JianDingZhouQi"}, {"检定日期", "JianDingRiQi", Editor::Date}},
      {{"下次检定日期", "XiaCiJianDingRiQi", Editor::Date}},
      {{"检定单位", "JianDingBuMen", Editor::List, 3, true}},
      {{"保 管 人", "BaoGuanRen"}, {"所处位置", "FangZhiDiDian_ID", Editor::List}},
      {{"所用位置", "SuoYongWeiZhi"}, {"责 任 人", "ZeRenRen"}},
      {{"编码定位", "Edit_Locate", Editor::Locate, 1, false, "定位", "RzBt_Locate"}}}},
};

// The list: field, title; the names are shown through the dictionaries.
const QVector<RegisterFrame::Column> ListColumns = {
    {"ChuChangBianHao", "出厂编号"}, {"WuZhiBianHao", "设备编码"}, {"Lookup_WZMC", "设备名称"}, {"Lookup_ZT", "设备状态"},
    {"XingHaoGuiGe", "型号规格"}, {"DengJiJingDu", "精度等级"}, {"ShengChanChangJia", "生产厂家"}, {"GouRuRiQi", "购入日期"},
    {"DanJia", "单价"}, {"ShuLiang", "数量"}, {"JianDingRiQi", "检定日期"}, {"JianDingZhouQi", "检定周期"},
    {"Lookup_JDDW", "检定单位"}, {"XiaCiJianDingRiQi", "下次检定日期"}, {"Lookup_SYBM", "使用部门"},
    {"ShiYongYiQi", "设备品牌"}, {"ZeRenRen", "责任人"}, {"YouXiaoQi", "有效期"}, {"LuRuYuan", "录入员"},
    {"LuRuRiQi", "录入日期"}, {"BaoGuanRen", "保管人"}, {"JieYongRen", "借用人"}, {"JieYongRiQi", "借用日期"}};

}

TForm_StandardGoodsCurtain::TForm_StandardGoodsCurtain(QWidget *parent)
    : TForm_StandardGoodsCurtain(ToolQueries::Tools, QStringLiteral("TForm_StandardGoodsCurtain"), QStringLiteral("工具台帐"), parent)
{
}

TForm_StandardGoodsCurtain::TForm_StandardGoodsCurtain(int kind, const QString &className, const QString &caption, QWidget *parent)
    : RegisterFrame(parent), m_kind(kind), m_details(new ToolDetailLists(this, this))
{
    build(describe(className, caption));
    record()->setFieldType(QStringLiteral("JiLiang"), FieldType::Bool);
    record()->setFieldType(QStringLiteral("IsNoInfoCar"), FieldType::Bool);
    // The calibration cycle as the instrument register takes it: whole months, 0 to 1200.
    record()->setFieldRange(QStringLiteral("JianDingZhouQi"), ValueRanges::integerRange(0, InstrumentInput::MaxCycleMonths));
    m_rules = std::make_unique<ToolRecordRules>(record(), kind);
    m_rules->showField = [this](const QString &column) { showField(column); };
    setUpOwnBoxes();
    m_open.emplace(GongJuTaiZhangOpen, g_openRegisters);
    start();
}

// Defined here because the header only forward-declares ToolRecordRules and RecordPage::Builder,
// and the unique_ptr members need the full types to destroy them.
TForm_StandardGoodsCurtain::~TForm_StandardGoodsCurtain() = default;

RegisterFrame::Description TForm_StandardGoodsCurtain::describe(const QString &className, const QString &caption)
{
    Description d;
    d.className = className;
    d.caption = caption;
    const auto remove = [this] { deleteRecord(); };
    d.strip = {{"RzBt_Add", "增   加", Action::Add, {}, LoginEdit, Lacking::Ignore},
               {"RzBt_Save", "保  存", Action::Save},
               {"RzBt_Cancel", "取  消", Action::Cancel},
               {"RzBt_Delete", "删   除", Action::Own, remove, LoginEdit, Lacking::Ignore},
               {"RzBt_Query", "查  询", Action::Own,
                opens(m_kind == ToolQueries::Fixtures ? QStringLiteral("TQuery_JiaJu_Form") : QStringLiteral("TBiaoZhunWuZhi_Query_Form"))},
               {"RzBt_First", "首记录", Action::First}, {"RzBt_Prior", "上一条", Action::Prior},
               {"RzBt_Next", "下一条", Action::Next}, {"RzBt_Last", "末记录", Action::Last},
               {"RzBt_Exit", "退   出", Action::Exit}};
    d.page = {QStringLiteral(" 输入数据 "), RecordGroups, {QStringLiteral("Edit_Locate"), QStringLiteral("RzBt_Locate"), QStringLiteral("WuZhiBianHao")},
              {QStringLiteral("DanJia")}, {QStringLiteral("JianDingZhouQi")}, {"WuZhiMingCheng", "ShiYongBuMen", "JianDingBuMen", "FangZhiDiDian_ID"}};
    d.list.caption = QStringLiteral(" 工具列表 ");
    d.list.columns = ListColumns;
    d.list.sortable = ToolQueries::registerSortColumns();
    d.list.menu = {{"N_DeleteRecord", "删除记录", Action::Own, remove, LoginEdit, Lacking::Ignore}};
    d.link.list = {QStringLiteral("ADOD_BiaoZhunWuZhi"), ToolQueries::recordSelect(m_kind), ToolQueries::recordOrder(),
                   QStringLiteral("D_BiaoZhunWuZhi"), QStringLiteral("BianHao"), true};
    d.link.key = QStringLiteral("BianHao");
    d.link.readOnly = {QStringLiteral("XiaCiJianDingRiQi")};
    for (const ToolQueries::RegisterLookup &r : ToolQueries::registerLookups())
        d.lookups.push_back({r.name, r.column, r.lookup->select(), r.listField});
    d.dictionaries = DictionaryNotifier::Register::Tools;
    for (const auto &[tab, grid] : m_details->pages())
        d.details.push_back({tab, grid});
    d.details.push_back({QStringLiteral(" 备注 "), nullptr, {{"GroupBox_BeiZhu", {{{nullptr, "BeiZhu", Editor::Memo, 3}}}}},
                         QStringLiteral("Panel_BeiZhu")});
    d.detailLists = m_details->sets();
    d.close = {{nullptr, QStringLiteral("数据还没保存，是/否保存？")}};
    d.focus.field = QStringLiteral("WuZhiBianHao");
    return d;
}

void TForm_StandardGoodsCurtain::setUpOwnBoxes()
{
    // An impossible calibration date is told in the register's own words, on the input page.
    binder()->setInvalidDateHandler(qobject_cast<NullableDateEdit *>(page()->editor(QStringLiteral("JianDingRiQi"))),
                                    [this](const QString &) {
                                        ShowMessageForm(1, QStringLiteral("无效日期,请重新输入！"));
                                        showField(QStringLiteral("JianDingRiQi"));
                                    });
    connect(page()->chooser(QStringLiteral("WuZhiMingCheng")), &QPushButton::clicked, this,
            [this] { guard(this, [&] { ChooseWuZhiMingCheng(record(), this); }); });
    QPushButton *body = page()->chooser(QStringLiteral("JianDingBuMen"));
    body->setText(QStringLiteral("选择检定部门"));
    body->setMinimumWidth(0);
    body->setMaximumWidth(QWIDGETSIZE_MAX);
    connect(body, &QPushButton::clicked, this, [this] {
        guard(this, [&] {
            // The chooser hands back a name; the record keeps the body's id.
            const QString name = ChooseJianDingDanWei(this);
            reloadAllLookups();
            const QVariant id = name.isEmpty() ? QVariant() : ToolQueries::keyOf(ToolQueries::calibrationBodies(), name);
            if (!id.isNull())
                record()->setValue(QStringLiteral("JianDingBuMen"), id);
        });
    });
}

void TForm_StandardGoodsCurtain::checkRecord() { m_rules->checkBeforePost(); }
void TForm_StandardGoodsCurtain::writeRecord(DataSet &rec) { m_rules->post([&rec] { rec.post(); }); }
void TForm_StandardGoodsCurtain::lookupsReloaded() { m_details->reloadChoices(); }

void TForm_StandardGoodsCurtain::recordShown()
{
    if (!record()->isEditing())
        m_rules->keepShown();
}

void TForm_StandardGoodsCurtain::recordStored()
{
    m_rules->keepShown();
    // The history rows stored with the record appear in its lists.
    if (m_rules->lastAdded().calibration || m_rules->lastAdded().borrow || m_details->sets()->loadedKey() != link()->currentKey())
        loadDetails(link()->currentKey());
}

void TForm_StandardGoodsCurtain::deleteRecord()
{
    if (m_rules->deleteCurrent())
        loadDetails(link()->currentKey());
}

void ToolWindows::openRegister(int kind)
{
    TForm_StandardGoodsCurtain *tools = nullptr;
    TTaiZhang_JiaJu_Form *fixtures = nullptr;
    kind == ToolQueries::Fixtures ? ShowMDIChild<TTaiZhang_JiaJu_Form>(fixtures) : ShowMDIChild<TForm_StandardGoodsCurtain>(tools);
}
