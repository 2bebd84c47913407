/*
 * Keeps an ordered list of named readers, each tied to a combo box, a tree list or no widget, and
 * runs them again on request. Adding an entry does not fill its box. reload() refills the first
 * entry whose name matches and reloadAll() refills them in the order added, both through fill().
 */
#include "widgets/LookupBoxes.h"
#include <QComboBox>
#include <QSignalBlocker>

void LookupBoxes::add(const QString &name, QComboBox *box, std::function<Rows()> read)
{
    Entry e;
    e.name = name;
    e.box = box;
    e.read = std::move(read);
    m_entries.append(std::move(e));
}

void LookupBoxes::addTree(const QString &name, TreeLookupCombo *tree, std::function<QVector<TreeLookupCombo::Node>()> read)
{
    Entry e;
    e.name = name;
    e.tree = tree;
    e.readTree = std::move(read);
    m_entries.append(std::move(e));
}

void LookupBoxes::addName(const QString &name)
{
    Entry e;
    e.name = name;
    m_entries.append(std::move(e));
}

void LookupBoxes::fill(Entry &e)
{
    if (e.tree && e.readTree) {
        e.tree->setNodes(e.readTree());
        return;
    }
    if (!e.box || !e.read)
        return;
    const Rows rows = e.read();
    // The binder must not take the refill for typing.
    QSignalBlocker block(e.box);
    // clear() wipes the edit line too, so the text is saved first and put back after the refill. A
    // box that is not editable does not get its earlier choice back here.
    const QString text = e.box->currentText();
    e.box->clear();
    for (const auto &r : rows)
        e.box->addItem(r.second, r.first);
    if (e.box->isEditable())
        e.box->setEditText(text);
}

LookupBoxes::Kind LookupBoxes::reload(const QString &name)
{
    for (Entry &e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        fill(e);
        return e.tree ? Kind::Tree : e.box ? Kind::List : Kind::NoBox;
    }
    return Kind::Unknown;
}

void LookupBoxes::reloadAll()
{
    for (Entry &e : m_entries)
        fill(e);
}
