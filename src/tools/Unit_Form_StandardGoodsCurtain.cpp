#include "tools/Unit_Form_StandardGoodsCurtain.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/Base_Frm.h"
#include "common/DictionaryNotifier.h"
#include "common/Guard.h"
#include "common/RegisterNavigation.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "equipment/InstrumentInput.h"
#include "tools/BiaoZhunWuZhi_Query_Frm.h"
#include "tools/TaiZhang_JiaJu_Frm.h"
#include "tools/ToolDetailLists.h"
#include "tools/ToolRecord.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/NumberBox.h"
#include "widgets/RecordPage.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

int g_openRegisters = 0;   // tools and fixtures registers open now

using RecordPage::Editor;
// The record page; 保 管 人 edits the custodian and 所用位置 the place of use.
const QVector<RecordPage::Group> &recordPageDescription()
{
    static const QVector<RecordPage::Group> page = {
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
    return page;
}

// The list: field, title; the names are shown through the dictionaries.
const QList<QPair<const char *, const char *>> ListColumns = {
    {"ChuChangBianHao", "出厂编号"}, {"WuZhiBianHao", "设备编码"}, {"Lookup_WZMC", "设备名称"}, {"Lookup_ZT", "设备状态"},
    {"XingHaoGuiGe", "型号规格"}, {"DengJiJingDu", "精度等级"}, {"ShengChanChangJia", "生产厂家"}, {"GouRuRiQi", "购入日期"},
    {"DanJia", "单价"}, {"ShuLiang", "数量"}, {"JianDingRiQi", "检定日期"}, {"JianDingZhouQi", "检定周期"},
    {"Lookup_JDDW", "检定单位"}, {"XiaCiJianDingRiQi", "下次检定日期"}, {"Lookup_SYBM", "使用部门"},
    {"ShiYongYiQi", "设备品牌"}, {"ZeRenRen", "责任人"}, {"YouXiaoQi", "有效期"}, {"LuRuYuan", "录入员"},
    {"LuRuRiQi", "录入日期"}, {"BaoGuanRen", "保管人"}, {"JieYongRen", "借用人"}, {"JieYongRiQi", "借用日期"}};

const RegisterShell::Button StripButtons[] = {
    {"RzBt_Add", "增   加"},  {"RzBt_Save", "保  存"},  {"RzBt_Cancel", "取  消"}, {"RzBt_Delete", "删   除"},
    {"RzBt_Query", "查  询"},  {"RzBt_First", "首记录"}, {"RzBt_Prior", "上一条"}, {"RzBt_Next", "下一条"},
    {"RzBt_Last", "末记录"},   {"RzBt_Exit", "退   出"}};

}

TForm_StandardGoodsCurtain::TForm_StandardGoodsCurtain(QWidget *parent)
    : TForm_StandardGoodsCurtain(ToolQueries::Tools, QStringLiteral("TForm_StandardGoodsCurtain"), QStringLiteral("工具台帐"), parent)
{
}

