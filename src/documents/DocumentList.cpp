/*
 * Serves the file list to a view from two vectors kept in step: the entries and, for each, an icon
 * number worked out once when the entry comes in. Loading replaces both inside a model reset, and
 * adding a file grows both by one row. An edited caption passes through the renamer before the row
 * changes, so the list shows what was stored.
 */
#include "documents/DocumentList.h"
#include "common/FilesPage.h"
#include <QIcon>

DocumentList::DocumentList(QObject *parent) : QAbstractListModel(parent) {}

void DocumentList::setEntries(const QVector<DocumentQueries::Entry> &entries)
{
    beginResetModel();
    m_rows = entries;
    // data() reads both vectors with the same row number, so a change to the length of one has to
    // be made to the other before the model reports it done.
    m_kinds.resize(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_kinds[i] = static_cast<signed char>(DocumentQueries::DocumentIconIndex(m_rows.at(i).ext.toLower()));
    endResetModel();
}

int DocumentList::append(const DocumentQueries::Entry &entry)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(entry);
    m_kinds.push_back(static_cast<signed char>(DocumentQueries::DocumentIconIndex(entry.ext.toLower())));
    endInsertRows();
    return row;
}

int DocumentList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DocumentList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const auto &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return r.name;
    case Qt::DecorationRole:
        return kindIcon(m_kinds.at(index.row()));
    case FileIdRole:
        return r.id;
    case KindRole:
        return int(m_kinds.at(index.row()));
    default:
        return {};
    }
}

bool DocumentList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    const int row = index.row();
    const QString typed = value.toString();
    // An edit closed without a change ends here and costs no write.
    if (typed == m_rows.at(row).name)
        return false;
    // With no renamer set, the typed text counts as stored.
    const std::optional<QString> stored = renamer ? renamer(m_rows.at(row).id, typed) : std::optional<QString>(typed);
    // The renamer may have read the list again meanwhile.
    if (row >= m_rows.size())
        return false;
    // Only the name is replaced; the extension stays, and with it the icon number in m_kinds.
    if (stored)
        m_rows[row].name = *stored;
    emit dataChanged(index, index);   // the old caption back after a refusal
    return stored.has_value();
}

Qt::ItemFlags DocumentList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QIcon DocumentList::kindIcon(int kind)
{
    // DocumentIconIndex counts Word, Excel and the three pictures as the files pages do.
    return kind >= 0 && kind < 5 ? FileKindIcon(kind) : QIcon();
}
