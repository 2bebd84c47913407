/*
 * Runs the record lists kept under one instrument: calibration, use, repair, maintenance, checks,
 * accessories and the rest, each a grid on a tab. The Defs table describes the lists; build()
 * turns it into a DetailListSet, which holds the data, and a DetailGrids, which shows it, and adds
 * the rules that belong to single lists. Until build() has run, the accessors return null and the
 * actions do nothing. Afterwards refresh() follows the instrument, the strip buttons act on the
 * shown tab, and postAll() or askSave() store pending input. m_withFiles, read before the
 * calibrations open, feeds their attachment column.
 */
#include "equipment/InstrumentDetailLists.h"
#include "basicdata/Choose_Dictionary.h"
#include "common/DetailGrids.h"
#include "common/DetailListHost.h"
#include "common/DetailListSet.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/AttachedFiles.h"
#include "equipment/InstrumentExports.h"
#include "equipment/InstrumentInput.h"
#include "office/GridExport.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

namespace {

using Utf8::S;
using P = InstrumentDetailLists;

struct Column {
    // Field names are read as Latin-1 and captions through S, so a field must stay plain ASCII
    // while a caption may be Chinese.
    const char *field;
    const char *caption;
};

// One list as the register shows it: names, table, query, order, menu kind, questions, tab,
// columns and the yes/no columns a new row starts with as no.
struct Def {
    const char *name;        // DSet_<name>, DBG_<name>, PopupMenu_<name>
    const char *table;       // the table posts write to; nullptr: read only
    const char *sql;         // without ORDER BY
    const char *owner;       // the owner column (and parameter) of the rows
    const char *order;       // a column of the grid, "-" in front for descending
    const char *kind;        // the menus' "导出"/"新增"/"删除" + kind
    const char *question;    // delete question
    const char *save;        // close question
    int page;                // tab index in RzPC_List
    QList<Column> columns;
    QList<const char *> flags;
    // Handed on as DetailList::numbered; set for the lists that show a XuHao column and null for
    // the others.
    const char *numbered = nullptr;
};

// Shared by the instrument's and the accessories' calibrations. It must stand before Defs, which
// copies it during static initialisation in the order of this source. CalFuJian is no stored
// column: build() adds it to both data sets as a calculated field.
const QList<Column> CalibrationColumns = {
    {"JianDingRiQi", "检定日期"},  {"JianDingDanWei", "检定单位"},    {"JianDingJieGuo", "检定结果"},
    {"JianDingJieLun", "检定结论"}, {"JianDingFeiYong", "检定费(元)"}, {"ZhengShuBianHao", "检定证书编号"},
    {"JianDingRen", "检定/校准人"}, {"IsNoBiaoShiFaFang", "标识发放"}, {"CalFuJian", "附件"},
    {"BeiZhu", "备注"}};

// The return records are rows of the borrow and return table: their input is offered as the
// borrow records'.
const Def Defs[P::ListCount] = {
    {"JianDingJiLv", "C_JianDingRiQi", "SELECT * FROM C_JianDingRiQi WHERE SBBH = :SBBH", "SBBH", "-JianDingRiQi",
     "检定记录", "确定要删除当前检定记录吗?", "检定记录数据已更改，是/否保存？", P::PageJianDing, CalibrationColumns,
     {"IsNoBiaoShiFaFang", "IsNoGuiDang", "IsNoJieGuoQueRen"}},
    {"JieYongJiLv", nullptr, "SELECT * FROM v_ChuRuKuJiLu WHERE SBBH = :SBBH", "SBBH", "ChuRuKuJiLuID", "使用记录",
     nullptr, nullptr, P::PageShiYong,
     {{"LingYongRiQi", "使用日期"}, {"JieYongBuMen", "使用部门"}, {"JieYongRen", "使用人"},
      {"JieYongLinkmanTel", "联系电话"}, {"GuiHuanRiQi", "归还日期"}, {"GuiHuanRen", "归还人"},
      {"GuiHuanWeiZhi", "归还时状态"}, {"ZeRenRen", "责任人"}, {"BuMenFuZeRen", "负责人"}}, {}},
    {"WeiXiuJiLv", "C_WeiXiuJiLv", "SELECT * FROM C_WeiXiuJiLv WHERE SBBH = :SBBH", "SBBH", "BianHao", "维修记录",
     "确定要删除当前维修记录吗?", "维修记录数据已更改，是/否保存？", P::PageWeiXiu,
     {{"WeiXiuRiQi", "维修日期"}, {"SunHuaiYuanYin", "损坏原因"}, {"ShiYongBuMen", "使用部门"},
      {"ShiYongRen", "使用人"}, {"WeiXiuNeiRong", "维修项目"}, {"WeiXiuDanWei", "维修单位"},
      {"WeiXiuFeiYong", "维修费用(元)"}, {"WeiXiuJieGuo", "维修结果"}, {"WeiXiuCiShu", "维修次数"},
      {"BeiZhu", "备注"}},
     {"IsNoBiaoShiFaFang", "IsNoGuiDang"}},
    {"BaoYangJiLu", "C_BaoYangJiLu", "SELECT * FROM C_BaoYangJiLu WHERE SBBH = :SBBH", "SBBH", "XuHao", "保养记录",
     "确定要删除当前保养记录吗?", "保养记录数据已更改，是/否保存？", P::PageBaoYang,
     {{"XuHao", "序号"}, {"BaoYangRiQi", "保养日期"}, {"BaoYangNeiRong", "维护保养内容"},
      {"BaoYangRen", "维护保养人"}, {"YanShouRen", "验收人"}, {"BeiZhu", "备注"}},
     {"IsNoGuiDang"}, "XuHao"},
    {"HeChaJiLu", "C_HeChaJiLu", "SELECT * FROM C_HeChaJiLu WHERE SBBH = :SBBH", "SBBH", "BianHao", "核查记录",
     "确定要删除当前核查记录吗?", "检查记录数据已更改，是/否保存？", P::PageHeCha,
     {{"HeChaRiQi", "核查日期"}, {"HeChaDanWei", "核查部门"}, {"HeChaJieGuo", "核查结果"}, {"HeChaRen", "核查人"},
      {"IsNoJieGuoQueRen", "结果确认"}, {"IsNoGuiDang", "是否归档"}, {"BeiZhu", "备注"}},
     {"IsNoJieGuoQueRen", "IsNoBiaoShiFaFang", "IsNoGuiDang"}},
    {"SuiJiZiLiao", "C_SuiJiZiLiao", "SELECT * FROM C_SuiJiZiLiao WHERE SBBH = :SBBH", "SBBH", "XuHao", "随机资料",
     "确定要删除当前随机资料吗?", "随机资料数据已更改，是/否保存？", P::PageSuiJiZiLiao,
     {{"XuHao", "序号"}, {"sName", "名称"}, {"ShuLiang", "数量"}, {"IsNoGuiDang", "是否归档"}}, {"IsNoGuiDang"}, "XuHao"},
    {"FuJian", "C_FuJian", "SELECT * FROM C_FuJian WHERE SBBH = :SBBH", "SBBH", "XuHao", "主要附件",
     "确定要删除当前附件吗?", "主要附件数据已更改，是/否保存？", P::PageFuJian,
     {{"XuHao", "序号"}, {"sName", "名称"}, {"XingHao", "型号"}, {"ShuLiang", "数量"},
      {"ChuChangBianHao", "出厂编号"}, {"ChangJia", "生产厂家"}, {"JianDingZhouQi", "检定周期(月)"},
      {"IsNoGuiDang", "是否归档"}},
     {"IsNoGuiDang"}, "XuHao"},
    {"F_JianDingJiLv", "C_F_JianDingRiQi", "SELECT * FROM C_F_JianDingRiQi WHERE FJBH = :FJBH", "FJBH", "BianHao",
     "附件检定记录", "确定要删除当前附件检定记录吗?", "主要附件检定记录数据已更改，是/否保存？", P::PageFuJian,
     CalibrationColumns, {"IsNoBiaoShiFaFang", "IsNoGuiDang", "IsNoJieGuoQueRen"}},
    {"TingYongJiLv", "C_TingYongJiLv", "SELECT * FROM C_TingYongJiLv WHERE SBBH = :SBBH", "SBBH", "BianHao",
     "停用记录", "确定要删除当前停用记录吗?", "停用记录数据已更改，是/否保存？", P::PageTingYong,
     {{"ShenQingRiQi", "申请日期"}, {"ShenQingRen", "申请人"}, {"IsNoPiFu", "是否已批复"},
      {"TingYongRiQi", "停用日期"}, {"HuiFuShiYongRiQi", "恢复使用日期"}, {"BeiZhu", "备注"}},
     {"IsNoPiFu", "IsNoGuiDang"}},
    {"BaoFeiJiLv", "C_BaoFeiJiLv", "SELECT * FROM C_BaoFeiJiLv WHERE SBBH = :SBBH", "SBBH", "BianHao", "报废记录",
     "确定要删除当前报废记录吗?", "报废记录数据已更改，是/否保存？", P::PageBaoFei,
     {{"ShenQingRiQi", "申请报废日期"}, {"ShenQingRen", "申请人"}, {"IsNoPiFu", "是否已批复"},
      {"BaoFeiRiQi", "报废生效日期"}, {"IsNoGuiDang", "是否归档"}, {"BeiZhu", "备注"}},
     {"IsNoPiFu", "IsNoGuiDang"}},
    {"GuiHuanJiLv", "C_JieYongJiLv", "SELECT * FROM C_JieYongJiLv WHERE JiLvType = :JiLvType AND SBBH = :SBBH",
     "SBBH", "BianHao", "归还记录", "确定要删除当前归还记录吗?", "借用记录数据已更改，是/否保存？", P::PageGuiHuan,
     {{"GuiHuanRen", "归还人"}, {"GuiHuanRiQi", "归还日期"}, {"ZhuangTai", "归还状态"}, {"ShuLiang", "归还数量"},
      {"BeiZhu", "备注"}},
     {}},
};

// Return records are type 2 of the borrow and return table.
constexpr int ReturnRecordType = 2;

// The order of the save and of the close questions.
const QVector<int> SaveOrder = {P::JianDing, P::JieYong, P::GuiHuan, P::SuiJiZiLiao, P::WeiXiu, P::BaoYang,
                                P::HeCha, P::FuJian, P::FuJianJianDing, P::BaoFei, P::TingYong};

// Gives the names in key order for the drop-down of the returning person. Duplicates stay; NULL
// and empty texts are dropped, since NULL reads as an empty string.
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

// NULL, an invalid value and text that is no number all become 0, so callers test for a stored row
// with key > 0.
int keyOf(const QVariant &v) { return v.isNull() || !v.isValid() ? 0 : v.toInt(); }

// Dates are stored as whole days, so that the day comparisons of the calibrations see every record.
void wholeDays(DataSet &ds)
{
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const DataSet::Field &f = ds.field(i);
        if (f.kind != FieldKind::Data || f.type != FieldType::DateTime)
            continue;
        // A new row has all its date fields cut; an edited row only those the user changed. An old
        // record that still carries a time is therefore not altered by an edit of another field.
        if (ds.state() != DataSet::Insert && !ds.isFieldChanged(f.name))
            continue;
        const QDateTime dt = sqlDateTime(ds.value(i));
        // 2024-03-05 14:30 becomes 2024-03-05 00:00. A value already at midnight is not set again.
        if (dt.isValid() && dt.time() != QTime(0, 0))
            ds.setValue(i, QDateTime(dt.date(), QTime(0, 0)));
    }
}

}

