#include "tools/Query_JiaJu_Frm.h"

TQuery_JiaJu_Form::TQuery_JiaJu_Form(QWidget *parent)
    : TBiaoZhunWuZhi_Query_Form(ToolQueries::Fixtures, QStringLiteral("TQuery_JiaJu_Form"),
                                {QStringLiteral("夹具名称"), QStringLiteral("夹具数量统计:"), QStringLiteral("夹具查询"),
                                 QStringLiteral("夹具数量统计:")},
                                parent)
{
}
