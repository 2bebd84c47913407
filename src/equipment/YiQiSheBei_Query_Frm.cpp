#include "equipment/YiQiSheBei_Query_Frm.h"
#include "common/Guard.h"
#include "common/ParaPack.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/WindowOpeners.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "office/GridExport.h"
#include "office/ReportRenderer.h"
#include "widgets/DataSetModel.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace InstrumentQuery;

namespace {

struct GridColumn {
    const char *field;
    const char *caption;
    int width;
};

// The result grid's columns in order.
const QList<GridColumn> &gridColumns()
{
    static const QList<GridColumn> cols = {
        {"SheBeiBianHao", "统一编号", 100},     {"GuZiBianHao", "固资编号", 100},       {"SheBeiMingCheng", "仪器名称", 150},
        {"SheBeiPinPai", "仪器品牌", 100},      {"ChuChangBianHao", "出厂编号", 100},   {"XingHaoGuiGe", "型号规格", 100},
        {"JingDu", "仪器精度", 80},             {"SheBeiDengJi", "仪器等级", 80},       {"ShengChanRiQi", "出厂日期", 90},
        {"DanJia", "原值(元)", 90},             {"GouRuRiQi", "购买日期", 90},          {"ShengChanChangJia", "生产厂家", 150},
        {"Lookup_YiQiType", "仪器类别", 100},   {"SheBeiZhuangTai", "仪器状态", 80},    {"CunFanWeiZi", "存放位置", 120},
        {"PeiShuDanWei", "管理部门", 120},      {"LingYongBuMen", "使用部门", 120},     {"LingYongRen", "使用人", 80},
        {"LingYongLinkmanTel", "联系电话", 100}, {"LingYongRiQi", "使用日期", 90},      {"JianDingYaoQiu", "检定要求", 80},
        {"JianDingZhouQi", "检定周期(月)", 80}, {"JianDingRiQi", "检定日期", 90},       {"XiaCiJianDingRiQi", "下次检定日期", 100},
        {"ZhengShuBianHao", "检定证书编号", 120}, {"JianDingDanWei", "检定单位", 150},  {"JianDingJieGuo", "检定结果", 80},
        {"JianDingJieLun", "检定结论", 80},     {"JianDingRen", "检定人", 80}};
    return cols;
}

struct LookupBox {
    const char *objectName;
    const char *column;      // view column searched
    const char *listSql;     // the box's list
};

const QList<LookupBox> &lookupBoxes()
{
    static const QList<LookupBox> boxes = {
        {"cxLCB_SBZT", "SheBeiZhuangTai", "SELECT SheBeiZhuangTai FROM J_SheBeiZhuangTai ORDER BY BianHao"},
        {"cxLCB_SheBeiMingCheng", "SheBeiMingCheng", "SELECT SheBeiMingCheng FROM J_SheBeiMingCheng ORDER BY SheBeiMingCheng"},
        {"cxLCB_PeiShuDanWei", "PeiShuDanWei", "SELECT PeiShuDanWei FROM J_PeiShuDanWei ORDER BY BianHao"},
        {"cxLCB_SheBeiPinPai", "SheBeiPinPai", "SELECT SheBeiPinPai FROM J_SheBeiPinPai ORDER BY BianHao"},
        {"cxLCB_SYBM", "LingYongBuMen", "SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao"},
        {"cxLCB_SheBeiJingDu", "JingDu", "SELECT SheBeiJingDu FROM J_SheBeiJingDu ORDER BY BianHao"},
        {"cxLCB_ShengChanChangJia", "ShengChanChangJia", "SELECT sname FROM J_ChangJia ORDER BY id"},
        {"cxLCB_LingYongRen", "LingYongRen", "SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao"},
        {"cxLCB_SheBeiDengJi", "SheBeiDengJi", "SELECT SheBeiDengJi FROM J_SheBeiDengJi ORDER BY BianHao"},
        {"cxLCB_JianDingYaoQiu", "JianDingYaoQiu", "SELECT JianDingYaoQiu FROM J_JianDingYaoQiu ORDER BY BianHao"},
        {"cxLCB_JianDingDanWei", "JianDingDanWei", "SELECT MingCheng FROM J_JianDingDanWei ORDER BY BianHao"}};
    return boxes;
}

const char *const DateNames[DateKindCount] = {"GouRuRiQi", "LingYongRiQi", "ShengChanRiQi", "JianDingRiQi", "XiaCiJianDingRiQi"};

ReportText text(const QString &t, double x, double width, Qt::Alignment align = Qt::AlignLeft, double size = 10, bool bold = false)
{
    ReportText r;
    r.text = t;
    r.x = x;
    r.width = width;
    r.align = align;
    r.pointSize = size;
    r.bold = bold;
    return r;
}

ReportLine line(QList<ReportText> items, double height = 0)
{
    ReportLine l;
    l.items = std::move(items);
    l.height = height;
    return l;
}

}

