#include "tools/BiaoZhunWuZhi_Query_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "tools/Query_JiaJu_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/NullableDateEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The list's columns in order (A to S in the export): field, title. The three names shown
// through a dictionary are lookup fields over the record's keys.
const QList<QPair<QString, QString>> &listColumns()
{
    static const QList<QPair<QString, QString>> c = {
        {QStringLiteral("ChuChangBianHao"), QStringLiteral("出厂编号")},
        {QStringLiteral("WuZhiBianHao"), QStringLiteral("设备编码")},
        {QStringLiteral("WuZhiMingCheng"), QStringLiteral("设备名称")},
        {QStringLiteral("XingHaoGuiGe"), QStringLiteral("型号规格")},
        {QStringLiteral("ZhuangTaiName"), QStringLiteral("设备状态")},
        {QStringLiteral("DengJiJingDu"), QStringLiteral("精度等级")},
        {QStringLiteral("ShengChanChangJia"), QStringLiteral("生产厂家")},
        {QStringLiteral("YouXiaoQi"), QStringLiteral("有效期")},
        {QStringLiteral("DanJia"), QStringLiteral("单价")},
        {QStringLiteral("ShiYongBuMenName"), QStringLiteral("使用部门")},
        {QStringLiteral("ShiYongYiQi"), QStringLiteral("设备品牌")},
        {QStringLiteral("JianDingRiQi"), QStringLiteral("检定日期")},
        {QStringLiteral("JianDingZhouQi"), QStringLiteral("检定周期")},
        {QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("下次检定日期")},
        {QStringLiteral("JianDingBuMenName"), QStringLiteral("检定单位")},
        {QStringLiteral("BaoGuanRen"), QStringLiteral("保管人")},
        {QStringLiteral("SuoYongWeiZhi"), QStringLiteral("所用位置")},
        {QStringLiteral("JieYongRen"), QStringLiteral("借用人")},
        {QStringLiteral("JieYongRiQi"), QStringLiteral("借用日期")},
    };
    return c;
}

template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

NullableDateEdit *picker(QWidget *parent, const char *name)
{
    auto *e = named(new NullableDateEdit(parent), name);
    e->setDate(QDate::currentDate());
    e->setEnabled(false);
    return e;
}

void fillChoices(QComboBox *box, const ToolQueries::Lookup &lookup)
{
    box->clear();
    Sql q;
    q.exec(lookup.select());
    while (q.next())
        box->addItem(q.value(1).toString(), q.value(0));
    box->setCurrentIndex(-1);
}

QVariant chosenKey(const QCheckBox *ticked, const QComboBox *box)
{
    if (!ticked->isChecked() || box->currentIndex() < 0)
        return QVariant();
    return box->currentData();
}

}

TBiaoZhunWuZhi_Query_Form::TBiaoZhunWuZhi_Query_Form(QWidget *parent)
    : TBiaoZhunWuZhi_Query_Form(ToolQueries::Tools, QStringLiteral("TBiaoZhunWuZhi_Query_Form"),
                                {QStringLiteral("工具查询"), QStringLiteral("工具数量统计:"), QStringLiteral("工具查询"),
                                 QStringLiteral("设备数量统计:")},
                                parent)
{
}

