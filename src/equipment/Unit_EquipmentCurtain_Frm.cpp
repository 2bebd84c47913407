#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/Base_Frm.h"
#include "common/CategoryPane.h"
#include "common/DictionaryNotifier.h"
#include "common/Guard.h"
#include "common/RegisterNavigation.h"
#include "common/RegisterShell.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "common/WindowOpeners.h"
#include "core/DateRules.h"
#include "core/Gbk.h"
#include "core/TypedDate.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/KeyNumbering.h"
#include "data/ListRecordLink.h"
#include "data/Sql.h"
#include "equipment/AttachedFiles.h"
#include "equipment/EquipmentCascade.h"
#include "equipment/InstrumentCodes.h"
#include "equipment/InstrumentInput.h"
#include "equipment/InstrumentPicture.h"
#include "widgets/ButtonStrip.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/LookupBoxes.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/NumberBox.h"
#include "widgets/RecordPage.h"
#include "widgets/TreeLookupCombo.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSet>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Utf8::S;

QPointer<TForm_EquipmentCurtain> g_form;
TParaPack g_pack;
// Where the user left the splitter above the detail lists, per page (detail panel height).
QHash<int, int> g_detailHeights;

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
          {{"最后检定日期", "JianDingRiQi", Editor::Line}, {"下次检定日期", "XiaCiJianDingRiQi", Editor::Line}},
          {{"计划检定日期", "ZhiXingRiQi", Editor::Date}, {"检定结论", "JianDingJieLun", Editor::Line}},
          {{"编号定位", "Edit_Locate", Editor::Locate, 1, false, "查找", "RzBt_Locate"}},
          {{"备注", "BeiZhu", Editor::Memo, 3}}}},
    };
    return page;
}

QString dateText(const QVariant &v)
{
    const QDateTime dt = sqlDateTime(v);
    return dt.isValid() ? dt.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// A date with its time when it carries one.
QString dateTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd")) : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool blankDateMask(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    return t.trimmed().isEmpty();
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
// Construction

TForm_EquipmentCurtain::TForm_EquipmentCurtain(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TForm_EquipmentCurtain"));
    setWindowTitle(S("仪器设备台帐"));
    setMinimumSize(1024, 600);
    setProperty(MdiMaximizedProperty, true);
    setFont(MdiChild::formFont(font(), 13));

    m_list = new DataSet(this);
    m_list->setObjectName(QStringLiteral("ADOD_EquipmentCurtain"));
    m_rec = new DataSet(this);
    m_rec->setObjectName(QStringLiteral("ADOD_EquipmentRecord"));
    m_link = new ListRecordLink(m_list, m_rec, QStringLiteral("BianHao"), this);
    m_binder = new FieldBinder(m_rec, this);

    buildUi();
    setUpDataSets();
    bindRecord();
    setWindowState(windowState() | Qt::WindowMaximized);

    connect(DictionaryNotifier::instance(), &DictionaryNotifier::reloadLookup, this,
            [this](DictionaryNotifier::Register reg, const QString &lookup) {
                if (reg == DictionaryNotifier::Register::Instrument)
                    guard(this, [&] { reloadLookup(lookup); });
            });
    connect(LoginNotifier::instance(), &LoginNotifier::accountChanged, this, [this] { guard(this, [&] { applyPrivileges(); }); });
}

TForm_EquipmentCurtain::~TForm_EquipmentCurtain()
{
    YiQiTaiZhangOpen = false;
}

QPushButton *TForm_EquipmentCurtain::button(const QString &objectName) const
{
    if (QPushButton *b = m_buttons.value(objectName))
        return b;
    return findChild<QPushButton *>(objectName);
}

QAction *TForm_EquipmentCurtain::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

QTreeWidget *TForm_EquipmentCurtain::RzTv_Catalog() const { return m_pane->tree(); }
TTreeUtils *TForm_EquipmentCurtain::treeUtils() const { return m_pane->treeUtils(); }

void TForm_EquipmentCurtain::buildUi()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    // Top strip
    const ButtonStrip strip(this, QStringLiteral("Panel_Top"),
                            {{"RzBt_Add", "增加"}, {"RzBt_Save", "保存"}, {"RzBt_Cancel", "取消"}, {"RzBt_Delete", "删除"},
                             {"RzBt_Query", "查询"}, {"RzBt_First", "首条"}, {"RzBt_Prior", "上条"}, {"RzBt_Next", "下条"},
                             {"RzBt_Last", "末条"}, {"RzBt_Exit", "退出"}, {"RzBt_Import", "导入"},
                             {"RzBt_BatchDelete", "批量删除"}},
                            QMargins(6, 3, 6, 3));
    top->addWidget(strip.widget);
    m_buttons = strip.buttons;

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("Splitter_Main"));
    top->addWidget(m_split, 1);

    // Category pane
    m_pane = new CategoryPane(m_split);
    m_pane->selected = [this](QTreeWidgetItem *node) {
        bool done = false;
        guard(this, [&] {
            PostDetailsAndPicture();
            FilterByCategory(node);
            done = true;
        });
        return done;
    };
    m_pane->mayDeleteCurrent = [this] { return m_list->isOpen() && m_list->isEmpty(); };
    m_pane->categoriesChanged = [this] { reloadLookup(QStringLiteral("DSet_YiQiType")); };

    // Right: the pages above the detail panel, parted by a splitter.
    m_detailSplit = new QSplitter(Qt::Vertical, m_split);
    m_detailSplit->setObjectName(QStringLiteral("Splitter_Detail"));
    // Dragged to the bottom the detail lists fold away and the record page has the height.
    m_pages = new QTabWidget(m_detailSplit);
    m_pages->setObjectName(QStringLiteral("RzPageControl"));
    m_recordScroll = new QScrollArea(m_pages);
    m_recordScroll->setObjectName(QStringLiteral("TabSheet_Input"));
    m_recordScroll->setWidgetResizable(true);
    m_recordScroll->setFrameShape(QFrame::NoFrame);
    m_recordScroll->setWidget(buildRecordPage());
    m_pages->addTab(m_recordScroll, S(" 输入数据 "));
    auto *listPage = new QWidget(m_pages);
    listPage->setObjectName(QStringLiteral("TabSheet_List"));
    auto *ll = new QVBoxLayout(listPage);
    ll->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid(listPage);
    m_grid->setObjectName(QStringLiteral("DBG_List"));
    ll->addWidget(m_grid);
    m_pages->addTab(listPage, S(" 仪器列表 "));
    m_detailSplit->addWidget(m_pages);
    buildDetailPanel();
    m_detailSplit->addWidget(m_detailPanel);
    m_detailSplit->setCollapsible(0, false);
    m_detailSplit->setStretchFactor(0, 1);
    m_detailSplit->setStretchFactor(1, 0);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { layoutDetailPanel(); });
    // The user's own place for the splitter is kept for the page (and for the next window).
    connect(m_detailSplit, &QSplitter::splitterMoved, this,
            [this] { g_detailHeights.insert(m_pages->currentIndex(), m_detailSplit->sizes().value(1)); });

    m_split->addWidget(m_pane);
    m_split->addWidget(m_detailSplit);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({200, 1000});

    // Strip actions
    auto on = [this, &strip](const char *name, std::function<void()> f,
                             RegisterShell::OpenCells cells = RegisterShell::OpenCells::Take) {
        RegisterShell::onClick(this, strip[QString::fromLatin1(name)], f, cells);
    };
    on("RzBt_Add", [this] { addRecord(); });
    on("RzBt_Save", [this] { saveRecord(); });
    on("RzBt_Cancel", [this] { cancelRecord(); }, RegisterShell::OpenCells::Leave);
    on("RzBt_Delete", [this] { deleteRecord(); });
    on("RzBt_First", [this] { goFirst(); });
    on("RzBt_Prior", [this] { goPrior(); });
    on("RzBt_Next", [this] { goNext(); });
    on("RzBt_Last", [this] { goLast(); });
    on("RzBt_Exit", [this] { MdiChild::close(this); });
    on("RzBt_Query", [] { WindowOpeners::open(QStringLiteral("OpenInstrumentQuery")); });
    // The Excel import and the batch delete are windows of their own; their buttons stay off
    // until those are built.
    for (const char *name : {"RzBt_Import", "RzBt_BatchDelete"})
        strip[QString::fromLatin1(name)]->setEnabled(false);

    buildList();
}

