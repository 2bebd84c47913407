#pragma once
#include "common/CatalogRecordDialog.h"

// 新增标准信息: a new standard of the category, with its first filing row; stays open after 保存
// for the next standard. Editors: cxDBTxt_Name, cxDBTxt_EnglishName, cxDBTxt_BiaoZhunBianHao,
// cxDBTxt_WithinNumber, cxDBTxt_TechnicStandardState, cxDBTxt_ReplaceNumber, DBDate_IssuanceDate,
// DBDate_ActualizeDate, cxDBTxt_ReturnedUnits, cxDBTxt_BeiAnHao, cxDBTxt_FaZhengDanWei,
// DBDate_FaZhengRiQi, DBDate_YouXiaoRiQi, cxDBMemo_Remark; RzBt_Ok, RzBt_Cancel.
class TAdd_BiaoZhunInfo_Form : public CatalogRecordDialog {
    Q_OBJECT
public:
    explicit TAdd_BiaoZhunInfo_Form(int categoryId, QWidget *parent = nullptr);

    static CatalogRecordDialog::Spec describe(bool edit);
};

// Shows the new-standard dialog for the category; the key of the last standard saved, 0 for none.
int ShowAddStandardDialog(int categoryId, QWidget *parent);
