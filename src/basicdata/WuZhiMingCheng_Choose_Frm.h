#pragma once
#include "common/Base_Frm.h"
#include <QPointer>

class DataGrid;
class DataSet;
class QLineEdit;
class QPushButton;

// The tool-name chooser of the tools and fixtures registers: writes the chosen name's key into
// the current record of the register's dataset.
class TWuZhiMingCheng_Choose_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TWuZhiMingCheng_Choose_Form(DataSet *record, QWidget *parent = nullptr);

    DataSet *ADOQ_MC_Choose() const { return m_ds; }
    DataGrid *DBG_Choose() const { return m_grid; }
    QLineEdit *Ed_Query() const { return m_query; }
    void Ed_QueryChange();
    void DBG_ChooseDblClick();

private:
    QPointer<DataSet> m_record;
    DataSet *m_ds;
    DataGrid *m_grid;
    QLineEdit *m_query;
    QPushButton *m_choose;
    QPushButton *m_cancel;
};
