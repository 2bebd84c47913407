/*
 * Edits one number, the days ahead of a reminder, held in the first row of the setting's table.
 * The constructor reads that row's key and value; post checks the text and writes it back as an
 * update or an insert. Both save and reject go through post, and ShowWakenConfig runs the dialog
 * modally.
 */
#include "reminders/Sys_WakenConfig_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

TSys_WakenConfig_Form::TSys_WakenConfig_Form(QWidget *parent)
    : TSys_WakenConfig_Form(Reminders::instrumentSetting(), parent) {}

TSys_WakenConfig_Form::TSys_WakenConfig_Form(const Reminders::Setting &setting, QWidget *parent)
    : TBase_Form(parent), m_setting(setting)
{
    setObjectName(m_setting.objectName);
    setWindowTitle(QStringLiteral("提醒配置"));

    auto *label = new QLabel(QStringLiteral("提醒周期："), this);
    label->setObjectName(QStringLiteral("RzLabel1"));
    m_days = new QLineEdit(this);
    m_days->setObjectName(QStringLiteral("RzDBEdit_WakeDays"));
    // The validator still lets unfinished text such as a lone minus sign stand in the field, so
    // post checks again.
    m_days->setValidator(new QIntValidator(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), m_days));
    m_days->setMaximumWidth(80);
    label->setBuddy(m_days);
    auto *unit = new QLabel(QStringLiteral("天"), this);
    unit->setObjectName(QStringLiteral("RzLabel2"));
    auto *save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("RzBt_Save"));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("RzBt_Cancel"));

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_days);
    row->addWidget(unit);
    row->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addStretch();
    top->addLayout(buttons);
    setFixedSize(300, 130);

    Sql q;
    // The table is one of the fixed settings, never a typed name.
    q.exec(QStringLiteral("SELECT ID, WakeDays FROM %1 ORDER BY ID LIMIT 1").arg(m_setting.table));
    if (q.next()) {
        // Stays invalid when the table has no row, which makes post insert instead of update.
        m_id = q.value(0);
        // NULL becomes empty text, not 0, so an unset value can be told from zero days.
        m_stored = q.value(1).isNull() ? QString() : QString::number(q.value(1).toInt());
    }
    m_days->setText(m_stored);

    // The qualified call is needed because the local button named save hides the method.
    connect(save, &QPushButton::clicked, this, [this] { guard(this, [this] { this->save(); }); });
    connect(cancel, &QPushButton::clicked, this, &TSys_WakenConfig_Form::reject);
}

// Compares text, not numbers: 030 against a stored 30 counts as a change, and post then writes 30
// and tidies the field.
bool TSys_WakenConfig_Form::isModified() const
{
    return m_days->text().trimmed() != m_stored;
}

// Unchanged text succeeds without writing, even when it is empty because nothing was stored.
bool TSys_WakenConfig_Form::post()
{
    if (!isModified())
        return true;
    const QString text = m_days->text().trimmed();
    if (text.isEmpty()) {
        WarnEmptyField(QStringLiteral("提醒周期："));
        m_days->setFocus();
        return false;
    }
    bool ok = false;
    const int days = text.toInt(&ok);
    // toInt accepts 40000, but the value must fit 16 bits, up to 32767.
    if (!ok || days < std::numeric_limits<qint16>::min() || days > std::numeric_limits<qint16>::max()) {
        ShowWarning(QStringLiteral("“%1”不是有效的提醒周期，请输入 %2 到 %3 之间的整数！")
                        .arg(text).arg(std::numeric_limits<qint16>::min()).arg(std::numeric_limits<qint16>::max()));
        m_days->setFocus();
        m_days->selectAll();
        return false;
    }
    if (m_id.isValid()) {
        Sql::execute(QStringLiteral("UPDATE %1 SET WakeDays = :d WHERE ID = :id").arg(m_setting.table),
                     {{QStringLiteral(":d"), days}, {QStringLiteral(":id"), m_id}});
    } else {
        Sql::execute(QStringLiteral("INSERT INTO %1 (WakeDays) VALUES (:d)").arg(m_setting.table), {{QStringLiteral(":d"), days}});
        // Fetches the new row's key so that a later post updates it instead of adding another.
        m_id = Sql::scalar(QStringLiteral("SELECT MIN(ID) FROM %1").arg(m_setting.table));
    }
    // Set only after the write, so an exception there leaves the change pending.
    m_stored = QString::number(days);
    m_days->setText(m_stored);
    return true;
}

void TSys_WakenConfig_Form::save()
{
    if (post())
        accept();
}

void TSys_WakenConfig_Form::reject()
{
    bool stay = false;
    guard(this, [&] {
        if (isModified() && AskYesNo(QStringLiteral("数据已更改，是否保存？"))) {
            stay = true;   // a failed save keeps the input on screen
            // An exception in post skips this assignment and leaves stay true. After a successful
            // save the dialog still closes as rejected, so ShowWakenConfig returns false although
            // the value was stored.
            stay = !post();
        }
    });
    if (!stay)
        TBase_Form::reject();
}

bool ShowWakenConfig(QWidget *parent)
{
    return ShowWakenConfig(parent, Reminders::instrumentSetting());
}

bool ShowWakenConfig(QWidget *parent, const Reminders::Setting &setting)
{
    TSys_WakenConfig_Form dlg(setting, parent);
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}
