/*
 * Builds a window of four pages, each a tab bar over a read-only grid with its own data set, and
 * lists what falls due within the tab's number of days or is overdue. Choosing a page or tab, or
 * searching again, goes through loadPage, which fixes the days, restores the page's own order and
 * runs the query. A click on a column title goes through resort, which keeps the days of the last
 * load and changes the order. The first tabs share one configured number of days, read while the
 * window is built and again after the settings dialog. The constructor loads nothing, so whoever
 * creates the window must show it and then load the active page.
 */
#include "reminders/Sys_WakenCheck_Frm.h"
#include "common/Guard.h"
#include "common/ParaPack.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/WindowOpeners.h"
#include "data/DataSet.h"
#include "office/GridExport.h"
#include "reminders/ReminderParts.h"
#include "reminders/Sys_WakenConfig_Frm.h"
#include "reminders/WakenRules.h"
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the window is destroyed, so OpenWakenCheck and WakenCheckWindow
// never see a dangling pointer.
QPointer<TSys_WakenCheck_Form> g_window;

struct ColumnDef {
    const char *field;
    const char *caption;
    int width;
    bool sortable;
};

// The columns of each page's grid: field, title, width, whether the title sorts.
const QList<ColumnDef> &columnsOf(int page)
{
    // Order matters in these lists: buildPage puts the total's label under the first column and
    // the record count under the second. The field names also go into the page's SELECT, so each
    // must exist in what that page's query reads.
    static const QList<ColumnDef> cal = {
        {"SheBeiBianHao", "仪器编号", 100, true},      {"SheBeiMingCheng", "仪器名称", 200, true},
        {"XingHaoGuiGe", "型号规格", 120, false},      {"ChuChangBianHao", "出厂编号", 120, false},
        {"SheBeiZhuangTai", "仪器状态", 100, true},    {"XiaCiJianDingRiQi", "下次检定日期", 120, true},
        {"JianDingDanWei", "检定单位", 250, true},     {"LingYongBuMen", "现使用单位", 200, false},
        {"CunFanWeiZi", "存放位置", 200, true}};
    static const QList<ColumnDef> heCha = {
        {"SheBeiBianHao", "仪器编号", 100, true},      {"SheBeiMingCheng", "仪器名称", 200, true},
        {"XingHaoGuiGe", "型号规格", 120, false},      {"ChuChangBianHao", "出厂编号", 120, false},
        {"SheBeiZhuangTai", "仪器状态", 100, true},    {"XiaCiHeChaRiQi", "下次核查日期", 120, true},
        {"JianDingDanWei", "检定单位", 250, true},     {"LingYongBuMen", "现使用单位", 200, false},
        {"CunFanWeiZi", "存放位置", 200, true}};
    static const QList<ColumnDef> fuJian = {
        {"SheBeiBianHao", "仪器编号", 100, true},      {"SheBeiMingCheng", "仪器名称", 200, true},
        {"sName", "附件名称", 200, true},              {"XingHao", "型号规格", 120, false},
        {"ChuChangBianHao", "出厂编号", 120, false},   {"XiaCiJianDingRiQi", "下次检定日期", 120, true},
        {"JianDingDanWei", "检定单位", 250, true},     {"LingYongBuMen", "现使用单位", 200, false},
        {"CunFanWeiZi", "存放位置", 200, true}};
    // The due date is not sortable here, unlike on the other three pages, so it stays out of the
    // list that resort passes on as allowed fields.
    static const QList<ColumnDef> baoYang = {
        {"SheBeiBianHao", "仪器编号", 100, true},      {"SheBeiMingCheng", "仪器名称", 200, true},
        {"XingHaoGuiGe", "型号规格", 120, false},      {"ChuChangBianHao", "出厂编号", 120, false},
        {"SheBeiZhuangTai", "仪器状态", 100, true},    {"BaoYangFangShi", "保养类型", 120, false},
        {"XiaCiBaoYangRiQi", "下次保养日期", 120, false}, {"JianDingDanWei", "检定单位", 250, true},
        {"LingYongBuMen", "现使用单位", 200, false},   {"CunFanWeiZi", "存放位置", 200, true}};
    switch (page) {
    case 0: return cal;
    case 1: return heCha;
    case 2: return fuJian;
    default: return baoYang;
    }
}

