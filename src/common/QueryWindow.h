#pragma once
#include "common/Base_Frm.h"
#include "common/ParaPack.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "office/GridExport.h"
#include "office/ReportRenderer.h"
#include "widgets/DataGrid.h"
#include <QDate>
#include <QHash>
#include <QPair>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class DataSetModel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QTabBar;
class QVBoxLayout;
class NullableDateEdit;

// A query window made from one description: a panel of criteria and buttons, the result in a
// read-only grid with its totals on the bottom line, the way from a row to its register, the
// export and the prints. The window derives from it, fills a Description and calls build();
// its SQL comes from the window's widget-free query module through `statement`. The shape:
//
//   d.criteria = {{"仪器状态", "cxLCB_SBZT", Kind::Lookup, "SheBeiZhuangTai", listSql, {0, 0}},
//                 {"检定日期", "CB_JianDingRiQi", Kind::Period, "JianDingRiQi", {}, {0, 3}, {},
//                  "DTP_JianDingRiQi_Start", "DTP_JianDingRiQi_End"}, ...};
//   d.buttons = {{"RzBt_Query", "执行查询", Action::Search}, {"RzBt_Excel", "导出Excel", Action::Export},
//                {"RzBt_PrintYiQi", "打印仪器", Action::Print, {columns, [this] { return report(); }}}};
//   d.statement = [](const Values &v) { return Statement{sql, params, rowSqlForOrder}; };
//   d.result = {"ADOQ_YiQiSheBei", "DBGridEh_YQ_Query", "BianHao", {{"SheBeiBianHao", "统一编号", 100,
//               "SheBeiBianHao"}, ...}, date and money fields, lookup and calculated fields, counted
//               sums, display formats, "SheBeiBianHao", Sorting::Resort};
//   d.totals = {{"仪器数量统计：", "Ed_Count", TotalOf::Count, {}, "台"}, ...};
//   d.open = {opener, "BianHao", "CatalogID", "N_GoToTaiZhang", "转到仪器仪表台帐"};
//   d.exportMember = [this] { return member; };
//
// What the frame does once: the boxes and their lists (read when the window is first shown),
// check boxes enabling what they govern, the search (a date being typed taken first) with the
// count and sums, title clicks on the whitelisted columns, the double-click and context menu to
// the register, the export and the prints (the grid's current row kept).
class QueryWindow : public TBase_Form {
    Q_OBJECT
public:
    // Text: a text box, its value the text as typed. Lookup: a box listing a dictionary that takes
    // typed text too; its value the text and, over a list of (key, name), the key of the entry the
    // trimmed text names. Choice: a check box before a list to choose from, enabled while ticked;
    // its value the chosen entry's key while ticked. Period: a check box before two date boxes
    // (from ～ to), enabled while ticked, starting at today. Date: one date box, starting at
    // today; its value in `from`.
    enum class Kind { Text, Lookup, Choice, Period, Date };
    // A cell of the panel: a row and a column of (caption, box) pairs.
    struct Place {
        int row = 0;
        int column = 0;
    };
    struct Criterion {
        QString caption;      // the label before the box, or the check box's text
        QString objectName;   // the box; Choice and Period: the check box
        Kind kind = Kind::Text;
        QString column;       // the name its value goes by in Values
        QString lookup{};     // Lookup, Choice: the list's SELECT (name; or key, name)
        Place at{};
        QString box{};        // Choice: the list's objectName
        QString from{}, to{};   // Period: the date boxes' objectNames (Date: objectName names the box)
    };
    struct Value {
        QString text;        // Text, Lookup: as typed
        QVariant key;        // Lookup over a keyed list: the entry named; Choice: the chosen entry while ticked
        bool on = false;     // Choice, Period: ticked
        QDate from, to;      // Period, Date: as the boxes hold them (invalid when emptied)
    };
    using Values = QHash<QString, Value>;   // by column

    // What a search runs: the list's SELECT without ORDER BY and its values; for a paged list that
    // counts and places rows over fewer joins, its row SELECT for an order column.
    struct Statement {
        QString sql;
        SqlParams params;
        std::function<QString(const QString &orderColumn)> rowSql{};
    };

