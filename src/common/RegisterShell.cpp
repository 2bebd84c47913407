/*
 * Lays out a register's window and wires its controls to a record set. build returns the made
 * widgets in Parts, whose buttons and grid are what onClick, gridMenu, showColumns and
 * sortByTitles work on. Clicks, menu actions and title sorts run through guard, connected with the
 * window as context, so they end when the window is destroyed. Record sets are used through plain
 * pointers that are not owned here, so each must outlive the widgets wired to it.
 */
#include "common/RegisterShell.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace RegisterShell {

Parts build(QWidget *window, const Spec &spec)
{
    Parts p;
    auto *top = new QVBoxLayout(window);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    const ButtonStrip strip(window, QStringLiteral("Panel_Top"), spec.strip, QMargins(6, 3, 6, 3));
    p.buttons = strip.buttons;
    top->addWidget(strip.widget);

    p.pages = new QTabWidget(window);
    p.pages->setObjectName(QStringLiteral("RzPageControl"));
    // The record page with the detail tabs below it.
    auto *input = new QSplitter(Qt::Vertical, p.pages);
    input->setObjectName(QStringLiteral("TabSheet_Input"));
    input->setChildrenCollapsible(false);
    auto *scroll = new QScrollArea(input);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(spec.recordPage);
    p.details = new QTabWidget(input);
    p.details->setObjectName(QStringLiteral("RzPC_List"));
    for (const Tab &t : spec.detailTabs)
        p.details->addTab(t.page, t.caption);
    input->addWidget(scroll);
    input->addWidget(p.details);
    if (spec.detailTabs.isEmpty())
        p.details->hide();   // a register whose page holds its own lists
    // Index 0 is the record page's scroll area: extra height goes to it and not to the detail
    // tabs.
    input->setStretchFactor(0, 1);
    p.pages->addTab(input, spec.inputCaption);
    auto *listPage = new QWidget(p.pages);
    listPage->setObjectName(QStringLiteral("TabSheet_List"));
    auto *ll = new QVBoxLayout(listPage);
    ll->setContentsMargins(0, 0, 0, 0);
    p.grid = new DataGrid(listPage);
    p.grid->setObjectName(QStringLiteral("DBG_List"));
    ll->addWidget(p.grid);
    p.pages->addTab(listPage, spec.listCaption);
    top->addWidget(p.pages, 1);
    return p;
}

void onClick(QWidget *window, QPushButton *button, std::function<void()> action, OpenCells cells)
{
    // Looking up a name the strip lacks gives null, which connects nothing.
    if (!button)
        return;
    QObject::connect(button, &QPushButton::clicked, window, [window, action, cells] {
        guard(window, [&] {
            // This runs inside the guard, so a failure while the cells give their text is handled
            // like one in the action itself.
            if (cells == OpenCells::Take && !DataGrid::commitOpenEditors(window))
                return;
            action();
        });
    });
}

void bindEditors(FieldBinder *binder, const QHash<QString, QWidget *> &editors, const QHash<QString, QString> &lookups)
{
    for (QWidget *w : editors) {
        // The column is what follows the first underscore: DBCB_Type_ID gives Type_ID. Without an
        // underscore indexOf returns -1, and the whole name is taken.
        const QString column = w->objectName().mid(w->objectName().indexOf(QLatin1Char('_')) + 1);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            binder->bind(e, column);
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // The column is lowered before the search, so keys of lookups must be lower case to be
            // found. An editable box is bound as plain text even when it has an entry.
            const auto sql = lookups.constFind(column.toLower());
            if (sql != lookups.cend() && !c->isEditable())
                binder->bindLookup(c, column, *sql);
            else
                binder->bind(c, column);
        } else if (auto *d = qobject_cast<NullableDateEdit *>(w))
            binder->bind(d, column);
        else if (auto *k = qobject_cast<QCheckBox *>(w))
            binder->bind(k, column);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            binder->bind(m, column);
    }
}

