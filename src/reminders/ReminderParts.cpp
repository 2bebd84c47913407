/*
 * Supplies the shared pieces of the reminder windows and the expiry window built from them.
 * ExpiryWindow turns an Expiry description into a two-tab query window: the first tab looks N days
 * ahead, the second lists what has already expired. N comes from a settings table through
 * readWakeDays, and expiryStatement turns it into SQL for the current tab. The row delegate asks
 * for the colour scheme while painting, so colours follow the tab as well.
 */
#include "reminders/ReminderParts.h"
#include "common/Base_Frm.h"
#include "common/Guard.h"
#include "common/WindowOpeners.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "reminders/Sys_WakenConfig_Frm.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>

namespace Reminders {

// Values are in blue-green-red order: 0x00FFFF is yellow, 0x80FFFF a light yellow and 0x8080FF a
// light red. Fifteen is tested first, so its rows keep their colour even when selected.
QColor background(Scheme s, bool selected)
{
    if (s == Scheme::Fifteen)
        return TBase_Form::colorFromBgr(0x00FFFF);
    if (selected)
        return TBase_Form::colorFromBgr(0x808000);
    return TBase_Form::colorFromBgr(s == Scheme::Ahead ? 0x80FFFF : 0x8080FF);
}

// White is used just where background gives the dark selection colour. Both functions must treat
// Fifteen alike, or its selected row would show white on yellow.
QColor textColour(Scheme s, bool selected)
{
    return selected && s != Scheme::Fifteen ? QColor(Qt::white) : QColor(Qt::black);
}

namespace {

class RowColourDelegate : public QStyledItemDelegate {
public:
    // Takes a function instead of a fixed scheme, so one delegate serves both tabs; it is called
    // for each cell painted and should stay cheap.
    RowColourDelegate(std::function<Scheme()> scheme, QObject *parent)
        : QStyledItemDelegate(parent), m_scheme(std::move(scheme)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const Scheme s = m_scheme();
        // The whole current row is marked, whichever cell holds the focus.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        // Without an item view in the option there is no current row to compare with, and the
        // selection state of the cell decides.
        const bool selected = view ? view->currentIndex().row() == index.row() : bool(o.state & QStyle::State_Selected);
        const QColor bg = background(s, selected);
        const QColor fg = textColour(s, selected);
        // With the flag left on, the style would draw its own highlight over the colours set here.
        o.state &= ~QStyle::State_Selected;
        o.backgroundBrush = bg;
        o.palette.setColor(QPalette::Text, fg);
        o.palette.setColor(QPalette::WindowText, fg);
        painter->fillRect(o.rect, bg);
        const QWidget *w = o.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    }

private:
    std::function<Scheme()> m_scheme;
};

}

QAbstractItemDelegate *rowColourDelegate(std::function<Scheme()> scheme, QObject *parent)
{
    return new RowColourDelegate(std::move(scheme), parent);
}

// Layout shared by the exports; the title and the number of columns vary, the latter setting how
// far the borders reach.
GridExport::Member exportMember(const QString &title, int columns)
{
    GridExport::Member m;
    m.title = title;
    m.titleColumn = 3;
    m.titleFont = {QStringLiteral("宋体"), 18, false};
    m.typing = GridExport::Typing::Text;   // every cell as text
    m.borderLastColumn = columns;
    m.footerRow = 2;
    m.dateLabel = QStringLiteral("打印日期：");
    m.dateColumn = 4;
    m.dateFormat = QStringLiteral("yyyy-M-d");
    return m;
}

const Setting &instrumentSetting()
{
    static const Setting s{QStringLiteral("S_WakenConfig"), QStringLiteral("TSys_WakenConfig_Form")};
    return s;
}

const Setting &standardSetting()
{
    static const Setting s{QStringLiteral("S_BiaoZhunWakenConfig"), QStringLiteral("TSys_BiaoZhunWakenConfig_Form")};
    return s;
}

const Setting &certificateSetting()
{
    static const Setting s{QStringLiteral("S_ZhengShuWakenConfig"), QStringLiteral("TSys_ZhengShuWakenConfig_Form")};
    return s;
}

// Returns nullopt for a missing row as well as for a NULL value, so callers can tell "not set"
// from a stored 0. With several rows the one with the lowest ID counts.
std::optional<int> readWakeDays(const Setting &s)
{
    // The table is one of the three settings above, never a typed name.
    Sql q;
    q.exec(QStringLiteral("SELECT WakeDays FROM %1 ORDER BY ID LIMIT 1").arg(s.table));
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toInt();
}

// A days value of 0 selects what expired before today; other values select a span starting today.
// With today 1 March and days 30, the span runs from 1 March up to but not including 1 April, so
// 31 March is still in.
QueryWindow::Statement expiryStatement(const Expiry &e, int days, const QDate &today)
{
    QStringList cols = e.hidden;
    for (const QueryWindow::Column &c : e.columns)
        cols << QString::fromLatin1(c.field);
    QueryWindow::Statement s;
    s.sql = QStringLiteral("SELECT %1 FROM %2 ").arg(cols.join(QStringLiteral(", ")), e.table);
    if (days != 0) {
        // Whole days: an expiry stored with a time on the last day is still in.
        s.sql += QStringLiteral("WHERE YouXiaoRiQi >= :YouXiaoRiQi1 AND YouXiaoRiQi < :YouXiaoRiQi");
        // Widened before adding 1, so the largest int cannot overflow.
        s.params = {{QStringLiteral(":YouXiaoRiQi1"), today}, {QStringLiteral(":YouXiaoRiQi"), today.addDays(qint64(days) + 1)}};
    } else {
        s.sql += QStringLiteral("WHERE YouXiaoRiQi < :YouXiaoRiQi");
        s.params = {{QStringLiteral(":YouXiaoRiQi"), today}};
    }
    return s;
}

ExpiryWindow::ExpiryWindow(Expiry e, QWidget *parent) : QueryWindow(parent), m_e(std::move(e))
{
    // Must come before build and the tab title, since both the statement and the title use
    // m_wakeDays.
    readSetting();
    Description d;
    d.className = m_e.className;
    d.caption = m_e.caption;
    d.minimumSize = QSize(800, 600);
    d.buttonBar = true;
    d.buttons = {{"RzBitBtn_Excel", "导出Excel", Action::Export},
                 {"btnSearch", "重新检索", Action::Search},
                 {"RzBitBtn_Config", "提醒配置", Action::Own, {}, {}, [this] { configure(); }, true}};
    d.tabs = Tabs{QStringLiteral("RzTab_Check"), {QString(), m_e.secondTab}};
    // Evaluated anew for each search, so the days follow the tab that is current then. They are
    // also passed on through m_e.wakeDays when that is set.
    d.statement = [this](const Values &) {
        m_days = daysOfTab();
        if (m_e.wakeDays)
            *m_e.wakeDays = m_days;
        return expiryStatement(m_e, m_days);
    };
    Result &r = d.result;
    r.dataSet = QStringLiteral("ADOQ_WakenInfo");
    r.grid = QStringLiteral("DBG_WakenInfo");
    r.key = m_e.keyColumn;
    r.columns = m_e.columns;
    for (Column &c : r.columns) {
        c.sortKey = QString::fromLatin1(c.field);   // every title sorts
        if (c.width == 0)
            c.width = 120;
    }
    // The label and the count take one column each, so a grid with fewer than two columns gets no
    // footer.
    if (r.columns.size() >= 2) {
        Column &first = r.columns[0];
        first.footer = DataGrid::FooterKind::Text;
        first.footerText = QStringLiteral("合 计");
        first.footerAlignment = Qt::AlignCenter;
        Column &second = r.columns[1];
        second.footer = DataGrid::FooterKind::Count;
        second.footerFormat = [](double v) { return QString::number(qlonglong(v)) + QStringLiteral(" 条记录"); };
    }
    for (const char *f : {"YouXiaoRiQi", "FaZhengRiQi", "HuanZhengRiQi"}) {
        r.dateTimes << QString::fromLatin1(f);
        r.datesShown.push_back({QString::fromLatin1(f), QStringLiteral("yyyy-MM-dd")});
    }
    r.order = QStringLiteral("YouXiaoRiQi");
    r.sorting = Sorting::Requery;
    const QString opener = m_e.opener;
    d.open = Open{[opener](const TParaPack &pack) { WindowOpeners::open(opener, pack); }, m_e.keyColumn,
                  QStringLiteral("CatalogID"), {}, {}, false};
    // The title is read at export time and so names the tab being exported, including its current
    // N.
    d.exportMember = [this] {
        return exportMember(tabs()->tabText(tabs()->currentIndex()), int(m_e.columns.size()));
    };
    build(std::move(d));
    // The tab bar exists only after build, so the title is filled in here. With 30 days it begins
    // 未来30天内到期; without a setting the number is left out.
    tabs()->setTabText(0, QStringLiteral("未来%1天内到期%2")
                              .arg(m_wakeDays ? QString::number(*m_wakeDays) : QString(), m_e.firstTabWord));
    QTableView *view = grid()->view();
    view->setItemDelegate(rowColourDelegate(
        [this] { return tabs()->currentIndex() == 0 ? Scheme::Ahead : Scheme::Overdue; }, view));
    // The delegate colours the whole current row, so a move must repaint the old and the new row
    // in full, not just the two cells involved.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view->viewport(), qOverload<>(&QWidget::update));
}

QTabBar *ExpiryWindow::tabs() const
{
    return tabBar();
}

void ExpiryWindow::readSetting()
{
    m_wakeDays = readWakeDays(m_e.setting);
}

// The second tab always gives 0, which expiryStatement reads as "already expired".
int ExpiryWindow::daysOfTab() const
{
    // No settings row: N is 0, as an empty setting reads.
    return tabs()->currentIndex() == 0 ? m_wakeDays.value_or(0) : 0;
}

// The setting is read again after the dialog, and title and list are both renewed from it; leaving
// one out would show an N that does not match the rows.
void ExpiryWindow::configure()
{
    ShowWakenConfig(this, m_e.setting);
    readSetting();
    tabs()->setTabText(0, QStringLiteral("未来%1天内到期%2")
                              .arg(m_wakeDays ? QString::number(*m_wakeDays) : QString(), m_e.firstTabWord));
    search();
}

}
