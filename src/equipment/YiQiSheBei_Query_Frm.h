#pragma once
#include "common/Base_Frm.h"
#include "equipment/InstrumentQuery.h"
#include "widgets/DataGrid.h"
#include <QHash>
#include <QList>
#include <memory>

class DataSet;
class DataSetModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class NullableDateEdit;
struct Report;

// The instrument query: criteria over v_YiQiSheBei, the result with its count and the total of
// its original values, the way into the register, the Excel export and the prints.
class TYiQiSheBei_Query_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TYiQiSheBei_Query_Form(QWidget *parent = nullptr);
    ~TYiQiSheBei_Query_Form() override;

    DataSet *dataSet() const { return m_ds; }
    DataGrid *grid() const { return m_grid; }

    // The criteria as the boxes hold them now.
    InstrumentQuery::Criteria criteria() const;
    void runQuery();                 // 执行查询
    void exportExcel();              // 导出Excel
    void printList();                // 打印仪器
    void printPlan();                // 周 检 表
    void printLabels();              // 打印条码
    void openRegisterAtCurrent();    // double-click / 转到仪器仪表台帐
    void loadLookups();

    // The reports as the print buttons make them (rows: the current result in its order).
    Report listReport() const;
    Report planReport() const;
    Report labelReport() const;
    // More labels than this are printed only after a question.
    static constexpr int LabelsAskAbove = 2000;

protected:
    // A double-click anywhere in the grid's cells opens the register, on an empty list too.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resort(const QString &field, DataGrid::SortMarker marker);
    void showTotals();
    void preview(const Report &report, DataSetModel *model);

    DataSet *m_ds = nullptr;
    DataGrid *m_grid = nullptr;
    DataSetModel *m_listModel = nullptr;   // columns of 仪器设备明细表
    DataSetModel *m_planModel = nullptr;   // columns of 设备周期检查计划表
    DataSetModel *m_labelModel = nullptr;  // 统一编号, 仪器名称, 型号规格
    QHash<QString, QComboBox *> m_lookups;   // view column -> lookup box
    QHash<QString, QLineEdit *> m_edits;     // view column -> text box
    QComboBox *m_category = nullptr;
    QCheckBox *m_dateOn[InstrumentQuery::DateKindCount] = {};
    NullableDateEdit *m_from[InstrumentQuery::DateKindCount] = {};
    NullableDateEdit *m_to[InstrumentQuery::DateKindCount] = {};
    QLineEdit *m_count = nullptr, *m_sum = nullptr;
    QStringList m_sortable;
    InstrumentQuery::Where m_where;        // the last search's clause and values
    QHash<int, QString> m_categoryNames;   // ID -> Name
};

// Opens the query window, or brings the open one to the front.
namespace EquipmentWindows {
void openInstrumentQuery();
}
