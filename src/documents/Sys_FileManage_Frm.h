#pragma once
#include "common/Base_Frm.h"
#include "common/Sys_Functions.h"
#include <QStringList>
#include <optional>

class CategoryPane;
class DocumentList;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;

// 文件管理: files of any kind kept in the database (Experience_File), filed in the catalogue
// tree Experience_Catalog. The tree is the register frame's CategoryPane over the file-tree
// utilities; the right shows a welcome page for the root and the catalogue's files as large
// icons, added by the dialog, by dropping them onto the list or by pasting files copied in a
// file manager, opened in temp/, renamed in place, deleted, and found by name over all
// catalogues.
// Controls: the small buttons SpB_AddCatalog, SpB_AddSubCatalog, SpB_DeleteCatalog,
// SpB_RenameCatalog over the tree RzTv_Catalog (menu PopupMenu_Catalog); the toolbar
// BarBt_AddCatalog, BarBt_AddSubCatalog, BarBt_DeleteCatalog, BarBt_RenameCatalog (F2),
// BarBt_FileManage, BarBt_Close; the pages Page_Welcome and Page_Files; on the file page
// Label_FileBar, Edit_FileName, Bt_Query, Bt_Add, Bt_View, Bt_Delete, Bt_Paste and the list
// LV_File with PopupMenu_File (N_AddFile, N_PasteFile, N_ViewFile, N_DeleteFile).
class TSys_FileManage_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TSys_FileManage_Form(QWidget *parent = nullptr);
    ~TSys_FileManage_Form() override;

    CategoryPane *catalogPane() const { return m_pane; }
    QListView *fileList() const { return m_view; }
    DocumentList *entries() const { return m_model; }
    QAction *action(const QString &objectName) const;

    // The selected node's catalogue (0 for the root).
    int selectedCatalogId() const;

    void ListCatalogueFiles(int catalogId);
    void FindDocumentFiles(const QString &typed);
    // 文件管理: the file page for the selected node, the root included.
    void ShowManagePage();
    // The add dialog for the catalogue; true with out filled when a file was stored.
    bool ShowAddFileDialog(int catalogId, TFileData &out);
    void AddFileByDialog();
    // Stores the regular files among the paths, in order, into the selected catalogue.
    void HandleDroppedFiles(const QStringList &paths);
    void PasteFiles();
    bool AddDocumentFromPath(const QString &path);
    // The new key, 0 when nothing was stored (the failure was told).
    int InsertDocumentFile(int catalogId, const QString &path, const QString &name);
    void OpenDocumentFile();
    void DeleteDocumentFile();
    // The caption stored, or none (told) when the row could not be renamed.
    std::optional<QString> UpdateDocumentFileName(int fileId, const QString &typed);

    void updateButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildLeft();
    QWidget *buildWelcomePage();
    QWidget *buildFilePage();
    bool catalogueSelected(QTreeWidgetItem *node);
    void placeWelcome();
    bool mayDeleteCatalogue() const;
    QList<int> selectedRows() const;
    void selectRow(int row);

    CategoryPane *m_pane = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_welcome = nullptr;
    QWidget *m_welcomeBlock = nullptr;
    QWidget *m_filePage = nullptr;
    QLabel *m_fileBar = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QListView *m_view = nullptr;
    DocumentList *m_model = nullptr;
    QMenu *m_fileMenu = nullptr;
    QList<QToolButton *> m_small;
};

namespace DocumentWindows {
// Opens the document store maximised in the MDI area, or brings the open one to the front.
void openDocumentStore();
}
