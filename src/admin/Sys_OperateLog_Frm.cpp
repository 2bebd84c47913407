#include "admin/Sys_OperateLog_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Position matters: the centred delegate sits on column 0, widths holds one entry per name, and
// the report columns refer to these positions by the numbers 0 to 4. A change here has to be
// carried through all three.
const QStringList Columns = {QStringLiteral("UserName"), QStringLiteral("OperateFieldExplain"),
                             QStringLiteral("FieldOldValue"), QStringLiteral("FieldNewValue"),
                             QStringLiteral("OperateTime")};
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

class CentredDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which fills in the alignment from the model and would overwrite
        // an earlier value.
        option->displayAlignment = Qt::AlignCenter;
    }
};

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
}

TSys_OperateLog_Form::TSys_OperateLog_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TSys_OperateLog_Form"));
    setWindowTitle(QStringLiteral("操作日志"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("RzLab_Title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont tf = m_title->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    m_title->setFont(tf);

    m_startBox = new QCheckBox(QStringLiteral("开始时间："), this);
    m_startBox->setObjectName(QStringLiteral("CB_StartTime"));
    m_endBox = new QCheckBox(QStringLiteral("结束时间："), this);
    m_endBox->setObjectName(QStringLiteral("CB_EndTime"));
    m_start = new QDateEdit(this);
    m_start->setObjectName(QStringLiteral("DTP_StartTime"));
    m_end = new QDateEdit(this);
    m_end->setObjectName(QStringLiteral("DTP_EndTime"));
    for (QDateEdit *e : {m_start, m_end}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setDate(QDate::currentDate());
        // Matches the unchecked boxes: toggled fires only on a change, so the starting state is
        // set by hand.
        e->setEnabled(false);
    }
    auto *query = makeButton(this, "RzBt_Query", QStringLiteral("查 询"));
    auto *preview = makeButton(this, "RzBt_PrintPreview", QStringLiteral("打印预览"));
    auto *exit = makeButton(this, "RzBt_Exit", QStringLiteral("退 出"));

    m_ds = new DataSet(this);
    m_ds->setFieldCaption(QStringLiteral("UserName"), QStringLiteral("操作人"));
    m_ds->setFieldCaption(QStringLiteral("OperateFieldExplain"), QStringLiteral("操作内容"));
    m_ds->setFieldCaption(QStringLiteral("FieldOldValue"), QStringLiteral("操作前"));
    m_ds->setFieldCaption(QStringLiteral("FieldNewValue"), QStringLiteral("操作后"));
    m_ds->setFieldCaption(QStringLiteral("OperateTime"), QStringLiteral("操作时间"));
    m_ds->setFieldType(QStringLiteral("OperateTime"), FieldType::DateTime);
    m_ds->setFieldType(QStringLiteral("AddTime"), FieldType::DateTime);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBG_List"));
    m_grid->setDataSet(m_ds, Columns);
    m_grid->setReadOnly(true);
    m_grid->model()->setDateFormat(QStringLiteral("OperateTime"), TimeFormat);
    QTableView *view = m_grid->view();
    // The view does not take ownership of a column delegate; the parent passed here frees it.
    view->setItemDelegateForColumn(0, new CentredDelegate(view));
    const int widths[] = {90, 220, 200, 200, 150};
    for (int c = 0; c < 5; ++c)
        view->setColumnWidth(c, widths[c]);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_startBox);
    bar->addWidget(m_start);
    bar->addSpacing(12);
    bar->addWidget(m_endBox);
    bar->addWidget(m_end);
    bar->addSpacing(24);
    bar->addWidget(query);
    bar->addWidget(preview);
    bar->addWidget(exit);
    bar->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_title);
    top->addLayout(bar);
    top->addWidget(m_grid, 1);
    resize(900, 600);

    connect(m_startBox, &QCheckBox::toggled, m_start, &QWidget::setEnabled);   // CB_StartTimeClick
    connect(m_endBox, &QCheckBox::toggled, m_end, &QWidget::setEnabled);       // CB_EndTimeClick
    connect(query, &QPushButton::clicked, this, [this] { guard(this, [this] { RzBt_QueryClick(); }); });
    connect(preview, &QPushButton::clicked, this, [this] { guard(this, [this] { RzBt_PrintPreviewClick(); }); });
    connect(exit, &QPushButton::clicked, this, [this] { RzBt_ExitClick(); });
}

void TSys_OperateLog_Form::showEvent(QShowEvent *e)
{
    TBase_Form::showEvent(e);
    // Show events come again when a hidden window is reshown; the first load happens once, and
    // later refreshes are left to the buttons.
    if (m_opened)
        return;
    // Set before the query, so a show event arriving while it runs does not start a second one.
    m_opened = true;
    m_title->setText(windowTitle());
    m_start->setDate(QDate::currentDate());
    m_end->setDate(QDate::currentDate());
    guard(this, [this] { RunLogQuery(); });
}

