#pragma once
#include "common/CatalogRegister.h"
#include "common/ParaPack.h"

// 标准管理: the technical standards in their category tree over J_BiaoZhunType, in standard-number
// order (StandardQueries), with their files, filing history and picture. A description on the
// catalogue register; the dialogs are TAdd_BiaoZhunInfo_Form and TModify_BiaoZhunInfo_Form.
// Strip: RzBt_Add, RzBt_Save, RzBt_Modify, RzBt_Delete, RzBt_Import, RzBt_ExportFile, RzBt_Exit,
// RzBt_Cancel; the list DBG_List with N_AddRecord, N_ModifyRecord, N_DeleteRecord; the history
// DBG_BiaoZhun_JiLu; the tabs RzPC_List; the files LV_ManageFile, checked out when opened and
// written back by Timer_BiaoZhunManage.
class TTaiZhang_BiaoZhunManage_Form : public CatalogRegister {
    Q_OBJECT
public:
    explicit TTaiZhang_BiaoZhunManage_Form(QWidget *parent = nullptr);
    ~TTaiZhang_BiaoZhunManage_Form() override;

    DataSet *DSet_BiaoZhunInfo() const { return list(); }
    DataSet *DSet_BiaoZhun_JiLu() const { return history(); }
    // Opening: the tree (the category when given), the list, the details.
    void openFor(int categoryId);
    // 导出附件: the files of the standards in the selected category and below it.
    void exportFiles();

private:
    static Spec describe(TTaiZhang_BiaoZhunManage_Form *self);
};

// Opens the register (the main menu passes key -1): a window open for another key is closed
// through its own closing path first (its save question; a failed save or 取消 keeps it open, in
// front, and nothing new opens; then its checked-out files' last saves are written back and
// released); the same key only brings it to the front. A new window with a key above 0 selects
// the category and locates the standard.
void OpenStandardRegister(TParaPack pack);
TTaiZhang_BiaoZhunManage_Form *StandardRegister();
