#include "certificates/Sys_ZhengShuWakenCheck_Frm.h"
#include "common/Sys_Functions.h"
#include "data/ConnectionConfig.h"
#include "reminders/Sys_WakenConfig_Frm.h"

namespace {

Reminders::Expiry reminderDescription()
{
    Reminders::Expiry e;
    e.className = QStringLiteral("TSys_ZhengShuWakenCheck_Form");
    e.caption = QStringLiteral("证书提醒");
    e.setting = Reminders::certificateSetting();
    e.table = QStringLiteral("D_ZhengShuInfo");
    e.keyColumn = QStringLiteral("ZhengShuID");
    e.hidden = {QStringLiteral("ZhengShuID"), QStringLiteral("CatalogID")};
    e.columns = {{"ZhengShuName", "证书名称", 200}, {"ZhengShuBianHao", "证书编号", 150}, {"FaZhengDanWei", "发证单位", 200},
                 {"YouXiaoRiQi", "有效日期", 100}, {"FaZhengRiQi", "发证日期", 100}, {"HuanZhengRiQi", "换证日期", 100},
                 {"BeiZhu", "备注", 250}};
    e.firstTabWord = QStringLiteral("证书");
    e.secondTab = QStringLiteral("过期证书");
    e.opener = QStringLiteral("OpenCertificateRegister");
    e.wakeDays = &ZhengShuWakeDays;
    return e;
}

}

TSys_ZhengShuWakenCheck_Form::TSys_ZhengShuWakenCheck_Form(QWidget *parent) : ExpiryWindow(reminderDescription(), parent) {}

void ShowCertificateWakenCheck()
{
    TSys_ZhengShuWakenCheck_Form *w = nullptr;
    ShowMDIChild<TSys_ZhengShuWakenCheck_Form>(w);
}

bool ShowCertificateWakenConfig(QWidget *parent)
{
    return ShowWakenConfig(parent, Reminders::certificateSetting());
}