QWidget *TForm_EquipmentCurtain::buildRecordPage()
{
    m_page = std::make_unique<RecordPage::Builder>();
    QWidget *page = m_page->build(QStringLiteral("Panel_Input"), recordPageDescription());
    // Messages about a field name it by its caption on the page.
    const auto &captions = m_page->captions();
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        m_rec->setFieldCaption(it.key(), it.value());

    // The last calibration date is typed as text so that an impossible date can be told. An
    // emptied or half-typed box must still be taken when left.
    m_calDateBox = qobject_cast<QLineEdit *>(m_page->editor(QStringLiteral("JianDingRiQi")));
    m_calDateBox->setValidator(NullableDateEdit::newValidator(m_calDateBox));
    m_feeBox = qobject_cast<QLineEdit *>(m_page->editor(QStringLiteral("JianDingFeiYong")));
    auto *borrower = qobject_cast<QComboBox *>(m_page->editor(QStringLiteral("JieYongRen")));
    borrower->lineEdit()->installEventFilter(this);

    m_locate = m_page->locateBox(QStringLiteral("Edit_Locate"));
    connect(m_page->button(QStringLiteral("RzBt_Locate")), &QPushButton::clicked, this, [this] { guard(this, [&] { locateCode(); }); });
    connect(m_locate, &QLineEdit::returnPressed, this, [this] { guard(this, [&] { locateCode(); }); });
    connect(m_page->button(QStringLiteral("RzBt_Attachments")), &QPushButton::clicked, this, [this] {
        guard(this, [&] {
            if (!m_rec->isOpen() || m_rec->isEmpty())
                return;
            if (m_mayEdit && recordEditing())
                PostDetailsAndPicture();
            const int key = currentInstrumentKey();
            if (key > 0)
                ShowAttachmentList(key, 2, S("仪器设备图片、附件"), this);
        });
    });
    return page;
}

