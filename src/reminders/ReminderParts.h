#pragma once
#include "common/QueryWindow.h"
#include "office/GridExport.h"
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QAbstractItemDelegate;
class QObject;
class QTabBar;

// The parts every reminder list shares: its row colours by tab, its export and its days setting.
namespace Reminders {

// Row colours: the rows due within N days light yellow, within 15 days yellow (the selected row
// too), overdue light red; a selected row otherwise teal with white text.
enum class Scheme { Ahead, Fifteen, Overdue };
QColor background(Scheme s, bool selected);
QColor textColour(Scheme s, bool selected);
// A delegate drawing every cell of a row on its scheme's colours; the scheme is asked at each paint
// (it follows the selected tab). The current row counts as selected, whichever cell has the focus.
QAbstractItemDelegate *rowColourDelegate(std::function<Scheme()> scheme, QObject *parent);

// The export of a reminder list: the tab's caption as title in cell (1, 3), 宋体 18; every cell as
// text; borders from A3 to the last column; 制单员 and 打印日期 (yyyy-M-d) two rows below.
GridExport::Member exportMember(const QString &title, int columns);

// The days-ahead setting of a reminder: WakeDays of the first row of its table.
struct Setting {
    QString table;        // S_WakenConfig, S_BiaoZhunWakenConfig, S_ZhengShuWakenConfig
    QString objectName;   // the settings dialog's
};
const Setting &instrumentSetting();
const Setting &standardSetting();
const Setting &certificateSetting();
// WakeDays of the first row; nullopt when the table has no row or the value is empty.
std::optional<int> readWakeDays(const Setting &s);

// An expiry reminder (standards, certificates): rows of a record table whose YouXiaoRiQi lies
// within the next N days (the first tab) or before today (the second), read from one description.
struct Expiry {
    QString className, caption;
    Setting setting;
    QString table, keyColumn;          // D_BiaoZhunInfo, BiaoZhunID
    QStringList hidden;                // read but not shown: the key and CatalogID
    QVector<QueryWindow::Column> columns;
    QString firstTabWord;              // "标准" / "证书": "未来" + N + "天内到期" + word
    QString secondTab;                 // "过期标准" / "过期证书"
    QString opener;                    // the register's opener, by name
    int *wakeDays = nullptr;           // the global the last list load sets
};

// What a list of N days ahead reads: YouXiaoRiQi >= today and < today + N + 1 (whole days, so an
// expiry stored with a time on the last day is listed); N = 0: YouXiaoRiQi < today.
QueryWindow::Statement expiryStatement(const Expiry &e, int days, const QDate &today = QDate::currentDate());

// The window of an expiry reminder: the query window with a tab bar over its grid.
class ExpiryWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit ExpiryWindow(Expiry e, QWidget *parent = nullptr);

    const Expiry &expiry() const { return m_e; }
    QTabBar *tabs() const;
    int days() const { return m_days; }   // N of the last list load
    std::optional<int> wakeDays() const { return m_wakeDays; }
    void configure();   // 提醒配置

private:
    void readSetting();
    int daysOfTab() const;

    Expiry m_e;
    std::optional<int> m_wakeDays;
    int m_days = 0;
};

}
