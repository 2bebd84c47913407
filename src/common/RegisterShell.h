#pragma once
#include "widgets/ButtonStrip.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DataGrid;
class DataSet;
class FieldBinder;
class QComboBox;
class QObject;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

// The layout and helpers of the registrations registers until they stand on RegisterFrame (which
// uses the helpers too): a strip of buttons across the top; the pages (the record page first,
// then the list page with its grid DBG_List); the detail tabs below the record page.
// objectNames: the strip's buttons as described, the pages RzPageControl (TabSheet_Input,
// TabSheet_List), the detail tabs RzPC_List.
namespace RegisterShell {

using Button = ButtonStrip::Button;
struct Tab {
    QString caption;
    QWidget *page;
};
struct Spec {
    QVector<Button> strip;
    QString inputCaption;
    QWidget *recordPage = nullptr;
    QString listCaption;
    QVector<Tab> detailTabs;
};
struct Parts {
    QHash<QString, QPushButton *> buttons;
    QTabWidget *pages = nullptr;
    DataGrid *grid = nullptr;
    QTabWidget *details = nullptr;
};
// Lays the window out; the window owns everything made.
Parts build(QWidget *window, const Spec &spec);

// Connects a strip button to its action, run guarded in `window`. A strip button may be pressed
// without taking the focus from a grid cell being typed into (its shortcut, a click by code): the
// cells of the window give their text first, and a cell refusing it stops the action. An action
// that drops the input (取消) leaves the cells as they are.
enum class OpenCells { Take, Leave };
void onClick(QWidget *window, QPushButton *button, std::function<void()> action, OpenCells cells = OpenCells::Take);

// Binds every editor of a record page to the field its objectName names (DBE_, DBCB_, DBDE_,
// DBChk_, DBM_ and the column). Fixed lists listed in `lookups` (column -> SELECT key, name)
// show the dictionary's names and store its keys.
void bindEditors(FieldBinder *binder, const QHash<QString, QWidget *> &editors,
                 const QHash<QString, QString> &lookups);

// A context menu on a grid: items {objectName, text, action}; actions run guarded in `window`.
struct MenuItem {
    const char *objectName;
    QString text;
    std::function<void()> action;
};
QMenu *gridMenu(QWidget *window, DataGrid *grid, const QString &objectName, const QList<MenuItem> &items);

// Shows these columns {field, title} of the record set in the grid.
void showColumns(DataGrid *grid, DataSet *ds, const QList<QPair<const char *, const char *>> &columns);
// Titles of the whitelisted columns sort the record set (read again in that order); a column the
// record set cannot be ordered by leaves the order as it is. settle (when given) runs first and
// then the pending change is posted; when either stops, the order and the marker stay as they were.
void sortByTitles(QWidget *window, DataGrid *grid, DataSet *ds, const QStringList &whitelist,
                  std::function<void()> settle = {});

// Sets a program-wide flag while at least one of its holders lives.
class OpenFlag {
public:
    OpenFlag(bool &flag, int &count) : m_flag(flag), m_count(count) { m_flag = ++m_count > 0; }
    ~OpenFlag() { m_flag = --m_count > 0; }
    OpenFlag(const OpenFlag &) = delete;
    OpenFlag &operator=(const OpenFlag &) = delete;

private:
    bool &m_flag;
    int &m_count;
};

// What an editor of a record page shows as text (line edits, drop-downs).
QString editorText(const QWidget *editor);

// The Delete key in one of these boxes clears its column of the current record (putting the
// record into editing).
void clearOnDelete(QObject *owner, DataSet *ds, const QList<QPair<QComboBox *, QString>> &boxes);

}
