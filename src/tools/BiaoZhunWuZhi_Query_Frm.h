#pragma once
#include "common/Base_Frm.h"
#include "office/GridExport.h"
#include "tools/ToolQueries.h"

class DataGrid;
class DataSet;
class QCheckBox;
class QComboBox;
class NullableDateEdit;
class QLineEdit;

// 工具查询: a read-only list of the tools matching the ticked and filled criteria, with its
// count, sorting by the titles of the columns held by the record itself, and the Excel export.
// The fixtures query is the same window over the other kind.
class TBiaoZhunWuZhi_Query_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TBiaoZhunWuZhi_Query_Form(QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    // The query of the tools; the window runs its own kind's at its first showing and at 执行查询.
    void RunToolQuery();
    void RzBt_QueryClick();
    // Writes the list to a workbook and opens it; returns the file (empty on failure).
    QString RzBt_ExcelClick();

    // What the export writes for the list shown now.
    GridExport::Member exportMember() const;
    ToolQueries::Criteria criteria() const;
    DataSet *query() const { return m_ds; }
    DataGrid *grid() const { return m_grid; }

protected:
    struct Texts {
        QString caption;      // the window's caption
        QString countLabel;   // the label before the count box
        QString exportTitle;  // the export's title cell
        QString exportCount;  // the export's count line
    };
    TBiaoZhunWuZhi_Query_Form(int kind, const QString &className, const Texts &texts, QWidget *parent);
    void runQuery();
    void showEvent(QShowEvent *e) override;

private:
    void sortBy(const QString &field, int marker);

    int m_kind;
    Texts m_texts;
    QCheckBox *m_stateBox, *m_deptBox, *m_calBox, *m_buyBox;
    QComboBox *m_state, *m_dept;
    QLineEdit *m_name, *m_code, *m_body, *m_count;
    NullableDateEdit *m_calFrom, *m_calTo, *m_buyFrom, *m_buyTo;
    DataSet *m_ds;
    DataGrid *m_grid;
    bool m_opened = false;
};

// Opens the query of the kind as a maximised child of the main window, or brings it to the front.
namespace ToolWindows {
void openQuery(int kind);
}
