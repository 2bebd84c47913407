#pragma once
#include "common/QueryWindow.h"
#include "tools/ToolQueries.h"

// 工具查询: a read-only list of the tools matching the ticked and filled criteria, with its
// count, sorting by the titles of the columns held by the record itself, and the Excel export.
// The fixtures query is the same description over the other kind.
class TBiaoZhunWuZhi_Query_Form : public QueryWindow {
    Q_OBJECT
public:
    explicit TBiaoZhunWuZhi_Query_Form(QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    // The query of the tools; the window runs its own kind's at its first showing and at 执行查询.
    void RunToolQuery() { search(); }
    DataSet *query() const { return dataSet(); }

protected:
    struct Texts {
        QString caption;      // the window's caption
        QString countLabel;   // the label before the count box
        QString exportTitle;  // the export's title cell
        QString exportCount;  // the export's count line
    };
    TBiaoZhunWuZhi_Query_Form(int kind, const QString &className, const Texts &texts, QWidget *parent);

private:
    int m_kind;
};

// Opens the query of the kind as a maximised child of the main window, or brings it to the front.
namespace ToolWindows {
void openQuery(int kind);
}
