#pragma once
#include "common/Base_Frm.h"
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class WholeNumberEdit;

// 配置参数: every key of ConfigParam.ini; on 确  定 the changed keys are written and the main
// connection is opened again as they say.
class TConfigParam_Form : public TBase_Form {
    Q_OBJECT
public:
    // closeWindows closes the windows that work on the database in use before a change of the
    // connection keys is written; false (one stayed open) stops 确  定 with nothing written.
    explicit TConfigParam_Form(QWidget *parent = nullptr, std::function<bool()> closeWindows = {});

    void LoadConfigParam();
    bool SaveConfigParam();
    void confirm();   // 确  定

private:
    void enableForType();
    void typeChosen(int index);   // by the user
    void browsePath();
    void browseServer();
    bool connectionKeysChanged() const;

    QComboBox *m_type;
    QLineEdit *m_path;
    QToolButton *m_pathButton;
    QLineEdit *m_server;
    QToolButton *m_serverButton;
    QComboBox *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    WholeNumberEdit *m_wakeDays;
    WholeNumberEdit *m_wakeNums;
    QCheckBox *m_autoStart;
    std::function<bool()> m_closeWindows;
};

// Shows the editor; true when it closed with OK (saved and connected).
bool ShowConfigParam(QWidget *parent, std::function<bool()> closeWindows = {});
