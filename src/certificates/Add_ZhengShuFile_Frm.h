#pragma once
#include "common/FilesPage.h"

// Adds a file to a certificate (C_ZhengShu_File): 文件路径 by 浏览, 文件名称 editable (the file's
// name without its extension, stored trimmed), stored with progress on 确定.
class TAdd_ZhengShuFile_Form : public AddFileDialog {
    Q_OBJECT
public:
    explicit TAdd_ZhengShuFile_Form(int zhengShuId, QWidget *parent = nullptr);
};

// Shows TAdd_ZhengShuFile_Form for the certificate; true (out filled) when a file was stored.
bool ShowAddCertificateFile(int zhengShuId, TFileData &out, QWidget *parent = nullptr);
