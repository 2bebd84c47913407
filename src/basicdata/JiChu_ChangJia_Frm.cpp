/*
 * Supplies the manufacturers' grid editor, and with it the firm column list, which takes the title
 * of the name column as a parameter so that another firm table can share it.
 */
#include "basicdata/JiChu_ChangJia_Frm.h"

QList<DictColumn> TJiChu_ChangJia_Form::firmColumns(const QString &nameTitle)
{
    // The editor's key is id, not bianhao: setUpDictionaryTable adds id to the SELECT without
    // showing it and makes only id read-only.
    return {{QStringLiteral("bianhao"), QStringLiteral("编号"), 80},
            {QStringLiteral("sname"), nameTitle, 300},
            {QStringLiteral("Address"), QStringLiteral("地址"), 200},
            {QStringLiteral("ZipCode"), QStringLiteral("邮编"), 100},
            {QStringLiteral("Tel"), QStringLiteral("电话/传真"), 150},
            {QStringLiteral("LianXiRen"), QStringLiteral("联系人"), 100},
            {QStringLiteral("LianXiRenTel"), QStringLiteral("联系电话"), 100},
            {QStringLiteral("BeiZhu"), QStringLiteral("备注"), 200}};
}

TJiChu_ChangJia_Form::TJiChu_ChangJia_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_ChangJia_Form"), QStringLiteral("生产厂家"),
                                      QStringLiteral("J_ChangJia"), QStringLiteral("id"), QStringLiteral("sname"),
                                      TJiChu_ChangJia_Form::firmColumns(QStringLiteral("厂家名称"))),
                       parent)
{
}
