#pragma once
#include "common/CatalogRecordDialog.h"

// 修改证书信息: the register's current certificate; 保存 first asks whether it came back newly
// certified (one renewal row appended) or not (the newest renewal row overwritten). An unchanged
// name or number is accepted as it stands.
class TModify_ZhengShuInfo_Form : public CatalogRecordDialog {
    Q_OBJECT
public:
    TModify_ZhengShuInfo_Form(int key, const StandardHistory::Values &current, QWidget *parent = nullptr);
};

// Shows the edit dialog over the certificate's values; true when saved.
bool ShowModifyCertificateDialog(int key, const StandardHistory::Values &current, QWidget *parent);
