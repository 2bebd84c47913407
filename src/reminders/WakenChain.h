#pragma once

// The start-up due checks of the main window, one per reminder kind. Each sets YiQiWakeDays
// from the setting, runs the due query of its kind and, when a row comes back, opens the
// reminder window on the kind's page and returns true.
bool CheckJianDingDue();   // calibration, page 0
bool CheckHeChaDue();      // interim check, page 1
bool CheckFuJianDue();     // accessory calibration, page 2
bool CheckBaoYangDue();    // maintenance, page 3

// Calibration, interim check, accessory calibration, maintenance: the first check that finds
// due rows opens the window and the rest are skipped. True when a window was opened.
namespace Waken {
bool runReminderChain();
}
