#pragma once
#include "common/RegisterFrame.h"
#include "common/ParaPack.h"
#include "equipment/InstrumentCodes.h"
#include "equipment/InstrumentDetailLists.h"
#include "equipment/InstrumentQueries.h"
#include <QList>
#include <QVector>
#include <functional>

class DataGrid;
class DataSet;
class QAction;
class QTabWidget;
class QTreeWidget;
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

// The instrument register (仪器设备台帐): the category pane over J_YiQiType on the left, the
// instrument record (" 输入数据 ") and the instrument list (" 仪器列表 ") on the right, the detail
// tabs RzPC_List below them, the two parted by a splitter that keeps where the user left it.
//
// A register frame over the list ADOD_EquipmentCurtain (only the grid's columns and the latest
// records, writing nothing) and the record ADOD_EquipmentRecord (the one writer of D_YiQiSheBei).
// The description is InstrumentRegisterDescription's; the rules without widgets are
// InstrumentCodes' (the code checks), InstrumentInput's (defaults, the calibration date giving the
// next date) and InstrumentQueries' (the latest records). What is the window's own: showing those
// rules' refusals and boxes, the picture, the detail lists (InstrumentDetailLists), adding and
// deleting an instrument, and the import and batch delete hooks (EquipmentBulkActions).
//
// Controls carry objectNames: the strip RzBt_Add, RzBt_Save, RzBt_Cancel, RzBt_Delete, RzBt_Query,
// RzBt_First, RzBt_Prior, RzBt_Next, RzBt_Last, RzBt_Exit, RzBt_Import, RzBt_BatchDelete; the tree
// RzTv_Catalog with N_AddCatalog, N_AddSubCatalog, N_DeleteCatalog, N_RenameCatalog; the pages
// RzPageControl (TabSheet_Input, TabSheet_List); record editors DBE_<column> (line edits; the
// last calibration date DBE_JianDingRiQi is a date box), DBCB_<column> (lists), DBDE_<column>
// (dates), DBChk_<column>, DBM_BeiZhu; chooser buttons Bt_Choose_<column>; the read-only boxes of
// the latest records Edit_<name>; the locate box Edit_Locate with RzBt_Locate; the list DBG_List
// with N_DeleteRecord; the splitter Splitter_Detail; the detail panel Panel_Detail with its strip
// Panel_DetailButtons and the tabs RzPC_List.
class TForm_EquipmentCurtain : public RegisterFrame {
    Q_OBJECT
public:
    explicit TForm_EquipmentCurtain(QWidget *parent = nullptr);
    ~TForm_EquipmentCurtain() override;

    // Run once by the opener: privileges, the tree (selecting `categoryId` when positive ids are
    // asked for, else the first category), lookups, the list.
    void InitEquipmentRegister(int categoryId = -1);
    // The detail tabs and the read-only boxes for the current instrument.
    void RefreshEquipmentDetails();
    // With privilege 202: posts the detail lists, then the instrument record with its picture.
    void PostDetailsAndPicture();

    // 导入 (RzBt_Import) and 批量删除 (RzBt_BatchDelete): each button is off while its hook is
    // unset (their rows in InstrumentRegisterDescription::describe); EquipmentBulkActions by default.
    std::function<void()> importWorkbook;
    std::function<void()> batchDelete;

    bool mayEditCalibrationDate() const { return m_mayEditCalDate; }
    // While set the record is saved without its checks (the Excel import).
    bool importRunning() const { return m_importRunning; }
    void setImportRunning(bool on) { m_importRunning = on; }
    bool initialising() const { return m_initialising; }
    void setInitialising(bool on) { m_initialising = on; }

    DataSet *ADOD_EquipmentCurtain() const { return list(); }
    DataSet *ADOD_EquipmentRecord() const { return record(); }
    // BianHao of the current instrument; 0 when there is none.
    int currentInstrumentKey() const;

    QTreeWidget *RzTv_Catalog() const;
    TTreeUtils *treeUtils() const;
    DataGrid *DBG_List() const { return grid(); }
    QTabWidget *RzPC_List() const { return detailTabs(); }
    QTabWidget *RzPageControl() const { return pages(); }
    QAction *action(const QString &objectName) const;

    // The ids the list is filtered on.
    QList<int> listedCatalogIds() const { return m_listedIds; }

    // The strip's own actions.
    void addRecord();
    void cancelRecord();
    void deleteRecord();
    // The tree menu's actions and its enabling.
    void addCatalog(bool asChild);
    void deleteCatalog();
    void renameCatalog();
    void updateTreeMenu();
    // The close questions; false when a save the user asked for failed (the window stays).
    bool askSaveChanges() { return askClose(); }

    // DetailListHost
    int currentKey() const override { return currentInstrumentKey(); }
    void postRecord() override { PostDetailsAndPicture(); }

protected:
    void checkRecord() override;
    void writeRecord(DataSet &record) override;
    void recordShown() override;
    void recordStored() override;
    void postDetails() override;
    void rightsChanged() override;
    void closed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Description describe();
    void setUpDataSets();
    void setUpOwnBoxes();
    [[noreturn]] void refuse(const InstrumentCodes::Refusal &refusal);
    void onDetailTabChanged(int index);
    void choose(const QString &lookup, const QString &column, QString (*chooser)(QWidget *));
    void showLatest(int instrumentKey);
    void openListFor(const QList<int> &ids);
    QWidget *detailStrip() const;

    InstrumentDetailLists *m_detailLists = nullptr;
    class InstrumentPicture *m_picture = nullptr;
    class QPlainTextEdit *m_remarks = nullptr;   // the 备注 tab
    QVector<QWidget *> m_tabPages;               // the detail tabs, filled once the frame stands

    bool m_mayEditCalDate = false;
    bool m_importRunning = false;
    bool m_initialising = false;
    QString m_lastCode;   // the current row's unified code as last browsed or saved
    QList<int> m_listedIds;
};
