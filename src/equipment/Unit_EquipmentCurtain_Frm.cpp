#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "equipment/YiQiSheBei_Query_Frm.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/Base_Frm.h"
#include "common/DictionaryNotifier.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "core/DateRules.h"
#include "core/Gbk.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/KeyNumbering.h"
#include "data/Sql.h"
#include "equipment/AttachedFiles.h"
#include "equipment/EquipmentCascade.h"
#include "equipment/EquipmentDetails.h"
#include "equipment/InstrumentCodes.h"
#include "equipment/InstrumentQueries.h"
#include "equipment/InstrumentPicture.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include "core/TypedDate.h"
#include "equipment/InstrumentInput.h"
#include "widgets/TreeLookupCombo.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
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
#include <cmath>

namespace {

using Utf8::S;

// Sets a flag for the length of a scope.
struct FlagScope {
    bool &flag;
    bool old;
    explicit FlagScope(bool &f) : flag(f), old(f) { flag = true; }
    ~FlagScope() { flag = old; }
};

QPointer<TForm_EquipmentCurtain> g_form;
TParaPack g_pack;

// The columns of the record: every column the record page binds, the key and the new row's defaults.
// The picture and its kind are left to the picture tab.
const char *const RecordColumns[] = {
    "BianHao", "CatalogID", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "LiangCheng", "JingDu", "JiLiang",
    "ShengChanRiQi", "ShengChanChangJia", "ChuChangBianHao", "GouRuRiQi", "DanJia", "ShuLiang", "QiYouRiQi",
    "ShiYouBuMen", "JiLiangLeiBie", "JianDingZhouQi", "JianDingRiQi", "ZeRenRen", "JianDingDanWei",
    "SheBeiZhuangTai", "JiBie", "LuRuYuan", "LuRuRiQi", "XiaCiJianDingRiQi", "JianDingFeiYong", "BaoGuanRen",
    "JieYongRen", "JieYongRiQi", "IsNoInfoCar", "SuoYongWeiZhi", "ZhiXingRiQi", "SheBeiWuCha", "JianDingJieLun",
    "CunFanWeiZi", "JianKangZhuangKuang", "JingXiaoShang", "JingXiaoShangTel", "ChuChangRiQiStr", "GouMaiRiQiStr",
    "QiYouRiQiStr", "GuZiBianHao", "SheBeiPinPai", "SheBeiDengJi", "PeiShuDanWei", "IsNoCheck", "ZheJiuNianXian",
    "BaoYangZhouQi", "BaoYangFangShi", "HeChaZhouQi", "JianDingYaoQiu", "BeiZhu"};

// Record columns no user types into.
const char *const FixedRecordColumns[] = {"BianHao", "XiaCiJianDingRiQi", "LuRuYuan", "LuRuRiQi", "IsNoCheck"};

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

const char *const SortableColumns[] = {"SheBeiBianHao", "SheBeiMingCheng", "ChuChangBianHao", "XingHaoGuiGe",
                                       "JingDu", "ShengChanRiQi", "DanJia", "GouRuRiQi", "ShengChanChangJia",
                                       "CunFanWeiZi", "JianDingZhouQi"};

QString recordSql()
{
    QStringList cols;
    for (const char *c : RecordColumns)
        cols << QLatin1String(c);
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM D_YiQiSheBei WHERE BianHao = :BianHao");
}

QStringList sortWhitelist()
{
    QStringList out;
    for (const char *c : SortableColumns)
        out << QStringLiteral("d.") + QLatin1String(c);
    return out;
}

// "#,#00.00": thousands grouped, at least two integer digits, two decimals.
QString feeText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    return DataSetModel::groupedText(v.toDouble(), 2);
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

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return sqlDateTime(a) == sqlDateTime(b);
    return a == b;
}

