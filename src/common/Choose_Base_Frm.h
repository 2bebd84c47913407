#pragma once
#include "common/Base_Frm.h"
#include <functional>

class DataGrid;
class DataSet;
class QAction;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The chooser's layout on a dialog: the top strip (search boxes, then 增 加 / 确 定 / 取 消), the
// read-only whole-row list over a dataset and the list's popup menu. TChoose_Base_Form is built
// with it, and so are the choosers that are windows of their own.
class ChooserLayout {
public:
    // Characters a search box takes.
    static constexpr int SearchMaxLength = 255;
    ChooserLayout(QDialog *form, DataSet *ds, const QString &gridName);

    // A label and its search box in the top strip, after the boxes added before.
    QLineEdit *addSearchBox(const QString &labelName, const QString &labelText, const QString &boxName, int width,
                            QLabel **label = nullptr);
    // 确 定 and 选　定 run choose, 增 加 and 新　增 run add, 删　除 runs remove (each guarded);
    // 取 消 rejects the dialog.
    void bind(const std::function<void()> &choose, const std::function<void()> &add,
              const std::function<void()> &remove);
    // A double click on a row runs choose (guarded).
    void bindDoubleClick(const std::function<void()> &choose);
    // 增 加, 新　增 and 删　除 together, by the dictionary's privilege.
    void allowChanges(bool may);

    QPushButton *add;
    QPushButton *choose;
    QPushButton *cancel;
    DataGrid *grid;
    QMenu *popup;
    QAction *check;
    QAction *addChoose;
    QAction *delChoose;

private:
    QDialog *m_form;
    QHBoxLayout *m_top;
    int m_boxes = 0;
};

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
    void bindDoubleClick(const std::function<void()> &choose) { m_layout.bindDoubleClick(choose); }
    void allowChanges(bool may) { m_layout.allowChanges(may); }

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

private:
    ChooserLayout m_layout;
};
