/*
 * Describes the certificate form as data and leaves the window itself to CatalogRecordDialog. The
 * constructor passes describe(false) to that base, and ShowAddCertificateDialog runs the dialog
 * and reports the last key it saved.
 */
#include "certificates/Add_ZhengShuInfo_Frm.h"
#include "certificates/CertificateQueries.h"
#include "platform/Prompt.h"

// Only the class name and the caption depend on edit. Fields, checks and limits are common to both
// variants, so a change below reaches adding and modifying alike.
CatalogRecordDialog::Spec TAdd_ZhengShuInfo_Form::describe(bool edit)
{
    using RecordPage::Editor;
    Spec s;
    s.className = edit ? QStringLiteral("TModify_ZhengShuInfo_Form") : QStringLiteral("TAdd_ZhengShuInfo_Form");
    s.caption = edit ? QStringLiteral("修改证书信息") : QStringLiteral("新增证书信息");
    s.tables = CertificateQueries::tables();
    s.nameColumn = QStringLiteral("ZhengShuName");
    s.nameCaption = QStringLiteral("证书名称：");
    s.page = {{"GroupBox_Info",
               {{{"证书编号：", "ZhengShuBianHao"}},
                {{"发证日期：", "FaZhengRiQi", Editor::Date}, {"发证单位：", "FaZhengDanWei"}},
                {{"有效日期：", "YouXiaoRiQi", Editor::Date}, {"换证日期：", "HuanZhengRiQi", Editor::Date}},
                {{"备　　注：", "BeiZhu", Editor::Memo, 3}}}}};
    // Object names are a prefix plus the column, so FaZhengRiQi becomes DBDate_FaZhengRiQi. BeiZhu
    // breaks the pattern and is entered separately as cxDBMemo_Remark.
    for (const char *c : {"ZhengShuBianHao", "FaZhengDanWei"})
        s.objectNames.insert(QString::fromLatin1(c), QStringLiteral("cxDBTxt_") + QLatin1String(c));
    for (const char *c : {"FaZhengRiQi", "YouXiaoRiQi", "HuanZhengRiQi"})
        s.objectNames.insert(QString::fromLatin1(c), QStringLiteral("DBDate_") + QLatin1String(c));
    s.objectNames.insert(QStringLiteral("BeiZhu"), QStringLiteral("cxDBMemo_Remark"));
    s.emptyNameText = QStringLiteral("请输入证书名称！");
    // Name, then number; a clash found inside the save (another user stored it meanwhile) is
    // told as the list's post tells a number.
    s.checks = {{QStringLiteral("ZhengShuName"), QStringLiteral("请输入证书名称！"), true, QStringLiteral("已有相同证书名称，请重新输入！"),
                 QStringLiteral("已有相同证书名称，请重新输入！")},
                {QStringLiteral("ZhengShuBianHao"), QStringLiteral("请输入证书编号！"), true, QStringLiteral("已有相同证书编号，请重新输入！"),
                 QStringLiteral("该证书编号已存在,请重新输入!"), true}};
    s.typedLengths.insert(QStringLiteral("BeiZhu"), 100);
    s.filingQuestion = QStringLiteral("是新鉴定回来的证书吗？");
    s.size = QSize(760, 360);
    return s;
}

TAdd_ZhengShuInfo_Form::TAdd_ZhengShuInfo_Form(int categoryId, QWidget *parent)
    : CatalogRecordDialog(describe(false), categoryId, parent)
{
}

int ShowAddCertificateDialog(int categoryId, QWidget *parent)
{
    TAdd_ZhengShuInfo_Form dlg(categoryId, parent);
    // The result is ignored because the dialog stays open after a save: a user can store a
    // certificate and then cancel, and lastSavedKey() still returns its key.
    Prompt::current()->execDialog(&dlg);
    return dlg.lastSavedKey();
}
