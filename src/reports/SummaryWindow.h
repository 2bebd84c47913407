#pragma once
#include "common/QueryWindow.h"
#include "common/Sys_Functions.h"
#include "reports/SummaryQueries.h"
#include <QMdiSubWindow>
#include <optional>

class NullableDateEdit;

// The frame of the summary windows: a period of two date boxes behind a check box, one text
// filter, 查询, 打印预览 and (the ledgers) 导出Excel over one view, the result in a read-only
// grid whose title clicks toggle a sort marker only. A window is a Summary: its query, grid,
// print layout and export; the frame turns it into the query window's description.
class SummaryWindow : public QueryWindow {
    Q_OBJECT
public:
    // What the totals row holds under a column of the print: nothing; the database's sum of
    // the field over the whole result (counted with its rows); the row count as the grid's
    // footer shows it; a total the window works out itself (givenTotal()).
    enum class PrintTotal { None, Sum, Count, Given };
    // A column of the print after 序号: a field of the result (null: a column left empty), its
    // heading, width in mm, its total, the heading standing over it.
    struct PrintColumn {
        const char *field;
        const char *title;
        double width;
        PrintTotal total = PrintTotal::None;
        const char *group = nullptr;
        int decimals = 2;            // of the sum
    };
    struct Layout {
        QString title;               // the line under the company name, or the only title line
        bool companyName = false;    // [CompanyName] on the first line
        bool portrait = false;
        QVector<PrintColumn> columns;
        QString totalsLabel = QStringLiteral("合计");
        int totalsLabelColumn = 0;   // 0: under 序号, n: under the nth of the columns
    };
    struct Export {
        QString title;
        int titleColumn = 4;
        int lastColumn = 12;         // borders from A3 to this column
    };
    struct Summary {
        QString className, caption;
        SummaryQueries::Query query;
        QString check;                        // the period's check box
        QString checkCaption = QStringLiteral("汇总年度");
        bool ticked = true;                   // at the start
        QString filterCaption, filterName;    // the filter's label and box
        QString filterList;                   // the combo's list; empty: a text box
        QVector<Column> columns;              // the grid's, in order
        QStringList hidden;                   // grid columns not shown (exported all the same)
        QString group;                        // a title over neighbouring columns
        QStringList groupFields;
        QStringList dateTimes, money;
        QVector<CalcField> calcs;
        bool ledger = false;                  // the count footer and 导出Excel
        Layout layout;
        std::optional<Export> exportTo;
        QVector<Criterion> before;            // criteria of the window's own, before the period
    };

    const Summary &summary() const { return m_s; }
    NullableDateEdit *dateBox(const QString &objectName) const;
    // What the last search asked for.
    const SummaryQueries::Criteria &lastCriteria() const { return m_last; }
    // The year of DTP_Star followed by 年度, ticked or not.
    QString yearText() const;
    // The print: the layout, its variables and the model columns it reads.
    Report printReport() const;
    QStringList printColumns() const;
    QHash<QString, QString> printVariables() const;

protected:
    explicit SummaryWindow(QWidget *parent = nullptr);
    void build(Summary s);
    // The export's member; a window adds its own lines.
    virtual GridExport::Member exportMember() const;
    // Before a print: what must be finished first; false prints nothing.
    virtual bool readyToPrint() { return true; }
    // The total of a PrintTotal::Given column, asked once readyToPrint() returned.
    virtual QString givenTotal(const QString &field) const;
    // A date box emptied: the last date comes back with a word.
    void keepDates(NullableDateEdit *box);

private:
    Summary m_s;
    SummaryQueries::Criteria m_last;
};

namespace ReportWindows {
// Show-or-create of a summary window, maximised; an open one comes to the front as it is.
template <class T> void open()
{
    T *w = nullptr;
    if (!ShowMDIChild<T>(w))
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
}
}