TYiQiSheBei_Query_Form::TYiQiSheBei_Query_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TYiQiSheBei_Query_Form"));
    setWindowTitle(QStringLiteral("仪器设备查询"));
    setMinimumSize(1024, 600);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setProperty(MdiMaximizedProperty, true);

    auto *top = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    auto *crit = new QGridLayout;
    panel->addLayout(crit, 1);
    top->addLayout(panel);

    auto place = [&](int row, int col, const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        crit->addWidget(l, row, col * 2);
        crit->addWidget(w, row, col * 2 + 1);
    };
    auto lookup = [&](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto edit = [&](const char *name, const char *column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        m_edits.insert(QString::fromLatin1(column), e);
        return e;
    };
    for (const LookupBox &b : lookupBoxes())
        m_lookups.insert(QString::fromLatin1(b.column), lookup(b.objectName));
    m_category = lookup("cxLCB_YQLB");

    place(0, 0, QStringLiteral("仪器状态"), m_lookups.value(QStringLiteral("SheBeiZhuangTai")));
    place(1, 0, QStringLiteral("仪器类别"), m_category);
    place(2, 0, QStringLiteral("使用部门"), m_lookups.value(QStringLiteral("LingYongBuMen")));
    place(3, 0, QStringLiteral("使 用 人"), m_lookups.value(QStringLiteral("LingYongRen")));
    place(4, 0, QStringLiteral("统一编号"), edit("Ed_SheBeiBianHao", "SheBeiBianHao"));
    place(5, 0, QStringLiteral("固资编号"), edit("Ed_GuZiBianHao", "GuZiBianHao"));
    place(0, 1, QStringLiteral("仪器名称"), m_lookups.value(QStringLiteral("SheBeiMingCheng")));
    place(1, 1, QStringLiteral("仪器品牌"), m_lookups.value(QStringLiteral("SheBeiPinPai")));
    place(2, 1, QStringLiteral("仪器精度"), m_lookups.value(QStringLiteral("JingDu")));
    place(3, 1, QStringLiteral("仪器等级"), m_lookups.value(QStringLiteral("SheBeiDengJi")));
    place(4, 1, QStringLiteral("型号规格"), edit("Edit_XingHaoGuiGe", "XingHaoGuiGe"));
    place(5, 1, QStringLiteral("出厂编号"), edit("Ed_ChuChangBianHao", "ChuChangBianHao"));
    place(0, 2, QStringLiteral("管理部门"), m_lookups.value(QStringLiteral("PeiShuDanWei")));
    place(1, 2, QStringLiteral("存放位置"), edit("Edit_CunFanWeiZi", "CunFanWeiZi"));
    place(2, 2, QStringLiteral("生产厂家"), m_lookups.value(QStringLiteral("ShengChanChangJia")));
    place(3, 2, QStringLiteral("检定要求"), m_lookups.value(QStringLiteral("JianDingYaoQiu")));
    place(4, 2, QStringLiteral("检定单位"), m_lookups.value(QStringLiteral("JianDingDanWei")));

    // Date ranges, in the rows of the panel.
    const DateKind rowKind[] = {JianDing, XiaCiJianDing, GouRu, LingYong, ShengChan};
    const char *const rowCaption[] = {"检定日期", "下次检定", "购买日期", "使用日期", "出厂日期"};
    for (int r = 0; r < 5; ++r) {
        const DateKind k = rowKind[r];
        const QString base = QString::fromLatin1(DateNames[k]);
        m_dateOn[k] = new QCheckBox(QString::fromUtf8(rowCaption[r]), this);
        m_dateOn[k]->setObjectName(QStringLiteral("CB_") + base);
        m_from[k] = new NullableDateEdit(this);
        m_from[k]->setObjectName(QStringLiteral("DTP_") + base + QStringLiteral("_Start"));
        m_to[k] = new NullableDateEdit(this);
        m_to[k]->setObjectName(QStringLiteral("DTP_") + base + QStringLiteral("_End"));
        m_from[k]->setDate(QDate::currentDate());
        m_to[k]->setDate(QDate::currentDate());
        m_from[k]->setEnabled(false);
        m_to[k]->setEnabled(false);
        crit->addWidget(m_dateOn[k], r, 6);
        crit->addWidget(m_from[k], r, 7);
        crit->addWidget(new QLabel(QStringLiteral("～"), this), r, 8);
        crit->addWidget(m_to[k], r, 9);
        connect(m_dateOn[k], &QCheckBox::toggled, this, [this, k](bool on) {
            m_from[k]->setEnabled(on);
            m_to[k]->setEnabled(on);
        });
    }

    auto *buttons = new QVBoxLayout;
    panel->addLayout(buttons);
    auto button = [&](const char *name, const char *caption, void (TYiQiSheBei_Query_Form::*fn)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, fn] { guard(this, [&] { (this->*fn)(); }); });
    };
    button("RzBt_Query", "执行查询", &TYiQiSheBei_Query_Form::runQuery);
    button("RzBt_Excel", "导出Excel", &TYiQiSheBei_Query_Form::exportExcel);
    button("RzBt_PrintYiQi", "打印仪器", &TYiQiSheBei_Query_Form::printList);
    button("RzBt_PrintBarCode", "打印条码", &TYiQiSheBei_Query_Form::printLabels);
    button("RzBt_ZhouJian", "周 检 表", &TYiQiSheBei_Query_Form::printPlan);
    buttons->addStretch();

    // The result
    m_ds = new DataSet(this);
    m_ds->setObjectName(QStringLiteral("ADOQ_YiQiSheBei"));
    m_ds->setKeyField(QStringLiteral("BianHao"));
    for (const char *d : {"GouRuRiQi", "ShengChanRiQi", "JianDingRiQi", "XiaCiJianDingRiQi", "LingYongRiQi"})
        m_ds->setFieldType(QString::fromLatin1(d), FieldType::DateTime);
    m_ds->setFieldType(QStringLiteral("DanJia"), FieldType::Money);
    // The bottom line's total comes with the count, in one pass over the list.
    m_ds->setCountedSums({QStringLiteral("DanJia")});
    m_ds->addLookupField(QStringLiteral("Lookup_YiQiType"), QStringLiteral("仪器类别"), QStringLiteral("CatalogID"),
                         QStringLiteral("SELECT ID, Name FROM J_YiQiType"));
    m_ds->addCalcField(QStringLiteral("XuHao"), QStringLiteral("序号"), [](const DataSet &, int row) { return QVariant(row + 1); },
                       FieldType::Int);
    m_ds->addCalcField(QStringLiteral("BeiZhu50"), QStringLiteral("备注"),
                       [](const DataSet &ds, int row) { return QVariant(cutToLength(ds.valueAt(row, QStringLiteral("BeiZhu")).toString(), 50)); },
                       FieldType::String);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh_YQ_Query"));
    m_grid->setDataSet(m_ds);
    QStringList cols;
    for (const GridColumn &c : gridColumns()) {
        cols << QString::fromLatin1(c.field);
        if (qstrcmp(c.field, "Lookup_YiQiType") != 0 && qstrcmp(c.field, "JianDingYaoQiu") != 0)
            m_sortable << QString::fromLatin1(c.field);
    }
    m_grid->setColumns(cols);
    m_grid->setReadOnly(true);
    m_grid->setSortableFields(m_sortable);
    DataSetModel *model = m_grid->model();
    for (const GridColumn &c : gridColumns())
        model->setColumnCaption(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
    model->setMoneyFormat(QStringLiteral("DanJia"), true, 2);   // "#,#00.00"
    model->setDateFormat(QStringLiteral("LingYongRiQi"), QLocale().dateFormat(QLocale::ShortFormat));
    QTableView *view = m_grid->view();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 0; i < gridColumns().size(); ++i)
        view->setColumnWidth(i, gridColumns().at(i).width);
    auto *go = new QAction(QStringLiteral("转到仪器仪表台帐"), view);
    go->setObjectName(QStringLiteral("N_GoToTaiZhang"));
    view->addAction(go);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(go, &QAction::triggered, this, [this] { guard(this, [&] { openRegisterAtCurrent(); }); });
    view->viewport()->installEventFilter(this);
    connect(m_grid, &DataGrid::sortMarkerChanged, this,
            [this](const QString &field, DataGrid::SortMarker marker) { guard(this, [&] { resort(field, marker); }); });
    top->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("Ed_Count"));
    m_sum = new QLineEdit(this);
    m_sum->setObjectName(QStringLiteral("Ed_Sum"));
    for (QLineEdit *e : {m_count, m_sum}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    bottom->addWidget(new QLabel(QStringLiteral("仪器数量统计："), this));
    bottom->addWidget(m_count);
    bottom->addWidget(new QLabel(QStringLiteral("台"), this));
    bottom->addSpacing(20);
    bottom->addWidget(new QLabel(QStringLiteral("仪器原值汇总："), this));
    bottom->addWidget(m_sum);
    bottom->addWidget(new QLabel(QStringLiteral("元"), this));
    bottom->addStretch();
    top->addLayout(bottom);
    connect(m_ds, &DataSet::reset, this, [this] { showTotals(); });

    auto printModel = [this](const QStringList &fields) {
        auto *m = new DataSetModel(m_ds, this);
        m->setColumns(fields);
        m->setMoneyFormat(QStringLiteral("DanJia"), true, 2);
        m->setDateFormat(QStringLiteral("LingYongRiQi"), QLocale().dateFormat(QLocale::ShortFormat));
        return m;
    };
    m_listModel = printModel({QStringLiteral("XuHao"), QStringLiteral("SheBeiBianHao"), QStringLiteral("SheBeiMingCheng"),
                              QStringLiteral("XingHaoGuiGe"), QStringLiteral("DanJia"), QStringLiteral("ChuChangBianHao"),
                              QStringLiteral("ShengChanChangJia"), QStringLiteral("LingYongRiQi"), QStringLiteral("LingYongBuMen"),
                              QStringLiteral("LingYongRen"), QStringLiteral("CunFanWeiZi")});
    m_planModel = printModel({QStringLiteral("XuHao"), QStringLiteral("SheBeiBianHao"), QStringLiteral("SheBeiMingCheng"),
                              QStringLiteral("XingHaoGuiGe"), QStringLiteral("SheBeiZhuangTai"), QStringLiteral("ChuChangBianHao"),
                              QStringLiteral("JianDingRiQi"), QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("JieYongBuMen"),
                              QStringLiteral("JieYongRen"), QStringLiteral("Lookup_YiQiType"), QStringLiteral("CunFanWeiZi"),
                              QStringLiteral("JianDingRen"), QStringLiteral("BeiZhu50")});
    m_labelModel = printModel({QStringLiteral("SheBeiBianHao"), QStringLiteral("SheBeiMingCheng"), QStringLiteral("XingHaoGuiGe")});
}

