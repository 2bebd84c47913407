#pragma once
#include "common/FilesPage.h"

// The attached files of the technical standards (C_BiaoZhun_File): FileType holds the owning
// standard's key as CatalogID does; the name is kept without its extension.
namespace StandardFiles {
FileTable table();
// The register's attachments page: a report list, 添加 by 60101, 查看 by 60104 (checked out and
// written back by Timer_BiaoZhunManage), 删除 by 60103.
FilesPageSpec pageSpec();
}

// Adds a file to a standard: 文件路径 by 浏览, 文件名称 editable (the file's name without its
// extension, stored trimmed), stored with progress on 确定.
class TAdd_BiaoZhunFile_Form : public AddFileDialog {
    Q_OBJECT
public:
    explicit TAdd_BiaoZhunFile_Form(int biaoZhunId, QWidget *parent = nullptr);
};

// Shows TAdd_BiaoZhunFile_Form for the standard; true (out filled) when a file was stored.
bool ShowAddStandardFile(int biaoZhunId, TFileData &out, QWidget *parent = nullptr);
