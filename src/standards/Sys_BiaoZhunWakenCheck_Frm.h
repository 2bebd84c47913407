#pragma once
#include "reminders/ReminderParts.h"

// 标准备案提醒: D_BiaoZhunInfo rows whose validity ends within the setting's days, or has ended; a row leads to its register.
class TSys_BiaoZhunWakenCheck_Form : public Reminders::ExpiryWindow {
    Q_OBJECT
public:
    explicit TSys_BiaoZhunWakenCheck_Form(QWidget *parent = nullptr);
};

// Opens the window (at most one; a second request brings it to the front as it was).
void ShowStandardWakenCheck();
// Its settings dialog (提醒配置), modal; true when closed with 保存.
bool ShowStandardWakenConfig(QWidget *parent = nullptr);