void TSys_OperateLog_Form::RunLogQuery()
{
    // Closed first, so a failing query cannot leave rows of the previous period on view.
    m_ds->close();
    // The fixed condition supplies the WHERE, so the period conditions can be appended with AND in
    // any combination.
    QString sql = QStringLiteral("SELECT * FROM view_OperateLog WHERE (OperateLogDetailSequence > 0)");
    SqlParams params;
    // Both bounds are midnights. With the 5th in both boxes the range runs from the 5th 00:00 up
    // to, but excluding, the 6th 00:00, which is that one day. An end before the start is not
    // refused; it matches no line.
    if (m_startBox->isChecked()) {
        sql += QStringLiteral(" AND (OperateTime >= :StartTime)");
        params.push_back({QStringLiteral(":StartTime"), QDateTime(m_start->date(), QTime(0, 0, 0))});
    }
    if (m_endBox->isChecked()) {
        // The whole end day, fractions of its last second included.
        sql += QStringLiteral(" AND (OperateTime < :EndTime)");
        params.push_back({QStringLiteral(":EndTime"), QDateTime(m_end->date().addDays(1), QTime(0, 0, 0))});
    }
    m_ds->setSql(sql);
    m_ds->setParams(params);
    m_ds->setOrderBy(QStringLiteral("OperateLogDetailSequence DESC"));
    m_ds->open();   // a failure leaves the list closed and empty
}

void TSys_OperateLog_Form::RzBt_QueryClick()
{
    RunLogQuery();
}

// Describes the boxes as they stand now and leaves the log query alone. Each bracketed name
// without # has a value inserted under the same key below; names with # get none here and are left
// to the renderer.
Report TSys_OperateLog_Form::logReport() const
{
    Report r;
    r.documentName = QStringLiteral("操作日志");
    r.margin = 15;
    r.title = {
        ReportLine{{ReportText{QStringLiteral("[DanWeiName]"), 0, 0, Qt::AlignHCenter, 16, true}}, 0},
        ReportLine{{ReportText{QStringLiteral("操作日志"), 0, 0, Qt::AlignHCenter, 16, true}}, 0},
        ReportLine{{ReportText{QStringLiteral("[TempPara]"), 0, 40, Qt::AlignLeft, 9, false}}, 0},
    };
    r.pageHeader = {ReportLine{{ReportText{QStringLiteral("日期:[RiQi1]～[RiQi2]"), 0, 0, Qt::AlignLeft, 10, false},
                                ReportText{QStringLiteral("第[#Page]页/共[#Pages]页"), 0, 0, Qt::AlignRight, 10, false}},
                               0}};
    // The first number is the position in Columns. The widths 22, 44, 40, 40 and 34 add up to 180;
    // widening one means narrowing another to keep that total.
    r.columns = {
        ReportColumn{0, QStringLiteral("操作人"), 22, Qt::AlignHCenter | Qt::AlignVCenter},
        ReportColumn{1, QStringLiteral("操作内容"), 44},
        ReportColumn{2, QStringLiteral("操作前"), 40},
        ReportColumn{3, QStringLiteral("操作后"), 40},
        ReportColumn{4, QStringLiteral("操作时间"), 34},
    };
    const ReportLine printed{{ReportText{QStringLiteral("打印人:[ZhiDanRen]"), 0, 0, Qt::AlignLeft, 10, false},
                              ReportText{QStringLiteral("打印日期:[#Year]年[#Month]月[#Day]日"), 0, 0, Qt::AlignRight, 10, false}},
                             0};
    r.summary = {printed};
    r.pageFooter = {printed};

    const QString company = ConfiguredCompanyName();
    r.variables.insert(QStringLiteral("TempPara"), company);
    r.variables.insert(QStringLiteral("DanWeiName"), company);
    // A cleared box leaves its side empty, so with both cleared the header reads "日期:～". RiQi2 is
    // the chosen end day itself, not the day after, which RunLogQuery compares with.
    r.variables.insert(QStringLiteral("RiQi1"), m_startBox->isChecked() ? m_start->date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    r.variables.insert(QStringLiteral("RiQi2"), m_endBox->isChecked() ? m_end->date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    r.variables.insert(QStringLiteral("ZhiDanRen"), CurCaoZuoYuan.UserZhangHao);
    return r;
}

void TSys_OperateLog_Form::RzBt_PrintPreviewClick()
{
    // Queried again so that the rows agree with the dates logReport prints, even if the boxes
    // changed since the last query.
    RunLogQuery();
    // The report reads the query through a model of its own; the grid's row stays where it is.
    DataSetModel rows(m_ds);
    // The same Columns as the grid, since the report's column numbers count in this model. rows is
    // declared before report and so outlives it.
    rows.setColumns(Columns);
    rows.setDateFormat(QStringLiteral("OperateTime"), TimeFormat);
    ReportRenderer report(logReport(), &rows);
    report.preview(this);
}

void TSys_OperateLog_Form::RzBt_ExitClick()
{
    MdiChild::close(this);
}

void ShowOperateLog()
{
    TSys_OperateLog_Form *w = nullptr;
    if (ShowMDIChild<TSys_OperateLog_Form>(w)) {
        // Inside the MDI area the form's parent is its frame, and the frame is what has to be
        // maximized; a form without one is maximized itself.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sub->showMaximized();
        else
            w->showMaximized();
    }
}