QMenu *gridMenu(QWidget *window, DataGrid *grid, const QString &objectName, const QList<MenuItem> &items)
{
    auto *menu = new QMenu(grid);
    menu->setObjectName(objectName);
    for (const MenuItem &item : items) {
        QAction *a = menu->addAction(item.text);
        if (item.objectName)
            a->setObjectName(QString::fromLatin1(item.objectName));
        // The lambda needs its own copy, because item refers into the caller's list, which may be
        // gone when the menu is used.
        const auto action = item.action;
        QObject::connect(a, &QAction::triggered, window, [window, action] { guard(window, action); });
    }
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view reports the position in viewport coordinates, so the viewport has to map it;
    // mapping from the view would shift the menu by the headers.
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &pos) { menu->popup(grid->view()->viewport()->mapToGlobal(pos)); });
    return menu;
}

// Field names are read as Latin-1 and titles as UTF-8, so only the titles may hold Chinese text.
void showColumns(DataGrid *grid, DataSet *ds, const QList<QPair<const char *, const char *>> &columns)
{
    QStringList fields;
    for (const auto &c : columns)
        fields << QString::fromLatin1(c.first);
    grid->setDataSet(ds, fields);
    for (const auto &c : columns)
        grid->model()->setColumnCaption(QString::fromLatin1(c.first), QString::fromUtf8(c.second));
}

void sortByTitles(QWidget *window, DataGrid *grid, DataSet *ds, const QStringList &whitelist, std::function<void()> settle)
{
    grid->setSortableFields(whitelist);
    // The marker shown before the click, to go back to when the pending edit cannot be posted.
    auto before = std::make_shared<QPair<QString, DataGrid::SortMarker>>(grid->sortField(), grid->sortMarker());
    // The handler's copies share one `before`, which thus holds the marker of the last sort that
    // went through, not just the one at connection time.
    QObject::connect(grid, &DataGrid::sortMarkerChanged, window,
                     [window, grid, ds, whitelist, settle, before](const QString &field, DataGrid::SortMarker m) {
                         // Set only at the end of the guarded body, so it stays false when
                         // settling, posting or reading stops early.
                         bool done = false;
                         guard(window, [&] {
                             if (settle)
                                 settle();
                             if (ds->isOpen())
                                 ds->postIfEditing();
                             // Posting comes first because refresh reads the rows again. Any
                             // marker other than Descending asks for ascending order.
                             if (ds->setSortField(field, m != DataGrid::SortMarker::Descending, whitelist) && ds->isOpen())
                                 ds->refresh();
                             done = true;
                         });
                         if (done)
                             *before = {field, m};
                         else
                             grid->setSortMarker(before->first, before->second);
                     });
}

QString editorText(const QWidget *editor)
{
    if (auto *e = qobject_cast<const QLineEdit *>(editor))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(editor))
        return c->currentText();
    // Other kinds of editor, and a null pointer, give an empty text.
    return QString();
}

namespace {
// One filter serves several boxes and finds the column by the box that got the key. Returning
// false leaves the key to the box; returning true swallows it.
class DeleteClears : public QObject {
public:
    DeleteClears(QObject *owner, DataSet *ds, QHash<QObject *, QString> columns)
        : QObject(owner), m_ds(ds), m_columns(std::move(columns)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested first, since the cast to QKeyEvent is valid only for key events.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Delete)
            return false;
        const auto it = m_columns.constFind(watched);
        if (it == m_columns.cend() || !m_ds->isOpen() || m_ds->isEmpty())
            return false;
        // The key is swallowed here too, so the box cannot act on it and show a change that a
        // read-only field would not take.
        if (m_ds->field(*it).readOnly)
            return true;
        m_ds->setValue(*it, QVariant());   // Browse becomes Edit
        return true;
    }

private:
    DataSet *m_ds;
    QHash<QObject *, QString> m_columns;
};
}

void clearOnDelete(QObject *owner, DataSet *ds, const QList<QPair<QComboBox *, QString>> &boxes)
{
    QHash<QObject *, QString> columns;
    // A box listed twice keeps the column of its last entry.
    for (const auto &[box, column] : boxes)
        columns.insert(box, column);
    auto *f = new DeleteClears(owner, ds, columns);
    for (const auto &b : boxes)
        b.first->installEventFilter(f);
}

}