// Only remembers the host and the tabs; the data sets and grids come with build().
InstrumentDetailLists::InstrumentDetailLists(DetailListHost *host, QTabWidget *tabs, QObject *parent)
    : QObject(parent), m_host(host), m_window(host->hostWidget()), m_tabs(tabs)
{
    setObjectName(QStringLiteral("InstrumentDetailLists"));
}

InstrumentDetailLists::~InstrumentDetailLists() = default;

DataSet *InstrumentDetailLists::dataSet(List l) const { return m_set ? m_set->dataSet(l) : nullptr; }
DataGrid *InstrumentDetailLists::grid(List l) const { return m_grids ? m_grids->grid(l) : nullptr; }
QMenu *InstrumentDetailLists::menu(List l) const { return m_grids ? m_grids->menu(l) : nullptr; }
// Three answers: -1 before build(), 0 when no stored instrument is set, otherwise its key.
int InstrumentDetailLists::instrumentKey() const { return m_set ? keyOf(m_set->recordKey()) : -1; }

QWidget *InstrumentDetailLists::pageOf(List l) const
{
    // Two lists can share a page: FuJian and FuJianJianDing both lead to PageFuJian.
    return m_tabs->widget(Defs[l].page);
}

void InstrumentDetailLists::build(const Strip &strip, bool mayEdit)
{
    // A later call only replaces the panel. The lists, the button wiring and m_mayEdit stay as
    // they were, and applyPrivileges is the way to change the right to edit.
    m_strip = strip.panel;
    if (m_set)
        return;
    m_mayEdit = mayEdit;

    DetailListSet::Description d;
    d.codeField = QStringLiteral("SheBeiBianHao");
    d.saveOrder = SaveOrder;
    // Defs is indexed by the List value and d.lists is filled in the same order, so
    // d.lists[GuiHuan] and the like below find their entry. A new list needs its Defs row at the
    // position of its List value.
    for (int l = 0; l < ListCount; ++l) {
        const Def &def = Defs[l];
        DetailList list;
        list.name = QString::fromLatin1(def.name);
        list.caption = S(def.kind);
        list.table = def.table ? QString::fromLatin1(def.table) : QString();
        list.select = QString::fromLatin1(def.sql);
        list.ownerColumn = QString::fromLatin1(def.owner);
        list.order = QString::fromLatin1(def.order);
        // The use records are keyed by ChuRuKuJiLuID; the other lists leave the key as DetailList
        // sets it.
        if (l == JieYong)
            list.key = QStringLiteral("ChuRuKuJiLuID");
        list.deleteQuestion = def.question ? S(def.question) : QString();
        list.saveQuestion = def.save ? S(def.save) : QString();
        for (const char *f : def.flags)
            list.defaults.push_back({QLatin1String(f), false});
        if (def.numbered)
            list.numbered = QLatin1String(def.numbered);
        // The type follows from the name: GuiHuanRiQi ends in "RiQi" and becomes a DateTime field.
        // wholeDays picks its fields by that type, so a date column named otherwise needs its type
        // added here.
        for (const Column &c : def.columns)
            if (QLatin1String(c.field).endsWith(QLatin1String("RiQi")))
                list.types.push_back({QLatin1String(c.field), FieldType::DateTime});
        // Read-only lists get no check. The accessories' calibrations have their times cut like
        // the other lists, but the rule of rising dates is applied to the instrument's own
        // calibrations alone.
        if (def.table)
            list.check = [this, l](DataSet &ds) {
                wholeDays(ds);
                if (l == JianDing)
                    checkCalibration(ds);
            };
        d.lists.push_back(list);
    }
    // Goes with the JiLvType condition in this list's query, which would otherwise lack its value.
    d.lists[GuiHuan].fixed = {{QStringLiteral("JiLvType"), ReturnRecordType}};
    // These rows hang on an accessory through FJBH and not on the instrument, so their owner is
    // the row of the FuJian list.
    d.lists[FuJianJianDing].ownerList = FuJian;
    d.lists[FuJianJianDing].noOwnerText = S("请先输入附件数据！");
    // A calibration record's own files go with it.
    d.lists[JianDing].dependents = {{QStringLiteral("JianDingRiQi_File"), QStringLiteral("CatalogID"),
                                     {{QStringLiteral("FileType"), int(CalibrationFileType)}}}};
    // The marks must be there before the rows are, because the attachment column looks them up in
    // m_withFiles while it is calculated.
    d.lists[JianDing].beforeOpen = [this] { loadFileMarks(); };

    DetailListSet::Host h;
    // A host key of 0 or less is passed on as an invalid QVariant, which instrumentKey() later
    // turns into 0.
    h.recordKey = [this] { return m_host->currentKey() > 0 ? QVariant(m_host->currentKey()) : QVariant(); };
    h.recordEditing = [this] { return m_host->recordEditing(); };
    h.postRecord = [this] { m_host->postRecord(); };
    h.showField = [this](const QString &column) { m_host->showField(column); };
    // Reads the member at the time of the call, so a later applyPrivileges takes effect without
    // building again.
    h.mayEdit = [this] { return m_mayEdit; };
    // From here on dataSet() returns the lists; the calculated fields and hooks below depend on
    // that. d and h are moved from and must not be read again.
    m_set = new DetailListSet(std::move(d), std::move(h), this);

    // The text is worked out per row from the record key, so it is not stored with the
    // calibration.
    dataSet(JianDing)->addCalcField(QStringLiteral("CalFuJian"), S("附件"), [this](const DataSet &ds, int row) -> QVariant {
        return attachmentText(ds.valueAt(row, QStringLiteral("BianHao")));
    }, FieldType::String);
    // The column is there (and exported) without a value; the grid does not show it.
    dataSet(FuJianJianDing)->addCalcField(QStringLiteral("CalFuJian"), S("附件"), [](const DataSet &, int) { return QVariant(); },
                                          FieldType::String);
    InstrumentInput::limitCycles(*dataSet(FuJian));
    // A saved repair record ends the instrument's repair requests, in the transaction of the save:
    // a repair that is not stored leaves them.
    dataSet(WeiXiu)->afterWrite = [](DataSet &ds) {
        // ds.database() puts the delete on the connection that carries the save. SBBH holds the
        // instrument's key, the same value the requests keep in SheBeiID.
        Sql::execute(QStringLiteral("DELETE FROM T_BaoXiuJiLu WHERE SheBeiID = :SheBeiID"),
                     {{QStringLiteral(":SheBeiID"), ds.value(QStringLiteral("SBBH"))}}, ds.database());
    };

    // 主要附件: the accessories above, their calibrations below, half the tab each.
    QWidget *accessoryPage = pageOf(FuJian);
    m_accessoryPage = accessoryPage;
    m_accessorySplit = new QSplitter(Qt::Vertical, accessoryPage);
    m_accessorySplit->setObjectName(QStringLiteral("Splitter_FuJian"));
    // Neither grid can be dragged down to nothing.
    m_accessorySplit->setChildrenCollapsible(false);
    accessoryPage->layout()->addWidget(m_accessorySplit);
    // The filter sees the page's resizes and halves the splitter again. It is active before
    // m_grids exists, so eventFilter has to test what it uses.
    accessoryPage->installEventFilter(this);

    m_grids = new DetailGrids(m_set, m_window, this);
    m_grids->onExport = [this](int l) { exportList(List(l)); };
    for (int l = 0; l < ListCount; ++l) {
        const Def &def = Defs[l];
        const QString name = QString::fromLatin1(def.name);
        const QString kind = S(def.kind);
        DetailGrid g;
        g.grid = QStringLiteral("DBG_") + name;
        for (const Column &c : def.columns)
            g.columns.push_back({QLatin1String(c.field), S(c.caption)});
        if (l == FuJianJianDing)
            g.hidden = {QStringLiteral("CalFuJian")};
        // Context menu: export, a separator, add and delete (the use records: export only).
        g.menu = QStringLiteral("PopupMenu_") + name;
        g.items = {{DetailGrid::Item::Export, QStringLiteral("N_Export_") + name, S("导出") + kind}};
        if (def.table)
            g.items += {{DetailGrid::Item::Separator, {}, {}},
                        {DetailGrid::Item::Add, QStringLiteral("N_Add_") + name, S("新增") + kind},
                        {DetailGrid::Item::Delete, QStringLiteral("N_Delete_") + name, S("删除") + kind}};
        g.itemsFollowRows = l == JianDing || l == FuJianJianDing;
        // Drop-down lists: the calibration conclusion, the returning person.
        if (l == JianDing || l == FuJianJianDing)
            g.choices = {{QStringLiteral("JianDingJieLun"), [] { return QStringList{S("合格"), S("不合格")}; }}};
        else if (l == GuiHuan)
            g.choices = {{QStringLiteral("GuiHuanRen"), &borrowerNames}};
        const bool split = l == FuJian || l == FuJianJianDing;
        // The two accessory grids are created inside the splitter, the others directly on their
        // page.
        DataGrid *grid = m_grids->build(l, g, split ? static_cast<QWidget *>(m_accessorySplit) : pageOf(List(l)));
        // A splitter stacks its widgets in the order they are added. FuJian comes before
        // FuJianJianDing in the loop, and that is what puts the accessories on top.
        if (split)
            m_accessorySplit->addWidget(grid);
        else
            pageOf(List(l))->layout()->addWidget(grid);
    }
    // Mouse events of an item view arrive at its viewport, so a filter on the grid or the view
    // would not see the double click.
    grid(JianDing)->view()->viewport()->installEventFilter(this);

    // The detail strip works on the shown tab.
    auto wire = [this](QPushButton *b, void (InstrumentDetailLists::*action)(List)) {
        // A strip may come without some of its buttons.
        if (!b)
            return;
        connectGuarded(m_window, b, [this, action] {
            // The tab is looked up at the click and not when wiring. On a tab without a list the
            // result is -1 and the click does nothing.
            const int l = shownList();
            if (l >= 0)
                (this->*action)(List(l));
        });
    };
    wire(strip.add, &InstrumentDetailLists::addRow);
    wire(strip.edit, &InstrumentDetailLists::editRow);
    wire(strip.remove, &InstrumentDetailLists::deleteRow);
    wire(strip.exportList, &InstrumentDetailLists::exportList);

    // Comes last, because the rights are applied to grids that must all exist by now.
    applyPrivileges(mayEdit);
}

