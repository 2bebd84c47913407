#include "equipment/InstrumentDetailLists.h"
#include "equipment/InstrumentInput.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/Guard.h"
#include "common/RegisterShell.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/KeyNumbering.h"
#include "data/Sql.h"
#include "equipment/AttachedFiles.h"
#include "common/DetailListHost.h"
#include "office/GridExport.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <functional>

namespace {

// The sequence number a new row of a numbered list was given (a property of its DataSet).
constexpr char DrawnNumberProperty[] = "drawnXuHao";

using Utf8::S;

struct Column {
    const char *field;
    const char *caption;
};

// One list: its names, table, query, menu kind, delete question, close question and grid columns.
struct Def {
    const char *name;        // DSet_<name>, DBG_<name>, PopupMenu_<name>
    const char *table;       // the table posts write to; nullptr: read only
    const char *sql;         // without ORDER BY
    const char *owner;       // the owner column (and parameter) of the rows
    const char *order;       // the first order: a column of the grid, "-" in front for descending
    const char *kind;        // the menus' "导出"/"新增"/"删除" + kind
    const char *question;    // delete question
    int page;                // tab index in RzPC_List
    QList<Column> columns;
};

const QList<Column> CalibrationColumns = {
    {"JianDingRiQi", "检定日期"},  {"JianDingDanWei", "检定单位"},    {"JianDingJieGuo", "检定结果"},
    {"JianDingJieLun", "检定结论"}, {"JianDingFeiYong", "检定费(元)"}, {"ZhengShuBianHao", "检定证书编号"},
    {"JianDingRen", "检定/校准人"}, {"IsNoBiaoShiFaFang", "标识发放"}, {"CalFuJian", "附件"},
    {"BeiZhu", "备注"}};

const Def &def(InstrumentDetailLists::List l)
{
    using P = InstrumentDetailLists;
    static const Def defs[InstrumentDetailLists::ListCount] = {
        {"JianDingJiLv", "C_JianDingRiQi", "SELECT * FROM C_JianDingRiQi WHERE SBBH = :SBBH", "SBBH", "-JianDingRiQi",
         "检定记录", "确定要删除当前检定记录吗?", P::PageJianDing, CalibrationColumns},
        {"JieYongJiLv", nullptr, "SELECT * FROM v_ChuRuKuJiLu WHERE SBBH = :SBBH", "SBBH", nullptr, "使用记录", nullptr,
         P::PageShiYong,
         {{"LingYongRiQi", "使用日期"}, {"JieYongBuMen", "使用部门"}, {"JieYongRen", "使用人"},
          {"JieYongLinkmanTel", "联系电话"}, {"GuiHuanRiQi", "归还日期"}, {"GuiHuanRen", "归还人"},
          {"GuiHuanWeiZhi", "归还时状态"}, {"ZeRenRen", "责任人"}, {"BuMenFuZeRen", "负责人"}}},
        {"WeiXiuJiLv", "C_WeiXiuJiLv", "SELECT * FROM C_WeiXiuJiLv WHERE SBBH = :SBBH", "SBBH", nullptr, "维修记录",
         "确定要删除当前维修记录吗?", P::PageWeiXiu,
         {{"WeiXiuRiQi", "维修日期"}, {"SunHuaiYuanYin", "损坏原因"}, {"ShiYongBuMen", "使用部门"},
          {"ShiYongRen", "使用人"}, {"WeiXiuNeiRong", "维修项目"}, {"WeiXiuDanWei", "维修单位"},
          {"WeiXiuFeiYong", "维修费用(元)"}, {"WeiXiuJieGuo", "维修结果"}, {"WeiXiuCiShu", "维修次数"},
          {"BeiZhu", "备注"}}},
        {"BaoYangJiLu", "C_BaoYangJiLu", "SELECT * FROM C_BaoYangJiLu WHERE SBBH = :SBBH", "SBBH", "XuHao", "保养记录",
         "确定要删除当前保养记录吗?", P::PageBaoYang,
         {{"XuHao", "序号"}, {"BaoYangRiQi", "保养日期"}, {"BaoYangNeiRong", "维护保养内容"},
          {"BaoYangRen", "维护保养人"}, {"YanShouRen", "验收人"}, {"BeiZhu", "备注"}}},
        {"HeChaJiLu", "C_HeChaJiLu", "SELECT * FROM C_HeChaJiLu WHERE SBBH = :SBBH", "SBBH", nullptr, "核查记录",
         "确定要删除当前核查记录吗?", P::PageHeCha,
         {{"HeChaRiQi", "核查日期"}, {"HeChaDanWei", "核查部门"}, {"HeChaJieGuo", "核查结果"}, {"HeChaRen", "核查人"},
          {"IsNoJieGuoQueRen", "结果确认"}, {"IsNoGuiDang", "是否归档"}, {"BeiZhu", "备注"}}},
        {"SuiJiZiLiao", "C_SuiJiZiLiao", "SELECT * FROM C_SuiJiZiLiao WHERE SBBH = :SBBH", "SBBH", "XuHao", "随机资料",
         "确定要删除当前随机资料吗?", P::PageSuiJiZiLiao,
         {{"XuHao", "序号"}, {"sName", "名称"}, {"ShuLiang", "数量"}, {"IsNoGuiDang", "是否归档"}}},
        {"FuJian", "C_FuJian", "SELECT * FROM C_FuJian WHERE SBBH = :SBBH", "SBBH", "XuHao", "主要附件",
         "确定要删除当前附件吗?", P::PageFuJian,
         {{"XuHao", "序号"}, {"sName", "名称"}, {"XingHao", "型号"}, {"ShuLiang", "数量"},
          {"ChuChangBianHao", "出厂编号"}, {"ChangJia", "生产厂家"}, {"JianDingZhouQi", "检定周期(月)"},
          {"IsNoGuiDang", "是否归档"}}},
        {"F_JianDingJiLv", "C_F_JianDingRiQi", "SELECT * FROM C_F_JianDingRiQi WHERE FJBH = :FJBH", "FJBH", nullptr,
         "附件检定记录", "确定要删除当前附件检定记录吗?", P::PageFuJian, CalibrationColumns},
        {"TingYongJiLv", "C_TingYongJiLv", "SELECT * FROM C_TingYongJiLv WHERE SBBH = :SBBH", "SBBH", nullptr,
         "停用记录", "确定要删除当前停用记录吗?", P::PageTingYong,
         {{"ShenQingRiQi", "申请日期"}, {"ShenQingRen", "申请人"}, {"IsNoPiFu", "是否已批复"},
          {"TingYongRiQi", "停用日期"}, {"HuiFuShiYongRiQi", "恢复使用日期"}, {"BeiZhu", "备注"}}},
        {"BaoFeiJiLv", "C_BaoFeiJiLv", "SELECT * FROM C_BaoFeiJiLv WHERE SBBH = :SBBH", "SBBH", nullptr, "报废记录",
         "确定要删除当前报废记录吗?", P::PageBaoFei,
         {{"ShenQingRiQi", "申请报废日期"}, {"ShenQingRen", "申请人"}, {"IsNoPiFu", "是否已批复"},
          {"BaoFeiRiQi", "报废生效日期"}, {"IsNoGuiDang", "是否归档"}, {"BeiZhu", "备注"}}},
        {"GuiHuanJiLv", "C_JieYongJiLv", "SELECT * FROM C_JieYongJiLv WHERE JiLvType = :JiLvType AND SBBH = :SBBH",
         "SBBH", nullptr, "归还记录", "确定要删除当前归还记录吗?", P::PageGuiHuan,
         {{"GuiHuanRen", "归还人"}, {"GuiHuanRiQi", "归还日期"}, {"ZhuangTai", "归还状态"}, {"ShuLiang", "归还数量"},
          {"BeiZhu", "备注"}}},
    };
    return defs[l];
}

// Return records are type 2 of the borrow and return table.
constexpr int ReturnRecordType = 2;

// The order in which the save posts the lists.
const InstrumentDetailLists::List PostOrder[] = {
    InstrumentDetailLists::JianDing, InstrumentDetailLists::JieYong, InstrumentDetailLists::GuiHuan,
    InstrumentDetailLists::SuiJiZiLiao, InstrumentDetailLists::WeiXiu, InstrumentDetailLists::BaoYang,
    InstrumentDetailLists::HeCha, InstrumentDetailLists::FuJian, InstrumentDetailLists::FuJianJianDing,
    InstrumentDetailLists::BaoFei, InstrumentDetailLists::TingYong};

// The close questions in their order. The return records are rows of the borrow and return
// table: their input is offered as the borrow records'.
struct CloseQuestion {
    InstrumentDetailLists::List list;
    const char *text;
};
const CloseQuestion CloseQuestions[] = {
    {InstrumentDetailLists::JianDing, "检定记录数据已更改，是/否保存？"},
    {InstrumentDetailLists::GuiHuan, "借用记录数据已更改，是/否保存？"},
    {InstrumentDetailLists::SuiJiZiLiao, "随机资料数据已更改，是/否保存？"},
    {InstrumentDetailLists::WeiXiu, "维修记录数据已更改，是/否保存？"},
    {InstrumentDetailLists::BaoYang, "保养记录数据已更改，是/否保存？"},
    {InstrumentDetailLists::HeCha, "检查记录数据已更改，是/否保存？"},
    {InstrumentDetailLists::FuJian, "主要附件数据已更改，是/否保存？"},
    {InstrumentDetailLists::FuJianJianDing, "主要附件检定记录数据已更改，是/否保存？"},
    {InstrumentDetailLists::BaoFei, "报废记录数据已更改，是/否保存？"},
    {InstrumentDetailLists::TingYong, "停用记录数据已更改，是/否保存？"},
};

// A drop-down list editor over fixed or queried texts; a stored text outside the list is kept
// as its first entry so that opening the editor changes nothing.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    ChoiceDelegate(std::function<QStringList()> items, QObject *parent)
        : QStyledItemDelegate(parent), m_items(std::move(items)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("ChoiceEditor"));
        box->setEditable(false);
        QStringList items;
        try {
            items = m_items();
        } catch (const std::exception &) {
            // The list could not be read: the stored text stays the only choice.
        }
        box->addItems(items);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        int i = box->findText(text);
        if (i < 0 && !text.isEmpty()) {
            box->insertItem(0, text);
            i = 0;
        }
        box->setCurrentIndex(i);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString text = box->currentIndex() < 0 ? QString() : box->currentText();
        if (text == index.data(Qt::EditRole).toString())
            return;
        model->setData(index, text, Qt::EditRole);
    }

