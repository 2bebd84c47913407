#pragma once
#include "common/CatalogRecordDialog.h"

// 新增证书信息: a new certificate of the category, with its first renewal row; stays open after
// 保存 for the next one. Editors: cxDBTxt_Name, cxDBTxt_ZhengShuBianHao, DBDate_FaZhengRiQi,
// cxDBTxt_FaZhengDanWei, DBDate_YouXiaoRiQi, DBDate_HuanZhengRiQi, cxDBMemo_Remark (100
// characters typed); RzBt_Ok, RzBt_Cancel. Name and number are required and unique, compared as
// codes are (blanks, A-Z case).
class TAdd_ZhengShuInfo_Form : public CatalogRecordDialog {
    Q_OBJECT
public:
    explicit TAdd_ZhengShuInfo_Form(int categoryId, QWidget *parent = nullptr);

    static CatalogRecordDialog::Spec describe(bool edit);
};

// Shows the new-certificate dialog for the category; the key of the last certificate saved, 0 for none.
int ShowAddCertificateDialog(int categoryId, QWidget *parent);
