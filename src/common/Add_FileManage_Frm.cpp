#include "common/Add_FileManage_Frm.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

TAdd_FileManage_Form::TAdd_FileManage_Form(const FileTable &table, const QVariant &owner, QWidget *parent)
    : TAdd_ManageFile_Form(parent), m_table(table), m_owner(owner)
{
    setObjectName(QStringLiteral("TAdd_FileManage_Form"));
    Ed_FileName()->setReadOnly(false);
}

QString TAdd_FileManage_Form::nameOf(const QFileInfo &file) const
{
    // Without what the store keeps as the extension.
    const QString bare = file.fileName();
    return bare.left(bare.size() - FileStore::extension(bare).size());
}

void TAdd_FileManage_Form::storeFile()
{
    const QString path = QDir::fromNativeSeparators(Ed_FilePath()->text());
    const QString name = Ed_FileName()->text().trimmed();
    int id = 0;
    try {
        id = FileTransfer::store(m_table, m_owner, path, name, this);
    } catch (const SilentAbort &) {
        return;   // cancelled: the dialog stays open
    } catch (const std::exception &e) {
        WriteDailyLogQuietly(QString::fromUtf8(e.what()));
        ShowSaveError();
        reject();
        return;
    }
    m_data = TFileData{id, path, FileStore::storedText(m_table, m_table.name, name),
                       FileStore::storedText(m_table, m_table.ext, FileStore::extension(path)), QString()};
    accept();
}