TYiQiSheBei_Query_Form::~TYiQiSheBei_Query_Form() = default;

void TYiQiSheBei_Query_Form::loadLookups()
{
    for (const LookupBox &b : lookupBoxes()) {
        QComboBox *c = m_lookups.value(QString::fromLatin1(b.column));
        const QString keep = c->currentText();
        c->clear();
        Sql q;
        q.exec(QString::fromLatin1(b.listSql));
        while (q.next())
            if (!q.value(0).toString().isEmpty())
                c->addItem(q.value(0).toString());
        c->setCurrentIndex(-1);
        c->setEditText(keep);
    }
    const QString keep = m_category->currentText();
    m_category->clear();
    m_categoryNames.clear();
    Sql q;
    q.exec(QStringLiteral("SELECT ID, Name FROM J_YiQiType ORDER BY ID"));
    while (q.next()) {
        m_category->addItem(q.value(1).toString(), q.value(0).toInt());
        m_categoryNames.insert(q.value(0).toInt(), q.value(1).toString());
    }
    m_category->setCurrentIndex(-1);
    m_category->setEditText(keep);
}

Criteria TYiQiSheBei_Query_Form::criteria() const
{
    Criteria c;
    for (auto it = m_lookups.cbegin(); it != m_lookups.cend(); ++it)
        c.texts.insert(it.key(), it.value()->currentText());
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        c.texts.insert(it.key(), it.value()->text());
    // The category is the one the box names: chosen from the list or typed as its name.
    const QString typed = m_category->currentText().trimmed();
    if (!typed.isEmpty()) {
        const int i = m_category->findText(typed, Qt::MatchFixedString);
        if (i >= 0)
            c.categoryId = m_category->itemData(i).toInt();
    }
    for (int k = 0; k < DateKindCount; ++k) {
        c.dates[k].on = m_dateOn[k]->isChecked();
        c.dates[k].from = m_from[k]->date();
        c.dates[k].to = m_to[k]->date();
        if (c.dates[k].on && (!c.dates[k].from.isValid() || !c.dates[k].to.isValid()))
            c.dates[k].on = false;   // an emptied box leaves the range open
    }
    return c;
}

