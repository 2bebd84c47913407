#pragma once
#include "common/ParaPack.h"
#include "equipment/InstrumentQueries.h"
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class DataSet;
class FieldBinder;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TTreeUtils;

class TForm_EquipmentCurtain;

// The only way into the instrument register: an open register opened for another record key is
// freed (after the save question for unsaved changes) and a new one made; one opened for the same
// key is only brought to the front. A new window selects pack.categoryId and the row whose
// BianHao is pack.recordKey when that key is above 0, and shows detail tab pack.pageIndex.
void OpenEquipmentRegister(TParaPack pack);
// The open register window, or nullptr.
TForm_EquipmentCurtain *Form_EquipmentCurtain();
// The record the open register was opened with (program-wide, one copy).
const TParaPack &EquipmentRegisterPack();

// The instrument register (仪器设备台帐): the category tree over J_YiQiType on the left, the
// instrument record (" 输入数据 ") and the instrument list (" 仪器列表 ") on the right, the detail
// tabs RzPC_List below them.
//
// Two datasets back it. The list (ADOD_EquipmentCurtain) holds, for every instrument of the
// selected categories, only the columns the grid shows plus the latest calibration and latest
// open use line, all from one joined SELECT; it writes nothing itself. The record
// (ADOD_EquipmentRecord) holds one row, every column the record page binds, of the list's current
// instrument; it is read again on every move and is the only writer of D_YiQiSheBei. Edits typed
// into the grid are handed to the record when the grid row is posted; a posted record is copied
// back into its list row. The picture is never selected by either.
//
// Controls carry objectNames: the strip RzBt_Add, RzBt_Save, RzBt_Cancel, RzBt_Delete, RzBt_Query,
// RzBt_First, RzBt_Prior, RzBt_Next, RzBt_Last, RzBt_Exit, RzBt_Import, RzBt_BatchDelete; the tree
// RzTv_Catalog with N_AddCatalog, N_AddSubCatalog, N_DeleteCatalog, N_RenameCatalog; the pages
// RzPageControl (TabSheet_Input, TabSheet_List); record editors DBE_<column> (line edits),
// DBCB_<column> (lists), DBDE_<column> (dates), DBChk_<column>, DBM_BeiZhu; chooser buttons
// Bt_Choose_<column>; the read-only boxes of the latest records Edit_<name>; the locate box
// Edit_Locate with RzBt_Locate; the list DBG_List with N_DeleteRecord; the detail panel
// Panel_Detail with its strip Panel_DetailButtons and the tabs RzPC_List.
class TForm_EquipmentCurtain : public QWidget {
    Q_OBJECT
public:
    // Indexes of the detail tabs (TParaPack::pageIndex).
    enum DetailPage {
        PageJianDing, PageShiYong, PageWeiXiu, PageBaoYang, PageHeCha, PageSuiJiZiLiao, PageFuJian,
        PageTingYong, PageBaoFei, PageGuiHuan, PageBeiZhu, PagePicture, DetailPageCount
    };

    explicit TForm_EquipmentCurtain(QWidget *parent = nullptr);
    ~TForm_EquipmentCurtain() override;

    // Run once by the opener: privileges, the tree (selecting `categoryId` when positive ids are
    // asked for, else the first category), lookups, the list.
    void InitEquipmentRegister(int categoryId = -1);
    // The detail tabs and the read-only boxes for the current instrument.
    void RefreshEquipmentDetails();
    // With privilege 202: posts the detail lists, then the instrument record with its picture.
    void PostDetailsAndPicture();

    bool mayEdit() const { return m_mayEdit; }
    bool mayEditCalibrationDate() const { return m_mayEditCalDate; }
    // While set the record is saved without its checks (the Excel import).
    bool importRunning() const { return m_importRunning; }
    void setImportRunning(bool on) { m_importRunning = on; }
    bool initialising() const { return m_initialising; }
    void setInitialising(bool on) { m_initialising = on; }

    DataSet *ADOD_EquipmentCurtain() const { return m_list; }
    DataSet *ADOD_EquipmentRecord() const { return m_rec; }
    // BianHao of the current instrument; 0 when there is none.
    int currentInstrumentKey() const;
    // The instrument record or a grid row has unsaved changes.
    bool recordEditing() const;

    QTreeWidget *RzTv_Catalog() const { return m_tree; }
    TTreeUtils *treeUtils() const { return m_treeUtils.get(); }
    DataGrid *DBG_List() const { return m_grid; }
    QTabWidget *RzPC_List() const { return m_details; }
    QTabWidget *RzPageControl() const { return m_pages; }
    QPushButton *button(const QString &objectName) const;
    QAction *action(const QString &objectName) const;

    // The category node's id followed by the ids of all nodes below it, depth first.
    static QList<int> CollectCatalogIds(const QTreeWidgetItem *node);
    // Reopens the list with the instruments filed under the node and below it.
    void FilterByCategory(QTreeWidgetItem *node);
    // The ids the list is filtered on.
    QList<int> listedCatalogIds() const { return m_listedIds; }