    struct Column {
        const char *field;
        const char *title;
        int width = 0;         // 0: the grid's own
        QString sortKey{};     // the whitelisted ORDER BY name a title click sorts by; empty: no marker
        DataGrid::FooterKind footer = DataGrid::FooterKind::None;   // the grid's own bottom line
        QString footerText{};
        DataGrid::FooterFormat footerFormat{};
        Qt::Alignment footerAlignment = {};
    };
    // A title click: the same rows read again in the new order (their count and sums kept), the
    // list read again keeping the current row number, the statement run again (its values taken
    // afresh, e.g. today) in the marker's order (with no marker then in no order), or only the
    // title's marker toggled (the rows stay in the search's order).
    enum class Sorting { Resort, Refresh, Requery, MarkerOnly };
    struct LookupField {
        QString name, caption, keyField, sql;
    };
    struct CalcField {
        QString name, caption;
        DataSet::CalcFn fn;
        FieldType type = FieldType::Variant;
    };
    struct Result {
        QString dataSet, grid;   // objectNames
        QString key{};           // the field naming a row
        QVector<Column> columns;
        QStringList dateTimes{}, money{};    // fields read as date-times, as money
        QVector<LookupField> lookups{};
        QVector<CalcField> calcs{};
        QStringList countedSums{};           // summed with the count (TotalOf::Sum fields)
        QVector<QPair<QString, int>> moneyShown{};       // "0,000.00", the integer part padded to n digits
        QVector<QPair<QString, QString>> datesShown{};   // a date format of its own
        QString order{};         // a search's order, without a marker; empty: the marker's order stays
        Sorting sorting = Sorting::Resort;
    };

    // A read-only box of the bottom line, between its label and its unit.
    enum class TotalOf { Count, Sum };
    struct Total {
        QString label;
        QString objectName;
        TotalOf of = TotalOf::Count;
        QString field{};       // Sum: the money field
        QString unit{};
        QString labelName{};   // the label's objectName; empty: none
        int maximumWidth = 0;
    };

    // The register of the current row, by a double-click in the grid (on an empty list too: the
    // register then opens on no record) or the grid's context menu item.
    struct Open {
        std::function<void(const TParaPack &)> opener{};
        QString keyField{}, categoryField{};   // what the pack carries from the row
        QString menuName{}, menuText{};
        bool whenEmpty = true;   // an empty list opens the register on no record
    };

    enum class Action { Search, Export, Print, Own };
    struct Print {
        QStringList columns{};                // the model columns the report's columns address
        std::function<Report()> report{};
        std::function<bool()> ask{};          // asked first; false: nothing printed
    };
    struct Button {
        const char *objectName;
        const char *text;
        Action action = Action::Search;
        Print print{};                 // Print
        std::optional<Place> at{};     // in the panel; none: in the column right of it
        std::function<void()> run{};   // Own
        bool right = false;            // a bar of buttons: at its right end
    };
    // Tabs over the grid, each a condition of the statement: a change of tab searches again.
    struct Tabs {
        QString objectName;
        QStringList captions;
    };

    struct Description {
        QString className, caption;
        QSize minimumSize{}, size{};
        QVector<Criterion> criteria;
        QVector<Button> buttons;
        std::function<Statement(const Values &)> statement;
        Result result;
        QVector<Total> totals;
        std::optional<Open> open{};
        std::function<GridExport::Member()> exportMember{};
        std::optional<Tabs> tabs{};
        bool buttonBar = false;   // the buttons in a bar above the grid, no panel of criteria
    };

    explicit QueryWindow(QWidget *parent = nullptr);
    ~QueryWindow() override;

    const Description &description() const { return m_d; }
    DataSet *dataSet() const { return m_ds; }
    DataGrid *grid() const { return m_grid; }
    QTabBar *tabBar() const { return m_tabs; }
    // The criteria as the boxes hold them now.
    Values values() const;
    QString totalText(const QString &objectName) const;

    void loadLookups();
    void search();                   // the search button
    QString exportList();            // the export; the file written, or empty
    void print(const Print &print);  // a print button: the preview of the result in its order
    void openRegisterAtCurrent();    // double-click / the context menu

protected:
    void build(Description description);
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widgets of a criterion.
    struct Box {
        QLineEdit *edit = nullptr;
        QComboBox *combo = nullptr;
        QCheckBox *check = nullptr;
        NullableDateEdit *from = nullptr, *to = nullptr;
        bool keyed = false;   // the list holds (key, name)
    };
    void buildPanel(QGridLayout *cells, QVBoxLayout *column);
    void buildResult();
    void buildTotals(QVBoxLayout *top);
    void run(bool keepOrder);
    void runButton(const Button &b);
    void sortChanged(const QString &field, DataGrid::SortMarker marker);
    void showTotals();
    DataSetModel *printModel(const QStringList &columns);
    void formatModel(DataSetModel *model) const;

    Description m_d;
    QVector<Box> m_boxes;            // by criterion
    DataSet *m_ds = nullptr;
    DataGrid *m_grid = nullptr;
    QTabBar *m_tabs = nullptr;
    QHash<QString, QLineEdit *> m_totals;
    QHash<QString, DataSetModel *> m_printModels;   // by the columns joined
    QStringList m_sortKeys;
    Statement m_last;                // the last search's
    bool m_started = false;
};