void TYiQiSheBei_Query_Form::runQuery()
{
    for (int k = 0; k < DateKindCount; ++k) {
        m_from[k]->commit();
        m_to[k]->commit();
    }
    const Criteria c = criteria();
    const Where w = build(c, c.categoryId > 0 ? loadCategoryTree() : QHash<int, QList<int>>());
    m_where = w;
    m_ds->close();
    m_ds->setSql(selectText(w));
    m_ds->setRowSql(rowSelectText(w));
    m_ds->setParams(w.params);
    m_ds->setOrderBy(QStringLiteral("SheBeiBianHao"));
    m_grid->setSortMarker(QString(), DataGrid::SortMarker::None);
    m_ds->open();
    showTotals();
}

void TYiQiSheBei_Query_Form::resort(const QString &field, DataGrid::SortMarker marker)
{
    if (!m_ds->isOpen())
        return;
    QString column = QStringLiteral("SheBeiBianHao");
    if (marker == DataGrid::SortMarker::None || field.isEmpty())
        m_ds->setOrderBy(column);
    else if (!m_ds->setSortField(field, marker == DataGrid::SortMarker::Ascending, m_sortable))
        return;
    else
        column = field;
    m_ds->setRowSql(rowSelectText(m_where, column));
    // The text and values of the last search stay; only the order changes, and so the count stays.
    m_ds->resort();
}

