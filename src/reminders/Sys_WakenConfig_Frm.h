#pragma once
#include "common/Base_Frm.h"
#include "reminders/ReminderParts.h"
#include <QVariant>

class QLineEdit;
class QPushButton;

// A reminder setting: the days ahead, WakeDays of the first row of the setting's table
// (S_WakenConfig for the instrument reminders; a row is added when the table has none).
class TSys_WakenConfig_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TSys_WakenConfig_Form(QWidget *parent = nullptr);
    explicit TSys_WakenConfig_Form(const Reminders::Setting &setting, QWidget *parent = nullptr);

    bool isModified() const;
    // Stores a pending change; false (after saying why) when the text is not a valid number of days.
    bool post();
    void save();     // 保存: posts and closes with OK
    void reject() override;   // 取消, Esc and the close box: asks about a pending change

private:
    Reminders::Setting m_setting;
    QLineEdit *m_days;
    QVariant m_id;        // key of the first row; invalid while the table is empty
    QString m_stored;     // the text of the stored value
};

// Shows the setting dialog modally; true when it was closed with 保存.
bool ShowWakenConfig(QWidget *parent = nullptr);
bool ShowWakenConfig(QWidget *parent, const Reminders::Setting &setting);
