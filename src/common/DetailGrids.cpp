#include "common/DetailGrids.h"
#include "common/DetailListSet.h"
#include "common/Guard.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// A drop-down list editor over fixed or queried texts; a stored text outside the list is kept
// as its first entry so that opening the editor changes nothing.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    ChoiceDelegate(std::function<QStringList()> items, QObject *parent)
        : QStyledItemDelegate(parent), m_items(std::move(items)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("ChoiceEditor"));
        box->setEditable(false);
        QStringList items;
        try {
            items = m_items();
        } catch (const std::exception &) {
            // The list could not be read: the stored text stays the only choice.
        }
        box->addItems(items);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        int i = box->findText(text);
        if (i < 0 && !text.isEmpty()) {
            box->insertItem(0, text);
            i = 0;
        }
        box->setCurrentIndex(i);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString text = box->currentIndex() < 0 ? QString() : box->currentText();
        if (text == index.data(Qt::EditRole).toString())
            return;
        model->setData(index, text, Qt::EditRole);
    }

private:
    std::function<QStringList()> m_items;
};

}

DetailGrids::DetailGrids(DetailListSet *set, QWidget *window, QObject *parent)
    : QObject(parent), m_set(set), m_window(window)
{
    m_entries.resize(set->count());
    // A row refused for want of its owner row: the owner list is shown.
    set->showList = [this](int l) {
        if (DataGrid *g = grid(l))
            g->view()->setFocus();
    };
}

DataGrid *DetailGrids::grid(int l) const
{
    return l >= 0 && l < m_entries.size() ? m_entries[l].grid.data() : nullptr;
}

QMenu *DetailGrids::menu(int l) const
{
    return l >= 0 && l < m_entries.size() ? m_entries[l].menu : nullptr;
}

QAction *DetailGrids::item(int l, DetailGrid::Item which) const
{
    QMenu *m = menu(l);
    if (!m)
        return nullptr;
    const QList<DetailGrid::MenuItem> &items = m_entries[l].description.items;
    const QList<QAction *> actions = m->actions();
    for (int i = 0; i < items.size() && i < actions.size(); ++i)
        if (items[i].item == which)
            return actions[i];
    return nullptr;
}

DataGrid *DetailGrids::build(int l, const DetailGrid &d, QWidget *parent)
{
    Entry &e = m_entries[l];
    e.description = d;
    auto *g = new DataGrid(parent);
    e.grid = g;
    g->setObjectName(d.grid);
    QStringList fields;
    for (const auto &c : d.columns)
        fields << c.first;
    g->setDataSet(m_set->dataSet(l), fields);
    for (const auto &c : d.columns)
        g->model()->setColumnCaption(c.first, c.second);
    for (const QString &f : d.hidden)
        g->view()->setColumnHidden(g->model()->columnOf(f), true);
    for (const DetailGrid::Choice &c : d.choices)
        g->view()->setItemDelegateForColumn(g->model()->columnOf(c.field), new ChoiceDelegate(c.items, g));
    if (!m_set->isWritable(l))
        g->setReadOnly(true);
    g->view()->installEventFilter(this);

    if (d.menu.isEmpty())
        return g;
    e.menu = new QMenu(g);
    e.menu->setObjectName(d.menu);
    for (const DetailGrid::MenuItem &item : d.items) {
        if (item.item == DetailGrid::Item::Separator) {
            e.menu->addSeparator();
            continue;
        }
        QAction *a = e.menu->addAction(item.text);
        a->setObjectName(item.objectName);
        const DetailGrid::Item which = item.item;
        connect(a, &QAction::triggered, this, [this, l, which] {
            guard(m_window, [&] {
                switch (which) {
                case DetailGrid::Item::Export: exportList(l); break;
                case DetailGrid::Item::Add: addRow(l); break;
                case DetailGrid::Item::Delete: deleteRow(l); break;
                case DetailGrid::Item::Separator: break;
                }
            });
        });
    }
    connect(e.menu, &QMenu::aboutToShow, this, [this, l] { updateMenu(l); });
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, this, [this, l](const QPoint &pos) {
        QTableView *v = grid(l)->view();
        menu(l)->popup(v->viewport()->mapToGlobal(pos));
    });
    return g;
}

void DetailGrids::updateMenu(int l)
{
    if (!m_entries[l].description.itemsFollowRows)
        return;
    const DataSet *ds = m_set->dataSet(l);
    const bool rows = ds->isOpen() && !ds->isEmpty();
    if (QAction *a = item(l, DetailGrid::Item::Export))
        a->setEnabled(rows);
    if (QAction *a = item(l, DetailGrid::Item::Delete))
        a->setEnabled(rows && m_set->mayEdit());
}

bool DetailGrids::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            // The grid's own insert.
            for (int l = 0; l < m_entries.size(); ++l) {
                if (m_entries[l].grid && watched == m_entries[l].grid->view() && m_set->isWritable(l)) {
                    guard(m_window, [&] { addRow(l); });
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void DetailGrids::addRow(int l)
{
    if (!m_set->append(l))
        return;
    if (DataGrid *g = grid(l)) {
        g->view()->setCurrentIndex(g->model()->index(m_set->dataSet(l)->recNo(), 0));
        g->view()->setFocus();
    }
}

void DetailGrids::editRow(int l)
{
    DataSet *ds = m_set->dataSet(l);
    if (!m_set->mayEdit() || !m_set->isWritable(l) || !ds || !ds->isOpen() || ds->isEmpty())
        return;
    ds->edit();
    if (DataGrid *g = grid(l))
        g->view()->setFocus();
}

void DetailGrids::deleteRow(int l)
{
    m_set->remove(l);
}

void DetailGrids::exportList(int l)
{
    if (onExport && grid(l))
        onExport(l);
}

void DetailGrids::applyPrivileges(bool mayEdit)
{
    for (int l = 0; l < m_entries.size(); ++l) {
        const bool writable = m_set->isWritable(l);
        if (DataGrid *g = grid(l))
            g->setReadOnly(!writable || !mayEdit);
        if (QAction *a = item(l, DetailGrid::Item::Add))
            a->setEnabled(mayEdit);
        if (QAction *a = item(l, DetailGrid::Item::Delete))
            a->setEnabled(mayEdit);
        DataSet *ds = m_set->dataSet(l);
        if (!mayEdit && ds->isOpen() && ds->isEditing())
            ds->cancel();
    }
}