private:
    std::function<QStringList()> m_items;
};

QStringList borrowerNames()
{
    QStringList out;
    Sql q;
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao"));
    while (q.next()) {
        const QString t = q.value(0).toString();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

int keyOf(const QVariant &v) { return v.isNull() || !v.isValid() ? 0 : v.toInt(); }
}

struct InstrumentDetailLists::Entry {
    List list;
    DataSet *ds = nullptr;
    QPointer<DataGrid> grid;
    QMenu *menu = nullptr;
    QAction *exportItem = nullptr;
    QAction *addItem = nullptr;
    QAction *deleteItem = nullptr;
    int owner = -1;         // the instrument (or accessory) the list was opened for
};

InstrumentDetailLists::InstrumentDetailLists(DetailListHost *host, QTabWidget *tabs, QObject *parent)
    : QObject(parent), m_host(host), m_window(host->hostWidget()), m_tabs(tabs)
{
    setObjectName(QStringLiteral("InstrumentDetailLists"));
}

InstrumentDetailLists::~InstrumentDetailLists()
{
    qDeleteAll(m_lists);
}

DataSet *InstrumentDetailLists::dataSet(List l) const { return l >= 0 && l < m_lists.size() ? m_lists[l]->ds : nullptr; }
DataGrid *InstrumentDetailLists::grid(List l) const { return l >= 0 && l < m_lists.size() ? m_lists[l]->grid : nullptr; }
QMenu *InstrumentDetailLists::menu(List l) const { return l >= 0 && l < m_lists.size() ? m_lists[l]->menu : nullptr; }

QWidget *InstrumentDetailLists::pageOf(List l) const
{
    return m_tabs->widget(def(l).page);
}

// ---------------------------------------------------------------------------------------------
// Building

void InstrumentDetailLists::build(const Strip &strip, bool mayEdit)
{
    m_strip = strip.panel;
    if (!m_lists.isEmpty())
        return;
    for (int l = 0; l < ListCount; ++l) {
        auto *e = new Entry;
        e->list = List(l);
        m_lists << e;
    }

    // 主要附件: the accessories above, their calibrations below, half the tab each.
    QWidget *accessoryPage = pageOf(FuJian);
    m_accessoryPage = accessoryPage;
    m_accessorySplit = new QSplitter(Qt::Vertical, accessoryPage);
    m_accessorySplit->setObjectName(QStringLiteral("Splitter_FuJian"));
    m_accessorySplit->setChildrenCollapsible(false);
    accessoryPage->layout()->addWidget(m_accessorySplit);

    for (int l = 0; l < ListCount; ++l)
        setUpList(List(l));
    setUpHooks();
    accessoryPage->installEventFilter(this);

    // The detail strip works on the shown tab.
    auto wire = [this](QPushButton *b, void (InstrumentDetailLists::*action)(List)) {
        if (!b)
            return;
        RegisterShell::onClick(m_window, b, [this, action] {
            const int l = shownList();
            if (l >= 0)
                (this->*action)(List(l));
        });
    };
    wire(strip.add, &InstrumentDetailLists::addRow);
    wire(strip.edit, &InstrumentDetailLists::editRow);
    wire(strip.remove, &InstrumentDetailLists::deleteRow);
    wire(strip.exportList, &InstrumentDetailLists::exportList);

    applyPrivileges(mayEdit);
}

void InstrumentDetailLists::setUpList(List l)
{
    const Def &d = def(l);
    Entry &e = *m_lists[l];
    const QString name = QString::fromLatin1(d.name);
    e.ds = new DataSet(this);
    e.ds->setObjectName(QStringLiteral("DSet_") + name);
    e.ds->setSql(QString::fromLatin1(d.sql));
    if (d.table)
        e.ds->setUpdateTable(QString::fromLatin1(d.table), QStringLiteral("BianHao"), true);

    QStringList columns;
    for (const Column &c : d.columns) {
        const QString f = QString::fromLatin1(c.field);
        columns << f;
        if (f.endsWith(QLatin1String("RiQi")))
            e.ds->setFieldType(f, FieldType::DateTime);
    }
    if (l == JianDing) {
        e.ds->addCalcField(QStringLiteral("CalFuJian"), S("附件"), [this](const DataSet &ds, int row) -> QVariant {
            return attachmentText(ds.valueAt(row, QStringLiteral("BianHao")));
        }, FieldType::String);
    } else if (l == FuJianJianDing) {
        // The column is there (and exported) without a value; the grid does not show it.
        e.ds->addCalcField(QStringLiteral("CalFuJian"), S("附件"), [](const DataSet &, int) { return QVariant(); },
                           FieldType::String);
    }

    // The order is fixed: the calibrations by date, newest first (empty dates in the same place
    // on both back ends); the numbered lists by number; the others as entered.
    if (d.order) {
        const QString o = QString::fromLatin1(d.order);
        const bool desc = o.startsWith(QLatin1Char('-'));
        const QString field = desc ? o.mid(1) : o;
        e.ds->setSortField(field, !desc, {field});
    } else {
        e.ds->setOrderBy(l == JieYong ? QStringLiteral("ChuRuKuJiLuID") : QStringLiteral("BianHao"));
    }

    QWidget *parent = l == FuJian || l == FuJianJianDing ? static_cast<QWidget *>(m_accessorySplit) : pageOf(l);
    e.grid = new DataGrid(parent);
    e.grid->setObjectName(QStringLiteral("DBG_") + name);
    e.grid->setDataSet(e.ds, columns);
    for (const Column &c : d.columns)
        e.grid->model()->setColumnCaption(QString::fromLatin1(c.field), S(c.caption));
    if (l == FuJianJianDing)
        e.grid->view()->setColumnHidden(e.grid->model()->columnOf(QStringLiteral("CalFuJian")), true);
    if (parent == m_accessorySplit)
        m_accessorySplit->addWidget(e.grid);
    else
        parent->layout()->addWidget(e.grid);

    // Drop-down lists: the calibration conclusion, the returning person.
    if (l == JianDing || l == FuJianJianDing) {
        e.grid->view()->setItemDelegateForColumn(
            e.grid->model()->columnOf(QStringLiteral("JianDingJieLun")),
            new ChoiceDelegate([] { return QStringList{S("合格"), S("不合格")}; }, e.grid));
    } else if (l == GuiHuan) {
        e.grid->view()->setItemDelegateForColumn(e.grid->model()->columnOf(QStringLiteral("GuiHuanRen")),
                                                 new ChoiceDelegate(&borrowerNames, e.grid));
    }
    e.grid->view()->installEventFilter(this);
    if (l == JianDing)
        e.grid->view()->viewport()->installEventFilter(this);

    // Context menu: export, a separator, add and delete (the use records: export only).
    e.menu = new QMenu(e.grid);
    e.menu->setObjectName(QStringLiteral("PopupMenu_") + name);
    const QString kind = S(d.kind);
    e.exportItem = e.menu->addAction(S("导出") + kind);
    e.exportItem->setObjectName(QStringLiteral("N_Export_") + name);
    connect(e.exportItem, &QAction::triggered, this, [this, l] { guard(m_window, [&] { exportList(l); }); });
    if (d.table) {
        e.menu->addSeparator();
        e.addItem = e.menu->addAction(S("新增") + kind);
        e.addItem->setObjectName(QStringLiteral("N_Add_") + name);
        e.deleteItem = e.menu->addAction(S("删除") + kind);
        e.deleteItem->setObjectName(QStringLiteral("N_Delete_") + name);
        connect(e.addItem, &QAction::triggered, this, [this, l] { guard(m_window, [&] { addRow(l); }); });
        connect(e.deleteItem, &QAction::triggered, this, [this, l] { guard(m_window, [&] { deleteRow(l); }); });
    }
    connect(e.menu, &QMenu::aboutToShow, this, [this, l] { updateMenu(l); });
    e.grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(e.grid->view(), &QWidget::customContextMenuRequested, this, [this, l](const QPoint &pos) {
        QTableView *v = grid(l)->view();
        menu(l)->popup(v->viewport()->mapToGlobal(pos));
    });
}

void InstrumentDetailLists::setUpHooks()
{
    for (Entry *e : std::as_const(m_lists)) {
        const List l = e->list;
        if (!def(l).table)
            continue;
        e->ds->beforePost = [this, l](DataSet &ds) { stampAndCheck(l, ds); };
    }

    // Defaults of new rows.
    auto flags = [](std::initializer_list<const char *> names) {
        return [list = QList<const char *>(names)](DataSet &ds) {
            for (const char *n : list)
                ds.setValue(QLatin1String(n), false);
        };
    };
    auto numbered = [this](const char *table) {
        return [this, table](DataSet &ds) {
            ds.setValue(QStringLiteral("IsNoGuiDang"), false);
            // The instrument's highest number plus one, 1 for its first row; drawn again when the
            // row is written.
            const int n = NextId(QStringLiteral("XuHao"), QLatin1String(table), QStringLiteral("SBBH"), m_key);
            ds.setValue(QStringLiteral("XuHao"), n);
            ds.setProperty(DrawnNumberProperty, n);
        };
    };
    // The number shown since the row was added is drawn again inside the inserting transaction,
    // with the table locked against other writers, so two users never give one instrument the same
    // number. A number the user typed stays.
    auto renumber = [this](const char *table) {
        return [this, table](DataSet &ds) {
            if (ds.state() != DataSet::Insert)
                return;
            const QVariant shown = ds.value(QStringLiteral("XuHao"));
            if (!shown.isNull() && shown != ds.property(DrawnNumberProperty))
                return;
            KeyNumbering::lockTable(QLatin1String(table), ds.database());
            const int n = NextId(QStringLiteral("XuHao"), QLatin1String(table), QStringLiteral("SBBH"),
                                 ds.value(QStringLiteral("SBBH")), ds.database());
            ds.setValue(QStringLiteral("XuHao"), n);
            ds.setProperty(DrawnNumberProperty, n);
        };
    };
    dataSet(JianDing)->onNewRecord = flags({"IsNoBiaoShiFaFang", "IsNoGuiDang", "IsNoJieGuoQueRen"});
    dataSet(FuJianJianDing)->onNewRecord = flags({"IsNoBiaoShiFaFang", "IsNoGuiDang", "IsNoJieGuoQueRen"});
    dataSet(WeiXiu)->onNewRecord = flags({"IsNoBiaoShiFaFang", "IsNoGuiDang"});
    dataSet(HeCha)->onNewRecord = flags({"IsNoJieGuoQueRen", "IsNoBiaoShiFaFang", "IsNoGuiDang"});
    dataSet(TingYong)->onNewRecord = flags({"IsNoPiFu", "IsNoGuiDang"});
    dataSet(BaoFei)->onNewRecord = flags({"IsNoPiFu", "IsNoGuiDang"});
    dataSet(SuiJiZiLiao)->onNewRecord = numbered("C_SuiJiZiLiao");
    dataSet(FuJian)->onNewRecord = numbered("C_FuJian");
    InstrumentInput::limitCycles(*dataSet(FuJian));
    dataSet(BaoYang)->onNewRecord = numbered("C_BaoYangJiLu");
    dataSet(SuiJiZiLiao)->beforeWrite = renumber("C_SuiJiZiLiao");
    dataSet(FuJian)->beforeWrite = renumber("C_FuJian");
    dataSet(BaoYang)->beforeWrite = renumber("C_BaoYangJiLu");

    // A saved repair record ends the instrument's repair requests, in the transaction of the save:
    // a repair that is not stored leaves them.
    dataSet(WeiXiu)->afterWrite = [](DataSet &ds) {
        Sql::execute(QStringLiteral("DELETE FROM T_BaoXiuJiLu WHERE SheBeiID = :SheBeiID"),
                     {{QStringLiteral(":SheBeiID"), ds.value(QStringLiteral("SBBH"))}}, ds.database());
    };

    // The accessory calibrations follow the current accessory; their input is posted first.
    DataSet *acc = dataSet(FuJian);
    acc->beforeScroll = [this](DataSet &) { dataSet(FuJianJianDing)->postIfEditing(); };
    acc->afterScroll = [this](DataSet &) { reopenAccessoryCalibrations(); };
    acc->afterPost = [this](DataSet &) { reopenAccessoryCalibrations(); };   // a new accessory has its key now
}

bool InstrumentDetailLists::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_accessorySplit && watched == m_accessoryPage) {
        const int h = m_accessorySplit->height();
        m_accessorySplit->setSizes({h / 2, h - h / 2});
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // The grid's own insert.
        for (Entry *e : std::as_const(m_lists)) {
            if (e->grid && watched == e->grid->view() && def(e->list).table) {
                const List l = e->list;
                guard(m_window, [&] { addRow(l); });
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && !m_lists.isEmpty() && m_lists[JianDing]->grid
        && watched == m_lists[JianDing]->grid->view()->viewport()) {
        const QModelIndex idx = grid(JianDing)->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        const QString field = idx.isValid() ? grid(JianDing)->model()->fieldAt(idx.column()) : QString();
        if (field.compare(QLatin1String("JianDingDanWei"), Qt::CaseInsensitive) == 0
            || field.compare(QLatin1String("CalFuJian"), Qt::CaseInsensitive) == 0) {
            calibrationDoubleClick(field);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Opening

int InstrumentDetailLists::shownList() const
{
    switch (m_tabs->currentIndex()) {
    case InstrumentDetailLists::PageJianDing: return JianDing;
    case InstrumentDetailLists::PageShiYong: return JieYong;
    case InstrumentDetailLists::PageWeiXiu: return WeiXiu;
    case InstrumentDetailLists::PageBaoYang: return BaoYang;
    case InstrumentDetailLists::PageHeCha: return HeCha;
    case InstrumentDetailLists::PageSuiJiZiLiao: return SuiJiZiLiao;
    case InstrumentDetailLists::PageFuJian: return FuJian;
    case InstrumentDetailLists::PageTingYong: return TingYong;
    case InstrumentDetailLists::PageBaoFei: return BaoFei;
    case InstrumentDetailLists::PageGuiHuan: return GuiHuan;
    default: return -1;
    }
}

void InstrumentDetailLists::refresh(int instrumentKey)
{
    if (m_lists.isEmpty())
        return;
    const bool sameInstrument = instrumentKey == m_key;
    m_key = instrumentKey;
    const int shown = shownList();
    for (Entry *e : std::as_const(m_lists)) {
        if (e->list == FuJianJianDing)
            continue;   // follows the accessories
        if (sameInstrument && e->list != shown && e->ds->isOpen())
            continue;
        if (e->ds->isOpen() && e->ds->isEditing() && e->owner == instrumentKey)
            continue;   // unsaved input of this instrument stays until it is posted
        reopen(e->list);
    }
}

void InstrumentDetailLists::reopen(List l)
{
    Entry &e = *m_lists[l];
    if (l == FuJianJianDing) {
        reopenAccessoryCalibrations();
        return;
    }
    if (l == JianDing)
        loadFileMarks();
    SqlParams params = {{QStringLiteral(":SBBH"), m_key}};
    if (l == GuiHuan)
        params.push_back({QStringLiteral(":JiLvType"), ReturnRecordType});
    e.owner = m_key;
    e.ds->requery(params);
}

void InstrumentDetailLists::reopenAccessoryCalibrations()
{
    DataSet *acc = dataSet(FuJian);
    DataSet *cal = dataSet(FuJianJianDing);
    const int key = acc->isOpen() && acc->recNo() >= 0 ? keyOf(acc->value(QStringLiteral("BianHao"))) : 0;
    if (cal->isOpen() && cal->isEditing() && m_lists[FuJianJianDing]->owner == key)
        return;   // unsaved input of this accessory stays until it is posted
    m_accessory = key;
    m_lists[FuJianJianDing]->owner = key;
    cal->requery({{QStringLiteral(":FJBH"), key > 0 ? key : -1}});
}

void InstrumentDetailLists::loadFileMarks()
{
    m_withFiles.clear();
    if (m_key <= 0)
        return;
    Sql q;
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT DISTINCT CatalogID FROM JianDingRiQi_File WHERE FileType = :FileType AND CatalogID IN "
                          "(SELECT BianHao FROM C_JianDingRiQi WHERE SBBH = :SBBH)"),
           {{QStringLiteral(":FileType"), int(CalibrationFileType)}, {QStringLiteral(":SBBH"), m_key}});
    while (q.next())
        m_withFiles.insert(q.value(0).toInt());
}

QString InstrumentDetailLists::attachmentText(const QVariant &calibrationKey) const
{
    const int k = keyOf(calibrationKey);
    return S("双击打开(") + S(k > 0 && m_withFiles.contains(k) ? "有" : "无") + QLatin1Char(')');
}

// ---------------------------------------------------------------------------------------------
// Saving

void InstrumentDetailLists::postAll()
{
    if (m_lists.isEmpty() || m_posting)
        return;
    struct Busy {
        bool &b;
        explicit Busy(bool &f) : b(f) { b = true; }
        ~Busy() { b = false; }
    } busy(m_posting);
    for (List l : PostOrder) {
        DataSet *ds = dataSet(l);
        if (ds->isOpen() && ds->isEditing())
            ds->post();
    }
}

bool InstrumentDetailLists::askSave()
{
    if (m_lists.isEmpty())
        return true;
    for (const CloseQuestion &q : CloseQuestions) {
        DataSet *ds = dataSet(q.list);
        if (!ds->isOpen() || !ds->isEditing())
            continue;
        if (m_mayEdit && ConfirmBox(S(q.text))) {
            guard(m_window, [&] { ds->post(); });
            // The user wants it kept: a refused save keeps the input, and the window with it.
            if (ds->isEditing())
                return false;
            continue;
        }
        // Not to be saved: dropped, so nothing writes it later.
        ds->cancel();
    }
    return true;
}

void InstrumentDetailLists::stampAndCheck(List l, DataSet &ds)
{
    if (ds.state() == DataSet::Insert) {
        // The owner of a new row; edited rows keep theirs.
        if (l == FuJianJianDing) {
            ds.setValue(QStringLiteral("FJBH"), m_accessory);
        } else {
            ds.setValue(QStringLiteral("SBBH"), m_lists[l]->owner);
            if (l == GuiHuan)
                ds.setValue(QStringLiteral("JiLvType"), ReturnRecordType);
        }
    }
    // Dates are stored as whole days, so that the day comparisons below see every record.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const DataSet::Field &f = ds.field(i);
        if (f.kind != FieldKind::Data || f.type != FieldType::DateTime)
            continue;
        if (ds.state() != DataSet::Insert && !ds.isFieldChanged(f.name))
            continue;
        const QDateTime dt = sqlDateTime(ds.value(i));
        if (dt.isValid() && dt.time() != QTime(0, 0))
            ds.setValue(i, QDateTime(dt.date(), QTime(0, 0)));
    }
    if (l == JianDing)
        checkCalibrationDate(ds);
}

// The calibration dates of an instrument rise strictly with the record key: a record lies after
// every earlier record's day and before every later record's day.
void InstrumentDetailLists::checkCalibrationDate(DataSet &ds)
{
    const QDateTime dt = sqlDateTime(ds.value(QStringLiteral("JianDingRiQi")));
    if (!dt.isValid())
        refuseCalibration(S("检定日期不能为空！"));
    const QDate day = dt.date();
    const int key = ds.state() == DataSet::Insert ? 0 : keyOf(ds.value(QStringLiteral("BianHao")));
    const QVariant owner = ds.value(QStringLiteral("SBBH"));

    SqlParams p = {{QStringLiteral(":SBBH"), owner}, {QStringLiteral(":Day"), QDateTime(day, QTime(0, 0))}};
    QString earlier = QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi WHERE SBBH = :SBBH AND JianDingRiQi >= :Day");
    if (key > 0) {
        earlier += QStringLiteral(" AND BianHao < :BianHao");
        p.push_back({QStringLiteral(":BianHao"), key});
    }
    if (Sql::scalar(earlier, p).toInt() > 0)
        refuseCalibration(S("当前检定日期不能小于等于之前的检定日期！"));
    if (key <= 0)
        return;
    // Any time on the day counts: the next day's start is the bound.
    const int later = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi WHERE SBBH = :SBBH "
                                                 "AND JianDingRiQi < :NextDay AND BianHao > :BianHao"),
                                  {{QStringLiteral(":SBBH"), owner},
                                   {QStringLiteral(":NextDay"), QDateTime(day.addDays(1), QTime(0, 0))},
                                   {QStringLiteral(":BianHao"), key}})
                          .toInt();
    if (later > 0)
        refuseCalibration(S("当前检定日期不能大于等于之后的检定日期！"));
}