using Reminders::Scheme;
using Reminders::background;
}

// Keeps the requested page as given, for OpenWakenCheck to compare later, while the page shown is
// clamped to 0 to 3: a request for 7 shows page 3. The page index doubles as the Waken kind
// throughout.
TSys_WakenCheck_Form::TSys_WakenCheck_Form(int requestedPage, QWidget *parent)
    : TBase_Form(parent), m_requested(requestedPage)
{
    setObjectName(QStringLiteral("TSys_WakenCheck_Form"));
    setWindowTitle(QStringLiteral("仪器检定提醒"));
    setMinimumSize(800, 600);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_excel = new QPushButton(QStringLiteral("导出Excel"), this);
    m_excel->setObjectName(QStringLiteral("RzBitBtn_Excel"));
    m_search = new QPushButton(QStringLiteral("重新检索"), this);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_config = new QPushButton(QStringLiteral("提醒配置"), this);
    m_config->setObjectName(QStringLiteral("RzBitBtn_Config"));
    // An auto-default button in a dialog is pressed by Enter; without this, Enter could start a
    // button instead of being left to the grid rows.
    for (QPushButton *b : {m_excel, m_search, m_config})
        b->setAutoDefault(false);
    bar->addWidget(m_excel);
    bar->addWidget(m_search);
    bar->addStretch();
    bar->addWidget(m_config);
    top->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("RzPage_Waken"));
    top->addWidget(m_pages, 1);

    // Created without a parent, since addTab hands them to the tab widget. They must exist before
    // buildPage, which parents the tab bar and grid to them.
    m_page[0].widget = new QWidget;
    m_page[0].widget->setObjectName(QStringLiteral("TS_YiQiWaken"));
    m_page[1].widget = new QWidget;
    m_page[1].widget->setObjectName(QStringLiteral("TS_HeChaWaken"));
    m_page[2].widget = new QWidget;
    m_page[2].widget->setObjectName(QStringLiteral("TS_FuJianWaken"));
    m_page[3].widget = new QWidget;
    m_page[3].widget->setObjectName(QStringLiteral("TS_BaoYangWaken"));
    const char *pageCaptions[] = {"仪器检定提醒", "期间核查提醒", "附件检定提醒", "仪器保养提醒"};
    for (int p = 0; p < 4; ++p) {
        buildPage(p);
        m_pages->addTab(m_page[p].widget, QString::fromUtf8(pageCaptions[p]));
    }

    // The first tabs are captioned after the pages are built, because captionFirstTabs writes to
    // their tab bars.
    readSetting();
    captionFirstTabs();
    // Set before currentChanged is connected, so picking the starting page runs no query.
    m_pages->setCurrentIndex(qBound(0, requestedPage, 3));
    m_building = false;

    connect(m_pages, &QTabWidget::currentChanged, this, [this](int p) { guard(this, [&] { loadPage(p); }); });
    connect(m_search, &QPushButton::clicked, this, [this] { guard(this, [&] { reloadActive(); }); });
    connect(m_config, &QPushButton::clicked, this, [this] { guard(this, [&] { configure(); }); });
    connect(m_excel, &QPushButton::clicked, this, [this] { guard(this, [&] { exportActive(); }); });
}