    // Reloads one lookup list by its dataset name ("ADOD_SBZT", "ADOD_Lookup_JDDW", "DSet_YiQiType",
    // ...); unknown names are ignored. reloadAllLookups() reloads every one.
    void reloadLookup(const QString &name);
    void reloadAllLookups();

    // The strip's actions.
    void AddRecord();
    void SaveRecord();
    void CancelRecord();
    void DeleteRecord();
    void GoFirst();
    void GoPrior();
    void GoNext();
    void GoLast();
    void LocateCode();
    // The tree menu's actions and its enabling.
    void AddCatalog(bool asChild);
    void DeleteCatalog();
    void RenameCatalog();
    void updateTreeMenu();
    // Re-reads privileges 202 and 203 and opens or closes every change path.
    void applyPrivileges();
    // The close questions; false when a save the user asked for failed (the window stays).
    bool askSaveChanges();
    // Frees the window at once, without the close questions.
    void freeNow();

protected:
    // Detail tabs: fill RzPC_List's pages, reopen their lists for the current instrument, post
    // the lists in edit or insert state (calibrations, use, return, delivered documents, repairs,
    // maintenance, interim checks, accessories, accessory calibrations, scrapping, stop-use),
    // ask the close questions of the lists, follow the privileges. The record, list, tree, picture
    // and next-due boxes are handled here; the lists of the tabs plug in through these.
    virtual void BuildDetailTabs();
    virtual void RefreshDetailLists(int instrumentKey);
    virtual void PostDetailLists();
    virtual bool AskSaveDetailLists();
    virtual void ApplyDetailPrivileges(bool mayEdit);

    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Lookup;

    void buildUi();
    QWidget *buildRecordPage();
    void buildList();
    void bindRecord();
    void buildDetailPanel();
    void setUpDataSets();
    void buildCategoryTree(int categoryId);
    void onTreeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onNodeEdited(QTreeWidgetItem *node, const QString &text);
    void onSortMarker(const QString &field, int marker);
    void onDetailTabChanged(int index);
    void layoutDetailPanel();
    void showRecordPage();

    void loadRecord();
    void storeRecord();
    void validateRecord();
    bool sortList(const QString &field, bool ascending);
    [[noreturn]] void refuseCode();
    void copyListEditsToRecord();
    void syncListFromRecord();
    void onRecordValueChanged(int field);
    void commitCalibrationDateBox();
    void choose(const QString &lookup, const QString &column, const std::function<QString(QWidget *)> &chooser);
    void fillLookup(Lookup &l);
    void fillCategoryBox(Lookup &l);
    void setEditable(bool on);
    void showLatest(int instrumentKey);
    void openListFor(const QList<int> &ids);

    // Datasets
    DataSet *m_list = nullptr;   // ADOD_EquipmentCurtain
    DataSet *m_rec = nullptr;    // ADOD_EquipmentRecord
    FieldBinder *m_binder = nullptr;

    // Widgets
    QSplitter *m_split = nullptr;
    QTreeWidget *m_tree = nullptr;
    std::unique_ptr<TTreeUtils> m_treeUtils;
    QMenu *m_treeMenu = nullptr;
    QTabWidget *m_pages = nullptr;
    QScrollArea *m_recordScroll = nullptr;
    DataGrid *m_grid = nullptr;
    QMenu *m_listMenu = nullptr;
    QWidget *m_rightPane = nullptr;
    QWidget *m_detailPanel = nullptr;
    QWidget *m_detailStrip = nullptr;
    QTabWidget *m_details = nullptr;
    class InstrumentPicture *m_picture = nullptr;
    class TEquipmentDetails *m_detailLists = nullptr;   // the lists of the detail tabs
    QLineEdit *m_calDateBox = nullptr;
    QLineEdit *m_feeBox = nullptr;
    QLineEdit *m_locate = nullptr;
    QHash<QString, QLineEdit *> m_latest;   // read-only boxes of the latest records
    QHash<QString, QWidget *> m_editors;    // record editors by column (lower case)
    QList<QWidget *> m_choosers;
    std::vector<std::unique_ptr<Lookup>> m_lookups;

    // State
    bool m_mayEdit = false;
    bool m_mayEditCalDate = false;
    bool m_importRunning = false;
    bool m_initialising = false;
    bool m_mirroring = false;     // the window itself is writing into the list
    bool m_relaying = false;      // a grid row is being posted through the record
    bool m_prevalidated = false;  // the record's checks already ran for this post
    bool m_committingDate = false;
    bool m_freeing = false;
    bool m_closing = false;       // closed, on its way out: leaving a box takes nothing more
    bool m_shownOnce = false;
    QString m_lastCode;           // the current row's unified code as last browsed or saved
    QList<int> m_listedIds;
    QString m_markedField;        // the sort marker the open list was read with
    int m_marked = 0;
    QStringList m_sharedFields;   // list columns that are record columns too
};