bool InstrumentDetailLists::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_accessorySplit && watched == m_accessoryPage) {
        const int h = m_accessorySplit->height();
        // The second part takes the rest, so an odd height loses no pixel: 401 gives 200 and 201.
        // A division the user dragged is reset by the next resize of the page.
        m_accessorySplit->setSizes({h / 2, h - h / 2});
        // The page still has to handle its own resize, so the event is passed on.
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && grid(JianDing) && watched == grid(JianDing)->view()->viewport()) {
        const QModelIndex idx = grid(JianDing)->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // A double click below the last row or beside the columns has no valid index; the field
        // stays empty and matches neither name.
        const QString field = idx.isValid() ? grid(JianDing)->model()->fieldAt(idx.column()) : QString();
        if (field.compare(QLatin1String("JianDingDanWei"), Qt::CaseInsensitive) == 0
            || field.compare(QLatin1String("CalFuJian"), Qt::CaseInsensitive) == 0) {
            calibrationDoubleClick(field);
            // Keeps the double click from the view, which would otherwise act on it too. Other
            // columns fall through to the normal handling.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Opening and saving

int InstrumentDetailLists::shownList() const
{
    // The accessory tab stands for FuJian; its lower list, FuJianJianDing, is never returned. Code
    // that means the calibrations of an accessory has to name that list itself.
    switch (m_tabs->currentIndex()) {
    case PageJianDing: return JianDing;
    case PageShiYong: return JieYong;
    case PageWeiXiu: return WeiXiu;
    case PageBaoYang: return BaoYang;
    case PageHeCha: return HeCha;
    case PageSuiJiZiLiao: return SuiJiZiLiao;
    case PageFuJian: return FuJian;
    case PageTingYong: return TingYong;
    case PageBaoFei: return BaoFei;
    case PageGuiHuan: return GuiHuan;
    default: return -1;
    }
}

void InstrumentDetailLists::refresh(int instrumentKey)
{
    if (!m_set)
        return;
    // Only the shown tab's lists are read again for the instrument already shown; none is shown
    // on 备注 and 设备图片.
    const int shown = shownList();
    m_set->refresh(instrumentKey, shown);
}

void InstrumentDetailLists::loadFileMarks()
{
    // Cleared before the key is tested, so the marks of the previous instrument do not linger when
    // none is set.
    m_withFiles.clear();
    const int key = instrumentKey();
    if (key <= 0)
        return;
    Sql q;
    q.setForwardOnly(true);
    // One query fetches the marks for all calibrations of the instrument, so the attachment column
    // needs no query per row.
    q.exec(QStringLiteral("SELECT DISTINCT CatalogID FROM JianDingRiQi_File WHERE FileType = :FileType AND CatalogID IN "
                          "(SELECT BianHao FROM C_JianDingRiQi WHERE SBBH = :SBBH)"),
           {{QStringLiteral(":FileType"), int(CalibrationFileType)}, {QStringLiteral(":SBBH"), key}});
    while (q.next())
        m_withFiles.insert(q.value(0).toInt());
}

QString InstrumentDetailLists::attachmentText(const QVariant &calibrationKey) const
{
    const int k = keyOf(calibrationKey);
    // With 17 in m_withFiles, key 17 reads "双击打开(有)". A new row has key 0 and reads "双击打开(无)".
    return S("双击打开(") + S(k > 0 && m_withFiles.contains(k) ? "有" : "无") + QLatin1Char(')');
}

void InstrumentDetailLists::postAll()
{
    // An exception from a refused post goes on to the caller here, whereas askSave catches it with
    // guard.
    if (m_set)
        m_set->postAll();
}

bool InstrumentDetailLists::askSave()
{
    // Before build() there is no input to lose, so the window may close.
    if (!m_set)
        return true;
    // A refused or failed save keeps the input, and the window with it.
    bool saved = false;
    // If the save throws, the assignment does not happen and saved keeps its false.
    guard(m_window, [&] { saved = m_set->askSave(); });
    return saved;
}

// The calibration dates of an instrument rise strictly with the record key: a record lies after
// every earlier record's day and before every later record's day.
void InstrumentDetailLists::checkCalibration(DataSet &ds)
{
    const QDateTime dt = sqlDateTime(ds.value(QStringLiteral("JianDingRiQi")));
    // refuseCalibration does not return, so the lines below can count on a valid date.
    if (!dt.isValid())
        refuseCalibration(S("检定日期不能为空！"));
    const QDate day = dt.date();
    // A new record has no key yet. 0 stands for that, and it is then compared with all stored
    // records of the instrument.
    const int key = ds.state() == DataSet::Insert ? 0 : keyOf(ds.value(QStringLiteral("BianHao")));
    const QVariant owner = ds.value(QStringLiteral("SBBH"));

    SqlParams p = {{QStringLiteral(":SBBH"), owner}, {QStringLiteral(":Day"), QDateTime(day, QTime(0, 0))}};
    // The same day is refused too. With key 10 stored on 2024-03-05, key 12 may take 2024-03-06
    // but not 2024-03-05. Records without a date are not counted, as a comparison with NULL is
    // never true.
    QString earlier = QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi WHERE SBBH = :SBBH AND JianDingRiQi >= :Day");
    if (key > 0) {
        // Restricts an edited record to those before it; this also keeps it from being counted
        // against its own stored date.
        earlier += QStringLiteral(" AND BianHao < :BianHao");
        p.push_back({QStringLiteral(":BianHao"), key});
    }
    if (Sql::scalar(earlier, p).toInt() > 0)
        refuseCalibration(S("当前检定日期不能小于等于之前的检定日期！"));
    // A new record is the latest of its instrument, so there is nothing after it to compare with.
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

// Tells the reason, brings the refused calibration into view and always ends by throwing, so the
// post that ran the check does not go on.
void InstrumentDetailLists::refuseCalibration(const QString &text)
{
    ShowMessageForm(1, text);
    QTabWidget *tabs = m_tabs;
    if (tabs->currentIndex() != PageJianDing) {
        // Only shown: a tab change would read the lists again and post them.
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(PageJianDing);
        // With the tab signals blocked nobody else hears of the change, so the strip is shown from
        // here, and only to users who may edit.
        if (m_strip)
            m_strip->setVisible(m_mayEdit);
    }
    DataGrid *g = grid(JianDing);
    const int row = dataSet(JianDing)->recNo();
    // recNo() is negative when there is no current row; then only the focus moves.
    if (row >= 0)
        g->view()->setCurrentIndex(g->model()->index(row, 0));
    g->view()->setFocus();
    // The user has already read the reason. calibrationDoubleClick catches this type without a
    // second message.
    throw SilentAbort();
}

// ---------------------------------------------------------------------------------------------
// Actions

void InstrumentDetailLists::addRow(List l)
{
    if (m_grids)
        m_grids->addRow(l);
}

void InstrumentDetailLists::editRow(List l)
{
    if (m_grids)
        m_grids->editRow(l);
}

void InstrumentDetailLists::deleteRow(List l)
{
    if (m_grids)
        m_grids->deleteRow(l);
}

void InstrumentDetailLists::exportList(List l)
{
    DataGrid *g = grid(l);
    if (!g)
        return;
    // The export is found by the visible caption of the tab. A caption changed on the tab but not
    // in InstrumentExports::tabs() matches no entry, and the export then ends without output.
    const QString tab = m_tabs->tabText(Defs[l].page);
    for (const InstrumentExports::Tab &x : InstrumentExports::tabs()) {
        // The accessory tab has two exports under one caption; lowerGrid tells the accessories
        // from their calibrations.
        if (x.tab != tab || x.lowerGrid != (l == FuJianJianDing))
            continue;
        const GridExport::Member m = InstrumentExports::detail(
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
    // Both actions below work on the current row, so without one there is nothing to do.
    if (!ds || !ds->isOpen() || ds->isEmpty() || ds->recNo() < 0)
        return;
    try {
        if (field.compare(QLatin1String("JianDingDanWei"), Qt::CaseInsensitive) == 0) {
            // Choosing a calibration body changes the record and needs the right to edit. The
            // attachment list in the other branch opens without it.
            if (!m_mayEdit)
                return;
            const QString body = ChooseJianDingDanWei(m_window);
            // Done before the test for an empty choice, so the lookup is fresh even when the user
            // picked nothing.
            m_host->reloadLookup(QStringLiteral("ADOD_Lookup_JDDW"));
            if (body.isEmpty())
                return;
            // Editing starts only once a body is chosen, so a cancelled choice leaves the row
            // unmarked. The new value stays as pending input and is not posted here.
            if (!ds->isEditing())
                ds->edit();
            ds->setValue(QStringLiteral("JianDingDanWei"), body);
        } else {
            // Files are attached by record key, which a new row does not have until it is stored.
            // The post also runs checkCalibration, whose refusal lands in the SilentAbort handler
            // below.
            if (ds->isEditing() && m_mayEdit)
                ds->post();
            const int key = keyOf(ds->value(QStringLiteral("BianHao")));
            if (key <= 0)
                return;
            ShowAttachmentList(key, CalibrationFileType, S("检定记录附件"), m_window);
            // Files may have been added or removed in the dialog. The column text depends on
            // m_withFiles and not on the row's data, so the marks are read again and the viewport
            // is repainted by hand.
            loadFileMarks();
            grid(JianDing)->view()->viewport()->update();
        }
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        // The details go to the daily log; the user gets a general text.
        WriteDailyLogQuietly(QString::fromUtf8(e.what()));
        ShowWarning(S("选择出错！"));
    }
}

void InstrumentDetailLists::applyPrivileges(bool mayEdit)
{
    // Stored first, since the data side reads m_mayEdit through its host callback while
    // DetailGrids gets the value as an argument. Before build() only the member changes.
    m_mayEdit = mayEdit;
    if (m_grids)
        m_grids->applyPrivileges(mayEdit);
}