void TYiQiSheBei_Query_Form::showTotals()
{
    const bool open = m_ds->isOpen();
    m_count->setText(QString::number(open ? m_ds->recordCount() : 0));
    const int f = m_ds->fieldIndex(QStringLiteral("DanJia"));
    m_sum->setText(DataSetModel::moneyText(open && f >= 0 && !m_ds->isEmpty() ? m_ds->sum(f) : 0.0));
}

bool TYiQiSheBei_Query_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view()->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The press before it has made the row under the mouse current.
        guard(this, [&] { openRegisterAtCurrent(); });
        return true;
    }
    return TBase_Form::eventFilter(watched, event);
}

void TYiQiSheBei_Query_Form::openRegisterAtCurrent()
{
    TParaPack pack;
    pack.recordKey = -1;
    if (m_ds->isOpen() && !m_ds->isEmpty() && m_ds->recNo() >= 0) {
        pack.recordKey = m_ds->value(QStringLiteral("BianHao")).toInt();
        pack.categoryId = m_ds->value(QStringLiteral("CatalogID")).toInt();
    }
    pack.pageIndex = 0;
    WindowOpeners::open(QStringLiteral("OpenEquipmentRegister"), pack);
}

void TYiQiSheBei_Query_Form::exportExcel()
{
    GridExport::Member m;
    m.title = QStringLiteral("仪器设备查询");
    m.titleColumn = 6;
    m.titleFont = {QStringLiteral("宋体"), 22, false};
    m.headerRow = 3;
    m.typing = GridExport::Typing::Text;
    m.numericFields = {QStringLiteral("DanJia")};
    m.borderLastColumn = 29;   // A3:AC
    GridExport::Line totals;
    totals.row = 1;
    totals.cells = {{1, QStringLiteral("仪器数量统计:") + m_count->text() + QStringLiteral("台")},
                    {7, QStringLiteral("仪器原值汇总:") + m_sum->text() + QStringLiteral("元")}};
    m.below = {totals};
    m.footerRow = 2;
    m.dateLabel = QStringLiteral("打印时间：");
    m.dateColumn = 7;
    m.dateFormat = QStringLiteral("yyyy-MM-dd");
    GridExport::run(*m_grid, m, CurrentZhangHao(), this);
}

static Report baseReport(const QString &title, const QString &company, const QString &year)
{
    Report r;
    r.documentName = title;
    r.orientation = QPageLayout::Landscape;
    r.margin = 10;
    r.variables.insert(QStringLiteral("CompanyName"), company);
    r.variables.insert(QStringLiteral("StrYear"), year);
    r.variables.insert(QStringLiteral("TempPara"), year);
    r.title << line({text(QStringLiteral("[CompanyName]"), 0, 0, Qt::AlignHCenter, 14, true)})
            << line({text(title, 0, 0, Qt::AlignHCenter, 16, true)})
            << line({text(QStringLiteral("[StrYear]"), 0, 0, Qt::AlignRight, 10)});
    r.pageFooter << line({text(QStringLiteral("第[#Page]页/共[#Pages]页"), 0, 0, Qt::AlignHCenter, 9)});
    return r;
}

