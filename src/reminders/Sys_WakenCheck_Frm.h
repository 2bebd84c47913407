#pragma once
#include "common/Base_Frm.h"
#include "widgets/DataGrid.h"
#include <QString>
#include <QStringList>

class DataSet;
class QPushButton;
class QTabBar;
class QTabWidget;

// The instrument reminder window: four pages (calibration, interim check, accessory
// calibration, maintenance), each with tabs for the rows due within N days, on two pages within
// 15 days, and overdue, over one read-only grid. A row leads to the instrument register.
class TSys_WakenCheck_Form : public TBase_Form {
    Q_OBJECT
public:
    // The tabs of a page and the days ahead of each (Setting: the configured N).
    enum TabDays { Setting = -1 };

    explicit TSys_WakenCheck_Form(int requestedPage = 0, QWidget *parent = nullptr);

    int requestedPage() const { return m_requested; }
    int wakeDays() const { return m_wakeDays; }
    int activePage() const;
    DataGrid *grid(int page) const;
    DataSet *dataSet(int page) const;
    QTabBar *tabs(int page) const;
    int lastDays(int page) const;   // N of the page's last list load; -1 before any

    // Runs the due query of the page with the days of its selected tab and the kind's order.
    void loadPage(int page);
    void reloadActive();                  // 重新检索
    void configure();                     // 提醒配置
    void exportActive();                  // 导出Excel
    void openRegisterAtCurrent(int page); // double-click / 转到仪器仪表台帐
    // The background of a row of the page's grid as drawn now (for the tab's colour rule).
    QColor rowColor(int page, bool selected) const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Page {
        QWidget *widget = nullptr;
        QTabBar *tabs = nullptr;
        DataGrid *grid = nullptr;
        DataSet *ds = nullptr;
        QList<int> tabDays;       // Setting, 15 or 0 per tab
        QString firstTabWord;     // "仪器", "核查", "附件", "保养"
        QStringList columns;      // grid columns in order
        QStringList sortable;
        int days = -1;            // N of the last load
        bool loaded = false;
    };
    void buildPage(int page);
    void readSetting();
    void captionFirstTabs();
    int daysOf(int page) const;
    void requery(int page);
    void resort(int page, const QString &field, DataGrid::SortMarker marker);

    int m_requested;
    int m_wakeDays = 30;
    QTabWidget *m_pages = nullptr;
    QPushButton *m_excel = nullptr, *m_search = nullptr, *m_config = nullptr;
    Page m_page[4];
    bool m_building = true;
};

// Opens the reminder window on a page (0 calibration, 1 interim check, 2 accessory
// calibration, 3 maintenance). A window opened for another page is freed and made anew; one
// opened for this page is only brought to the front, keeping the page and lists the user left.
void OpenWakenCheck(int page);
// The open reminder window, or null.
TSys_WakenCheck_Form *WakenCheckWindow();
