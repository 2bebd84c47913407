#pragma once
#include "common/DetailListHost.h"
#include "common/ParaPack.h"
#include "equipment/InstrumentDetailLists.h"
#include "equipment/InstrumentQueries.h"
#include "widgets/LookupBoxes.h"
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class CategoryPane;
class DataGrid;
class DataSet;
class FieldBinder;
class ListRecordLink;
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
class TreeLookupCombo;
namespace RecordPage { class Builder; }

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

// The instrument register (仪器设备台帐): the category pane over J_YiQiType on the left, the
// instrument record (" 输入数据 ") and the instrument list (" 仪器列表 ") on the right, the detail
// tabs RzPC_List below them, the two parted by a splitter that keeps where the user left it.
//
// A composition of the register parts: the queries (InstrumentQueries), the list/record link
// over the list ADOD_EquipmentCurtain (only the grid's columns and the latest records, writing
// nothing) and the record ADOD_EquipmentRecord (the one writer of D_YiQiSheBei), the category
// pane, the record page built from its description, the detail lists (through DetailListHost).
// What is its own: the checks of an instrument, the calibration date and fee boxes, the
// read-only boxes of the latest records, the picture, the strip's actions and the close questions.
//
// Controls carry objectNames: the strip RzBt_Add, RzBt_Save, RzBt_Cancel, RzBt_Delete, RzBt_Query,
// RzBt_First, RzBt_Prior, RzBt_Next, RzBt_Last, RzBt_Exit, RzBt_Import, RzBt_BatchDelete; the tree
// RzTv_Catalog with N_AddCatalog, N_AddSubCatalog, N_DeleteCatalog, N_RenameCatalog; the pages
// RzPageControl (TabSheet_Input, TabSheet_List); record editors DBE_<column> (line edits),
// DBCB_<column> (lists), DBDE_<column> (dates), DBChk_<column>, DBM_BeiZhu; chooser buttons
// Bt_Choose_<column>; the read-only boxes of the latest records Edit_<name>; the locate box
// Edit_Locate with RzBt_Locate; the list DBG_List with N_DeleteRecord; the splitter
// Splitter_Detail; the detail panel Panel_Detail with its strip Panel_DetailButtons and the tabs
// RzPC_List.
class TForm_EquipmentCurtain : public QWidget, public DetailListHost {
    Q_OBJECT
public:
    // Indexes of the detail tabs (TParaPack::pageIndex).
    using DetailPage = InstrumentDetailLists::Page;
    static constexpr DetailPage PageJianDing = InstrumentDetailLists::PageJianDing;
    static constexpr DetailPage PageShiYong = InstrumentDetailLists::PageShiYong;
    static constexpr DetailPage PageWeiXiu = InstrumentDetailLists::PageWeiXiu;
    static constexpr DetailPage PageBaoYang = InstrumentDetailLists::PageBaoYang;
    static constexpr DetailPage PageHeCha = InstrumentDetailLists::PageHeCha;
    static constexpr DetailPage PageSuiJiZiLiao = InstrumentDetailLists::PageSuiJiZiLiao;
    static constexpr DetailPage PageFuJian = InstrumentDetailLists::PageFuJian;
    static constexpr DetailPage PageTingYong = InstrumentDetailLists::PageTingYong;
    static constexpr DetailPage PageBaoFei = InstrumentDetailLists::PageBaoFei;
    static constexpr DetailPage PageGuiHuan = InstrumentDetailLists::PageGuiHuan;
    static constexpr DetailPage PageBeiZhu = InstrumentDetailLists::PageBeiZhu;
    static constexpr DetailPage PagePicture = InstrumentDetailLists::PagePicture;
    static constexpr int DetailPageCount = InstrumentDetailLists::PageCount;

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
    bool recordEditing() const override;

    CategoryPane *categoryPane() const { return m_pane; }
    QTreeWidget *RzTv_Catalog() const;
    TTreeUtils *treeUtils() const;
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
    void reloadLookup(const QString &name) override;
    void reloadAllLookups();

    // The strip's actions.
    void addRecord();
    void saveRecord();
    void cancelRecord();
    void deleteRecord();
    void goFirst();
    void goPrior();
    void goNext();
    void goLast();
    void locateCode();
    // The tree menu's actions and its enabling.
    void addCatalog(bool asChild);
    void deleteCatalog();
    void renameCatalog();
    void updateTreeMenu();
    // Re-reads privileges 202 and 203 and opens or closes every change path.
    void applyPrivileges();
    // The close questions; false when a save the user asked for failed (the window stays).
    bool askSaveChanges();

    // DetailListHost
    QWidget *hostWidget() override { return this; }
    int currentKey() const override { return currentInstrumentKey(); }
    void postRecord() override { PostDetailsAndPicture(); }
    void showField(const QString &column) override;
    QString fieldText(const QString &column) const override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QWidget *buildRecordPage();
    void buildList();
    void bindRecord();
    void buildDetailPanel();
    void setUpDataSets();
    void onSortMarker(const QString &field, int marker);
    void onDetailTabChanged(int index);
    void layoutDetailPanel();
    void showRecordPage();

    void validateRecord();
    [[noreturn]] void refuseCode();
    bool sortList(const QString &field, bool ascending);
    void onRecordValueChanged(int field);
    void commitCalibrationDateBox();
    void choose(const QString &lookup, const QString &column, const std::function<QString(QWidget *)> &chooser);
    void setEditable(bool on);
    void showLatest(int instrumentKey);
    void openListFor(const QList<int> &ids);

    // Parts
    DataSet *m_list = nullptr;   // ADOD_EquipmentCurtain
    DataSet *m_rec = nullptr;    // ADOD_EquipmentRecord
    ListRecordLink *m_link = nullptr;
    FieldBinder *m_binder = nullptr;
    CategoryPane *m_pane = nullptr;
    std::unique_ptr<RecordPage::Builder> m_page;
    QHash<QString, QPushButton *> m_buttons;   // the top strip
    InstrumentDetailLists *m_detailLists = nullptr;
    InstrumentDetailLists::Strip m_detailStripButtons;

    // Widgets
    QSplitter *m_split = nullptr;
    QSplitter *m_detailSplit = nullptr;
    QTabWidget *m_pages = nullptr;
    QScrollArea *m_recordScroll = nullptr;
    DataGrid *m_grid = nullptr;
    QMenu *m_listMenu = nullptr;
    QWidget *m_detailPanel = nullptr;
    QWidget *m_detailStrip = nullptr;
    QTabWidget *m_details = nullptr;
    class InstrumentPicture *m_picture = nullptr;
    class QPlainTextEdit *m_remarks = nullptr;   // the 备注 tab
    QLineEdit *m_calDateBox = nullptr;
    QLineEdit *m_feeBox = nullptr;
    QLineEdit *m_locate = nullptr;
    LookupBoxes m_lookups;

    // State
    bool m_mayEdit = false;
    bool m_mayEditCalDate = false;
    bool m_importRunning = false;
    bool m_initialising = false;
    bool m_shownOnce = false;
    bool m_closing = false;       // closed, on its way out: leaving a box takes nothing more
    QString m_lastCode;           // the current row's unified code as last browsed or saved
    QList<int> m_listedIds;
    QString m_markedField;        // the sort marker the open list was read with
    int m_marked = 0;
};