void InstrumentDetailLists::refuseCalibration(const QString &text)
{
    ShowMessageForm(1, text);
    QTabWidget *tabs = m_tabs;
    if (tabs->currentIndex() != InstrumentDetailLists::PageJianDing) {
        // Only shown: a tab change would read the lists again and post them.
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(InstrumentDetailLists::PageJianDing);
        if (m_strip)
            m_strip->setVisible(m_mayEdit);
    }
    DataGrid *g = grid(JianDing);
    const int row = dataSet(JianDing)->recNo();
    if (row >= 0)
        g->view()->setCurrentIndex(g->model()->index(row, 0));
    g->view()->setFocus();
    throw SilentAbort();
}

// ---------------------------------------------------------------------------------------------
// Actions

void InstrumentDetailLists::addRow(List l)
{
    if (m_lists.isEmpty() || !m_mayEdit || !def(l).table)
        return;
    DataSet *ds = dataSet(l);
    if (l == FuJianJianDing) {
        DataSet *acc = dataSet(FuJian);
        acc->postIfEditing();
        const int key = acc->isOpen() && acc->recNo() >= 0 ? keyOf(acc->value(QStringLiteral("BianHao"))) : 0;
        if (key <= 0) {
            ShowMessageForm(1, S("请先输入附件数据！"));
            grid(FuJian)->view()->setFocus();
            return;
        }
        if (key != m_accessory || !ds->isOpen())
            reopenAccessoryCalibrations();
    } else {
        if (m_host->recordEditing())
            m_host->postRecord();   // the instrument first, with its checks
        const int key = m_host->currentKey();
        if (key <= 0) {
            ShowMessageForm(1, S("请先输入台帐数据！"));
            m_host->showField(QStringLiteral("SheBeiBianHao"));
            return;
        }
        if (key != m_key || !ds->isOpen() || m_lists[l]->owner != key) {
            m_key = key;
            reopen(l);
        }
    }
    ds->append();
    DataGrid *g = grid(l);
    g->view()->setCurrentIndex(g->model()->index(ds->recNo(), 0));
    g->view()->setFocus();
}

