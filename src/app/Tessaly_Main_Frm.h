#pragma once
#include <QMainWindow>
#include <QHash>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

// The MDI main window: owns the main connection, the login, the menu and the toolbar.
class TForm_Main : public QMainWindow {
    Q_OBJECT
public:
    // Privilege column of the menu table beside real ids.
    enum : int { NoPrivilege = 0, AdminOnly = -1, ChangPassRule = -2 };

    struct MenuItem {
        QString menu;          // objectName of the menu
        QString name;          // objectName of the item
        QString caption;
        int privilege;         // id, NoPrivilege, AdminOnly or ChangPassRule
        bool groupStart;
        QString target;        // the opener the item calls (Openers)
        QString toolbar;       // toolbar caption, empty when not on the toolbar
    };
    struct MenuDef {
        QString name;
        QString caption;
        int privilege;
    };
    static const QList<MenuDef> &menuTable();
    static const QList<MenuItem> &itemTable();

    explicit TForm_Main(QWidget *parent = nullptr);
    ~TForm_Main() override;
    static TForm_Main *instance();

    // Connects (falling back to the set-up wizard while one exists); false: the application ends.
    bool startUp();

    bool ShowLogin();   // the login dialog; true when a user logged in
    bool HasPrivilege(int id) const;
    // The next key of a table (optionally among the rows where whereColumn = whereValue).
    int NextId(const QString &column, const QString &table, const QString &whereColumn = QString(),
               const QVariant &whereValue = QVariant()) const;
    void LayoutLogoLabels();
    void RefreshUIConfigure();
    void ChangeBackground();
    // 备份数据 and 还原数据: the file is chosen here, the work is DbOperation's.
    void BackupDatabase();
    void RestoreDatabase();
    void updateMenuStates();   // by the logged-in account
    // Closes the child windows as their close boxes do; false when one stays open (its save
    // failed, the user's input is still in it).
    bool closeChildWindows();

    QString CurrentZhangHao() const;
    bool confirmExit() const { return m_confirmExit; }
    void setConfirmExit(bool on) { m_confirmExit = on; }
    bool loggedIn() const { return m_loggedIn; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QMdiArea *mdiArea() const { return m_mdi; }
    QTimer *loginTimer() const { return m_loginTimer; }

signals:
    void firstLoginDone(bool ok);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildMenus();
    void buildStatusBar();
    void onLoginTimer();
    void runReminderChain();
    void openItem(const MenuItem &item);
    void updateClock();
    bool offerWizard();

    QMdiArea *m_mdi = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_softName = nullptr;
    QLabel *m_companyName = nullptr;
    QLabel *m_operatorPanel = nullptr;
    QLabel *m_clockPanel = nullptr;
    QTimer *m_loginTimer = nullptr;
    QTimer *m_clockTimer = nullptr;
    QToolBar *m_toolBar = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_toolButtons;   // item name -> toolbar action
    bool m_confirmExit = false;
    bool m_loggedIn = false;
    bool m_shownOnce = false;
    bool m_changPass = false;
};