// Fills one page from tables indexed by p and wires its signals. The page's widget must already
// exist; the configured N is not needed yet, because tabDays holds the marker Setting in its
// place.
void TSys_WakenCheck_Form::buildPage(int p)
{
    Page &pg = m_page[p];
    static const char *tabBars[] = {"RzTab_Check", "RzTab_HeChaWaken", "RzTab_FuJianCheck", "RzTab_BaoYangWaken"};
    static const char *grids[] = {"DBG_WakenInfo", "DBG_HeChaWaken", "DBG_FuJianWakenInfo", "DBG_BaoYangWaken"};
    static const char *queries[] = {"ADOQ_WakenInfo", "ADOQ_HeChaWaken", "ADOQ_FuJianWakenInfo", "ADOQ_BaoYangWaken"};
    static const char *words[] = {"仪器", "核查", "附件", "保养"};
    pg.firstTabWord = QString::fromUtf8(words[p]);

    pg.tabs = new QTabBar(pg.widget);
    pg.tabs->setObjectName(QString::fromLatin1(tabBars[p]));
    pg.tabs->setExpanding(false);
    QStringList captions;
    if (p == 0)
        captions = {QStringLiteral("30天到期仪器"), QStringLiteral("15天到期仪器"), QStringLiteral("过期仪器")};
    else if (p == 1)
        captions = {QStringLiteral("30天到期核查"), QStringLiteral("过期核查")};
    else if (p == 2)
        captions = {QStringLiteral("30天到期附件"), QStringLiteral("15天到期附件"), QStringLiteral("过期附件")};
    else
        captions = {QStringLiteral("30天到期保养"), QStringLiteral("过期保养")};
    for (const QString &c : captions) {
        const int i = pg.tabs->addTab(c);
        pg.tabs->setTabToolTip(i, c);   // the hints keep the design captions
    }
    // Runs parallel to the captions: three tabs give -1, 15, 0 and two give -1, 0. Adding or
    // moving a caption means changing this list as well, or a tab would query and colour by the
    // wrong days.
    pg.tabDays = captions.size() == 3 ? QList<int>{Setting, 15, 0} : QList<int>{Setting, 0};

    pg.ds = new DataSet(this);
    pg.ds->setObjectName(QString::fromLatin1(queries[p]));
    pg.grid = new DataGrid(pg.widget);
    pg.grid->setObjectName(QString::fromLatin1(grids[p]));
    pg.grid->setDataSet(pg.ds);
    const QList<ColumnDef> &cols = columnsOf(p);
    // Collects the grid's field order and, apart from it, the fields whose titles may sort; resort
    // passes the second list to the data set as the limit on what can become an order.
    for (const ColumnDef &c : cols) {
        pg.columns << QString::fromLatin1(c.field);
        if (c.sortable)
            pg.sortable << QString::fromLatin1(c.field);
    }
    pg.grid->setColumns(pg.columns);
    pg.grid->setReadOnly(true);
    pg.grid->setSortableFields(pg.sortable);
    DataSetModel *model = pg.grid->model();
    for (const ColumnDef &c : cols)
        model->setColumnCaption(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
    const QString due = Waken::kindInfo(p).dueColumn;
    // A computed column of the view carries no declared type on SQLite.
    pg.ds->setFieldType(due, FieldType::DateTime);
    // The maintenance date follows the system's short date format, the others the ISO form.
    model->setDateFormat(due, p == Waken::BaoYang ? QLocale().dateFormat(QLocale::ShortFormat) : QStringLiteral("yyyy-MM-dd"));
    QTableView *view = pg.grid->view();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 0; i < cols.size(); ++i)
        view->setColumnWidth(i, cols.at(i).width);
    view->setItemDelegate(Reminders::rowColourDelegate(
        [this, p] {
            // Compares the tab's own entry, not the resolved days, so a configured N of 15 or 0
            // still draws the first tab in the Ahead colours.
            const int d = m_page[p].tabDays.value(m_page[p].tabs->currentIndex(), Setting);
            return d == 15 ? Scheme::Fifteen : d == 0 ? Scheme::Overdue : Scheme::Ahead;
        },
        view));

    const QString first = pg.columns.at(0), second = pg.columns.at(1);
    pg.grid->setFooter(first, DataGrid::FooterKind::Text, QStringLiteral("合计"));
    pg.grid->setFooterStyle(first, Qt::AlignCenter, true, QColor(Qt::blue));
    pg.grid->setFooter(second, DataGrid::FooterKind::Count);
    // The count arrives as a double; going through an integer keeps 1234567 from being printed as
    // 1.23457e+06.
    pg.grid->setFooterFormat(second, [](double v) { return QString::number(qlonglong(v)) + QStringLiteral(" 条记录"); });

    auto *lay = new QVBoxLayout(pg.widget);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(0);
    lay->addWidget(pg.tabs);
    lay->addWidget(pg.grid, 1);

    // The tab bar is connected while the window is still being built, so m_building holds back
    // queries until the constructor has finished.
    connect(pg.tabs, &QTabBar::currentChanged, this, [this, p](int) {
        if (!m_building)
            guard(this, [&] { loadPage(p); });
    });
    connect(pg.grid, &DataGrid::sortMarkerChanged, this, [this, p](const QString &field, DataGrid::SortMarker marker) {
        guard(this, [&] { resort(p, field, marker); });
    });
    // The clicked index is ignored; the row opened is the data set's current record, the same one
    // that Enter and the menu action use.
    connect(view, &QAbstractItemView::doubleClicked, this, [this, p](const QModelIndex &) {
        guard(this, [&] { openRegisterAtCurrent(p); });
    });
    // Colours follow the current row across all its cells, so the whole viewport is repainted when
    // that row changes; otherwise cells of the row just left could keep the selected look. The
    // connection belongs to this selection model, so it must be made after the view has its model.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view->viewport(), qOverload<>(&QWidget::update));
    view->installEventFilter(this);
    // Tells eventFilter which page a key press came from, as one filter serves all four views.
    view->setProperty("wakenPage", p);
    if (p == Waken::JianDing) {
        auto *go = new QAction(QStringLiteral("转到仪器仪表台帐"), view);
        go->setObjectName(QStringLiteral("N_GoToTaiZhang"));
        connect(go, &QAction::triggered, this, [this] { guard(this, [&] { openRegisterAtCurrent(Waken::JianDing); }); });
        view->addAction(go);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

// Returning true consumes the key, so the view does not handle Enter as well. Objects without the
// wakenPage property give an invalid variant and fall through to the base class.
bool TSys_WakenCheck_Form::eventFilter(QObject *o, QEvent *e)
{
    // Enter on a row does what a double-click does.
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const QVariant p = o->property("wakenPage");
        if (p.isValid() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            guard(this, [&] { openRegisterAtCurrent(p.toInt()); });
            return true;
        }
    }
    return TBase_Form::eventFilter(o, e);
}

void TSys_WakenCheck_Form::readSetting()
{
    m_wakeDays = Waken::ReadWakeDays();
}

// Touches only tab 0, the one that depends on the setting: with 45 days the first page reads
// 未来45天内到期仪器. The tooltips keep their fixed text.
void TSys_WakenCheck_Form::captionFirstTabs()
{
    for (Page &pg : m_page)
        pg.tabs->setTabText(0, QStringLiteral("未来") + QString::number(m_wakeDays) + QStringLiteral("天内到期") + pg.firstTabWord);
}

int TSys_WakenCheck_Form::activePage() const { return m_pages->currentIndex(); }
// The accessors index the array of four directly, so page must be 0 to 3.
DataGrid *TSys_WakenCheck_Form::grid(int page) const { return m_page[page].grid; }
DataSet *TSys_WakenCheck_Form::dataSet(int page) const { return m_page[page].ds; }
QTabBar *TSys_WakenCheck_Form::tabs(int page) const { return m_page[page].tabs; }
int TSys_WakenCheck_Form::lastDays(int page) const { return m_page[page].days; }

// Resolves the selected tab to days for the query. With N = 30 the three tabs of the first page
// give 30, 15 and 0, where 0 stands for overdue.
int TSys_WakenCheck_Form::daysOf(int page) const
{
    const Page &pg = m_page[page];
    const int d = pg.tabDays.value(pg.tabs->currentIndex(), Setting);
    return d == Setting ? m_wakeDays : d;
}

// Repeats the choice made by the delegate's lambda in buildPage; change both together, or the
// reported colour will differ from the drawn one.
QColor TSys_WakenCheck_Form::rowColor(int page, bool selected) const
{
    const int d = m_page[page].tabDays.value(m_page[page].tabs->currentIndex(), Setting);
    return background(d == 15 ? Scheme::Fifteen : d == 0 ? Scheme::Overdue : Scheme::Ahead, selected);
}

// Runs the query with pg.days as it stands, so the caller must have set it, and with whatever
// order the data set already holds.
void TSys_WakenCheck_Form::requery(int page)
{
    Page &pg = m_page[page];
    const Waken::KindInfo &k = Waken::kindInfo(page);
    const Waken::DueQuery q = Waken::WakenDueQuery(page, pg.days);
    // The grid's columns and what a row leads to; the view computes nothing else.
    QStringList cols = pg.columns;
    // Selected but not in pg.columns, so the grid does not show them; openRegisterAtCurrent reads
    // both from the current row.
    cols << k.keyColumn << QStringLiteral("CatalogID");
    pg.ds->close();
    pg.ds->setSql(q.select(cols.join(QStringLiteral(", "))));
    pg.ds->setParams(q.params);
    pg.ds->open();
    pg.loaded = true;
}

// The days come first because requery uses them. The sort marker is cleared since the kind's order
// replaces any order the user chose, and the repaint is asked for before the query because the row
// colours depend on the tab, not on the rows.
void TSys_WakenCheck_Form::loadPage(int page)
{
    Page &pg = m_page[page];
    pg.days = daysOf(page);
    pg.ds->setOrderBy(Waken::kindInfo(page).orderBy);
    pg.grid->setSortMarker(QString(), DataGrid::SortMarker::None);
    pg.grid->view()->viewport()->update();
    requery(page);
}

// Sorting by a title replaces the order until the next loadPage. With no marker or no field the
// order becomes empty, not the kind's default. A field that setSortField refuses leaves the list
// as it is, without a query.
void TSys_WakenCheck_Form::resort(int page, const QString &field, DataGrid::SortMarker marker)
{
    Page &pg = m_page[page];
    if (marker == DataGrid::SortMarker::None || field.isEmpty())
        pg.ds->setOrderBy(QString());
    else if (!pg.ds->setSortField(field, marker == DataGrid::SortMarker::Ascending, pg.sortable))
        return;
    // A page not loaded yet has -1 here and takes the days of its selected tab.
    if (pg.days < 0)
        pg.days = daysOf(page);
    // The bounds are set again from today with the days of the last load.
    requery(page);
}

void TSys_WakenCheck_Form::reloadActive()
{
    loadPage(activePage());
}

// Rereads and reloads whatever the dialog returned, because a value can also be stored on the way
// out through cancel. Only the active page is queried; the others pick up the new N when selected,
// as a page change runs loadPage.
void TSys_WakenCheck_Form::configure()
{
    ShowWakenConfig(this);
    readSetting();
    captionFirstTabs();
    loadPage(activePage());
}

// Runs no query of its own. The title is the selected tab's caption, including N, and the column
// count is 10 for maintenance and 9 for the other pages, without the two hidden keys.
void TSys_WakenCheck_Form::exportActive()
{
    const int p = activePage();
    const Page &pg = m_page[p];
    const QString title = pg.tabs->tabText(pg.tabs->currentIndex());
    GridExport::run(*pg.grid, Reminders::exportMember(title, int(pg.columns.size())), CurrentZhangHao(), this);
}

// Does nothing on an empty list or without a current record. The register is opened by name and
// gets the record key, the category and the page that belongs to this kind.
void TSys_WakenCheck_Form::openRegisterAtCurrent(int page)
{
    const Page &pg = m_page[page];
    if (pg.ds->isEmpty() || pg.ds->recNo() < 0)
        return;
    const Waken::KindInfo &k = Waken::kindInfo(page);
    TParaPack pack;
    pack.recordKey = pg.ds->value(k.keyColumn).toInt();
    pack.categoryId = pg.ds->value(QStringLiteral("CatalogID")).toInt();
    pack.pageIndex = k.registerPage;
    WindowOpeners::open(QStringLiteral("OpenEquipmentRegister"), pack);
}

void OpenWakenCheck(int page)
{
    if (page < 0 || page >= Waken::KindCount)
        throw std::out_of_range("OpenWakenCheck: page out of range");
    // Compares the page the window was opened for, not the one now showing: opened for 0 and moved
    // by the user to 2, it is kept for a call with 0 but rebuilt for a call with 2.
    if (g_window && g_window->requestedPage() != page) {
        MdiChild::free(g_window);
        g_window = nullptr;
    }
    TSys_WakenCheck_Form *w = nullptr;
    const bool made = ShowMDIChild<TSys_WakenCheck_Form>(w, [page] { return new TSys_WakenCheck_Form(page); });
    g_window = w;
    if (!made)
        return;   // brought to the front: it keeps its page and lists
    // Inside an MDI area the frame around the form is what has to be maximized; without one the
    // form is its own window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    else
        w->showMaximized();
    // Shown first, so that a failing query leaves the window open behind the error box.
    w->loadPage(w->activePage());
}

TSys_WakenCheck_Form *WakenCheckWindow()
{
    return g_window.data();
}
