#include "tools/ToolDetails.h"
#include "common/Sys_Functions.h"
#include "tools/ToolQueries.h"

namespace {

DetailList list(const char *name, const char *caption, const char *table, const QString &select,
                const char *deleteQuestion, const char *saveQuestion)
{
    DetailList d;
    d.name = QLatin1String(name);
    d.caption = QString::fromUtf8(caption);
    d.table = QLatin1String(table);
    d.select = select;
    d.ownerColumn = QStringLiteral("SBBH");
    d.deleteQuestion = QString::fromUtf8(deleteQuestion);
    d.saveQuestion = QString::fromUtf8(saveQuestion);
    return d;
}

DetailListSet::Description description()
{
    DetailListSet::Description d;
    d.codeField = QStringLiteral("WuZhiBianHao");
    d.logDeleteFailures = false;
    d.lists = {
        list("JianDing", "检定记录", ToolQueries::CalibrationTable, ToolQueries::calibrationSelect(),
             "确定要删除当前检定记录吗?", "检定记录数据已更改，是/否保存？"),
        list("JieYong", "借用记录", ToolQueries::BorrowTable, ToolQueries::borrowSelect(), "确定要删除当前借用记录吗?",
             "借用记录数据已更改，是/否保存？"),
        list("BaoFei", "报废/停用记录", ToolQueries::ScrappingTable, ToolQueries::scrappingSelect(),
             "确定要删除当前报废/停用记录吗?", "报废/停用记录数据已更改，是/否保存？"),
    };
    // A new scrapping row starts as not approved.
    d.lists[ToolDetailSets::Scrapping].types = {{QStringLiteral("IsNoPiFu"), FieldType::Bool}};
    d.lists[ToolDetailSets::Scrapping].defaults = {{QStringLiteral("IsNoPiFu"), false}};
    return d;
}

DetailListSet::Host withRight(DetailListSet::Host host)
{
    if (!host.mayEdit)
        host.mayEdit = [] { return AllowEdit; };
    return host;
}

}

ToolDetailSets::ToolDetailSets(Host host, QObject *parent) : DetailListSet(description(), withRight(std::move(host)), parent)
{
}

QString ToolDetailSets::deleteQuestion(List l)
{
    return description().lists.at(l).deleteQuestion;
}

QString ToolDetailSets::saveQuestion(List l)
{
    return description().lists.at(l).saveQuestion;
}