void InstrumentDetailLists::editRow(List l)
{
    DataSet *ds = dataSet(l);
    if (!m_mayEdit || !def(l).table || !ds || !ds->isOpen() || ds->isEmpty())
        return;
    ds->edit();
    grid(l)->view()->setFocus();
}

void InstrumentDetailLists::deleteRow(List l)
{
    DataSet *ds = dataSet(l);
    const Def &d = def(l);
    if (!m_mayEdit || !d.table || !ds || !ds->isOpen() || ds->isEmpty() || ds->recNo() < 0)
        return;
    if (!ConfirmBox(S(d.question)))
        return;
    if (ds->state() == DataSet::Insert) {
        ds->cancel();   // never stored
        return;
    }
    const int key = keyOf(ds->value(QStringLiteral("BianHao")));
    const int rows = ds->recordCount();
    try {
        Transaction t;
        if (l == JianDing) {
            AttachmentStore::deleteCalibrationFiles(key);   // its own files only
        } else if (l == FuJian) {
            DataSet *cal = dataSet(FuJianJianDing);
            if (cal->isEditing())
                cal->cancel();
            Sql::execute(QStringLiteral("DELETE FROM C_F_JianDingRiQi WHERE FJBH = :FJBH"), {{QStringLiteral(":FJBH"), key}});
        }
        ds->remove();
        t.commit();
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        try {
            WriteDailyLog(QString::fromUtf8(e.what()));
        } catch (...) {
        }
        ShowMessageForm(1, S("删除出错!"));
        // Nothing was deleted; a row the list let go before the rollback comes back.
        if (ds->recordCount() != rows)
            guard(m_window, [&] { reopen(l); });
        throw SilentAbort();
    }
    if (l == JianDing)
        m_withFiles.remove(key);
}