TForm_StandardGoodsCurtain::TForm_StandardGoodsCurtain(int kind, const QString &className, const QString &caption, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_rec(new DataSet(this))
{
    setObjectName(className);
    setWindowTitle(caption);
    setProperty(MdiMaximizedProperty, true);
    setFont(MdiChild::formFont(font(), 13));
    m_rec->setObjectName(QStringLiteral("ADOD_BiaoZhunWuZhi"));
    m_rec->setSql(ToolQueries::recordSelect(kind));
    m_rec->setOrderBy(ToolQueries::recordOrder());
    m_rec->setUpdateTable(QStringLiteral("D_BiaoZhunWuZhi"), QStringLiteral("BianHao"), true);
    m_rec->setFieldType(QStringLiteral("JiLiang"), FieldType::Bool);
    m_rec->setFieldType(QStringLiteral("IsNoInfoCar"), FieldType::Bool);
    m_rec->setFieldReadOnly(QStringLiteral("XiaCiJianDingRiQi"), true);
    m_rec->setFieldRange(QStringLiteral("JianDingZhouQi"), ValueRanges::integerRange(0, InstrumentInput::MaxCycleMonths));
    for (const ToolQueries::RegisterLookup &r : ToolQueries::registerLookups())
        if (!r.listField.isEmpty())
            m_rec->addLookupField(r.listField, QString(), r.column, r.lookup->select());
    m_link = new ListRecordLink(m_rec, nullptr, QStringLiteral("BianHao"), this);
    m_binder = new FieldBinder(m_rec, this);
    m_rules = std::make_unique<ToolRecordRules>(m_rec, kind);
    m_details = new ToolDetailLists(this, this);
    build();
    wire();

    m_open.emplace(GongJuTaiZhangOpen, g_openRegisters);
    m_rec->open();
    m_rules->keepShown();
    m_details->sets()->load(m_link->currentKey());
}

TForm_StandardGoodsCurtain::~TForm_StandardGoodsCurtain() = default;

void TForm_StandardGoodsCurtain::build()
{
    m_page = std::make_unique<RecordPage::Builder>();
    QWidget *page = m_page->build(QStringLiteral("Panel_Input"), recordPageDescription());
    // Messages about a field name it by its caption on the page.
    for (auto it = m_page->captions().cbegin(); it != m_page->captions().cend(); ++it)
        m_rec->setFieldCaption(it.key(), it.value());
    QWidget *remarks = m_page->build(QStringLiteral("Panel_BeiZhu"), {{"GroupBox_BeiZhu", {{{nullptr, "BeiZhu", Editor::Memo, 3}}}}});
    RegisterShell::Spec spec;
    spec.strip = QVector<RegisterShell::Button>(std::begin(StripButtons), std::end(StripButtons));
    spec.inputCaption = QStringLiteral(" 输入数据 ");
    spec.recordPage = page;
    spec.listCaption = QStringLiteral(" 工具列表 ");
    for (const auto &[caption, w] : m_details->pages())
        spec.detailTabs.push_back({caption, w});
    spec.detailTabs.push_back({QStringLiteral(" 备注 "), remarks});
    m_shell = RegisterShell::build(this, spec);
    m_locate = m_page->locateBox(QStringLiteral("Edit_Locate"));
    connect(m_page->button(QStringLiteral("RzBt_Locate")), &QPushButton::clicked, this, [this] { guard(this, [&] { locateCode(); }); });
    connect(m_locate, &QLineEdit::returnPressed, this, [this] { guard(this, [&] { locateCode(); }); });
    QPushButton *body = m_page->chooser(QStringLiteral("JianDingBuMen"));
    body->setText(QStringLiteral("选择检定部门"));
    body->setMinimumWidth(0);
    body->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TForm_StandardGoodsCurtain::wire()
{
    QHash<QString, QString> lists;
    for (const ToolQueries::RegisterLookup &r : ToolQueries::registerLookups())
        lists.insert(r.column.toLower(), r.lookup->select());
    RegisterShell::bindEditors(m_binder, m_page->editors(), lists);
    auto *price = qobject_cast<QLineEdit *>(m_page->editor(QStringLiteral("DanJia")));
    m_binder->unbind(price);
    m_binder->bindMoney(price, QStringLiteral("DanJia"));
    // The calibration cycle as the instrument register takes it: whole months, 0 to 1200.
    auto *cycle = qobject_cast<QLineEdit *>(m_page->editor(QStringLiteral("JianDingZhouQi")));
    m_binder->unbind(cycle);
    NumberBox::bindWhole(m_binder, m_rec, cycle, QStringLiteral("JianDingZhouQi"));
    // An impossible calibration date is told in the register's own words, on the input page.
    auto *calibrated = qobject_cast<NullableDateEdit *>(m_page->editor(QStringLiteral("JianDingRiQi")));
    m_binder->setInvalidDateHandler(calibrated, [this](const QString &) {
        ShowMessageForm(1, QStringLiteral("无效日期,请重新输入！"));
        showField(QStringLiteral("JianDingRiQi"));
    });
    QList<QPair<QComboBox *, QString>> clearable;
    for (const char *c : {"WuZhiMingCheng", "ShiYongBuMen", "JianDingBuMen", "FangZhiDiDian_ID"})
        clearable.push_back({qobject_cast<QComboBox *>(m_page->editor(QLatin1String(c))), QLatin1String(c)});
    RegisterShell::clearOnDelete(this, m_rec, clearable);

    RegisterShell::showColumns(m_shell.grid, m_rec, ListColumns);
    m_shell.grid->setReadOnly(true);
    RegisterShell::sortByTitles(this, m_shell.grid, m_rec, ToolQueries::registerSortColumns());
    RegisterShell::gridMenu(this, m_shell.grid, QStringLiteral("PopupMenu_List"),
                            {{"N_DeleteRecord", QStringLiteral("删除记录"), [this] { deleteRecord(); }}});
    auto on = [this](const char *name, std::function<void()> f, RegisterShell::OpenCells cells = RegisterShell::OpenCells::Take) {
        RegisterShell::onClick(this, m_shell.buttons.value(QLatin1String(name)), f, cells);
    };
    using RegisterNavigation::Move;
    on("RzBt_Add", [this] { addRecord(); });
    on("RzBt_Save", [this] { saveRecord(); });
    on("RzBt_Cancel", [this] { m_rec->cancel(); }, RegisterShell::OpenCells::Leave);
    on("RzBt_Delete", [this] { deleteRecord(); });
    on("RzBt_Query", [this] { ToolWindows::openQuery(m_kind); });
    on("RzBt_First", [this] { RegisterNavigation::move(*m_rec, Move::First); });
    on("RzBt_Prior", [this] { RegisterNavigation::move(*m_rec, Move::Prior); });
    on("RzBt_Next", [this] { RegisterNavigation::move(*m_rec, Move::Next); });
    on("RzBt_Last", [this] { RegisterNavigation::move(*m_rec, Move::Last); });
    on("RzBt_Exit", [this] { MdiChild::close(this); });
    connect(m_page->chooser(QStringLiteral("WuZhiMingCheng")), &QPushButton::clicked, this,
            [this] { guard(this, [&] { ChooseWuZhiMingCheng(m_rec, this); }); });
    connect(m_page->chooser(QStringLiteral("JianDingBuMen")), &QPushButton::clicked, this, [this] {
        guard(this, [&] {
            // The chooser hands back a name; the record keeps the body's id.
            const QString name = ChooseJianDingDanWei(this);
            reloadAllLookups();
            const QVariant id = name.isEmpty() ? QVariant() : ToolQueries::keyOf(ToolQueries::calibrationBodies(), name);
            if (!id.isNull())
                m_rec->setValue(QStringLiteral("JianDingBuMen"), id);
        });
    });

    m_rules->showField = [this](const QString &column) { showField(column); };
    m_link->validate = [this] { m_rules->checkBeforePost(); };
    m_link->beforeLeaveRow = [this] { m_details->sets()->postAll(); };
    m_link->rowChanged = [this] {
        if (!m_rec->isEditing())
            m_rules->keepShown();
        m_details->sets()->load(m_link->currentKey());
    };
    m_link->recordPosted = [this] {
        m_rules->keepShown();
        // The history rows stored with the record appear in its lists.
        if (m_rules->lastAdded().calibration || m_rules->lastAdded().borrow || m_details->sets()->loadedKey() != m_link->currentKey())
            m_details->sets()->load(m_link->currentKey());
    };
    RegisterShell::reloadLookupsWhenNeeded(this, int(DictionaryNotifier::Register::Tools), [this] { reloadAllLookups(); });
}

int TForm_StandardGoodsCurtain::currentKey() const
{
    if (m_rec->state() == DataSet::Insert)
        return 0;
    const QVariant k = m_link->currentKey();
    return k.isNull() ? 0 : k.toInt();
}

bool TForm_StandardGoodsCurtain::recordEditing() const
{
    return m_link->isEditing();
}

void TForm_StandardGoodsCurtain::showField(const QString &column)
{
    m_shell.pages->setCurrentIndex(0);
    if (QWidget *w = m_page->editor(column))
        w->setFocus();
}

QString TForm_StandardGoodsCurtain::fieldText(const QString &column) const
{
    return RegisterShell::editorText(m_page->editor(column));
}

void TForm_StandardGoodsCurtain::reloadAllLookups()
{
    m_binder->reloadLookups();
    m_rec->reloadLookups();
    m_binder->refresh();
    m_details->reloadChoices();
}

void TForm_StandardGoodsCurtain::addRecord()
{
    if (!AllowEdit)
        return;
    saveRecord();
    m_rec->append();
    m_details->sets()->load(QVariant());
    showField(QStringLiteral("WuZhiBianHao"));
}

void TForm_StandardGoodsCurtain::saveRecord()
{
    m_details->sets()->postAll();
    m_rules->post([this] { m_link->post(); });
}

void TForm_StandardGoodsCurtain::deleteRecord()
{
    if (AllowEdit && m_rules->deleteCurrent())
        m_details->sets()->load(m_link->currentKey());
}

void TForm_StandardGoodsCurtain::locateCode()
{
    const QString code = m_locate->text();
    if (!code.isEmpty())
        m_rec->locate(QStringLiteral("WuZhiBianHao"), code);
}

bool TForm_StandardGoodsCurtain::askSaveChanges()
{
    bool saved = false;
    guard(this, [&] { saved = m_rules->askSave([this] { m_link->post(); }) && m_details->sets()->askSave(); });
    return saved;
}

void TForm_StandardGoodsCurtain::closeEvent(QCloseEvent *e)
{
    if (!MdiChild::isGoing(this) && !askSaveChanges()) {
        e->ignore();
        return;
    }
    m_open.reset();
    QWidget::closeEvent(e);
}

void ToolWindows::openRegister(int kind)
{
    TForm_StandardGoodsCurtain *tools = nullptr;
    TTaiZhang_JiaJu_Form *fixtures = nullptr;
    kind == ToolQueries::Fixtures ? ShowMDIChild<TTaiZhang_JiaJu_Form>(fixtures) : ShowMDIChild<TForm_StandardGoodsCurtain>(tools);
}
