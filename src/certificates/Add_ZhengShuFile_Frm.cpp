/*
 * Builds the add-file dialog over the certificates' file table and runs it through Prompt, copying
 * the file's data to the caller once it has been stored.
 */
#include "certificates/Add_ZhengShuFile_Frm.h"
#include "certificates/CertificateQueries.h"
#include "platform/Prompt.h"
#include <QLineEdit>

TAdd_ZhengShuFile_Form::TAdd_ZhengShuFile_Form(int zhengShuId, QWidget *parent)
    : AddFileDialog(CertificateQueries::filesTable(), zhengShuId, parent)
{
    setObjectName(QStringLiteral("TAdd_ZhengShuFile_Form"));
    Ed_FileName()->setReadOnly(false);
}

bool ShowAddCertificateFile(int zhengShuId, TFileData &out, QWidget *parent)
{
    TAdd_ZhengShuFile_Form dlg(zhengShuId, parent);
    if (Prompt::current()->execDialog(&dlg) == QDialog::Accepted && dlg.fileData().FileID > 0) {
        out = dlg.fileData();
        return true;
    }
    // Cancelling, or accepting without a positive FileID, clears out, so a caller's earlier values
    // never survive a false result.
    out = TFileData();
    return false;
}
