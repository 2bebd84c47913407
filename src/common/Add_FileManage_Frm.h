#pragma once
#include "common/FilesPage.h"

// 添加文件 of the document store, and the base of the standards' and certificates' file dialogs
// (they replace browse and store): the chosen file's path, and its name without the extension in
// an editable box; 确定 stores the file for the owner with the time added.
class TAdd_FileManage_Form : public TAdd_ManageFile_Form {
    Q_OBJECT
public:
    TAdd_FileManage_Form(const FileTable &table, const QVariant &owner, QWidget *parent = nullptr);

    const FileTable &table() const { return m_table; }
    QVariant owner() const { return m_owner; }

protected:
    void storeFile() override;
    QString nameOf(const QFileInfo &file) const override;

private:
    FileTable m_table;
    QVariant m_owner;
};