TBiaoZhunWuZhi_Query_Form::TBiaoZhunWuZhi_Query_Form(int kind, const QString &className, const Texts &texts, QWidget *parent)
    : TBase_Form(parent), m_kind(kind), m_texts(texts)
{
    setObjectName(className);
    setWindowTitle(texts.caption);
    setProperty(MdiMaximizedProperty, true);

    m_stateBox = named(new QCheckBox(QStringLiteral("设备状态:"), this), "CB_ZhuangTai");
    m_state = named(new QComboBox(this), "LCB_ZhuangTai");
    m_deptBox = named(new QCheckBox(QStringLiteral("使用部门:"), this), "CB_ShiYongBuMen");
    m_dept = named(new QComboBox(this), "LCB_ShiYongBuMen");
    m_name = named(new QLineEdit(this), "Ed_WuZhiMingCheng");
    m_code = named(new QLineEdit(this), "Ed_WuZhiBianHao");
    m_body = named(new QLineEdit(this), "Ed_JianDingDanWei");
    m_calBox = named(new QCheckBox(QStringLiteral("检定日期:"), this), "CB_JianDingRiQi");
    m_calFrom = picker(this, "DTP_JDRQ_Start");
    m_calTo = picker(this, "DTP_JDRQ_End");
    m_buyBox = named(new QCheckBox(QStringLiteral("购入日期:"), this), "CB_GouRuRiQi");
    m_buyFrom = picker(this, "DTP_GouRuRiQi_Start");
    m_buyTo = picker(this, "DTP_GouRuRiQi_End");
    auto *run = named(new QPushButton(QStringLiteral("执行查询"), this), "RzBt_Query");
    auto *excel = named(new QPushButton(QStringLiteral("导出Excel"), this), "RzBt_Excel");
    for (QPushButton *b : {run, excel})
        b->setAutoDefault(false);
    m_state->setEnabled(false);
    m_dept->setEnabled(false);
    connect(m_stateBox, &QCheckBox::toggled, m_state, &QWidget::setEnabled);
    connect(m_deptBox, &QCheckBox::toggled, m_dept, &QWidget::setEnabled);
    for (NullableDateEdit *e : {m_calFrom, m_calTo})
        connect(m_calBox, &QCheckBox::toggled, e, &QWidget::setEnabled);
    for (NullableDateEdit *e : {m_buyFrom, m_buyTo})
        connect(m_buyBox, &QCheckBox::toggled, e, &QWidget::setEnabled);

    auto *criteria = new QGridLayout;
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    auto range = [this](NullableDateEdit *from, NullableDateEdit *to) {
        auto *h = new QHBoxLayout;
        h->addWidget(from);
        h->addWidget(new QLabel(QStringLiteral("～"), this));
        h->addWidget(to);
        return h;
    };
    criteria->addWidget(m_stateBox, 0, 0);
    criteria->addWidget(m_state, 0, 1);
    criteria->addWidget(label(QStringLiteral("设备名称:")), 0, 2);
    criteria->addWidget(m_name, 0, 3);
    criteria->addWidget(m_calBox, 0, 4);
    criteria->addLayout(range(m_calFrom, m_calTo), 0, 5);
    criteria->addWidget(run, 0, 6);
    criteria->addWidget(m_deptBox, 1, 0);
    criteria->addWidget(m_dept, 1, 1);
    criteria->addWidget(label(QStringLiteral("设备编码:")), 1, 2);
    criteria->addWidget(m_code, 1, 3);
    criteria->addWidget(m_buyBox, 1, 4);
    criteria->addLayout(range(m_buyFrom, m_buyTo), 1, 5);
    criteria->addWidget(excel, 1, 6);
    criteria->addWidget(label(QStringLiteral("检定单位:")), 2, 2);
    criteria->addWidget(m_body, 2, 3);
    criteria->setColumnStretch(7, 1);

    m_ds = new DataSet(this);
    m_ds->setFieldType(QStringLiteral("DanJia"), FieldType::Money);
    for (const char *f : {"YouXiaoQi", "GouRuRiQi", "JianDingRiQi", "XiaCiJianDingRiQi", "JieYongRiQi", "LuRuRiQi"})
        m_ds->setFieldType(QString::fromLatin1(f), FieldType::DateTime);
    m_ds->addLookupField(QStringLiteral("ZhuangTaiName"), QStringLiteral("设备状态"), QStringLiteral("ZhuangTai"),
                         ToolQueries::toolStates().select());
    m_ds->addLookupField(QStringLiteral("ShiYongBuMenName"), QStringLiteral("使用部门"), QStringLiteral("ShiYongBuMen"),
                         ToolQueries::departments().select());
    m_ds->addLookupField(QStringLiteral("JianDingBuMenName"), QStringLiteral("检定单位"), QStringLiteral("JianDingBuMen"),
                         ToolQueries::calibrationBodies().select());
    QStringList fields;
    for (const auto &[field, title] : listColumns()) {
        fields << field;
        m_ds->setFieldCaption(field, title);
    }
    m_grid = named(new DataGrid(this), "DBG_List");
    m_grid->setDataSet(m_ds, fields);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList sortable;
    for (const QString &c : ToolQueries::querySortColumns())
        sortable << c.mid(c.indexOf(QLatin1Char('.')) + 1);
    m_grid->setSortableFields(sortable);
    connect(m_grid, &DataGrid::sortMarkerChanged, this,
            [this](const QString &field, DataGrid::SortMarker marker) { guard(this, [&] { sortBy(field, int(marker)); }); });

    m_count = named(new QLineEdit(this), "Ed_Count");
    m_count->setReadOnly(true);
    m_count->setAlignment(Qt::AlignRight);
    m_count->setMaximumWidth(120);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(named(new QLabel(texts.countLabel, this), "Lab_Count"));
    bottom->addWidget(m_count);
    bottom->addWidget(new QLabel(QStringLiteral("台"), this));
    bottom->addStretch();

    auto *top = new QVBoxLayout(this);
    top->addLayout(criteria);
    top->addWidget(m_grid, 1);
    top->addLayout(bottom);
    resize(1000, 600);

    connect(run, &QPushButton::clicked, this, [this] { guard(this, [this] { RzBt_QueryClick(); }); });
    connect(excel, &QPushButton::clicked, this, [this] { guard(this, [this] { RzBt_ExcelClick(); }); });

    // The dictionaries of the criteria are read once, when the window is made.
    guard(this, [this] {
        fillChoices(m_state, ToolQueries::toolStates());
        fillChoices(m_dept, ToolQueries::departments());
    });
}

