#pragma once
#include "common/Base_Frm.h"
#include <memory>

class DataGrid;
class DataSet;
class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TTreeUtils;

// The instrument-name catalogue: the category tree of J_SheBeiLieBie on the left, the names of
// the selected category (J_SheBeiMingCheng, its own names only) on the right, edited in place or
// through the add dialog, and their export to a workbook.
class TJiChu_SheBeiMingCheng_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TJiChu_SheBeiMingCheng_Form(QWidget *parent = nullptr);
    ~TJiChu_SheBeiMingCheng_Form() override;

    QTreeWidget *RzTv_Catalog() const { return m_tree; }
    TTreeUtils *treeUtils() const { return m_treeUtils.get(); }
    DataSet *DSet_Content() const { return m_ds; }
    DataGrid *cxGrid_Content() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }
    QMenu *PopupMenu_Catalog() const { return m_treeMenu; }
    QMenu *PopupMenu_Content() const { return m_contentMenu; }
    QAction *action(const QString &name) const;

    // The category whose names are listed; 0 while the root (or nothing) is selected.
    int currentCatalogId() const;

    // Tree commands.
    void TreeAddItemClick();
    void TreeAddSubItemClick();
    void TreeDelItemClick();
    void TreeReNameItemClick();
    // Name commands.
    void BarBt_Add_ContentClick();
    void BarBt_Modify_ContentClick();
    void BarBt_Del_ContentClick();
    // Writes the listed names to a workbook and opens it; the file written, or empty.
    QString RzBitBtn_ExcelClick();
    // The add dialog over this window's list, filing under the category.
    void ShowAddDictItem(int catalogId);

    // The enabled state of the menu and toolbar commands for the selection and the list.
    void UpdateActions();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void RzTv_CatalogChange(QTreeWidgetItem *node);
    void onTreeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onNodeEdited(QTreeWidgetItem *node, const QString &text);
    void addCatalog(bool asChild);
    // Posts a pending edit of the list before the user leaves it; an untouched new row is
    // dropped. Throws (SilentAbort after the warning) when the row cannot be posted.
    void leaveEditedRow();
    bool FormCloseQuery();
    int ownNameCount(int catalogId) const;
    QWidget *buildWelcomePage();
    QWidget *buildListPage();

    QSplitter *m_split;
    QToolBar *m_toolBar;
    QTreeWidget *m_tree;
    QMenu *m_treeMenu;
    QTabWidget *m_pages;
    QPushButton *m_excel;
    DataSet *m_ds;
    DataGrid *m_grid;
    QMenu *m_contentMenu;
    std::unique_ptr<TTreeUtils> m_treeUtils;
    int m_listedId = 0;          // the category DSet_Content was opened for
    bool m_reverting = false;    // putting the selection back after a refused post
};