void TForm_EquipmentCurtain::buildDetailPanel()
{
    m_detailPanel = new QWidget(m_detailSplit);
    m_detailPanel->setObjectName(QStringLiteral("Panel_Detail"));
    m_detailPanel->setMinimumHeight(60);
    auto *dl = new QVBoxLayout(m_detailPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(0);
    const ButtonStrip strip(m_detailPanel, QStringLiteral("Panel_DetailButtons"),
                            {{"RzBt_DetailAdd", "新增"}, {"RzBt_DetailEdit", "修改"}, {"RzBt_DetailDelete", "删除"},
                             {"RzBt_DetailSave", "保存"}, {"RzBt_DetailExport", "导出"}},
                            QMargins(4, 2, 4, 2));
    m_detailStrip = strip.widget;
    strip[QStringLiteral("RzBt_DetailExport")]->setToolTip(S("导出到Excel文件"));
    dl->addWidget(m_detailStrip);
    connect(strip[QStringLiteral("RzBt_DetailSave")], &QPushButton::clicked, this,
            [this] { guard(this, [&] { PostDetailsAndPicture(); }); });

    m_details = new QTabWidget(m_detailPanel);
    m_details->setObjectName(QStringLiteral("RzPC_List"));
    const char *const tabs[][2] = {
        {"TabSheet_JianDingJiLv", "检定记录"}, {"TabSheet_JieYongJiLv", "使用记录"},
        {"TabSheet_WeiXiuJiLv", "维修记录"},   {"TabSheet_BaoYangJiLu", "保养记录"},
        {"TabSheet_HeChaJiLu", "期间核查"},    {"TabSheet_SuiJiZiLiao", "随机资料"},
        {"TabSheet_FuJian", "主要附件"},       {"TabSheet_TingYongJiLv", "停用记录"},
        {"TabSheet_BaoFeiJiLv", "报废记录"},   {"TabSheet_GuiHuanJiLv", "归还记录"},
        {"TabSheet_BeiZhu", "备注"},           {"TabSheet_Picture", "设备图片"}};
    for (const auto &t : tabs) {
        auto *page = new QWidget(m_details);
        page->setObjectName(QString::fromLatin1(t[0]));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        m_details->addTab(page, S(t[1]));
    }
    // 备注: the instrument's remarks in full.
    auto *remarks = m_remarks = new QPlainTextEdit(m_details->widget(PageBeiZhu));
    remarks->setObjectName(QStringLiteral("DBRichEdit_BeiZhu"));
    m_details->widget(PageBeiZhu)->layout()->addWidget(remarks);
    // 设备图片
    m_picture = new InstrumentPicture(m_details->widget(PagePicture));
    m_details->widget(PagePicture)->layout()->addWidget(m_picture);
    connect(m_picture, &InstrumentPicture::changed, this, [this] {
        if (m_rec->isOpen() && !m_rec->isEmpty() && !m_rec->isEditing())
            m_rec->edit();
    });
    dl->addWidget(m_details, 1);
    connect(m_details, &QTabWidget::currentChanged, this, &TForm_EquipmentCurtain::onDetailTabChanged);

    // The lists of the tabs.
    m_detailLists = new InstrumentDetailLists(this, m_details, this);
    m_detailStripButtons = {m_detailStrip, strip[QStringLiteral("RzBt_DetailAdd")], strip[QStringLiteral("RzBt_DetailEdit")],
                            strip[QStringLiteral("RzBt_DetailDelete")], strip[QStringLiteral("RzBt_DetailExport")]};
}

void TForm_EquipmentCurtain::buildList()
{
    QStringList cols;
    for (const auto &c : GridColumns)
        cols << QLatin1String(c[0]);
    m_grid->setDataSet(m_list, cols);
    for (const auto &c : GridColumns)
        m_grid->model()->setColumnCaption(QLatin1String(c[0]), S(c[1]));
    m_grid->setSortableFields(InstrumentQueries::sortableColumns());
    m_grid->setSortMarker(QStringLiteral("SheBeiBianHao"), DataGrid::SortMarker::Ascending);
    m_grid->setFooter(QStringLiteral("SheBeiBianHao"), DataGrid::FooterKind::Text, S("合计"));
    m_grid->setFooterStyle(QStringLiteral("SheBeiBianHao"), Qt::AlignCenter, true);
    m_grid->setFooter(QStringLiteral("SheBeiMingCheng"), DataGrid::FooterKind::Count);
    m_grid->setFooterFormat(QStringLiteral("SheBeiMingCheng"),
                            [](double n) { return QString::number(qlonglong(n)) + S(" 条记录"); });
    m_grid->setFooterStyle(QStringLiteral("SheBeiMingCheng"), Qt::AlignLeft | Qt::AlignVCenter, true);
    QPalette pal = m_grid->footerWidget()->palette();
    pal.setColor(QPalette::Window, TBase_Form::colorFromBgr(TBase_Form::GridColor));
    m_grid->footerWidget()->setPalette(pal);
    m_grid->model()->setBoolDisplay(DataSetModel::BoolDisplay::Text);
    connect(m_grid, &DataGrid::sortMarkerChanged, this,
            [this](const QString &field, DataGrid::SortMarker marker) { onSortMarker(field, int(marker)); });

    m_listMenu = new QMenu(m_grid);
    m_listMenu->setObjectName(QStringLiteral("PopupMenu_List"));
    QAction *del = m_listMenu->addAction(S("删除记录"));
    del->setObjectName(QStringLiteral("N_DeleteRecord"));
    connect(del, &QAction::triggered, this, [this] { guard(this, [&] { deleteRecord(); }); });
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_listMenu->popup(m_grid->view()->viewport()->mapToGlobal(pos)); });
}

