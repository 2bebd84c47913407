#pragma once
#include "reminders/ReminderParts.h"

// 证书提醒: D_ZhengShuInfo rows whose validity ends within the setting's days, or has ended; a row leads to its register.
class TSys_ZhengShuWakenCheck_Form : public Reminders::ExpiryWindow {
    Q_OBJECT
public:
    explicit TSys_ZhengShuWakenCheck_Form(QWidget *parent = nullptr);
};

// Opens the window (at most one; a second request brings it to the front as it was).
void ShowCertificateWakenCheck();
// Its settings dialog (提醒配置), modal; true when closed with 保存.
bool ShowCertificateWakenConfig(QWidget *parent = nullptr);
