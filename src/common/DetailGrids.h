#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DataGrid;
class DetailListSet;
class QAction;
class QMenu;
class QWidget;

// The grid of one detail list, described: its columns, its context menu and the drop-down
// lists of its cells.
struct DetailGrid {
    enum class Item { Export, Add, Delete, Separator };
    struct MenuItem {
        Item item;
        QString objectName;
        QString text;
    };
    // A cell chosen from a list; a stored text outside the list stays its first entry.
    struct Choice {
        QString field;
        std::function<QStringList()> items;
    };

    QString grid;                               // objectName
    QList<QPair<QString, QString>> columns;     // {field, title} in order
    QStringList hidden;                         // columns kept (and exported) but not shown
    QString menu;                               // the context menu's objectName; empty: none
    QList<MenuItem> items;
    bool itemsFollowRows = false;               // export and delete only while the list has rows
    QList<Choice> choices;
};

// The grids of a DetailListSet: one DataGrid per list with its columns and menu, the grid's own
// Insert key adding a row as the menu does, read-only grids for read-only lists and without the
// right. The window places the grids; the actions run guarded in the window.
class DetailGrids : public QObject {
    Q_OBJECT
public:
    DetailGrids(DetailListSet *set, QWidget *window, QObject *parent = nullptr);

    DataGrid *build(int list, const DetailGrid &grid, QWidget *parent = nullptr);
    DetailListSet *set() const { return m_set; }
    DataGrid *grid(int list) const;
    QMenu *menu(int list) const;
    QAction *item(int list, DetailGrid::Item item) const;

    // The actions of the menus (and of a register's strip): a new row becomes the grid's
    // current row with the focus; 修改 puts the current row into editing.
    void addRow(int list);
    void editRow(int list);
    void deleteRow(int list);
    void exportList(int list);
    // Without the right every grid is read only, no row can be added or deleted and unsaved
    // input is dropped.
    void applyPrivileges(bool mayEdit);

    // The register's export of a list (导出 items).
    std::function<void(int list)> onExport;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPointer<DataGrid> grid;
        QMenu *menu = nullptr;
        DetailGrid description;
    };
    void updateMenu(int list);

    DetailListSet *m_set;
    QWidget *m_window;
    QVector<Entry> m_entries;
};