void InstrumentDetailLists::exportList(List l)
{
    DataGrid *g = grid(l);
    if (!g)
        return;
    const Def &d = def(l);
    const QString tab = m_tabs->tabText(d.page);
    for (const GridExport::RegisterTabExport &x : GridExport::instrumentRegisterTabs()) {
        if (x.tab != tab || x.lowerGrid != (l == FuJianJianDing))
            continue;
        const GridExport::Member m = GridExport::instrumentRegisterDetail(
            x.title, x.lastColumn, m_host->fieldText(QStringLiteral("SheBeiBianHao")),
            m_host->fieldText(QStringLiteral("SheBeiMingCheng")));
        // The export reads the rows of the model; the list's current row stays where it is.
        GridExport::run(*g, m, CurrentZhangHao(), m_window);
        return;
    }
}

void InstrumentDetailLists::calibrationDoubleClick(const QString &field)
{
    DataSet *ds = dataSet(JianDing);
    if (!ds || !ds->isOpen() || ds->isEmpty() || ds->recNo() < 0)
        return;
    try {
        if (field.compare(QLatin1String("JianDingDanWei"), Qt::CaseInsensitive) == 0) {
            if (!m_mayEdit)
                return;
            const QString body = ChooseJianDingDanWei(m_window);
            m_host->reloadLookup(QStringLiteral("ADOD_Lookup_JDDW"));
            if (body.isEmpty())
                return;
            if (!ds->isEditing())
                ds->edit();
            ds->setValue(QStringLiteral("JianDingDanWei"), body);
        } else {
            if (ds->isEditing() && m_mayEdit)
                ds->post();
            const int key = keyOf(ds->value(QStringLiteral("BianHao")));
            if (key <= 0)
                return;
            ShowAttachmentList(key, CalibrationFileType, S("检定记录附件"), m_window);
            loadFileMarks();
            grid(JianDing)->view()->viewport()->update();
        }
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        try {
            WriteDailyLog(QString::fromUtf8(e.what()));
        } catch (...) {
        }
        ShowWarning(S("选择出错！"));
    }
}

void InstrumentDetailLists::updateMenu(List l)
{
    Entry &e = *m_lists[l];
    if (l != JianDing && l != FuJianJianDing)
        return;
    const bool rows = e.ds->isOpen() && !e.ds->isEmpty();
    e.exportItem->setEnabled(rows);
    e.deleteItem->setEnabled(rows && m_mayEdit);
}

void InstrumentDetailLists::applyPrivileges(bool mayEdit)
{
    m_mayEdit = mayEdit;
    for (Entry *e : std::as_const(m_lists)) {
        const bool writable = def(e->list).table != nullptr;
        e->grid->setReadOnly(!writable || !mayEdit);
        if (e->addItem)
            e->addItem->setEnabled(mayEdit);
        if (e->deleteItem)
            e->deleteItem->setEnabled(mayEdit);
        if (!mayEdit && e->ds->isOpen() && e->ds->isEditing())
            e->ds->cancel();
    }
}