QLabel *label(const char *text, QWidget *parent)
{
    auto *l = new QLabel(S(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
}

struct TForm_EquipmentCurtain::Lookup {
    QString name;          // the dataset name the dictionary editors and the choosers use
    QString sql;
    QString column;        // the record column its box writes; empty: no box of its own
    bool keyed = false;    // (key, text) rows in a fixed list; otherwise texts in an editable list
    QComboBox *box = nullptr;
    TreeLookupCombo *tree = nullptr;
};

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
        g_form->freeNow();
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
    QFont f = font();
    f.setFamilies({S("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    f.setPixelSize(13);
    setFont(f);

    m_list = new DataSet(this);
    m_list->setObjectName(QStringLiteral("ADOD_EquipmentCurtain"));
    m_rec = new DataSet(this);
    m_rec->setObjectName(QStringLiteral("ADOD_EquipmentRecord"));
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
    return findChild<QPushButton *>(objectName);
}

QAction *TForm_EquipmentCurtain::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TForm_EquipmentCurtain::buildUi()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    // Top strip
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel_Top"));
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(6, 3, 6, 3);
    const char *const buttons[][2] = {{"RzBt_Add", "增加"},   {"RzBt_Save", "保存"},  {"RzBt_Cancel", "取消"},
                                      {"RzBt_Delete", "删除"}, {"RzBt_Query", "查询"}, {"RzBt_First", "首条"},
                                      {"RzBt_Prior", "上条"},  {"RzBt_Next", "下条"},  {"RzBt_Last", "末条"},
                                      {"RzBt_Exit", "退出"},   {"RzBt_Import", "导入"}, {"RzBt_BatchDelete", "批量删除"}};
    for (const auto &b : buttons) {
        auto *pb = new QPushButton(S(b[1]), strip);
        pb->setObjectName(QString::fromLatin1(b[0]));
        pb->setAutoDefault(false);
        pb->setFlat(true);
        sl->addWidget(pb);
    }
    sl->addStretch();
    top->addWidget(strip);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("Splitter_Main"));
    top->addWidget(m_split, 1);

    // Category tree
    m_tree = new QTreeWidget(m_split);
    m_tree->setObjectName(QStringLiteral("RzTv_Catalog"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeMenu = new QMenu(m_tree);
    m_treeMenu->setObjectName(QStringLiteral("PopupMenu_Catalog"));
    auto addAction = [this](QMenu *menu, const char *name, const char *text) {
        QAction *a = menu->addAction(S(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction *addSibling = addAction(m_treeMenu, "N_AddCatalog", "添加分类(&A)");
    QAction *addChild = addAction(m_treeMenu, "N_AddSubCatalog", "添加子分类(&S)");
    m_treeMenu->addSeparator();
    QAction *del = addAction(m_treeMenu, "N_DeleteCatalog", "删除分类(&D)");
    QAction *rename = addAction(m_treeMenu, "N_RenameCatalog", "重命名分类");
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_tree->addAction(rename);
    connect(addSibling, &QAction::triggered, this, [this] { guard(this, [&] { AddCatalog(false); }); });
    connect(addChild, &QAction::triggered, this, [this] { guard(this, [&] { AddCatalog(true); }); });
    connect(del, &QAction::triggered, this, [this] { guard(this, [&] { DeleteCatalog(); }); });
    connect(rename, &QAction::triggered, this, [this] { guard(this, [&] { RenameCatalog(); }); });
    connect(m_treeMenu, &QMenu::aboutToShow, this, &TForm_EquipmentCurtain::updateTreeMenu);
    TTreeUtils::PopupMenuOnNode(m_tree, m_treeMenu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TForm_EquipmentCurtain::onTreeCurrentChanged);

    // Right pane: pages, then the detail panel.
    m_rightPane = new QWidget(m_split);
    m_rightPane->setObjectName(QStringLiteral("Panel_Right"));
    m_rightPane->installEventFilter(this);
    auto *rl = new QVBoxLayout(m_rightPane);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(2);
    m_pages = new QTabWidget(m_rightPane);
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
    rl->addWidget(m_pages, 1);
    buildDetailPanel();
    rl->addWidget(m_detailPanel);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { layoutDetailPanel(); });

    m_split->addWidget(m_tree);
    m_split->addWidget(m_rightPane);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({200, 1000});

    // Strip actions
    auto on = [this](const char *name, std::function<void()> f) {
        connect(button(QString::fromLatin1(name)), &QPushButton::clicked, this, [this, f] { guard(this, f); });
    };
    on("RzBt_Add", [this] { AddRecord(); });
    on("RzBt_Save", [this] { SaveRecord(); });
    on("RzBt_Cancel", [this] { CancelRecord(); });
    on("RzBt_Delete", [this] { DeleteRecord(); });
    on("RzBt_First", [this] { GoFirst(); });
    on("RzBt_Prior", [this] { GoPrior(); });
    on("RzBt_Next", [this] { GoNext(); });
    on("RzBt_Last", [this] { GoLast(); });
    on("RzBt_Exit", [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    on("RzBt_Query", [] { OpenInstrumentQuery(); });
    // The Excel import and the batch delete are windows of their own; their buttons stay off
    // until those are built.
    for (const char *name : {"RzBt_Import", "RzBt_BatchDelete"})
        button(QString::fromLatin1(name))->setEnabled(false);

    buildList();
}

QWidget *TForm_EquipmentCurtain::buildRecordPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Panel_Input"));
    auto *pl = new QHBoxLayout(page);
    pl->setContentsMargins(4, 4, 4, 4);
    auto *left = new QGroupBox(page);
    left->setObjectName(QStringLiteral("GroupBox_Left"));
    auto *right = new QGroupBox(page);
    right->setObjectName(QStringLiteral("GroupBox_Right"));
    pl->addWidget(left, 1);
    pl->addWidget(right, 1);
    auto *lg = new QGridLayout(left);
    auto *rg = new QGridLayout(right);
    for (QGridLayout *g : {lg, rg}) {
        g->setContentsMargins(6, 6, 6, 6);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(3);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
    }

    auto reg = [this](QWidget *w, const char *prefix, const char *column) {
        w->setObjectName(QLatin1String(prefix) + QLatin1String(column));
        m_editors.insert(QString::fromLatin1(column).toLower(), w);
        return w;
    };
    auto line = [&](QWidget *parent, const char *column) {
        return static_cast<QLineEdit *>(reg(new QLineEdit(parent), "DBE_", column));
    };
    auto combo = [&](QWidget *parent, const char *column, bool editable) {
        auto *c = new QComboBox(parent);
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(20);
        return static_cast<QComboBox *>(reg(c, "DBCB_", column));
    };
    auto date = [&](QWidget *parent, const char *column) {
        return static_cast<NullableDateEdit *>(reg(new NullableDateEdit(parent), "DBDE_", column));
    };
    auto check = [&](QWidget *parent, const char *column, const char *text) {
        auto *c = new QCheckBox(S(text), parent);
        return static_cast<QCheckBox *>(reg(c, "DBChk_", column));
    };
    auto withChooser = [this](QWidget *box, const char *column) {
        auto *holder = new QWidget(box->parentWidget());
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        box->setParent(holder);
        h->addWidget(box, 1);
        auto *b = new QPushButton(QStringLiteral("…"), holder);
        b->setObjectName(QStringLiteral("Bt_Choose_") + QLatin1String(column));
        b->setAutoDefault(false);
        b->setFixedWidth(24);
        h->addWidget(b);
        m_choosers << b;
        return holder;
    };
    auto latest = [this](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("Edit_") + QLatin1String(name));
        e->setReadOnly(true);
        m_latest.insert(QString::fromLatin1(name), e);
        return e;
    };
    // The boxes take their width from the column stretch alone, not from what they would like,
    // so that both box columns of a group stay equal on a narrow page.
    auto put = [this](QGridLayout *g, int row, int col, const char *caption, QWidget *w, int span = 1) {
        g->addWidget(label(caption, w->parentWidget()), row, col * 2);
        // Messages about a field name it by its caption on the page.
        for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
            if (it.value() == w || w->isAncestorOf(it.value()))
                m_rec->setFieldCaption(it.value()->objectName().mid(it.value()->objectName().indexOf(QLatin1Char('_')) + 1), S(caption));
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        g->addWidget(w, row, col * 2 + 1, 1, span);
    };

    // Left group: the instrument itself.
    int r = 0;
    put(lg, r, 0, "统一编号", line(left, "SheBeiBianHao"));
    put(lg, r++, 1, "固资编号", line(left, "GuZiBianHao"));
    put(lg, r++, 0, "仪器名称", withChooser(combo(left, "SheBeiMingCheng", true), "SheBeiMingCheng"), 3);
    put(lg, r, 0, "型号规格", line(left, "XingHaoGuiGe"));
    put(lg, r++, 1, "仪器精度", combo(left, "JingDu", true));
    put(lg, r, 0, "仪器品牌", withChooser(combo(left, "SheBeiPinPai", true), "SheBeiPinPai"));
    put(lg, r++, 1, "仪器等级", combo(left, "SheBeiDengJi", true));
    put(lg, r, 0, "存放位置", withChooser(line(left, "CunFanWeiZi"), "CunFanWeiZi"));
    auto *catalog = new TreeLookupCombo(left);
    reg(catalog, "DBCB_", "CatalogID");
    put(lg, r++, 1, "仪器类别", catalog);
    put(lg, r, 0, "管理部门", combo(left, "PeiShuDanWei", true));
    put(lg, r++, 1, "保养类型", combo(left, "BaoYangFangShi", true));
    put(lg, r, 0, "原值(元)", line(left, "DanJia"));
    put(lg, r++, 1, "购买日期", date(left, "GouRuRiQi"));
    put(lg, r, 0, "出厂编号", line(left, "ChuChangBianHao"));
    put(lg, r++, 1, "出厂日期", date(left, "ShengChanRiQi"));
    put(lg, r, 0, "仪器状态", combo(left, "SheBeiZhuangTai", true));
    put(lg, r++, 1, "生产厂家", withChooser(combo(left, "ShengChanChangJia", true), "ShengChanChangJia"));
    put(lg, r, 0, "级别", line(left, "JiBie"));
    put(lg, r++, 1, "启用日期", date(left, "QiYouRiQi"));
    put(lg, r, 0, "量程", line(left, "LiangCheng"));
    put(lg, r++, 1, "保管人", line(left, "BaoGuanRen"));
    QComboBox *borrower = combo(left, "JieYongRen", true);
    borrower->lineEdit()->installEventFilter(this);
    put(lg, r, 0, "借用人", borrower);
    put(lg, r++, 1, "借用日期", date(left, "JieYongRiQi"));
    put(lg, r, 0, "使用位置", withChooser(combo(left, "SuoYongWeiZhi", true), "SuoYongWeiZhi"));
    put(lg, r++, 1, "使用部门", combo(left, "ShiYouBuMen", true));
    put(lg, r, 0, "销售单位", withChooser(combo(left, "JingXiaoShang", true), "JingXiaoShang"));
    put(lg, r++, 1, "联系电话", line(left, "JingXiaoShangTel"));
    put(lg, r, 0, "仪器数量", line(left, "ShuLiang"));
    put(lg, r++, 1, "计量类别", combo(left, "JiLiangLeiBie", false));
    put(lg, r, 0, "责任人", line(left, "ZeRenRen"));
    put(lg, r++, 1, "健康状况", line(left, "JianKangZhuangKuang"));
    put(lg, r, 0, "设备误差", line(left, "SheBeiWuCha"));
    put(lg, r++, 1, "出厂日期", line(left, "ChuChangRiQiStr"));
    put(lg, r, 0, "购买日期", line(left, "GouMaiRiQiStr"));
    put(lg, r++, 1, "使用日期", line(left, "QiYouRiQiStr"));
    auto *flags = new QWidget(left);
    auto *fl = new QHBoxLayout(flags);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(check(flags, "JiLiang", "计量"));
    fl->addWidget(check(flags, "IsNoInfoCar", "有信息卡"));
    fl->addStretch();
    lg->addWidget(flags, r, 1);
    auto *attach = new QPushButton(S("打开附件列表"), left);
    attach->setObjectName(QStringLiteral("RzBt_Attachments"));
    attach->setAutoDefault(false);
    put(lg, r++, 1, "图片附件", attach);
    lg->setRowStretch(r, 1);

    // Right group: the latest records, cycles and next dates, calibration of the instrument, remarks.
    r = 0;
    put(rg, r, 0, "使用部门", latest(right, "JieYongBuMen"));
    put(rg, r++, 1, "使用日期", latest(right, "JieYongRiQi"));
    put(rg, r, 0, "使用人", latest(right, "JieYongRen"));
    put(rg, r++, 1, "联系电话", latest(right, "JieYongLinkmanTel"));
    put(rg, r, 0, "检定日期", latest(right, "JianDingRiQi"));
    put(rg, r++, 1, "检定单位", latest(right, "JianDingDanWei"));
    put(rg, r, 0, "检定结果", latest(right, "JianDingJieGuo"));
    put(rg, r++, 1, "检定结论", latest(right, "JianDingJieLun"));
    put(rg, r++, 0, "检定人", latest(right, "JianDingRen"));
    put(rg, r, 0, "检定周期(月)", line(right, "JianDingZhouQi"));
    put(rg, r++, 1, "下次检定日期", latest(right, "XiaCiJianDingRiQi"));
    put(rg, r, 0, "保养周期(月)", line(right, "BaoYangZhouQi"));
    put(rg, r++, 1, "下次保养日期", latest(right, "XiaCiBaoYangRiQi"));
    put(rg, r, 0, "核查周期(月)", line(right, "HeChaZhouQi"));
    put(rg, r++, 1, "下次核查日期", latest(right, "XiaCiHeChaRiQi"));
    put(rg, r, 0, "检定要求", combo(right, "JianDingYaoQiu", true));
    put(rg, r++, 1, "折旧年限(年)", line(right, "ZheJiuNianXian"));
    put(rg, r, 0, "检定单位", withChooser(combo(right, "JianDingDanWei", true), "JianDingDanWei"));
    m_feeBox = line(right, "JianDingFeiYong");
    put(rg, r++, 1, "检定费用", m_feeBox);
    // The last calibration date is typed as text so that an impossible date can be told. An
    // emptied or half-typed box must still be taken when left.
    m_calDateBox = line(right, "JianDingRiQi");
    m_calDateBox->setValidator(NullableDateEdit::newValidator(m_calDateBox));
    put(rg, r, 0, "最后检定日期", m_calDateBox);
    put(rg, r++, 1, "下次检定日期", line(right, "XiaCiJianDingRiQi"));
    put(rg, r, 0, "计划检定日期", date(right, "ZhiXingRiQi"));
    put(rg, r++, 1, "检定结论", line(right, "JianDingJieLun"));
    auto *locateRow = new QWidget(right);
    auto *lr = new QHBoxLayout(locateRow);
    lr->setContentsMargins(0, 0, 0, 0);
    m_locate = new QLineEdit(locateRow);
    m_locate->setObjectName(QStringLiteral("Edit_Locate"));
    lr->addWidget(m_locate, 1);
    auto *find = new QPushButton(S("查找"), locateRow);
    find->setObjectName(QStringLiteral("RzBt_Locate"));
    find->setAutoDefault(false);
    lr->addWidget(find);
    put(rg, r++, 0, "编号定位", locateRow);
    auto *memo = new QPlainTextEdit(right);
    memo->setObjectName(QStringLiteral("DBM_BeiZhu"));
    m_editors.insert(QStringLiteral("beizhu"), memo);
    memo->setMinimumHeight(48);
    memo->setTabChangesFocus(true);   // Tab walks on through the record page
    put(rg, r, 0, "备注", memo, 3);
    rg->setRowStretch(r, 1);

    connect(find, &QPushButton::clicked, this, [this] { guard(this, [&] { LocateCode(); }); });
    connect(m_locate, &QLineEdit::returnPressed, this, [this] { guard(this, [&] { LocateCode(); }); });
    connect(attach, &QPushButton::clicked, this, [this] {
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
    m_detailPanel = new QWidget(m_rightPane);
    m_detailPanel->setObjectName(QStringLiteral("Panel_Detail"));
    auto *dl = new QVBoxLayout(m_detailPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(0);
    m_detailStrip = new QWidget(m_detailPanel);
    m_detailStrip->setObjectName(QStringLiteral("Panel_DetailButtons"));
    auto *sl = new QHBoxLayout(m_detailStrip);
    sl->setContentsMargins(4, 2, 4, 2);
    const char *const buttons[][2] = {{"RzBt_DetailAdd", "新增"},    {"RzBt_DetailEdit", "修改"},
                                      {"RzBt_DetailDelete", "删除"}, {"RzBt_DetailSave", "保存"},
                                      {"RzBt_DetailExport", "导出"}};
    for (const auto &b : buttons) {
        auto *pb = new QPushButton(S(b[1]), m_detailStrip);
        pb->setObjectName(QString::fromLatin1(b[0]));
        pb->setAutoDefault(false);
        pb->setFlat(true);
        sl->addWidget(pb);
    }
    button(QStringLiteral("RzBt_DetailExport"))->setToolTip(S("导出到Excel文件"));
    sl->addStretch();
    dl->addWidget(m_detailStrip);
    connect(button(QStringLiteral("RzBt_DetailSave")), &QPushButton::clicked, this,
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
    auto *remarks = new QPlainTextEdit(m_details->widget(PageBeiZhu));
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
}

void TForm_EquipmentCurtain::buildList()
{
    QStringList cols;
    for (const auto &c : GridColumns)
        cols << QLatin1String(c[0]);
    m_grid->setDataSet(m_list, cols);
    for (const auto &c : GridColumns)
        m_grid->model()->setColumnCaption(QLatin1String(c[0]), S(c[1]));
    QStringList sortable;
    for (const char *c : SortableColumns)
        sortable << QLatin1String(c);
    m_grid->setSortableFields(sortable);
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
    connect(del, &QAction::triggered, this, [this] { guard(this, [&] { DeleteRecord(); }); });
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
    for (const char *c : InstrumentQueries::LatestColumns)
        m_list->setFieldReadOnly(QLatin1String(c), true);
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
                           QStringLiteral("SELECT ID, Name FROM J_YiQiType"));
    m_list->setKeyField(QStringLiteral("BianHao"));
    sortList(QStringLiteral("SheBeiBianHao"), true);
    m_list->beforePost = [this](DataSet &) {
        if (m_mirroring)
            return;
        // A grid row is saved as the record is: checked, with its picture, by the record.
        FlagScope relay(m_relaying);
        storeRecord();
    };
    m_list->beforeScroll = [this](DataSet &) {
        if (!m_mirroring)
            PostDetailsAndPicture();
    };
    m_list->afterScroll = [this](DataSet &) {
        if (m_mirroring)
            return;
        loadRecord();
        if (!m_initialising)
            RefreshEquipmentDetails();
    };

    for (const char *c : InstrumentQueries::ListColumns)
        for (const char *r : RecordColumns)
            if (qstrcmp(c, r) == 0)
                m_sharedFields << QLatin1String(c);

    // The record.
    m_rec->setSql(recordSql());
    m_rec->setUpdateTable(QStringLiteral("D_YiQiSheBei"), QStringLiteral("BianHao"), false);
    InstrumentInput::limitCycles(*m_rec);
    InstrumentInput::limitCycles(*m_list);
    m_rec->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("CatalogID"), NodeData(m_tree->currentItem()).Id);
        ds.setValue(QStringLiteral("LuRuYuan"), CurrentZhangHao());
        ds.setValue(QStringLiteral("JiLiang"), true);
        ds.setValue(QStringLiteral("IsNoInfoCar"), false);
        ds.setValue(QStringLiteral("IsNoCheck"), false);
        ds.setValue(QStringLiteral("LuRuRiQi"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    };
    m_rec->beforePost = [this](DataSet &) {
        if (!m_prevalidated)
            validateRecord();
    };
    // The picture is written in the row's own transaction, after the row: a row the database
    // refuses leaves the picture change pending for the next save. A new row has no picture yet.
    // The code once more, in the writing transaction, so that two users cannot both store it.
    m_rec->beforeWrite = [this](DataSet &ds) {
        const QString code = ds.value(QStringLiteral("SheBeiBianHao")).toString();
        if (ds.state() == DataSet::Insert || !InstrumentCodes::same(code, m_lastCode))
            InstrumentCodes::guardInTransaction(code, ds.value(QStringLiteral("BianHao")), ds.database());
    };
    m_rec->afterWrite = [this](DataSet &ds) {
        const int key = currentInstrumentKey();
        if (ds.state() == DataSet::Edit && key > 0)
            m_picture->store(key);
    };
    m_rec->afterPost = [this](DataSet &ds) {
        m_lastCode = ds.value(QStringLiteral("SheBeiBianHao")).toString();
        syncListFromRecord();
    };
    connect(m_rec, &DataSet::dataChanged, this, [this](int, int field) { onRecordValueChanged(field); });

    // Lookup lists of the record page, by the names the dictionary editors and choosers use.
    struct Def {
        const char *name, *sql, *column;
        bool keyed;
    };
    const Def defs[] = {
        {"ADOD_Lookup_SBMC", "SELECT SheBeiMingCheng FROM J_SheBeiMingCheng ORDER BY BianHao", "SheBeiMingCheng", false},
        {"ADOD_SBZT", "SELECT SheBeiZhuangTai FROM J_SheBeiZhuangTai ORDER BY BianHao", "SheBeiZhuangTai", false},
        {"ADOD_UseDeparment", "SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao", "ShiYouBuMen", false},
        {"ADOD_JLLB", "SELECT BianHao, JiLiangLeiBie FROM J_JiLiangLeiBie ORDER BY BianHao", "JiLiangLeiBie", true},
        {"ADOD_Lookup_JDDW", "SELECT MingCheng FROM J_JianDingDanWei ORDER BY BianHao", "JianDingDanWei", false},
        {"DSet_JieYongRen", "SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao", "JieYongRen", false},
        {"DSet_ChangJia", "SELECT sname FROM J_ChangJia ORDER BY sname", "ShengChanChangJia", false},
        {"DSet_YiQiType", "SELECT ID, ParentID, Name FROM J_YiQiType ORDER BY ID", "CatalogID", true},
        {"DSet_JingXiaoShang", "SELECT sname FROM J_JingXiaoShang ORDER BY sname", "JingXiaoShang", false},
        {"DSet_SuoYongWeiZhi", "SELECT SuoYongWeiZhi FROM J_SuoYongWeiZhi ORDER BY BianHao", "SuoYongWeiZhi", false},
        {"DSet_SheBeiPinPai", "SELECT SheBeiPinPai FROM J_SheBeiPinPai ORDER BY BianHao", "SheBeiPinPai", false},
        {"DSet_SheBeiDengJi", "SELECT SheBeiDengJi FROM J_SheBeiDengJi ORDER BY BianHao", "SheBeiDengJi", false},
        {"DSet_SheBeiJingDu", "SELECT SheBeiJingDu FROM J_SheBeiJingDu ORDER BY BianHao", "JingDu", false},
        {"DSet_PeiShuDanWei", "SELECT PeiShuDanWei FROM J_PeiShuDanWei ORDER BY BianHao", "PeiShuDanWei", false},
        {"DSet_BaoYangFangShi", "SELECT BaoYangFangShi FROM J_BaoYangFangShi ORDER BY BianHao", "BaoYangFangShi", false},
        {"DSet_JianDingYaoQiu", "SELECT JianDingYaoQiu FROM J_JianDingYaoQiu ORDER BY BianHao", "JianDingYaoQiu", false},
        // Storage places: the box is typed text; the chooser keeps its own list.
        {"DSet_FangZhiDiDian", nullptr, nullptr, false},
        // Older categories and the metrology captions: no column of this window shows them.
        {"ADOD_YQLB", nullptr, nullptr, false},
        {"ADOD_JL", nullptr, nullptr, false},
    };
    for (const Def &d : defs) {
        auto l = std::make_unique<Lookup>();
        l->name = QLatin1String(d.name);
        l->sql = d.sql ? QString::fromLatin1(d.sql) : QString();
        l->column = d.column ? QString::fromLatin1(d.column) : QString();
        l->keyed = d.keyed;
        m_lookups.push_back(std::move(l));
    }
}

void TForm_EquipmentCurtain::bindRecord()
{
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QWidget *w = it.value();
        const QString column = w->objectName().mid(w->objectName().indexOf(QLatin1Char('_')) + 1);
        if (w == m_calDateBox || w == m_feeBox)
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w))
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
    m_binder->bind(findChild<QPlainTextEdit *>(QStringLiteral("DBRichEdit_BeiZhu")), QStringLiteral("BeiZhu"));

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
    m_feeBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[\\d,]*\\.?\\d*")), m_feeBox));
    m_binder->bindCustom(m_feeBox, QStringLiteral("JianDingFeiYong"),
                         {[this](const QVariant &v) { m_feeBox->setText(feeText(v)); },
                          [this](bool ro) { m_feeBox->setReadOnly(ro); }});
    connect(m_feeBox, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_rec->isOpen() && !m_rec->isEmpty())
            m_binder->write(m_feeBox, text);
    });
    connect(m_feeBox, &QLineEdit::editingFinished, this, [this] {
        if (m_rec->isOpen() && !m_rec->isEmpty() && !m_binder->reportInputError(m_feeBox))
            m_feeBox->setText(feeText(m_rec->value(QStringLiteral("JianDingFeiYong"))));
    });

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
        QPushButton *b = findChild<QPushButton *>(QStringLiteral("Bt_Choose_") + QLatin1String(c.column));
        const QString column = QLatin1String(c.column), lookup = QLatin1String(c.lookup);
        auto open = c.open;
        connect(b, &QPushButton::clicked, this, [this, column, lookup, open] {
            guard(this, [&] { choose(lookup, column, [open](QWidget *p) { return open(p); }); });
        });
    }
    for (auto &l : m_lookups) {
        if (l->column.isEmpty())
            continue;
        QWidget *w = m_editors.value(l->column.toLower());
        l->box = qobject_cast<QComboBox *>(w);
        l->tree = qobject_cast<TreeLookupCombo *>(w);
    }
}

// ---------------------------------------------------------------------------------------------
// Initialisation, privileges, lookups

void TForm_EquipmentCurtain::InitEquipmentRegister(int categoryId)
{
    applyPrivileges();
    buildCategoryTree(categoryId);
    YiQiTaiZhangOpen = true;
    reloadAllLookups();
    BuildDetailTabs();
    if (QMdiArea *area = MdiArea()) {
        // Entries added in other windows appear when the register comes to the front again.
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            if (sub && sub->widget() == this && !m_initialising)
                guard(this, [&] { reloadAllLookups(); });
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
    for (QWidget *b : std::as_const(m_choosers))
        b->setEnabled(m_mayEdit);
    action(QStringLiteral("N_DeleteRecord"))->setEnabled(m_mayEdit);
    m_detailStrip->setVisible(m_mayEdit && m_details->currentIndex() != PagePicture && m_details->currentIndex() != PageShiYong);
    m_picture->setMayEdit(m_mayEdit);
    setEditable(m_mayEdit);
    updateTreeMenu();
    ApplyDetailPrivileges(m_mayEdit);
}

void TForm_EquipmentCurtain::setEditable(bool on)
{
    QSet<QString> fixed;
    for (const char *c : FixedRecordColumns)
        fixed.insert(QLatin1String(c));
    for (const char *c : RecordColumns) {
        const QString name = QLatin1String(c);
        bool ro = !on || fixed.contains(name);
        if (name == QLatin1String("JianDingRiQi"))
            ro = !m_mayEditCalDate;
        m_rec->setFieldReadOnly(name, ro);
    }
    for (const char *c : InstrumentQueries::ListColumns) {
        const QString name = QLatin1String(c);
        m_list->setFieldReadOnly(name, !on || name == QLatin1String("BianHao") || name == QLatin1String("CatalogID"));
    }
    m_grid->setReadOnly(!on);
}

void TForm_EquipmentCurtain::reloadLookup(const QString &name)
{
    for (auto &l : m_lookups) {
        if (l->name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        fillLookup(*l);
        if (l->tree)
            m_list->reloadLookups();
        m_binder->refresh();
        return;
    }
}

void TForm_EquipmentCurtain::reloadAllLookups()
{
    for (auto &l : m_lookups)
        fillLookup(*l);
    m_list->reloadLookups();
    m_binder->refresh();
}

void TForm_EquipmentCurtain::fillLookup(Lookup &l)
{
    if (l.tree) {
        fillCategoryBox(l);
        return;
    }
    if (!l.box || l.sql.isEmpty())
        return;
    Sql q;
    q.setForwardOnly(true);
    q.exec(l.sql);
    // The binder must not take the refill for typing.
    QSignalBlocker block(l.box);
    const QString text = l.box->currentText();
    l.box->clear();
    while (q.next()) {
        if (l.keyed) {
            l.box->addItem(q.value(1).toString(), q.value(0));
        } else {
            const QString t = q.value(0).toString();
            if (!t.isEmpty())
                l.box->addItem(t, t);
        }
    }
    if (l.box->isEditable())
        l.box->setEditText(text);
}

void TForm_EquipmentCurtain::fillCategoryBox(Lookup &l)
{
    QVector<TreeLookupCombo::Node> nodes;
    // CatalogID 0 files an instrument directly under the root.
    nodes.push_back({QVariant(0), QVariant(), S("仪器类别")});
    Sql q;
    q.setForwardOnly(true);
    q.exec(l.sql);
    while (q.next()) {
        const QVariant id = q.value(0);
        if (id.isNull() || id.toInt() == 0)
            continue;
        const QVariant parent = q.value(1).isNull() ? QVariant(0) : QVariant(q.value(1).toInt());
        nodes.push_back({QVariant(id.toInt()), parent, q.value(2).toString()});
    }
    l.tree->setNodes(nodes);
}

// ---------------------------------------------------------------------------------------------
// Category tree

void TForm_EquipmentCurtain::buildCategoryTree(int categoryId)
{
    TTreeFieldPack pack;
    pack.IdField = QStringLiteral("ID");
    pack.ParentField = QStringLiteral("ParentID");
    pack.NameField = QStringLiteral("Name");
    pack.RootCaption = S("仪器类别");
    pack.NodeImageIndex = 5;
    pack.NodeSelectedIndex = 6;
    pack.RootImageIndex = 2;
    pack.RootSelectedIndex = 2;
    m_treeUtils = std::make_unique<TTreeUtils>(m_tree, TChildTablePack{QStringLiteral("D_YiQiSheBei"), QStringLiteral("CatalogID")},
                                               pack, QStringLiteral("J_YiQiType"));
    m_treeUtils->OnNodeEdited = [this](QTreeWidgetItem *node, const QString &text) { onNodeEdited(node, text); };
    {
        // The list is opened once, for the node finally chosen.
        QSignalBlocker block(m_tree);
        m_treeUtils->FillCatalogTree();
        m_tree->expandAll();
        QTreeWidgetItem *target = categoryId >= 0 ? TTreeUtils::SelectNodeById(m_tree, categoryId) : nullptr;
        if (!target) {
            QTreeWidgetItem *root = m_tree->topLevelItem(0);
            target = root && root->childCount() > 0 ? root->child(0) : root;
            m_tree->setCurrentItem(target);
        }
    }
    FilterByCategory(m_tree->currentItem());
}

QList<int> TForm_EquipmentCurtain::CollectCatalogIds(const QTreeWidgetItem *node)
{
    QList<int> ids;
    if (!node)
        return ids;
    std::function<void(const QTreeWidgetItem *)> walk = [&](const QTreeWidgetItem *n) {
        ids << NodeData(n).Id;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    walk(node);
    return ids;
}

void TForm_EquipmentCurtain::onTreeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (!current || !m_treeUtils)
        return;
    bool posted = false;
    guard(this, [&] {
        PostDetailsAndPicture();
        posted = true;
        FilterByCategory(current);
    });
    if (!posted && previous) {
        // The record could not be saved: the list stays, and so does the selection.
        QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(previous);
    }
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
    if (!m_list->setSortField(field, ascending, sortWhitelist()))
        return false;
    // Equal values keep one order on both back ends.
    m_list->setOrderBy(m_list->orderBy() + InstrumentCodes::listTieBreak(field, m_list->database()));
    return true;
}

void TForm_EquipmentCurtain::openListFor(const QList<int> &ids)
{
    m_listedIds = ids;
    m_list->setSql(EquipmentListSql(ids));
    m_list->setRowSql(EquipmentListRowSql(ids));
    m_list->open();
    m_markedField = m_grid->sortField();
    m_marked = int(m_grid->sortMarker());
}

void TForm_EquipmentCurtain::updateTreeMenu()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    const bool belowRoot = node && node->parent();
    action(QStringLiteral("N_AddCatalog"))->setEnabled(m_mayEdit);
    action(QStringLiteral("N_AddSubCatalog"))->setEnabled(m_mayEdit);
    action(QStringLiteral("N_DeleteCatalog"))->setEnabled(m_mayEdit && belowRoot && m_list->isOpen() && m_list->isEmpty());
    action(QStringLiteral("N_RenameCatalog"))->setEnabled(m_mayEdit && belowRoot);
}

void TForm_EquipmentCurtain::AddCatalog(bool asChild)
{
    if (!m_mayEdit || !m_treeUtils)
        return;
    QTreeWidgetItem *node = m_tree->currentItem();
    const QString name = S("新添分类");
    const bool ok = asChild ? m_treeUtils->AddCatalogChild(name, node) : m_treeUtils->AddCatalogSibling(name, node);
    if (!ok) {
        ShowError(m_treeUtils->Message());
        return;
    }
    reloadLookup(QStringLiteral("DSet_YiQiType"));
}

void TForm_EquipmentCurtain::DeleteCatalog()
{
    if (!m_mayEdit || !m_treeUtils)
        return;
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    if (!node->parent()) {
        ShowWarning(S("不能删除根目录！"));
        return;
    }
    // Only a category that lists no instrument goes (the instruments would go with it).
    if (!m_list->isOpen() || !m_list->isEmpty())
        return;
    if (!AskOkCancel(S("警告：") + node->text(0) + S(" 目录下的所有记录将被删除！")))
        return;
    if (!m_treeUtils->DeleteCatalogNode(node)) {
        ShowError(m_treeUtils->Message());
        return;
    }
    reloadLookup(QStringLiteral("DSet_YiQiType"));
    updateTreeMenu();
}

void TForm_EquipmentCurtain::RenameCatalog()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!m_mayEdit || !node || !node->parent())
        return;
    m_tree->editItem(node, 0);
}

void TForm_EquipmentCurtain::onNodeEdited(QTreeWidgetItem *node, const QString &text)
{
    const auto refuse = [node] { node->setText(0, NodeData(node).Name); };
    if (!m_mayEdit || !node->parent()) {
        refuse();
        return;
    }
    if (text.trimmed().isEmpty()) {
        refuse();
        ShowMessageForm(1, S("不能为空、请重新输入！"));
        return;
    }
    guard(this, [&] {
        m_treeUtils->RenameCatalogNode(text, node);
        reloadLookup(QStringLiteral("DSet_YiQiType"));
        if (m_treeUtils->Message() != S("执行成功！"))
            ShowError(m_treeUtils->Message());   // the caption shows the stored name again
    });
}

// ---------------------------------------------------------------------------------------------
// Record and list

int TForm_EquipmentCurtain::currentInstrumentKey() const
{
    if (!m_rec->isOpen() || m_rec->recNo() < 0)
        return 0;
    const QVariant k = m_rec->value(QStringLiteral("BianHao"));
    return k.isNull() ? 0 : k.toInt();
}

bool TForm_EquipmentCurtain::recordEditing() const
{
    return m_list->isEditing() || m_rec->isEditing();
}

void TForm_EquipmentCurtain::loadRecord()
{
    const QVariant key = m_list->isOpen() && m_list->recNo() >= 0 ? m_list->value(QStringLiteral("BianHao")) : QVariant();
    if (key.isNull()) {
        // No instrument: the record page is read only (its fields do not exist).
        m_rec->close();
        m_lastCode.clear();
        return;
    }
    m_rec->requery({{QStringLiteral(":BianHao"), key}});
    if (m_rec->isEmpty()) {
        m_rec->close();   // deleted meanwhile by another user
        m_lastCode.clear();
        return;
    }
    m_lastCode = m_rec->value(QStringLiteral("SheBeiBianHao")).toString();
}

void TForm_EquipmentCurtain::copyListEditsToRecord()
{
    if (!m_list->isEditing())
        return;
    if (!m_rec->isOpen() || m_rec->isEmpty()) {
        bool changed = false;
        for (const QString &f : std::as_const(m_sharedFields))
            changed = changed || m_list->isFieldChanged(f);
        if (changed)   // the row was deleted meanwhile: the input cannot be kept
            throw std::runtime_error(S("要更新的记录已不存在").toStdString());
        return;
    }
    if (!sameValue(m_list->value(QStringLiteral("BianHao")), m_rec->value(QStringLiteral("BianHao"))))
        throw std::logic_error("register: the record does not belong to the list row");
    for (const QString &f : std::as_const(m_sharedFields))
        if (m_list->isFieldChanged(f))
            m_rec->setValue(f, m_list->value(f));
}

void TForm_EquipmentCurtain::syncListFromRecord()
{
    if (!m_list->isOpen() || m_list->recNo() < 0 || !m_rec->isOpen() || m_rec->isEmpty())
        return;
    if (!sameValue(m_list->value(QStringLiteral("BianHao")), m_rec->value(QStringLiteral("BianHao"))))
        return;
    FlagScope mirror(m_mirroring);
    for (const QString &f : std::as_const(m_sharedFields)) {
        const QVariant v = m_rec->value(f);
        if (!sameValue(m_list->value(f), v))
            m_list->setValue(f, v);
    }
    const QVariant memo = m_rec->value(QStringLiteral("BeiZhu"));
    const QVariant cut = memo.isNull() ? QVariant() : QVariant(cutToLength(memo.toString(), 50));
    if (!sameValue(m_list->value(QStringLiteral("BeiZhuCut")), cut))
        m_list->setValue(QStringLiteral("BeiZhuCut"), cut);
    // Inside a grid row's own post the row keeps these as its changes.
    if (!m_relaying && m_list->isEditing())
        m_list->post();
}

void TForm_EquipmentCurtain::validateRecord()
{
    // A new row stored by 增加 is not checked, nor is a row written by the import.
    if (m_importRunning || !m_rec->isOpen() || m_rec->state() != DataSet::Edit)
        return;
    const QString code = InstrumentCodes::stored(m_rec->value(QStringLiteral("SheBeiBianHao")).toString());
    if (code.isEmpty()) {
        ShowMessageForm(1, S("统一编号不能为空！"));
        showRecordPage();
        m_editors.value(QStringLiteral("shebeibianhao"))->setFocus();
        throw SilentAbort();
    }
    if (m_rec->value(QStringLiteral("SheBeiMingCheng")).toString().trimmed().isEmpty()) {
        ShowMessageForm(1, S("仪器名称不能为空！"));
        showRecordPage();
        m_editors.value(QStringLiteral("shebeimingcheng"))->setFocus();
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
    showRecordPage();
    m_editors.value(QStringLiteral("shebeibianhao"))->setFocus();
    throw SilentAbort();
}

void TForm_EquipmentCurtain::storeRecord()
{
    // A date still being typed in its box is taken (or refused) before the record goes.
    commitCalibrationDateBox();
    if (!m_binder->commitTypedDates())
        throw SilentAbort();
    copyListEditsToRecord();
    if (!m_rec->isOpen() || !m_rec->isEditing())
        return;
    // The checks (and their messages) come before the transaction: nothing is held open while
    // a message is on screen.
    validateRecord();
    // Codes are stored without surrounding blanks.
    const QVariant code = m_rec->value(QStringLiteral("SheBeiBianHao"));
    if (!code.isNull() && InstrumentCodes::stored(code.toString()) != code.toString())
        m_rec->setValue(QStringLiteral("SheBeiBianHao"), InstrumentCodes::stored(code.toString()));
    FlagScope checked(m_prevalidated);
    try {
        m_rec->post();   // the picture goes with the row (afterWrite)
    } catch (const InstrumentCodes::CodeTaken &) {
        refuseCode();   // another user stored the code since the check above
    } catch (const DbError &e) {
        if (InstrumentCodes::isClash(e))
            refuseCode();
        throw;
    }
}

void TForm_EquipmentCurtain::PostDetailsAndPicture()
{
    if (!m_mayEdit)
        return;
    PostDetailLists();
    if (m_list->isEditing())
        m_list->post();   // through storeRecord
    else
        storeRecord();
}

void TForm_EquipmentCurtain::onRecordValueChanged(int field)
{
    // A new last calibration date gives the stored next date; a new cycle alone does not.
    if (field < 0 || !m_rec->isOpen() || !m_rec->isEditing())
        return;
    if (field != m_rec->fieldIndex(QStringLiteral("JianDingRiQi")))
        return;
    const QVariant cycle = m_rec->value(QStringLiteral("JianDingZhouQi"));
    const QDate last = sqlDate(m_rec->value(QStringLiteral("JianDingRiQi")));
    if (cycle.isNull() || !last.isValid())
        return;
    m_rec->setValue(QStringLiteral("XiaCiJianDingRiQi"), QDateTime(ComputeNextCalibrationDate(last, cycle.toInt()), QTime(0, 0)));
}

void TForm_EquipmentCurtain::commitCalibrationDateBox()
{
    // A window on its way out takes nothing more (its box is left as it hides).
    if (m_committingDate || m_freeing || m_closing || m_calDateBox->isReadOnly() || !m_rec->isOpen() || m_rec->isEmpty())
        return;
    FlagScope busy(m_committingDate);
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
    if (QWidget *w = m_editors.value(column.toLower()))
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
    RefreshDetailLists(key);
    showLatest(key);
    m_picture->reset();
    if (m_details->currentIndex() == PagePicture && key > 0)
        m_picture->load(key);
}

void TForm_EquipmentCurtain::showLatest(int key)
{
    for (QLineEdit *e : std::as_const(m_latest))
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
        return dateTimeText(QDateTime(NextDueDate(dt.date(), months), dt.time()));
    };
    QHash<QString, QVariant> listed;   // the list row's latest columns follow

    // The latest use line while it is not returned.
    Sql use;
    use.exec(QStringLiteral("SELECT l.LingYongRiQi, l.GuiHuanRiQi, r.JieYongBuMen, r.JieYongRen, r.JieYongLinkmanTel "
                            "FROM C_ChuRuKuJiLu l INNER JOIN D_ChuRuKuDengJi r ON r.ChuRuKuDengJiID = l.ChuRuKuDengJiID "
                            "WHERE l.ChuRuKuJiLuID = (SELECT MAX(l2.ChuRuKuJiLuID) FROM C_ChuRuKuJiLu l2 "
                            "INNER JOIN D_ChuRuKuDengJi r2 ON r2.ChuRuKuDengJiID = l2.ChuRuKuDengJiID "
                            "WHERE l2.SheBeiBianHao = :SBBH)"),
             {{QStringLiteral(":SBBH"), key}});
    if (use.next() && use.value(1).isNull()) {
        m_latest.value(QStringLiteral("JieYongBuMen"))->setText(use.value(2).toString());
        m_latest.value(QStringLiteral("JieYongRen"))->setText(use.value(3).toString());
        m_latest.value(QStringLiteral("JieYongRiQi"))->setText(dateTimeText(sqlDateTime(use.value(0))));
        m_latest.value(QStringLiteral("JieYongLinkmanTel"))->setText(use.value(4).toString());
        listed.insert(QStringLiteral("Cal_JieYongRiQi"), sqlDateTime(use.value(0)));
        listed.insert(QStringLiteral("Cal_JieYongBuMen"), use.value(2));
        listed.insert(QStringLiteral("Cal_JieYongRen"), use.value(3));
        listed.insert(QStringLiteral("Cal_JieYongLinkmanTel"), use.value(4));
    }

    // The latest calibration record (highest key).
    Sql cal;
    cal.exec(QStringLiteral("SELECT JianDingRiQi, JianDingDanWei, JianDingJieGuo, JianDingJieLun, JianDingRen FROM C_JianDingRiQi "
                            "WHERE BianHao = (SELECT MAX(BianHao) FROM C_JianDingRiQi WHERE SBBH = :SBBH)"),
             {{QStringLiteral(":SBBH"), key}});
    if (cal.next()) {
        m_latest.value(QStringLiteral("JianDingRiQi"))->setText(dateTimeText(sqlDateTime(cal.value(0))));
        m_latest.value(QStringLiteral("XiaCiJianDingRiQi"))->setText(next(cal.value(0), cycle("JianDingZhouQi")));
        m_latest.value(QStringLiteral("JianDingDanWei"))->setText(cal.value(1).toString());
        m_latest.value(QStringLiteral("JianDingJieGuo"))->setText(cal.value(2).toString());
        m_latest.value(QStringLiteral("JianDingJieLun"))->setText(cal.value(3).toString());
        m_latest.value(QStringLiteral("JianDingRen"))->setText(cal.value(4).toString());
        listed.insert(QStringLiteral("Cal_JianDingRiQi"), sqlDateTime(cal.value(0)));
        listed.insert(QStringLiteral("Cal_JianDingDanWei"), cal.value(1));
        listed.insert(QStringLiteral("Cal_JianDingJieGuo"), cal.value(2));
        listed.insert(QStringLiteral("Cal_JianDingJieLun"), cal.value(3));
        listed.insert(QStringLiteral("Cal_JianDingRen"), cal.value(4));
    }

    // Next maintenance and next interim check from the latest records (highest key).
    const QVariant maint = Sql::scalar(QStringLiteral("SELECT BaoYangRiQi FROM C_BaoYangJiLu WHERE BianHao = "
                                                      "(SELECT MAX(BianHao) FROM C_BaoYangJiLu WHERE SBBH = :SBBH)"),
                                       {{QStringLiteral(":SBBH"), key}});
    m_latest.value(QStringLiteral("XiaCiBaoYangRiQi"))->setText(next(maint, cycle("BaoYangZhouQi")));
    const QVariant check = Sql::scalar(QStringLiteral("SELECT HeChaRiQi FROM C_HeChaJiLu WHERE BianHao = "
                                                      "(SELECT MAX(BianHao) FROM C_HeChaJiLu WHERE SBBH = :SBBH)"),
                                       {{QStringLiteral(":SBBH"), key}});
    m_latest.value(QStringLiteral("XiaCiHeChaRiQi"))->setText(next(check, cycle("HeChaZhouQi")));

    // Records added since the list was read show in its row too.
    if (!m_list->isOpen() || m_list->recNo() < 0 || m_list->isEditing()
        || m_list->value(QStringLiteral("BianHao")).toInt() != key)
        return;
    FlagScope mirror(m_mirroring);
    for (const char *c : InstrumentQueries::LatestColumns) {
        const QString f = QLatin1String(c);
        const QVariant v = listed.value(f);
        if (!sameValue(m_list->value(f), v))
            m_list->setValue(f, v);
    }
    if (m_list->isEditing())
        m_list->post();
}

void TForm_EquipmentCurtain::onDetailTabChanged(int index)
{
    guard(this, [&] {
        m_detailStrip->setVisible(m_mayEdit && index != PagePicture && index != PageShiYong);
        const int key = currentInstrumentKey();
        RefreshDetailLists(key);
        if (index == PagePicture && key > 0 && !m_picture->isChanged())
            m_picture->load(key);
        PostDetailsAndPicture();
    });
}

void TForm_EquipmentCurtain::layoutDetailPanel()
{
    if (!m_rightPane || !m_detailPanel)
        return;
    // Measured on the window's client area, not on the pane below the button strip.
    const int h = m_pages->currentIndex() == 0 ? height() - 308 : 175;
    m_detailPanel->setFixedHeight(std::max(h, 120));
}

// Detail lists: the tabs' own grids fill these in.
void TForm_EquipmentCurtain::BuildDetailTabs()
{
    if (!m_detailLists) {
        m_detailLists = new TEquipmentDetails(this);
        m_detailLists->build();
    }
}

void TForm_EquipmentCurtain::RefreshDetailLists(int instrumentKey)
{
    if (m_detailLists)
        m_detailLists->refresh(instrumentKey);
}

void TForm_EquipmentCurtain::PostDetailLists()
{
    if (m_detailLists)
        m_detailLists->postAll();
}

bool TForm_EquipmentCurtain::AskSaveDetailLists()
{
    return !m_detailLists || m_detailLists->askSave();
}

void TForm_EquipmentCurtain::ApplyDetailPrivileges(bool mayEdit)
{
    if (m_detailLists)
        m_detailLists->applyPrivileges(mayEdit);
}

// ---------------------------------------------------------------------------------------------
// Strip actions

void TForm_EquipmentCurtain::AddRecord()
{
    if (!m_mayEdit)
        return;
    PostDetailsAndPicture();
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || !node->parent()) {
        // On the root the row goes to the first category.
        QTreeWidgetItem *root = node ? node : m_tree->topLevelItem(0);
        if (!root || root->childCount() == 0) {
            ShowMessageForm(1, S("请右击目录树增加仪器类别！"));
            return;
        }
        m_tree->setCurrentItem(root->child(0));
        if (m_tree->currentItem() != root->child(0))
            return;
    }
    if (!m_rec->isOpen())
        m_rec->requery({{QStringLiteral(":BianHao"), -1}});
    m_rec->append();
    try {
        // Stored at once with its defaults; numbered inside the inserting transaction.
        InsertWithNumber(QStringLiteral("D_YiQiSheBei"), [] { return NextInstrumentId(); }, [this](int id) {
            m_rec->setValue(QStringLiteral("BianHao"), id);
            m_rec->post();
        });
    } catch (...) {
        m_rec->cancel();
        loadRecord();
        throw;
    }
    {
        FlagScope mirror(m_mirroring);
        m_list->append();
        for (const QString &f : std::as_const(m_sharedFields))
            m_list->setValue(f, m_rec->value(f));
        m_list->post();
    }
    loadRecord();
    RefreshEquipmentDetails();
    showRecordPage();
    m_editors.value(QStringLiteral("shebeibianhao"))->setFocus();
}

void TForm_EquipmentCurtain::SaveRecord()
{
    if (!m_mayEdit)
        return;
    PostDetailsAndPicture();
}

void TForm_EquipmentCurtain::CancelRecord()
{
    if (!m_mayEdit)
        return;
    if (m_list->isEditing())
        m_list->cancel();
    if (m_rec->isEditing())
        m_rec->cancel();
    RefreshEquipmentDetails();
}

void TForm_EquipmentCurtain::DeleteRecord()
{
    if (!m_mayEdit || !m_list->isOpen() || m_list->isEmpty() || m_list->recNo() < 0)
        return;
    const QString code = m_list->value(QStringLiteral("SheBeiBianHao")).toString();
    if (!ConfirmBox(S("确定要删除统一编号为: ") + QChar(13) + code + S(" 的记录吗?")))
        return;
    const int key = m_list->value(QStringLiteral("BianHao")).toInt();
    try {
        DeleteInstrumentCascade(key);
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
    if (m_detailLists) {
        for (int l = TEquipmentDetails::ListCount - 1; l >= 0; --l) {
            DataSet *ds = m_detailLists->dataSet(TEquipmentDetails::List(l));
            if (ds && ds->isOpen() && ds->isEditing())
                ds->cancel();
        }
    }
    if (m_list->isEditing())
        m_list->cancel();
    if (m_rec->isEditing())
        m_rec->cancel();
    m_list->remove();   // the row is gone from the database already; the list only lets it go
}

void TForm_EquipmentCurtain::GoFirst()
{
    PostDetailsAndPicture();
    if (m_list->recNo() <= 0) {
        ShowMessageForm(1, S("已经是首记录!"));
        return;
    }
    m_list->first();
}

void TForm_EquipmentCurtain::GoPrior()
{
    PostDetailsAndPicture();
    if (m_list->recNo() <= 0) {
        ShowMessageForm(1, S("已经是首记录!"));
        return;
    }
    m_list->prior();
}

void TForm_EquipmentCurtain::GoNext()
{
    PostDetailsAndPicture();
    if (m_list->recNo() < 0 || m_list->recNo() >= m_list->recordCount() - 1) {
        ShowMessageForm(1, S("已经是最后一条记录!"));
        return;
    }
    m_list->next();
}

void TForm_EquipmentCurtain::GoLast()
{
    PostDetailsAndPicture();
    if (m_list->recNo() < 0 || m_list->recNo() >= m_list->recordCount() - 1) {
        ShowMessageForm(1, S("已经是最后一条记录!"));
        return;
    }
    m_list->last();
}

void TForm_EquipmentCurtain::LocateCode()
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
            SaveRecord();
            saved = !recordEditing();
        });
        if (!saved)
            return false;   // the user wants it kept: the window stays with the input
    }
    return AskSaveDetailLists();
}

void TForm_EquipmentCurtain::freeNow()
{
    m_freeing = true;
    YiQiTaiZhangOpen = false;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        delete sub;
    else
        delete this;
}

void TForm_EquipmentCurtain::closeEvent(QCloseEvent *e)
{
    if (!m_freeing && !askSaveChanges()) {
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
    }
}

void TForm_EquipmentCurtain::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_initialising && m_treeUtils && !MdiArea())
        guard(this, [&] { reloadAllLookups(); });
}

bool TForm_EquipmentCurtain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rightPane && event->type() == QEvent::Resize) {
        layoutDetailPanel();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        auto *borrower = qobject_cast<QComboBox *>(m_editors.value(QStringLiteral("jieyongren")));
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
