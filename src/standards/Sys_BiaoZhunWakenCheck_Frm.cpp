/*
 * Configures the shared expiry window for standards, using YouXiaoRiQi and the other filing
 * columns of D_BiaoZhunInfo. The description is built once per window and passed to ExpiryWindow,
 * which does the rest. The settings dialog uses the same standardSetting() as the window, so both
 * work on one setting.
 */
#include "standards/Sys_BiaoZhunWakenCheck_Frm.h"
#include "common/Sys_Functions.h"
#include "data/ConnectionConfig.h"
#include "reminders/Sys_WakenConfig_Frm.h"

namespace {

Reminders::Expiry reminderDescription()
{
    Reminders::Expiry e;
    e.className = QStringLiteral("TSys_BiaoZhunWakenCheck_Form");
    e.caption = QStringLiteral("标准备案提醒");
    e.setting = Reminders::standardSetting();
    e.table = QStringLiteral("D_BiaoZhunInfo");
    e.keyColumn = QStringLiteral("BiaoZhunID");
    // Kept in the data but not shown; OpenStandardRegister needs a category and a record key to
    // find a standard.
    e.hidden = {QStringLiteral("BiaoZhunID"), QStringLiteral("CatalogID")};
    e.columns = {{"BiaoZhunName", "标准名称", 200}, {"BiaoZhunBianHao", "标准号", 150}, {"BeiAnHao", "备案号", 120},
                 {"FaZhengDanWei", "备案单位", 200}, {"YouXiaoRiQi", "有效日期", 100}, {"FaZhengRiQi", "备案日期", 100},
                 {"BeiZhu", "备注", 250}};
    e.firstTabWord = QStringLiteral("标准");
    e.secondTab = QStringLiteral("过期标准");
    // The function is named as text, so the compiler will not notice if it is renamed.
    e.opener = QStringLiteral("OpenStandardRegister");
    e.wakeDays = &BiaoZhunWakeDays;
    return e;
}

}

TSys_BiaoZhunWakenCheck_Form::TSys_BiaoZhunWakenCheck_Form(QWidget *parent) : ExpiryWindow(reminderDescription(), parent) {}

void ShowStandardWakenCheck()
{
    TSys_BiaoZhunWakenCheck_Form *w = nullptr;
    ShowMDIChild<TSys_BiaoZhunWakenCheck_Form>(w);
}

bool ShowStandardWakenConfig(QWidget *parent)
{
    return ShowWakenConfig(parent, Reminders::standardSetting());
}
