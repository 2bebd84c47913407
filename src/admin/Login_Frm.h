#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The login dialog. On success it holds the account as typed and the user's row; the opener
// (the main window) applies them.
class TLogin_Form : public QDialog {
    Q_OBJECT
public:
    explicit TLogin_Form(QWidget *parent = nullptr);

    // False when the account list could not be read (no usable connection).
    bool listOpened() const { return m_listOpened; }

    QString account() const { return m_account; }          // as typed
    int userId() const { return m_userId; }
    QString storedAccount() const { return m_storedAccount; }
    bool changPass() const { return m_changPass; }
    int failedAttempts() const { return m_failed; }

    static constexpr int MaxFailedAttempts = 4;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void tryLogin();
    void loadAccounts();

    QComboBox *m_user;
    QLineEdit *m_password;
    QPushButton *m_login;
    QPushButton *m_cancel;
    bool m_listOpened = false;
    int m_failed = 0;
    QString m_account;
    int m_userId = 0;
    QString m_storedAccount;
    bool m_changPass = false;
};
