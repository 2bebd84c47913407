#pragma once
#include "common/Base_Frm.h"

class DataGrid;
class DataSet;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The modal chooser over one list: a search box, the list, 增 加 / 确 定 / 取 消 and the
// list's popup menu. Derived choosers set the list's SQL and supply the two click handlers.
class TChoose_Base_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TChoose_Base_Form(QWidget *parent = nullptr);

    DataSet *DSet_Choose() const { return m_ds; }
    DataGrid *DBG_Choose() const { return m_grid; }
    QLineEdit *RzEd_DingWei() const { return m_search; }

protected:
    virtual void RzBitB_ChooseClick() {}
    virtual void RzBitB_AddClick() {}
    virtual void BarBt_Del_ChooseClick() {}
    // Opens the list when it is not open; derived choosers set it up first, then call this.
    void FormCreate();

    DataSet *m_ds;
    DataGrid *m_grid;
    QLabel *m_label;
    QLineEdit *m_search;
    QPushButton *m_add;
    QPushButton *m_choose;
    QPushButton *m_cancel;
    QMenu *m_popup;
    QAction *m_check;
    QAction *m_addChoose;
    QAction *m_delChoose;
};