void TForm_EquipmentCurtain::setUpDataSets()
{
    // The list: grid columns and the latest records; it writes nothing, the record does.
    m_list->setFieldType(QStringLiteral("Cal_JianDingRiQi"), FieldType::DateTime);
    m_list->setFieldType(QStringLiteral("Cal_JieYongRiQi"), FieldType::DateTime);
    m_list->setFieldType(QStringLiteral("BeiZhuCut"), FieldType::String);
    for (const QString &c : InstrumentQueries::latestColumns())
        m_list->setFieldReadOnly(c, true);
    m_list->setFieldReadOnly(QStringLiteral("BeiZhuCut"), true);
    m_list->addCalcField(QStringLiteral("Calc_JL"), S("计量"), [](const DataSet &ds, int row) -> QVariant {
        const QVariant v = ds.valueAt(row, QStringLiteral("JiLiang"));
        return S(!v.isNull() && v.toBool() ? "是" : "否");
    }, FieldType::String);
    // Remarks show in grids cut to 50 bytes of the old code page; the full text is edited on the record.
    m_list->addCalcField(QStringLiteral("BeiZhu"), S("备注"), [](const DataSet &ds, int row) -> QVariant {
        const QVariant v = ds.valueAt(row, QStringLiteral("BeiZhuCut"));
        return v.isNull() ? QVariant() : QVariant(gbkLeft(v.toString(), 50));
    }, FieldType::String);
    m_list->addLookupField(QStringLiteral("Lookup_YiQiType"), S("仪器类别"), QStringLiteral("CatalogID"),
                           InstrumentQueries::categoryLookupSql());
    m_list->setKeyField(QStringLiteral("BianHao"));
    sortList(QStringLiteral("SheBeiBianHao"), true);

    // The record.
    m_rec->setSql(InstrumentQueries::recordSql());
    m_rec->setUpdateTable(QStringLiteral("D_YiQiSheBei"), QStringLiteral("BianHao"), false);
    InstrumentInput::limitCycles(*m_rec);
    InstrumentInput::limitCycles(*m_list);
    m_rec->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("CatalogID"), NodeData(m_pane->currentNode()).Id);
        ds.setValue(QStringLiteral("LuRuYuan"), CurrentZhangHao());
        ds.setValue(QStringLiteral("JiLiang"), true);
        ds.setValue(QStringLiteral("IsNoInfoCar"), false);
        ds.setValue(QStringLiteral("IsNoCheck"), false);
        ds.setValue(QStringLiteral("LuRuRiQi"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    };
    // The code once more, in the writing transaction, so that two users cannot both store it.
    m_rec->beforeWrite = [this](DataSet &ds) {
        const QString code = ds.value(QStringLiteral("SheBeiBianHao")).toString();
        if (ds.state() == DataSet::Insert || !InstrumentCodes::same(code, m_lastCode))
            InstrumentCodes::guardInTransaction(code, ds.value(QStringLiteral("BianHao")), ds.database());
    };
    // The picture is written in the row's own transaction, after the row: a row the database
    // refuses leaves the picture change pending for the next save. A new row has no picture yet.
    m_rec->afterWrite = [this](DataSet &ds) {
        const int key = currentInstrumentKey();
        if (ds.state() == DataSet::Edit && key > 0)
            m_picture->store(key);
    };
    connect(m_rec, &DataSet::dataChanged, this, [this](int, int field) { onRecordValueChanged(field); });

    // The link between them.
    m_link->setSharedFields(ListRecordLink::commonFields(InstrumentQueries::listColumns(), InstrumentQueries::recordColumns()));
    m_link->addDerivedField(QStringLiteral("BeiZhuCut"), [](const DataSet &rec) {
        const QVariant memo = rec.value(QStringLiteral("BeiZhu"));
        return memo.isNull() ? QVariant() : QVariant(cutToLength(memo.toString(), 50));
    });
    // A date still being typed in its box is taken (or refused) before the record goes.
    m_link->beforeStore = [this] {
        commitCalibrationDateBox();
        if (!m_binder->commitTypedDates())
            throw SilentAbort();
    };
    m_link->validate = [this] {
        validateRecord();
        // Codes are stored without surrounding blanks.
        const QVariant code = m_rec->value(QStringLiteral("SheBeiBianHao"));
        if (!code.isNull() && InstrumentCodes::stored(code.toString()) != code.toString())
            m_rec->setValue(QStringLiteral("SheBeiBianHao"), InstrumentCodes::stored(code.toString()));
    };
    m_link->write = [this](DataSet &rec) {
        try {
            rec.post();   // the picture goes with the row (afterWrite)
        } catch (const InstrumentCodes::CodeTaken &) {
            refuseCode();   // another user stored the code since the check
        } catch (const DbError &e) {
            if (InstrumentCodes::isClash(e))
                refuseCode();
            throw;
        }
    };
    m_link->beforeLeaveRow = [this] { PostDetailsAndPicture(); };
    m_link->recordLoaded = [this] {
        m_lastCode = m_rec->isOpen() && !m_rec->isEmpty() ? m_rec->value(QStringLiteral("SheBeiBianHao")).toString() : QString();
    };
    m_link->rowChanged = [this] {
        if (!m_initialising)
            RefreshEquipmentDetails();
    };
    m_link->recordPosted = [this] { m_lastCode = m_rec->value(QStringLiteral("SheBeiBianHao")).toString(); };

}

