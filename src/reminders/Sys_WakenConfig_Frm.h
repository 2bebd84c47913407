#pragma once
#include "common/Base_Frm.h"
#include <QVariant>

class QLineEdit;
class QPushButton;

// The reminder setting: the days ahead of the instrument reminders, WakeDays of the first
// S_WakenConfig row (a row is added when the table has none).
class TSys_WakenConfig_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TSys_WakenConfig_Form(QWidget *parent = nullptr);

    bool isModified() const;
    // Stores a pending change; false (after saying why) when the text is not a valid number of days.
    bool post();
    void save();     // 保存: posts and closes with OK
    void reject() override;   // 取消, Esc and the close box: asks about a pending change

private:
    QLineEdit *m_days;
    QVariant m_id;        // key of the first row; invalid while the table is empty
    QString m_stored;     // the text of the stored value
};

// Shows the setting dialog modally; true when it was closed with 保存.
bool ShowWakenConfig(QWidget *parent = nullptr);
