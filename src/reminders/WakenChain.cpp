/*
 * Rereads the day setting into the shared YiQiWakeDays before each due query; the || operators end
 * the chain at the first kind that opens the window.
 */
#include "reminders/WakenChain.h"
#include "data/ConnectionConfig.h"
#include "reminders/Sys_WakenCheck_Frm.h"
#include "reminders/WakenRules.h"

namespace {
bool checkDue(int kind)
{
    YiQiWakeDays = Waken::ReadWakeDays();
    if (!Waken::HasDueRows(kind, YiQiWakeDays))
        return false;
    OpenWakenCheck(kind);
    return true;
}
}

bool CheckJianDingDue() { return checkDue(Waken::JianDing); }
bool CheckHeChaDue() { return checkDue(Waken::HeCha); }
bool CheckFuJianDue() { return checkDue(Waken::FuJian); }
bool CheckBaoYangDue() { return checkDue(Waken::BaoYang); }

bool Waken::runReminderChain()
{
    // Has to outlive the calls below, which share its cycles.
    const Waken::CycleCache cycles;
    return CheckJianDingDue() || CheckHeChaDue() || CheckFuJianDue() || CheckBaoYangDue();
}