void TForm_EquipmentCurtain::bindRecord()
{
    const auto &editors = m_page->editors();
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        QWidget *w = it.value();
        const QString column = w->objectName().mid(w->objectName().indexOf(QLatin1Char('_')) + 1);
        if (w == m_calDateBox || w == m_feeBox)
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w); e && column.endsWith(QLatin1String("ZhouQi")))
            NumberBox::bindWhole(m_binder, m_rec, e, column);   // cycles in whole months
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            m_binder->bind(e, column);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            m_binder->bind(c, column);
        else if (auto *d = qobject_cast<NullableDateEdit *>(w))
            m_binder->bind(d, column);
        else if (auto *k = qobject_cast<QCheckBox *>(w))
            m_binder->bind(k, column);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            m_binder->bind(p, QStringLiteral("BeiZhu"));
        else if (auto *t = qobject_cast<TreeLookupCombo *>(w)) {
            m_binder->bindCustom(t, column, {[t](const QVariant &v) { t->setCurrentId(v.isNull() ? QVariant() : v); },
                                             [t](bool ro) { t->setEnabled(!ro); }});
            connect(t, &TreeLookupCombo::activated, this, [this, t](const QVariant &id) {
                if (m_rec->isOpen() && !m_rec->isEmpty())
                    m_binder->write(t, id);
            });
        }
    }
    m_binder->bind(m_remarks, QStringLiteral("BeiZhu"));

    // Last calibration date: typed into a masked box, taken when the box is left or Enter pressed.
    m_binder->bindCustom(m_calDateBox, QStringLiteral("JianDingRiQi"),
                         {[this](const QVariant &v) { m_calDateBox->setText(dateText(v)); },
                          [this](bool ro) { m_calDateBox->setReadOnly(ro); }});
    connect(m_calDateBox, &QLineEdit::editingFinished, this, [this] { guard(this, [&] { commitCalibrationDateBox(); }); });
    // Typing marks the record changed at once, so that closing asks about a date not yet taken.
    connect(m_calDateBox, &QLineEdit::textEdited, this, [this] {
        if (!m_calDateBox->isReadOnly() && m_rec->isOpen() && !m_rec->isEmpty() && !m_rec->isEditing())
            guard(this, [&] { m_rec->edit(); });
    });

    // Calibration fee: "#,#00.00" while shown, a plain number while typed.
    m_binder->bindMoney(m_feeBox, QStringLiteral("JianDingFeiYong"));

    // Chooser buttons: the chooser, its lookup reopened, the chosen name written into the record.
    struct Chooser {
        const char *column, *lookup;
        QString (*open)(QWidget *);
    };
    const Chooser choosers[] = {
        {"SheBeiMingCheng", "ADOD_Lookup_SBMC", &ChooseSheBeiMingCheng},
        {"JianDingDanWei", "ADOD_Lookup_JDDW", &ChooseJianDingDanWei},
        {"ShengChanChangJia", "DSet_ChangJia", &ChooseShengChanChangJia},
        {"JingXiaoShang", "DSet_JingXiaoShang", &ChooseJingXiaoShang},
        {"CunFanWeiZi", "DSet_FangZhiDiDian", &ChooseCunFanWeiZi},
        {"SuoYongWeiZhi", "DSet_SuoYongWeiZhi", &ChooseSuoYongWeiZhi},
        {"SheBeiPinPai", "DSet_SheBeiPinPai", &ChooseSheBeiPinPai},
    };
    for (const Chooser &c : choosers) {
        const QString column = QLatin1String(c.column), lookup = QLatin1String(c.lookup);
        auto open = c.open;
        connect(m_page->chooser(column), &QPushButton::clicked, this, [this, column, lookup, open] {
            guard(this, [&] { choose(lookup, column, [open](QWidget *p) { return open(p); }); });
        });
    }

    // Lookup lists of the record page, by the names the dictionary editors and choosers use.
    for (const InstrumentQueries::Lookup &d : InstrumentQueries::lookups()) {
        QWidget *w = d.column.isEmpty() ? nullptr : m_page->editor(d.column);
        if (auto *tree = qobject_cast<TreeLookupCombo *>(w)) {
            m_lookups.addTree(d.name, tree, [] {
                // CatalogID 0 files an instrument directly under the root.
                QVector<TreeLookupCombo::Node> nodes{{QVariant(0), QVariant(), S("仪器类别")}};
                for (const InstrumentQueries::CategoryRow &r : InstrumentQueries::categoryRows())
                    nodes.push_back({QVariant(r.id), QVariant(r.parentId), r.name});
                return nodes;
            });
        } else if (auto *box = qobject_cast<QComboBox *>(w); box && !d.sql.isEmpty()) {
            m_lookups.add(d.name, box, [d] { return InstrumentQueries::readLookup(d); });
        } else {
            m_lookups.addName(d.name);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Initialisation, privileges, lookups

void TForm_EquipmentCurtain::InitEquipmentRegister(int categoryId)
{
    applyPrivileges();
    CategoryPane::Setup tree;
    tree.fields.IdField = QStringLiteral("ID");
    tree.fields.ParentField = QStringLiteral("ParentID");
    tree.fields.NameField = QStringLiteral("Name");
    tree.fields.RootCaption = S("仪器类别");
    tree.fields.NodeImageIndex = 5;
    tree.fields.NodeSelectedIndex = 6;
    tree.fields.RootImageIndex = 2;
    tree.fields.RootSelectedIndex = 2;
    tree.child = TChildTablePack{QStringLiteral("D_YiQiSheBei"), QStringLiteral("CatalogID")};
    tree.table = QStringLiteral("J_YiQiType");
    tree.noCategoryText = S("请右击目录树增加仪器类别！");
    m_pane->fill(tree, categoryId);
    YiQiTaiZhangOpen = true;
    reloadAllLookups();
    m_detailLists->build(m_detailStripButtons, m_mayEdit);
    if (QMdiArea *area = MdiArea()) {
        // Entries added in other windows appear when the register comes to the front again (the
        // first activation follows the reading above).
        auto away = std::make_shared<bool>(false);
        connect(area, &QMdiArea::subWindowActivated, this, [this, away](QMdiSubWindow *sub) {
            if (!sub || sub->widget() != this) {
                *away = true;
                return;
            }
            if (*away && !m_initialising)
                guard(this, [&] { reloadAllLookups(); });
            *away = false;
        });
    }
    layoutDetailPanel();
}

void TForm_EquipmentCurtain::applyPrivileges()
{
    m_mayEdit = HasPrivilege(202);
    m_mayEditCalDate = m_mayEdit && HasPrivilege(203);
    for (const char *name : {"RzBt_Add", "RzBt_Save", "RzBt_Cancel", "RzBt_Delete"})
        button(QString::fromLatin1(name))->setEnabled(m_mayEdit);
    for (QPushButton *b : m_page->choosers())
        b->setEnabled(m_mayEdit);
    m_listMenu->actions().first()->setEnabled(m_mayEdit);
    m_detailStrip->setVisible(m_mayEdit && m_details->currentIndex() != PagePicture && m_details->currentIndex() != PageShiYong);
    m_picture->setMayEdit(m_mayEdit);
    setEditable(m_mayEdit);
    m_pane->setMayEdit(m_mayEdit);
    m_detailLists->applyPrivileges(m_mayEdit);
}

void TForm_EquipmentCurtain::setEditable(bool on)
{
    const QStringList fixed = InstrumentQueries::fixedRecordColumns();
    for (const QString &name : InstrumentQueries::recordColumns()) {
        bool ro = !on || fixed.contains(name);
        if (name == QLatin1String("JianDingRiQi"))
            ro = !m_mayEditCalDate;
        m_rec->setFieldReadOnly(name, ro);
    }
    for (const QString &name : InstrumentQueries::listColumns())
        m_list->setFieldReadOnly(name, !on || name == QLatin1String("BianHao") || name == QLatin1String("CatalogID"));
    m_grid->setReadOnly(!on);
}

void TForm_EquipmentCurtain::reloadLookup(const QString &name)
{
    const LookupBoxes::Kind kind = m_lookups.reload(name);
    if (kind == LookupBoxes::Kind::Unknown)
        return;
    if (kind == LookupBoxes::Kind::Tree)
        m_list->reloadLookups();
    m_binder->refresh();
}

void TForm_EquipmentCurtain::reloadAllLookups()
{
    m_lookups.reloadAll();
    m_list->reloadLookups();
    m_binder->refresh();
}

// ---------------------------------------------------------------------------------------------
// Category tree

QList<int> TForm_EquipmentCurtain::CollectCatalogIds(const QTreeWidgetItem *node)
{
    return CategoryPane::collectIds(node);
}

void TForm_EquipmentCurtain::FilterByCategory(QTreeWidgetItem *node)
{
    if (!node)
        return;
    PostDetailsAndPicture();
    // A category is listed by unified code, whatever the last re-sort was.
    sortList(QStringLiteral("SheBeiBianHao"), true);
    m_grid->setSortMarker(QStringLiteral("SheBeiBianHao"), DataGrid::SortMarker::Ascending);
    openListFor(CollectCatalogIds(node));
    updateTreeMenu();
}

bool TForm_EquipmentCurtain::sortList(const QString &field, bool ascending)
{
    if (!m_list->setSortField(field, ascending, InstrumentQueries::sortWhitelist()))
        return false;
    // Equal values keep one order on both back ends.
    m_list->setOrderBy(m_list->orderBy() + InstrumentCodes::listTieBreak(field, m_list->database()));
    return true;
}

void TForm_EquipmentCurtain::openListFor(const QList<int> &ids)
{
    m_listedIds = ids;
    m_list->setSql(InstrumentQueries::listSql(ids));
    m_list->setRowSql(InstrumentQueries::listRowSql(ids));
    m_list->open();
    m_markedField = m_grid->sortField();
    m_marked = int(m_grid->sortMarker());
}

void TForm_EquipmentCurtain::updateTreeMenu() { m_pane->updateMenu(); }
void TForm_EquipmentCurtain::addCatalog(bool asChild) { m_pane->addCategory(asChild); }
void TForm_EquipmentCurtain::deleteCatalog() { m_pane->deleteCategory(); }
void TForm_EquipmentCurtain::renameCatalog() { m_pane->renameCategory(); }

// ---------------------------------------------------------------------------------------------
// Record and list

int TForm_EquipmentCurtain::currentInstrumentKey() const
{
    const QVariant k = m_link->currentKey();
    return k.isNull() ? 0 : k.toInt();
}

bool TForm_EquipmentCurtain::recordEditing() const
{
    return m_link->isEditing();
}

void TForm_EquipmentCurtain::showField(const QString &column)
{
    showRecordPage();
    if (QWidget *w = m_page->editor(column))
        w->setFocus();
}

QString TForm_EquipmentCurtain::fieldText(const QString &column) const
{
    QWidget *w = m_page->editor(column);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

void TForm_EquipmentCurtain::validateRecord()
{
    // A new row stored by 增加 is not checked, nor is a row written by the import.
    if (m_importRunning || !m_rec->isOpen() || m_rec->state() != DataSet::Edit)
        return;
    const QString code = InstrumentCodes::stored(m_rec->value(QStringLiteral("SheBeiBianHao")).toString());
    if (code.isEmpty()) {
        ShowMessageForm(1, S("统一编号不能为空！"));
        showField(QStringLiteral("SheBeiBianHao"));
        throw SilentAbort();
    }
    if (m_rec->value(QStringLiteral("SheBeiMingCheng")).toString().trimmed().isEmpty()) {
        ShowMessageForm(1, S("仪器名称不能为空！"));
        showField(QStringLiteral("SheBeiMingCheng"));
        throw SilentAbort();
    }
    // Only a changed code is tested (blanks and the case of ASCII letters do not change it); the
    // row itself never counts as the other row.
    if (!InstrumentCodes::same(code, m_lastCode) && InstrumentCodes::taken(code, m_rec->value(QStringLiteral("BianHao"))))
        refuseCode();
}

void TForm_EquipmentCurtain::refuseCode()
{
    ShowMessageForm(1, S("该统一编号已存在,请重新输入!"));
    showField(QStringLiteral("SheBeiBianHao"));
    throw SilentAbort();
}

void TForm_EquipmentCurtain::PostDetailsAndPicture()
{
    if (!m_mayEdit)
        return;
    m_detailLists->postAll();
    m_link->post();   // the picture goes with the row (afterWrite)
}

void TForm_EquipmentCurtain::onRecordValueChanged(int field)
{
    // A new last calibration date gives the stored next date; a new cycle alone does not.
    if (field < 0 || !m_rec->isOpen() || !m_rec->isEditing())
        return;
    if (field != m_rec->fieldIndex(QStringLiteral("JianDingRiQi")))
        return;
    const QVariant cycle = m_rec->value(QStringLiteral("JianDingZhouQi"));
    const std::optional<QDate> next = ComputeNextCheckDate(cycle.isNull() ? QString() : cycle.toString(),
                                                           sqlDate(m_rec->value(QStringLiteral("JianDingRiQi"))));
    if (next)
        m_rec->setValue(QStringLiteral("XiaCiJianDingRiQi"), QDateTime(*next, QTime(0, 0)));
}

void TForm_EquipmentCurtain::commitCalibrationDateBox()
{
    // A window on its way out takes nothing more (its box is left as it hides).
    if (MdiChild::isGoing(this) || m_closing || m_calDateBox->isReadOnly() || !m_rec->isOpen() || m_rec->isEmpty())
        return;
    // While its message is up the box loses the focus: that is not another commit.
    const QSignalBlocker quiet(m_calDateBox);
    const QString text = m_calDateBox->text();
    const QString shown = dateText(m_rec->value(QStringLiteral("JianDingRiQi")));
    if (blankDateMask(text)) {
        if (!shown.isEmpty())
            m_binder->write(m_calDateBox, QVariant());   // cleared: the stored next date stays
        return;
    }
    if (text == shown)
        return;
    const QDate d = TypedDate::parse(text).date;
    if (!d.isValid()) {
        ShowMessageForm(1, S("无效日期,请重新输入！"));
        showRecordPage();
        m_calDateBox->setText(shown);
        m_calDateBox->setFocus();
        throw SilentAbort();
    }
    m_binder->write(m_calDateBox, QDateTime(d, QTime(0, 0)));
    // A next date the back ends cannot keep (a long cycle late in year 9999) is told at once.
    if (m_binder->reportInputError(m_calDateBox))
        throw SilentAbort();
}

void TForm_EquipmentCurtain::choose(const QString &lookup, const QString &column,
                                    const std::function<QString(QWidget *)> &chooser)
{
    if (!m_mayEdit || !m_rec->isOpen() || m_rec->isEmpty())
        return;
    const QString name = chooser(this);
    reloadLookup(lookup);
    if (name.isEmpty())
        return;
    if (!m_rec->isEditing())
        m_rec->edit();
    m_rec->setValue(column, name);
    if (QWidget *w = m_page->editor(column))
        w->setFocus();
}

void TForm_EquipmentCurtain::showRecordPage()
{
    m_pages->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------------------------
// Details and the read-only boxes

void TForm_EquipmentCurtain::RefreshEquipmentDetails()
{
    const int key = currentInstrumentKey();
    m_detailLists->refresh(key);
    showLatest(key);
    m_picture->reset();
    if (m_details->currentIndex() == PagePicture && key > 0)
        m_picture->load(key);
}

void TForm_EquipmentCurtain::showLatest(int key)
{
    const auto &boxes = m_page->shown();
    for (QLineEdit *e : boxes)
        e->clear();
    if (key <= 0)
        return;
    auto cycle = [this](const char *column) {
        const QVariant v = m_rec->value(QLatin1String(column));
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
    m_link->setListValues(key, InstrumentQueries::latestListValues(use, cal));
}

void TForm_EquipmentCurtain::onDetailTabChanged(int index)
{
    guard(this, [&] {
        m_detailStrip->setVisible(m_mayEdit && index != PagePicture && index != PageShiYong);
        const int key = currentInstrumentKey();
        m_detailLists->refresh(key);
        if (index == PagePicture && key > 0 && !m_picture->isChanged())
            m_picture->load(key);
        PostDetailsAndPicture();
    });
}

void TForm_EquipmentCurtain::layoutDetailPanel()
{
    if (!m_detailSplit || !m_detailPanel)
        return;
    // Measured on the window's client area, not on the pane below the button strip; where the
    // user placed the splitter for the page, there it stays.
    const int page = m_pages->currentIndex();
    const int rule = std::max(page == 0 ? height() - 308 : 175, 120);
    const int h = g_detailHeights.value(page, rule);
    const int total = m_detailSplit->height() - m_detailSplit->handleWidth();
    m_detailSplit->setSizes({std::max(1, total - h), h});
}

// ---------------------------------------------------------------------------------------------
// Strip actions

void TForm_EquipmentCurtain::addRecord()
{
    if (!m_mayEdit)
        return;
    PostDetailsAndPicture();
    // On the root the row goes to the first category.
    if (!m_pane->selectCategoryForNewRecord())
        return;
    if (!m_rec->isOpen())
        m_rec->requery({{QStringLiteral(":BianHao"), -1}});
    m_rec->append();
    try {
        // Stored at once with its defaults; numbered inside the inserting transaction.
        KeyNumbering::insertWithNumber(QStringLiteral("D_YiQiSheBei"), [] { return KeyNumbering::nextInstrumentId(); }, [this](int id) {
            m_rec->setValue(QStringLiteral("BianHao"), id);
            m_rec->post();
        });
    } catch (...) {
        m_rec->cancel();
        m_link->loadRecord();
        throw;
    }
    m_link->appendFromRecord();
    m_link->loadRecord();
    RefreshEquipmentDetails();
    showField(QStringLiteral("SheBeiBianHao"));
}

void TForm_EquipmentCurtain::saveRecord()
{
    if (!m_mayEdit)
        return;
    PostDetailsAndPicture();
}

void TForm_EquipmentCurtain::cancelRecord()
{
    if (!m_mayEdit)
        return;
    m_link->cancel();
    RefreshEquipmentDetails();
}

void TForm_EquipmentCurtain::deleteRecord()
{
    if (!m_mayEdit || !m_list->isOpen() || m_list->isEmpty() || m_list->recNo() < 0)
        return;
    const QString code = m_list->value(QStringLiteral("SheBeiBianHao")).toString();
    if (!ConfirmBox(S("确定要删除统一编号为: ") + QChar(13) + code + S(" 的记录吗?")))
        return;
    const int key = m_list->value(QStringLiteral("BianHao")).toInt();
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
    for (int l = InstrumentDetailLists::ListCount - 1; l >= 0; --l) {
        DataSet *ds = m_detailLists->dataSet(InstrumentDetailLists::List(l));
        if (ds && ds->isOpen() && ds->isEditing())
            ds->cancel();
    }
    m_link->forgetCurrent();
}

void TForm_EquipmentCurtain::goFirst()
{
    PostDetailsAndPicture();
    RegisterNavigation::move(*m_list, RegisterNavigation::Move::First);
}

void TForm_EquipmentCurtain::goPrior()
{
    PostDetailsAndPicture();
    RegisterNavigation::move(*m_list, RegisterNavigation::Move::Prior);
}

void TForm_EquipmentCurtain::goNext()
{
    PostDetailsAndPicture();
    RegisterNavigation::move(*m_list, RegisterNavigation::Move::Next);
}

void TForm_EquipmentCurtain::goLast()
{
    PostDetailsAndPicture();
    RegisterNavigation::move(*m_list, RegisterNavigation::Move::Last);
}

void TForm_EquipmentCurtain::locateCode()
{
    const QString text = m_locate->text();
    if (text.isEmpty() || !m_list->isOpen())
        return;
    m_list->locate(QStringLiteral("SheBeiBianHao"), text);
}

void TForm_EquipmentCurtain::onSortMarker(const QString &field, int marker)
{
    const QString oldField = m_list->orderBy();
    const QString oldMarkerField = m_markedField;
    const DataGrid::SortMarker oldMarker = DataGrid::SortMarker(m_marked);
    bool done = false;
    guard(this, [&] {
        PostDetailsAndPicture();   // the list is read again
        const bool descending = DataGrid::SortMarker(marker) == DataGrid::SortMarker::Descending;
        if (DataGrid::SortMarker(marker) == DataGrid::SortMarker::None)
            sortList(QStringLiteral("SheBeiBianHao"), true);
        else if (!sortList(field, !descending))
            return;
        openListFor(m_listedIds);
        done = true;
    });
    if (!done) {
        // The list was not read again: its order and its marker stay as they were.
        m_list->setOrderBy(oldField);
        m_grid->setSortMarker(oldMarkerField, oldMarker);
    }
}

// ---------------------------------------------------------------------------------------------
// Closing

bool TForm_EquipmentCurtain::askSaveChanges()
{
    if (m_mayEdit && recordEditing() && ConfirmBox(S("数据已更改，是/否保存？"))) {
        bool saved = false;
        guard(this, [&] {
            saveRecord();
            saved = !recordEditing();
        });
        if (!saved)
            return false;   // the user wants it kept: the window stays with the input
    }
    return m_detailLists->askSave();
}

void TForm_EquipmentCurtain::closeEvent(QCloseEvent *e)
{
    if (!MdiChild::isGoing(this) && !askSaveChanges()) {
        e->ignore();
        return;
    }
    m_closing = true;
    YiQiTaiZhangOpen = false;
    QWidget::closeEvent(e);
}

void TForm_EquipmentCurtain::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutDetailPanel();
}

void TForm_EquipmentCurtain::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_closing = false;
    if (!m_shownOnce) {
        // The tree pane starts 200 wide; the user may drag it.
        m_shownOnce = true;
        m_split->setSizes({200, std::max(1, m_split->width() - 200 - m_split->handleWidth())});
        layoutDetailPanel();
    }
}

void TForm_EquipmentCurtain::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_initialising && treeUtils() && !MdiArea())
        guard(this, [&] { reloadAllLookups(); });
}

bool TForm_EquipmentCurtain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        auto *borrower = qobject_cast<QComboBox *>(m_page->editor(QStringLiteral("JieYongRen")));
        if (borrower && watched == borrower->lineEdit()) {
            // Delete empties the borrower.
            if (m_rec->isOpen() && !m_rec->isEmpty() && !m_rec->field(QStringLiteral("JieYongRen")).readOnly) {
                guard(this, [&] {
                    m_rec->setValue(QStringLiteral("JieYongRen"), QVariant());
                    m_binder->refresh();
                });
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
