#pragma once
#include "common/FilesPage.h"

// 添加文件 of the document store: the files pages' add dialog with the name, without its
// extension, in an editable box.
class TAdd_FileManage_Form : public AddFileDialog {
    Q_OBJECT
public:
    TAdd_FileManage_Form(const FileTable &table, const QVariant &owner, QWidget *parent = nullptr);
};
