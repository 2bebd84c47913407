/*
 * Builds the SQL texts and table descriptions of the certificates register; no statement is run
 * here. The two list statements share the category filter made by idList, and their WHERE clauses
 * must stay alike for both to select the same rows. The attachments page and the add dialog it
 * opens both take their table from filesTable().
 */
#include "certificates/CertificateQueries.h"
#include "certificates/Add_ZhengShuFile_Frm.h"
#include "data/Sql.h"
#include <QStringList>

namespace CertificateQueries {

namespace {
QString idList(const QList<int> &ids)
{
    QStringList s;
    for (int id : ids)
        s << QString::number(id);
    // Without ids the clause would read IN (), which PostgreSQL rejects; -1 keeps it valid and
    // matches nothing as long as no category has that id. Ids 3 and 7 give "3,7".
    return s.isEmpty() ? QStringLiteral("-1") : s.join(QLatin1Char(','));
}
}

StandardHistory::Tables tables()
{
    StandardHistory::Tables t{QStringLiteral("D_ZhengShuInfo"), QStringLiteral("ZhengShuID"), QStringLiteral("C_ZhengShu_JiLu"),
                              QStringLiteral("ZhengShuJiLuID"), QStringLiteral("C_ZhengShu_File"), QStringLiteral("CatalogID"),
                              QStringLiteral("FileType")};
    t.unique = {QStringLiteral("ZhengShuName"), QStringLiteral("ZhengShuBianHao")};
    t.categories = QStringLiteral("J_ZhengShuType");
    return t;
}

QString listSql(const QList<int> &ids)
{
    return QStringLiteral("SELECT d.ZhengShuID, d.CatalogID, d.ZhengShuBianHao, d.ZhengShuName, d.FaZhengDanWei, d.FaZhengRiQi, "
                          "d.YouXiaoRiQi, d.HuanZhengRiQi, d.BeiZhu, d.Ext, d.Operator, d.AddTime, d.ChengPinInfoKeyID "
                          "FROM D_ZhengShuInfo d WHERE d.CatalogID IN (")
           + idList(ids) + QLatin1Char(')');
}

QString listRowSql(const QList<int> &ids)
{
    return QStringLiteral("SELECT d.ZhengShuID, d.ZhengShuBianHao FROM D_ZhengShuInfo d WHERE d.CatalogID IN (") + idList(ids)
           + QLatin1Char(')');
}

QString listOrder()
{
    return QStringLiteral("ZhengShuBianHao, ZhengShuID");
}

QString historySql()
{
    return QStringLiteral("SELECT * FROM C_ZhengShu_JiLu WHERE ZhengShuID = :ZhengShuID");
}


FileTable filesTable()
{
    FileTable t;
    t.table = QStringLiteral("C_ZhengShu_File");
    t.kind = QStringLiteral("FileType");
    t.nameWithExtension = false;
    return t;
}

FilesPageSpec filesPage()
{
    FilesPageSpec spec;
    spec.table = filesTable();
    spec.report = true;
    // The owner arrives as a QVariant, and toInt() turns a null or non-numeric one into 0, which
    // is then passed on as the certificate id.
    spec.addDialog = [](const QVariant &owner, TFileData &out, QWidget *parent) {
        return ShowAddCertificateFile(owner.toInt(), out, parent);
    };
    return spec;
}

}
