#pragma once
#include "common/CatalogRecordDialog.h"

// 修改标准信息: the register's current standard; 保存 first asks whether it is a new filing
// (one history row appended) or not (the newest history row overwritten).
class TModify_BiaoZhunInfo_Form : public CatalogRecordDialog {
    Q_OBJECT
public:
    TModify_BiaoZhunInfo_Form(int key, const StandardHistory::Values &current, QWidget *parent = nullptr);
};

// Shows the edit dialog over the standard's values; true when saved.
bool ShowModifyStandardDialog(int key, const StandardHistory::Values &current, QWidget *parent);