static ReportColumn column(int modelColumn, const QString &title, double width, ReportTotal total = ReportTotal::None)
{
    ReportColumn c;
    c.modelColumn = modelColumn;
    c.title = title;
    c.width = width;
    c.total = total;
    if (total == ReportTotal::Sum)
        c.align = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

Report TYiQiSheBei_Query_Form::listReport() const
{
    const QString year = QString::number(m_from[JianDing]->date().isValid() ? m_from[JianDing]->date().year() : QDate::currentDate().year())
                         + QStringLiteral("年度");
    Report r = baseReport(QStringLiteral("仪器设备明细表"), ConfiguredCompanyName(), year);
    const char *const titles[] = {"序号", "统一编号", "仪器名称", "型号", "原值(元)", "出厂编号", "生产厂家", "使用日期", "使用部门", "使用人", "地点"};
    const double widths[] = {12, 25, 35, 25, 22, 25, 35, 22, 30, 20, 25};
    for (int i = 0; i < 11; ++i)
        r.columns << column(i, QString::fromUtf8(titles[i]), widths[i], i == 4 ? ReportTotal::Sum : ReportTotal::None);
    r.totalsLabel = QStringLiteral("合计");
    r.summary << line({text(QStringLiteral("编制："), 0, 80), text(QStringLiteral("复核："), 90, 80),
                       text(QStringLiteral("打印日期：[#Year]-[#Month]-[#Day]"), 180, 0)}, 10);
    return r;
}

Report TYiQiSheBei_Query_Form::planReport() const
{
    const QString year = QString::number(m_from[JianDing]->date().isValid() ? m_from[JianDing]->date().year() : QDate::currentDate().year())
                         + QStringLiteral("年度");
    Report r = baseReport(QStringLiteral("设备周期检查计划表"), ConfiguredCompanyName(), year);
    const char *const titles[] = {"序号", "统一编号", "设备名称", "设备型号", "状态", "出厂编号", "检定日期",
                                  "有效日期", "使用部门", "责任人", "类别", "存放地点", "周检人", "备注"};
    const double widths[] = {10, 22, 28, 20, 14, 20, 20, 20, 22, 16, 18, 20, 16, 31};
    for (int i = 0; i < 14; ++i)
        r.columns << column(i, QString::fromUtf8(titles[i]), widths[i]);
    r.summary << line({text(QStringLiteral("综合保障部："), 0, 80), text(QStringLiteral("复核："), 90, 80),
                       text(QStringLiteral("打印日期：[#Year]-[#Month]-[#Day]"), 180, 0)}, 10);
    return r;
}

void TYiQiSheBei_Query_Form::preview(const Report &report, DataSetModel *model)
{
    if (!m_ds->isOpen())
        return;
    // The rows are read by the model; the grid's current row stays where it is.
    const int keep = m_ds->recNo();
    ReportRenderer renderer(report, model);
    renderer.preview(this);
    if (keep >= 0 && keep < m_ds->recordCount() && m_ds->recNo() != keep)
        m_ds->setRecNo(keep);
}

void TYiQiSheBei_Query_Form::printList() { preview(listReport(), m_listModel); }
void TYiQiSheBei_Query_Form::printPlan() { preview(planReport(), m_planModel); }

Report TYiQiSheBei_Query_Form::labelReport() const
{
    Report r;
    r.documentName = QStringLiteral("仪器条码");
    r.margin = 8;
    r.layout = ReportLayout::Labels;
    r.labels.columns = 3;
    r.labels.rows = 8;
    r.labels.width = 64;
    r.labels.height = 35;
    r.labels.codeColumn = 0;
    r.labels.textColumns = {1, 2};
    r.variables.insert(QStringLiteral("TempPara"), QString());
    return r;
}

void TYiQiSheBei_Query_Form::printLabels()
{
    if (!m_ds->isOpen())
        return;
    const int n = m_ds->recordCount();
    if (n > LabelsAskAbove && !AskYesNo(QStringLiteral("将打印%1张条码标签，是否继续？").arg(n)))
        return;
    preview(labelReport(), m_labelModel);
}

void EquipmentWindows::openInstrumentQuery()
{
    TYiQiSheBei_Query_Form *w = nullptr;
    if (!ShowMDIChild<TYiQiSheBei_Query_Form>(w))
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    else
        w->showMaximized();
    // Shown first, so that a failing query leaves the window open behind the error box.
    w->loadLookups();
    w->runQuery();
}
