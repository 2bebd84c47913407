#pragma once
#include "common/Base_Frm.h"
#include "office/ReportRenderer.h"

class DataGrid;
class DataSet;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

// 操作日志: the lines of view_OperateLog, optionally within a period, newest first, with a
// print preview. The program writes no line of this log itself.
class TSys_OperateLog_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TSys_OperateLog_Form(QWidget *parent = nullptr);

    // Rebuilds and opens the query from the two period boxes.
    void RunLogQuery();
    void RzBt_QueryClick();
    void RzBt_PrintPreviewClick();
    void RzBt_ExitClick();

    // The report as 打印预览 prints it, with its variables set from the window.
    Report logReport() const;

    DataSet *query() const { return m_ds; }
    DataGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLabel *m_title;
    QCheckBox *m_startBox;
    QCheckBox *m_endBox;
    QDateEdit *m_start;
    QDateEdit *m_end;
    DataSet *m_ds;
    DataGrid *m_grid;
    bool m_opened = false;
};

// Opens the window as a maximized child of the main window, or brings the open one to the front.
void ShowOperateLog();