void TBiaoZhunWuZhi_Query_Form::showEvent(QShowEvent *e)
{
    TBase_Form::showEvent(e);
    if (m_opened)
        return;
    m_opened = true;
    guard(this, [this] { runQuery(); });
}

ToolQueries::Criteria TBiaoZhunWuZhi_Query_Form::criteria() const
{
    ToolQueries::Criteria c;
    c.state = chosenKey(m_stateBox, m_state);
    c.department = chosenKey(m_deptBox, m_dept);
    c.name = m_name->text();
    c.code = m_code->text();
    c.calibrationBody = m_body->text();
    if (m_calBox->isChecked())
        c.calibrated = ToolQueries::DayRange{m_calFrom->date(), m_calTo->date()};
    if (m_buyBox->isChecked())
        c.purchased = ToolQueries::DayRange{m_buyFrom->date(), m_buyTo->date()};
    return c;
}

void TBiaoZhunWuZhi_Query_Form::runQuery()
{
    const ToolQueries::Statement s = ToolQueries::queryStatement(m_kind, criteria(), Db::dialect());
    m_count->setText(QStringLiteral("0"));
    m_ds->close();
    m_ds->setSql(s.sql);
    m_ds->setParams(s.params);
    m_ds->open();
    m_count->setText(QString::number(m_ds->recordCount()));
}

void TBiaoZhunWuZhi_Query_Form::RunToolQuery()
{
    runQuery();
}

void TBiaoZhunWuZhi_Query_Form::RzBt_QueryClick()
{
    runQuery();
}

void TBiaoZhunWuZhi_Query_Form::sortBy(const QString &field, int marker)
{
    const bool ascending = marker != int(DataGrid::SortMarker::Descending);
    if (!m_ds->setSortField(field, ascending, ToolQueries::querySortColumns()))
        return;   // not a column of the record: the order stays
    if (m_ds->isOpen())
        m_ds->refresh();
}

GridExport::Member TBiaoZhunWuZhi_Query_Form::exportMember() const
{
    GridExport::Member m;
    m.title = m_texts.exportTitle;
    m.titleColumn = 6;
    m.titleFont = {QStringLiteral("宋体"), 22, false};
    m.headerRow = 3;
    m.typing = GridExport::Typing::Display;
    m.plainTextColumns = 1;   // 出厂编号 stays text, leading zeros and all
    m.borderLastColumn = int(listColumns().size());   // A3:S
    m.below = {GridExport::Line{1, 0, {GridExport::Cell{1, m_texts.exportCount + m_count->text() + QStringLiteral("台")}}}};
    m.footerRow = 2;
    m.dateLabel = QStringLiteral("打印时间：");
    m.dateColumn = 7;
    m.dateFormat = QStringLiteral("yyyy-M-d");
    return m;
}

QString TBiaoZhunWuZhi_Query_Form::RzBt_ExcelClick()
{
    return GridExport::run(*m_grid, exportMember(), CurrentZhangHao(), this);
}

void ToolWindows::openQuery(int kind)
{
    if (kind == ToolQueries::Fixtures) {
        TQuery_JiaJu_Form *w = nullptr;
        ShowMDIChild<TQuery_JiaJu_Form>(w);
    } else {
        TBiaoZhunWuZhi_Query_Form *w = nullptr;
        ShowMDIChild<TBiaoZhunWuZhi_Query_Form>(w);
    }
}
