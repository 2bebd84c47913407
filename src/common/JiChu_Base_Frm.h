#pragma once
#include "common/Base_Frm.h"

class DataGrid;
class DataSet;
class QPushButton;

// The grid editor of one dictionary table, shown as a maximised MDI child: insert, save,
// cancel, confirmed delete, navigation and the save question on close.
class TJiChu_Base_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TJiChu_Base_Form(QWidget *parent = nullptr);

    DataSet *DSet_Edit() const { return m_ds; }
    DataGrid *DBG_Edit() const { return m_grid; }
    QPushButton *button(const QString &name) const;

protected:
    // Opens the table when it is not open; derived editors set it up first, then call this.
    void FormCreate();
    virtual void SpB_InsertClick();
    virtual void SpB_PostClick();
    virtual void SpB_CancelClick();
    virtual void SpeedButton_DelClick();
    // The save question; false keeps the window open.
    virtual bool FormCloseQuery();
    void closeEvent(QCloseEvent *e) override;

    DataSet *m_ds;
    DataGrid *m_grid;
};
