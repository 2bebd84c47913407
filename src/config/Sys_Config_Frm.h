#pragma once
#include "common/Base_Frm.h"
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The set-up wizard: a PostgreSQL server and account, then a database on it (made, with the
// schema, when it is missing); writes the settings file on 确　定.
class TSys_Config_Form : public TBase_Form {
    Q_OBJECT
public:
    // closeWindows closes the windows that work on the database in use before 确　定 switches to
    // another; false (one stayed open) stops 确　定 with nothing written.
    explicit TSys_Config_Form(QWidget *parent = nullptr, std::function<bool()> closeWindows = {});
    ~TSys_Config_Form() override;

    void refreshServers();   // 刷新
    void nextPage();         // 下一步
    void previousPage();     // 上一步
    void confirm();          // 确　定
    bool SaveWizardConfig();

private:
    void showPage(int page);
    QString typedServer() const;
    QString typedDatabase() const;
    QString typedUser() const;

    QTabWidget *m_pages;
    QComboBox *m_server;
    QPushButton *m_refresh;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_next;
    QComboBox *m_database;
    QPushButton *m_ok;
    std::function<bool()> m_closeWindows;
};

// Shows the wizard; true when it closed with OK (the settings were written and the database opens).
bool ShowSQLServerWizard(QWidget *parent, std::function<bool()> closeWindows = {});
