#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/Base_Frm.h"
#include "common/CategoryPane.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "core/DateRules.h"
#include "core/Gbk.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/KeyNumbering.h"
#include "data/ListRecordLink.h"
#include "equipment/AttachedFiles.h"
#include "equipment/EquipmentBulkActions.h"
#include "equipment/EquipmentCascade.h"
#include "equipment/InstrumentCodes.h"
#include "equipment/InstrumentInput.h"
#include "equipment/InstrumentPicture.h"
#include "widgets/DataGrid.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/RecordPage.h"
#include "widgets/TreeLookupCombo.h"
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Utf8::S;

QPointer<TForm_EquipmentCurtain> g_form;
TParaPack g_pack;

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
const QVector<RecordPage::Group> &recordPageDescription()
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

// A date with its time when it carries one.
QString dateTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd")) : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}

// ---------------------------------------------------------------------------------------------
// Opener

TForm_EquipmentCurtain *Form_EquipmentCurtain() { return g_form.data(); }
const TParaPack &EquipmentRegisterPack() { return g_pack; }

void OpenEquipmentRegister(TParaPack pack)
{
    if (g_form && g_pack.recordKey != pack.recordKey) {
        // Another instrument was asked for: this window goes, its changes saved when the user says so.
        if (!g_form->askSaveChanges()) {
            // A save the user asked for failed: the window stays, in front, with the input.
            TForm_EquipmentCurtain *open = g_form.data();
            ShowMDIChild<TForm_EquipmentCurtain>(open);
            return;
        }
        MdiChild::free(g_form.data());
    }
    TForm_EquipmentCurtain *w = g_form.data();
    ShowMDIChild<TForm_EquipmentCurtain>(w, [&pack]() {
        auto *f = new TForm_EquipmentCurtain;
        try {
            g_pack = pack;
            f->setInitialising(true);
            f->setImportRunning(false);
            f->InitEquipmentRegister(pack.recordKey > 0 ? pack.categoryId : -1);
            if (pack.recordKey > 0)
                f->ADOD_EquipmentCurtain()->locate(QStringLiteral("BianHao"), pack.recordKey);
            if (pack.pageIndex >= 0 && pack.pageIndex < f->RzPC_List()->count())
                f->RzPC_List()->setCurrentIndex(pack.pageIndex);
            f->setInitialising(false);
            f->RefreshEquipmentDetails();
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
    g_form = w;
}

// ---------------------------------------------------------------------------------------------
// The description

TForm_EquipmentCurtain::TForm_EquipmentCurtain(QWidget *parent) : RegisterFrame(parent)
{
    build(describe());
    // The box keeps the name it had as a typed text box.
    page()->editor(QStringLiteral("JianDingRiQi"))->setObjectName(QStringLiteral("DBE_JianDingRiQi"));
    m_detailLists = new InstrumentDetailLists(this, detailTabs(), this);
    setUpDataSets();
    setUpOwnBoxes();
    setWindowState(windowState() | Qt::WindowMaximized);
}

TForm_EquipmentCurtain::~TForm_EquipmentCurtain()
{
    YiQiTaiZhangOpen = false;
}

RegisterFrame::Description TForm_EquipmentCurtain::describe()
{
    Description d;
    d.className = QStringLiteral("TForm_EquipmentCurtain");
    d.caption = S("仪器设备台帐");
    d.minimumSize = QSize(1024, 600);
    const int edit = 202;
    d.strip = {{"RzBt_Add", "增加", Action::Own, [this] { addRecord(); }, edit},
               {"RzBt_Save", "保存", Action::Save, {}, edit},
               {"RzBt_Cancel", "取消", Action::Cancel, {}, edit},
               {"RzBt_Delete", "删除", Action::Own, [this] { deleteRecord(); }, edit},
               {"RzBt_Query", "查询", Action::Own, opens(QStringLiteral("OpenInstrumentQuery"))},
               {"RzBt_First", "首条", Action::First}, {"RzBt_Prior", "上条", Action::Prior},
               {"RzBt_Next", "下条", Action::Next}, {"RzBt_Last", "末条", Action::Last},
               {"RzBt_Exit", "退出", Action::Exit},
               {"RzBt_Import", "导入", Action::Own, [this] { ImportEquipmentFromExcel(this); }, edit},
               {"RzBt_BatchDelete", "批量删除", Action::Own, [this] { BatchDeleteEquipment(this); }, edit,
                Lacking::Disable, [this] { return list()->isOpen() && !list()->isEmpty(); }}};
    d.navigation.saveFirst = true;

    Tree tree;
    tree.setup.fields.IdField = QStringLiteral("ID");
    tree.setup.fields.ParentField = QStringLiteral("ParentID");
    tree.setup.fields.NameField = QStringLiteral("Name");
    tree.setup.fields.RootCaption = S("仪器类别");
    tree.setup.fields.NodeImageIndex = 5;
    tree.setup.fields.NodeSelectedIndex = 6;
    tree.setup.fields.RootImageIndex = 2;
    tree.setup.fields.RootSelectedIndex = 2;
    tree.setup.child = TChildTablePack{QStringLiteral("D_YiQiSheBei"), QStringLiteral("CatalogID")};
    tree.setup.table = QStringLiteral("J_YiQiType");
    tree.setup.noCategoryText = S("请右击目录树增加仪器类别！");
    tree.rights = {edit, edit, edit, edit};
    tree.show = [this](const QList<int> &ids) { openListFor(ids); };
    tree.lookup = QStringLiteral("DSet_YiQiType");
    d.tree = tree;

    d.page.caption = S(" 输入数据 ");
    d.page.groups = recordPageDescription();
    d.page.locate = {QStringLiteral("Edit_Locate"), QStringLiteral("RzBt_Locate"), QStringLiteral("SheBeiBianHao")};
    d.page.money = {QStringLiteral("JianDingFeiYong")};
    d.page.whole = {QStringLiteral("JianDingZhouQi"), QStringLiteral("BaoYangZhouQi"), QStringLiteral("HeChaZhouQi")};

    d.list.caption = S(" 仪器列表 ");
    const QStringList sortable = InstrumentQueries::sortableColumns();
    for (const auto &c : GridColumns) {
        Column col{c[0], c[1]};
        if (sortable.contains(QLatin1String(c[0]), Qt::CaseInsensitive))
            col.sortKeys = {QStringLiteral("d.") + QLatin1String(c[0])};
        d.list.columns.push_back(col);
    }
    d.list.columns[0].footer = DataGrid::FooterKind::Text;
    d.list.columns[0].footerText = S("合计");
    d.list.columns[0].footerAlignment = Qt::AlignCenter;
    d.list.columns[0].footerBold = true;
    d.list.columns[2].footer = DataGrid::FooterKind::Count;
    d.list.columns[2].footerFormat = [](double n) { return QString::number(qlonglong(n)) + S(" 条记录"); };
    d.list.columns[2].footerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    d.list.columns[2].footerBold = true;
    d.list.editable = true;
    d.list.yesNoText = true;
    d.list.footerColour = TBase_Form::colorFromBgr(TBase_Form::GridColor);
    d.list.menu = {{"N_DeleteRecord", "删除记录", Action::Own, [this] { deleteRecord(); }, edit}};
    d.list.defaultSort = QStringLiteral("SheBeiBianHao");
    d.list.orderTail = [this](const QString &field) { return InstrumentCodes::listTieBreak(field, list()->database()); };

    d.link.list = {QStringLiteral("ADOD_EquipmentCurtain")};
    d.link.record = {QStringLiteral("ADOD_EquipmentRecord"), InstrumentQueries::recordSql(), QString(),
                     QStringLiteral("D_YiQiSheBei"), QStringLiteral("BianHao"), false};
    d.link.key = QStringLiteral("BianHao");
    d.link.shared = ListRecordLink::commonFields(InstrumentQueries::listColumns(), InstrumentQueries::recordColumns());

    for (const InstrumentQueries::Lookup &l : InstrumentQueries::lookups()) {
        Lookup lookup{l.name, l.column};
        if (!l.sql.isEmpty())
            lookup.read = [l] { return InstrumentQueries::readLookup(l); };
        lookup.tree = [] {
            // CatalogID 0 files an instrument directly under the root.
            QVector<TreeLookupCombo::Node> nodes{{QVariant(0), QVariant(), S("仪器类别")}};
            for (const InstrumentQueries::CategoryRow &r : InstrumentQueries::categoryRows())
                nodes.push_back({QVariant(r.id), QVariant(r.parentId), r.name});
            return nodes;
        };
        d.lookups.push_back(lookup);
    }
    d.dictionaries = DictionaryNotifier::Register::Instrument;
    d.editRight = edit;

    const char *const tabs[][2] = {
        {"TabSheet_JianDingJiLv", "检定记录"}, {"TabSheet_JieYongJiLv", "使用记录"},
        {"TabSheet_WeiXiuJiLv", "维修记录"},   {"TabSheet_BaoYangJiLu", "保养记录"},
        {"TabSheet_HeChaJiLu", "期间核查"},    {"TabSheet_SuiJiZiLiao", "随机资料"},
        {"TabSheet_FuJian", "主要附件"},       {"TabSheet_TingYongJiLv", "停用记录"},
        {"TabSheet_BaoFeiJiLv", "报废记录"},   {"TabSheet_GuiHuanJiLv", "归还记录"},
        {"TabSheet_BeiZhu", "备注"},           {"TabSheet_Picture", "设备图片"}};
    for (const auto &t : tabs) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(t[0]));
        (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
        m_tabPages.push_back(page);
        d.details.push_back({S(t[1]), page});
    }
    // 备注: the instrument's remarks in full; 设备图片: its picture.
    m_remarks = new QPlainTextEdit(m_tabPages[InstrumentDetailLists::PageBeiZhu]);
    m_remarks->setObjectName(QStringLiteral("DBRichEdit_BeiZhu"));
    m_tabPages[InstrumentDetailLists::PageBeiZhu]->layout()->addWidget(m_remarks);
    m_picture = new InstrumentPicture(m_tabPages[InstrumentDetailLists::PagePicture]);
    m_tabPages[InstrumentDetailLists::PagePicture]->layout()->addWidget(m_picture);
    d.detailsUnder = DetailsUnder::Pages;
    // The detail lists take their own cells.
    const auto detail = [](const char *name, const char *text, Action a = Action::Own, int right = Everyone, const QString &hint = {}) {
        return StripRow{name, text, a, {}, right, Lacking::Ignore, {}, hint, false};
    };
    d.detailStrip = {detail("RzBt_DetailAdd", "新增"), detail("RzBt_DetailEdit", "修改"), detail("RzBt_DetailDelete", "删除"),
                     detail("RzBt_DetailSave", "保存", Action::Save, edit), detail("RzBt_DetailExport", "导出", Action::Own, Everyone, S("导出到Excel文件"))};
    // Measured on the window's client area, not on the pane below the button strip.
    d.detailHeight = [](int page, int windowHeight) { return std::max(page == 0 ? windowHeight - 308 : 175, 120); };

    // Unsaved input is stored when the user says so; No leaves it (it goes with the window).
    d.close = {{nullptr, S("数据已更改，是/否保存？"), Box::Confirm, OnCancel::Keep, [this] { saveRecord(); }, true, edit},
               {nullptr, {}, Box::Confirm, OnCancel::Keep, {}, false, Everyone, [this] { return m_detailLists->askSave(); }}};
    d.focus.field = QStringLiteral("SheBeiBianHao");
    return d;
}

void TForm_EquipmentCurtain::setUpDataSets()
{
    DataSet *l = list(), *rec = record();
    // The list: grid columns and the latest records; it writes nothing, the record does.
    l->setFieldType(QStringLiteral("Cal_JianDingRiQi"), FieldType::DateTime);
    l->setFieldType(QStringLiteral("Cal_JieYongRiQi"), FieldType::DateTime);
    l->setFieldType(QStringLiteral("BeiZhuCut"), FieldType::String);
    l->addCalcField(QStringLiteral("Calc_JL"), S("计量"), [](const DataSet &ds, int row) -> QVariant {
        const QVariant v = ds.valueAt(row, QStringLiteral("JiLiang"));
        return S(!v.isNull() && v.toBool() ? "是" : "否");
    }, FieldType::String);
    // Remarks show in grids cut to 50 bytes of the old code page; the full text is edited on the record.
    l->addCalcField(QStringLiteral("BeiZhu"), S("备注"), [](const DataSet &ds, int row) -> QVariant {
        const QVariant v = ds.valueAt(row, QStringLiteral("BeiZhuCut"));
        return v.isNull() ? QVariant() : QVariant(gbkLeft(v.toString(), 50));
    }, FieldType::String);
    l->addLookupField(QStringLiteral("Lookup_YiQiType"), S("仪器类别"), QStringLiteral("CatalogID"), InstrumentQueries::categoryLookupSql());
    InstrumentInput::limitCycles(*rec);
    InstrumentInput::limitCycles(*l);
    rec->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("CatalogID"), NodeData(categoryPane()->currentNode()).Id);
        ds.setValue(QStringLiteral("LuRuYuan"), CurrentZhangHao());
        ds.setValue(QStringLiteral("JiLiang"), true);
        ds.setValue(QStringLiteral("IsNoInfoCar"), false);
        ds.setValue(QStringLiteral("IsNoCheck"), false);
        ds.setValue(QStringLiteral("LuRuRiQi"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    };
    // The code once more, in the writing transaction, so that two users cannot both store it.
    rec->beforeWrite = [this](DataSet &ds) {
        const QString code = ds.value(QStringLiteral("SheBeiBianHao")).toString();
        if (ds.state() == DataSet::Insert || !InstrumentCodes::same(code, m_lastCode))
            InstrumentCodes::guardInTransaction(code, ds.value(QStringLiteral("BianHao")), ds.database());
    };
    // The picture is written in the row's own transaction, after the row: a row the database
    // refuses leaves the picture change pending for the next save. A new row has no picture yet.
    rec->afterWrite = [this](DataSet &ds) {
        const int key = currentInstrumentKey();
        if (ds.state() == DataSet::Edit && key > 0)
            m_picture->store(key);
    };
    connect(rec, &DataSet::dataChanged, this, [this](int, int field) { onRecordValueChanged(field); });
    link()->addDerivedField(QStringLiteral("BeiZhuCut"), [](const DataSet &r) {
        const QVariant memo = r.value(QStringLiteral("BeiZhu"));
        return memo.isNull() ? QVariant() : QVariant(cutToLength(memo.toString(), 50));
    });
    link()->recordLoaded = [this] {
        m_lastCode = record()->isOpen() && !record()->isEmpty() ? record()->value(QStringLiteral("SheBeiBianHao")).toString() : QString();
    };
}

void TForm_EquipmentCurtain::setUpOwnBoxes()
{
    // An impossible calibration date is told in the register's own words, on the input page.
    binder()->setInvalidDateHandler(qobject_cast<NullableDateEdit *>(page()->editor(QStringLiteral("JianDingRiQi"))),
                                    [this](const QString &) {
                                        ShowMessageForm(1, S("无效日期,请重新输入！"));
                                        showField(QStringLiteral("JianDingRiQi"));
                                    });
    binder()->bind(m_remarks, QStringLiteral("BeiZhu"));
    connect(m_picture, &InstrumentPicture::changed, this, [this] {
        if (record()->isOpen() && !record()->isEmpty() && !record()->isEditing())
            record()->edit();
    });
    // Delete empties the borrower.
    qobject_cast<QComboBox *>(page()->editor(QStringLiteral("JieYongRen")))->lineEdit()->installEventFilter(this);
    connect(detailTabs(), &QTabWidget::currentChanged, this, &TForm_EquipmentCurtain::onDetailTabChanged);
    connect(page()->button(QStringLiteral("RzBt_Attachments")), &QPushButton::clicked, this, [this] {
        guard(this, [&] {
            if (!record()->isOpen() || record()->isEmpty())
                return;
            if (mayEdit() && recordEditing())
                PostDetailsAndPicture();
            const int key = currentInstrumentKey();
            if (key > 0)
                ShowAttachmentList(key, 2, S("仪器设备图片、附件"), this);
        });
    });
    // Chooser buttons: the chooser, its lookup reopened, the chosen name written into the record.
    const struct {
        const char *column, *lookup;
        QString (*open)(QWidget *);
    } choosers[] = {
        {"SheBeiMingCheng", "ADOD_Lookup_SBMC", &ChooseSheBeiMingCheng},
        {"JianDingDanWei", "ADOD_Lookup_JDDW", &ChooseJianDingDanWei},
        {"ShengChanChangJia", "DSet_ChangJia", &ChooseShengChanChangJia},
        {"JingXiaoShang", "DSet_JingXiaoShang", &ChooseJingXiaoShang},
        {"CunFanWeiZi", "DSet_FangZhiDiDian", &ChooseCunFanWeiZi},
        {"SuoYongWeiZhi", "DSet_SuoYongWeiZhi", &ChooseSuoYongWeiZhi},
        {"SheBeiPinPai", "DSet_SheBeiPinPai", &ChooseSheBeiPinPai},
    };
    for (const auto &c : choosers) {
        const QString column = QLatin1String(c.column), lookup = QLatin1String(c.lookup);
        auto open = c.open;
        connect(page()->chooser(column), &QPushButton::clicked, this,
                [this, column, lookup, open] { guard(this, [&] { choose(lookup, column, open); }); });
    }
}

// ---------------------------------------------------------------------------------------------
// Opening, rights

void TForm_EquipmentCurtain::InitEquipmentRegister(int categoryId)
{
    start(categoryId);
    YiQiTaiZhangOpen = true;
    auto *strip = detailStrip();
    m_detailLists->build({strip, button(QStringLiteral("RzBt_DetailAdd")), button(QStringLiteral("RzBt_DetailEdit")),
                          button(QStringLiteral("RzBt_DetailDelete")), button(QStringLiteral("RzBt_DetailExport"))},
                         mayEdit());
}

QWidget *TForm_EquipmentCurtain::detailStrip() const
{
    return findChild<QWidget *>(QStringLiteral("Panel_DetailButtons"));
}

void TForm_EquipmentCurtain::rightsChanged()
{
    const bool on = mayEdit();
    m_mayEditCalDate = on && HasPrivilege(203);
    const QStringList fixed = InstrumentQueries::fixedRecordColumns();
    for (const QString &name : InstrumentQueries::recordColumns())
        record()->setFieldReadOnly(name, name == QLatin1String("JianDingRiQi") ? !m_mayEditCalDate : !on || fixed.contains(name));
    for (const QString &name : InstrumentQueries::listColumns())
        list()->setFieldReadOnly(name, !on || name == QLatin1String("BianHao") || name == QLatin1String("CatalogID"));
    for (const QString &c : InstrumentQueries::latestColumns())
        list()->setFieldReadOnly(c, true);
    list()->setFieldReadOnly(QStringLiteral("BeiZhuCut"), true);
    const int tab = detailTabs()->currentIndex();
    detailStrip()->setVisible(on && tab != InstrumentDetailLists::PagePicture && tab != InstrumentDetailLists::PageShiYong);
    m_picture->setMayEdit(on);
    m_detailLists->applyPrivileges(on);
}

QTreeWidget *TForm_EquipmentCurtain::RzTv_Catalog() const { return categoryPane()->tree(); }
TTreeUtils *TForm_EquipmentCurtain::treeUtils() const { return categoryPane()->treeUtils(); }
QAction *TForm_EquipmentCurtain::action(const QString &objectName) const { return findChild<QAction *>(objectName); }
void TForm_EquipmentCurtain::updateTreeMenu() { categoryPane()->updateMenu(); }
void TForm_EquipmentCurtain::addCatalog(bool asChild) { categoryPane()->addCategory(asChild); }
void TForm_EquipmentCurtain::deleteCatalog() { categoryPane()->deleteCategory(); }
void TForm_EquipmentCurtain::renameCatalog() { categoryPane()->renameCategory(); }

void TForm_EquipmentCurtain::openListFor(const QList<int> &ids)
{
    m_listedIds = ids;
    list()->setSql(InstrumentQueries::listSql(ids));
    list()->setRowSql(InstrumentQueries::listRowSql(ids));
    list()->open();
}

// ---------------------------------------------------------------------------------------------
// The record

int TForm_EquipmentCurtain::currentInstrumentKey() const
{
    const QVariant k = link()->currentKey();
    return k.isNull() ? 0 : k.toInt();
}

void TForm_EquipmentCurtain::checkRecord()
{
    DataSet *rec = record();
    // A new row stored by 增加 is not checked, nor is a row written by the import.
    if (!m_importRunning && rec->isOpen() && rec->state() == DataSet::Edit) {
        const QString code = InstrumentCodes::stored(rec->value(QStringLiteral("SheBeiBianHao")).toString());
        if (code.isEmpty()) {
            ShowMessageForm(1, S("统一编号不能为空！"));
            showField(QStringLiteral("SheBeiBianHao"));
            throw SilentAbort();
        }
        if (rec->value(QStringLiteral("SheBeiMingCheng")).toString().trimmed().isEmpty()) {
            ShowMessageForm(1, S("仪器名称不能为空！"));
            showField(QStringLiteral("SheBeiMingCheng"));
            throw SilentAbort();
        }
        // Only a changed code is tested (blanks and the case of ASCII letters do not change it);
        // the row itself never counts as the other row.
        if (!InstrumentCodes::same(code, m_lastCode) && InstrumentCodes::taken(code, rec->value(QStringLiteral("BianHao"))))
            refuseCode();
    }
    // Codes are stored without surrounding blanks.
    const QVariant code = rec->value(QStringLiteral("SheBeiBianHao"));
    if (!code.isNull() && InstrumentCodes::stored(code.toString()) != code.toString())
        rec->setValue(QStringLiteral("SheBeiBianHao"), InstrumentCodes::stored(code.toString()));
}

void TForm_EquipmentCurtain::writeRecord(DataSet &rec)
{
    try {
        rec.post();   // the picture goes with the row (afterWrite)
    } catch (const InstrumentCodes::CodeTaken &) {
        refuseCode();   // another user stored the code since the check
    } catch (const DbError &e) {
        if (InstrumentCodes::isClash(e))
            refuseCode();
        throw;
    }
}

void TForm_EquipmentCurtain::refuseCode()
{
    ShowMessageForm(1, S("该统一编号已存在,请重新输入!"));
    showField(QStringLiteral("SheBeiBianHao"));
    throw SilentAbort();
}

void TForm_EquipmentCurtain::recordShown()
{
    if (!m_initialising)
        RefreshEquipmentDetails();
}

void TForm_EquipmentCurtain::recordStored()
{
    m_lastCode = record()->value(QStringLiteral("SheBeiBianHao")).toString();
}

void TForm_EquipmentCurtain::postDetails()
{
    if (mayEdit())
        m_detailLists->postAll();
}

void TForm_EquipmentCurtain::PostDetailsAndPicture()
{
    saveRecord();   // the picture goes with the row (afterWrite)
}

void TForm_EquipmentCurtain::onRecordValueChanged(int field)
{
    // A new last calibration date gives the stored next date; a new cycle alone does not.
    DataSet *rec = record();
    if (field < 0 || !rec->isOpen() || !rec->isEditing() || field != rec->fieldIndex(QStringLiteral("JianDingRiQi")))
        return;
    const QVariant cycle = rec->value(QStringLiteral("JianDingZhouQi"));
    const std::optional<QDate> next = ComputeNextCheckDate(cycle.isNull() ? QString() : cycle.toString(),
                                                           sqlDate(rec->value(QStringLiteral("JianDingRiQi"))));
    if (next)
        rec->setValue(QStringLiteral("XiaCiJianDingRiQi"), QDateTime(*next, QTime(0, 0)));
}

void TForm_EquipmentCurtain::choose(const QString &lookup, const QString &column, QString (*chooser)(QWidget *))
{
    if (!mayEdit() || !record()->isOpen() || record()->isEmpty())
        return;
    const QString name = chooser(this);
    reloadLookup(lookup);
    if (name.isEmpty())
        return;
    if (!record()->isEditing())
        record()->edit();
    record()->setValue(column, name);
    if (QWidget *w = page()->editor(column))
        w->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Details and the read-only boxes

void TForm_EquipmentCurtain::RefreshEquipmentDetails()
{
    const int key = currentInstrumentKey();
    m_detailLists->refresh(key);
    showLatest(key);
    m_picture->reset();
    if (detailTabs()->currentIndex() == InstrumentDetailLists::PagePicture && key > 0)
        m_picture->load(key);
}

void TForm_EquipmentCurtain::showLatest(int key)
{
    const auto &boxes = page()->shown();
    for (QLineEdit *e : boxes)
        e->clear();
    if (key <= 0)
        return;
    auto cycle = [this](const char *column) {
        const QVariant v = record()->value(QLatin1String(column));
        return v.isNull() ? -1 : v.toInt();
    };
    auto next = [](const QVariant &last, int months) {
        const QDateTime dt = sqlDateTime(last);
        if (!dt.isValid() || months < 0)
            return QString();
        return dateTimeText(QDateTime(DateRules::nextDueDate(dt.date(), months), dt.time()));
    };
    auto show = [&boxes](const char *name, const QString &text) { boxes.value(QLatin1String(name))->setText(text); };
    // The latest use line while it is out.
    const InstrumentQueries::LatestUse use = InstrumentQueries::latestUse(key);
    if (use.open) {
        show("JieYongBuMen", use.department.toString());
        show("JieYongRen", use.person.toString());
        show("JieYongRiQi", dateTimeText(sqlDateTime(use.date)));
        show("JieYongLinkmanTel", use.phone.toString());
    }

    // The latest calibration record (highest key).
    const InstrumentQueries::LatestCalibration cal = InstrumentQueries::latestCalibration(key);
    if (cal.found) {
        show("JianDingRiQi", dateTimeText(sqlDateTime(cal.date)));
        show("XiaCiJianDingRiQi", next(cal.date, cycle("JianDingZhouQi")));
        show("JianDingDanWei", cal.body.toString());
        show("JianDingJieGuo", cal.result.toString());
        show("JianDingJieLun", cal.conclusion.toString());
        show("JianDingRen", cal.person.toString());
    }

    // Next maintenance and next interim check from the latest records (highest key).
    show("XiaCiBaoYangRiQi", next(InstrumentQueries::latestMaintenanceDate(key), cycle("BaoYangZhouQi")));
    show("XiaCiHeChaRiQi", next(InstrumentQueries::latestCheckDate(key), cycle("HeChaZhouQi")));

    // Records added since the list was read show in its row too.
    link()->setListValues(key, InstrumentQueries::latestListValues(use, cal));
}

void TForm_EquipmentCurtain::onDetailTabChanged(int index)
{
    guard(this, [&] {
        detailStrip()->setVisible(mayEdit() && index != InstrumentDetailLists::PagePicture && index != InstrumentDetailLists::PageShiYong);
        const int key = currentInstrumentKey();
        m_detailLists->refresh(key);
        if (index == InstrumentDetailLists::PagePicture && key > 0 && !m_picture->isChanged())
            m_picture->load(key);
        PostDetailsAndPicture();
    });
}

// ---------------------------------------------------------------------------------------------
// Strip actions

void TForm_EquipmentCurtain::addRecord()
{
    if (!mayEdit())
        return;
    PostDetailsAndPicture();
    // On the root the row goes to the first category.
    if (!categoryPane()->selectCategoryForNewRecord())
        return;
    DataSet *rec = record();
    if (!rec->isOpen())
        rec->requery({{QStringLiteral(":BianHao"), -1}});
    rec->append();
    try {
        // Stored at once with its defaults; numbered inside the inserting transaction.
        KeyNumbering::insertWithNumber(QStringLiteral("D_YiQiSheBei"), [] { return KeyNumbering::nextInstrumentId(); }, [rec](int id) {
            rec->setValue(QStringLiteral("BianHao"), id);
            rec->post();
        });
    } catch (...) {
        rec->cancel();
        link()->loadRecord();
        throw;
    }
    link()->appendFromRecord();
    link()->loadRecord();
    RefreshEquipmentDetails();
    showField(QStringLiteral("SheBeiBianHao"));
}

void TForm_EquipmentCurtain::cancelRecord()
{
    if (!mayEdit())
        return;
    link()->cancel();
    RefreshEquipmentDetails();
}

void TForm_EquipmentCurtain::deleteRecord()
{
    DataSet *l = list();
    if (!mayEdit() || !l->isOpen() || l->isEmpty() || l->recNo() < 0)
        return;
    const QString code = l->value(QStringLiteral("SheBeiBianHao")).toString();
    if (!ConfirmBox(S("确定要删除统一编号为: ") + QChar(13) + code + S(" 的记录吗?")))
        return;
    const int key = l->value(QStringLiteral("BianHao")).toInt();
    try {
        EquipmentCascade::deleteInstrument(key);
    } catch (const std::exception &e) {
        try {
            WriteDailyLog(QString::fromUtf8(e.what()));
        } catch (...) {
        }
        // Nothing was deleted: the input typed into the row stays.
        ShowMessageForm(1, S("删除出错!"));
        throw SilentAbort();
    }
    // The row is gone: what was typed into it and into its detail lists goes with it instead of
    // being posted on the move (a detail row would be stored for the deleted key).
    for (int i = InstrumentDetailLists::ListCount - 1; i >= 0; --i) {
        DataSet *ds = m_detailLists->dataSet(InstrumentDetailLists::List(i));
        if (ds && ds->isOpen() && ds->isEditing())
            ds->cancel();
    }
    link()->forgetCurrent();
}

bool TForm_EquipmentCurtain::eventFilter(QObject *watched, QEvent *event)
{
    auto *borrower = qobject_cast<QComboBox *>(page()->editor(QStringLiteral("JieYongRen")));
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && borrower
        && watched == borrower->lineEdit()) {
        DataSet *rec = record();
        if (rec->isOpen() && !rec->isEmpty() && !rec->field(QStringLiteral("JieYongRen")).readOnly) {
            guard(this, [&] {
                rec->setValue(QStringLiteral("JieYongRen"), QVariant());
                binder()->refresh();
            });
        }
        return true;
    }
    return RegisterFrame::eventFilter(watched, event);
}

void TForm_EquipmentCurtain::closed()
{
    YiQiTaiZhangOpen = false;
}
