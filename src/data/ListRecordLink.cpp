/*
 * Keeps a list dataset and the dataset of a single record in step through a key field, or serves
 * one dataset in both roles. Hooks drive it: scrolling the list reloads the record, posting a list
 * row sends its changes through the record, and posting the record copies its values back to the
 * list row. Because these paths would trigger each other, m_mirroring mutes the list hooks while
 * the link itself writes to the list, m_relaying marks a store started by a list post, and
 * m_prevalidated keeps the checks from running twice.
 */
#include "data/ListRecordLink.h"
#include "data/DataSet.h"
#include <QDateTime>
#include <stdexcept>

namespace {
// Sets a flag for the length of a scope.
struct FlagScope {
    bool &flag;
    bool old;
    // Restoring the old value, not false, lets scopes nest, and the destructor also runs when a
    // post throws, so a failure does not leave the hooks muted.
    explicit FlagScope(bool &f) : flag(f), old(f) { flag = true; }
    ~FlagScope() { flag = old; }
};
}

// A null record makes the list its own record. The hooks capture this and replace any set before,
// so the destructor has to clear them.
ListRecordLink::ListRecordLink(DataSet *list, DataSet *record, const QString &keyField, QObject *parent)
    : QObject(parent), m_list(list), m_rec(record ? record : list), m_key(keyField), m_listAlive(m_list), m_recAlive(m_rec)
{
    if (!m_list)
        throw std::invalid_argument("list/record link: no list");
    m_list->beforePost = [this](DataSet &) { onListBeforePost(); };
    m_list->beforeScroll = [this](DataSet &) { onListBeforeScroll(); };
    m_list->afterScroll = [this](DataSet &) { onListAfterScroll(); };
    // Here beforePost already holds the list handler; setting the record's handler on the same
    // dataset would replace it.
    if (singleSet()) {
        m_list->afterPost = [this](DataSet &) { onRecordAfterPost(); };
        return;
    }
    m_rec->beforePost = [this](DataSet &) { onRecordBeforePost(); };
    m_rec->afterPost = [this](DataSet &) { onRecordAfterPost(); };
}

ListRecordLink::~ListRecordLink()
{
    // Datasets that outlive the link lose its hooks with it (one that went first took them along).
    for (const QPointer<DataSet> &ds : {m_listAlive, m_recAlive}) {
        if (!ds)
            continue;
        ds->beforePost = nullptr;
        ds->afterPost = nullptr;
        ds->beforeScroll = nullptr;
        ds->afterScroll = nullptr;
    }
}

QStringList ListRecordLink::commonFields(const QStringList &listColumns, const QStringList &recordColumns)
{
    QStringList out;
    for (const QString &c : listColumns)
        if (recordColumns.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

void ListRecordLink::addDerivedField(const QString &listField, std::function<QVariant(const DataSet &)> fn)
{
    m_derived.append({listField, std::move(fn)});
}

bool ListRecordLink::sameValue(const QVariant &a, const QVariant &b)
{
    // Null matches only null, so null and 0 differ and clearing a field counts as a change.
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return sqlDateTime(a) == sqlDateTime(b);
    return a == b;
}

QVariant ListRecordLink::currentKey() const
{
    if (!m_rec->isOpen() || m_rec->recNo() < 0)
        return QVariant();
    return m_rec->value(m_key);
}

bool ListRecordLink::isEditing() const
{
    return m_list->isEditing() || m_rec->isEditing();
}

// Trying the current row first saves reading further pages. With duplicate keys it wins over lower
// rows; otherwise the first match counts.
int ListRecordLink::rowOfKey(const QVariant &key) const
{
    if (!m_list->isOpen() || key.isNull())
        return -1;
    if (m_list->recNo() >= 0 && sameValue(m_list->value(m_key), key))
        return m_list->recNo();
    const int n = m_list->recordCount();   // a paged list reads its pages for this
    for (int row = 0; row < n; ++row)
        if (sameValue(m_list->valueAt(row, m_key), key))
            return row;
    return -1;
}

bool ListRecordLink::locateKey(const QVariant &key)
{
    return m_list->isOpen() && !key.isNull() && m_list->locate(m_key, key);
}

// The record's query needs a parameter named after the key field, such as :ID for ID. recordLoaded
// runs even when the record was closed, so its receiver must cope with having none.
void ListRecordLink::loadRecord()
{
    if (!singleSet()) {
        const QVariant key = m_list->isOpen() && m_list->recNo() >= 0 ? m_list->value(m_key) : QVariant();
        if (key.isNull()) {
            m_rec->close();   // no row: the record page has nothing to show
        } else {
            m_rec->requery({{QLatin1Char(':') + m_key, key}});
            if (m_rec->isEmpty())
                m_rec->close();   // deleted meanwhile by another user
        }
    }
    if (recordLoaded)
        recordLoaded();
}

void ListRecordLink::post()
{
    // Posting the list reaches storeRecord through onListBeforePost, so calling it here as well
    // would store twice.
    if (m_list->isEditing())
        m_list->post();   // through the record
    else
        storeRecord();
}

void ListRecordLink::cancel()
{
    if (m_list->isEditing())
        m_list->cancel();
    if (m_rec->isEditing())
        m_rec->cancel();
}

void ListRecordLink::appendFromRecord()
{
    if (singleSet() || !m_rec->isOpen() || m_rec->isEmpty())
        return;
    // Without the flag, a scroll caused by append would reload the record while its values are
    // being copied, and the post would store the record again.
    FlagScope mirror(m_mirroring);
    m_list->append();
    for (const QString &f : std::as_const(m_shared))
        m_list->setValue(f, m_rec->value(f));
    for (const auto &d : std::as_const(m_derived))
        m_list->setValue(d.first, d.second(*m_rec));
    m_list->post();
}

void ListRecordLink::setListValues(const QVariant &key, const QHash<QString, QVariant> &values)
{
    // An open edit is left alone, since the post below would save the user's unfinished input
    // along with these values.
    if (!m_list->isOpen() || m_list->recNo() < 0 || m_list->isEditing() || !sameValue(m_list->value(m_key), key))
        return;
    FlagScope mirror(m_mirroring);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!sameValue(m_list->value(it.key()), it.value()))
            m_list->setValue(it.key(), it.value());
    if (m_list->isEditing())
        m_list->post();
}

void ListRecordLink::forgetCurrent()
{
    cancel();
    if (!singleSet())
        m_list->remove();   // the list writes nothing: the row only leaves it, the record follows
}

void ListRecordLink::storeRecord()
{
    if (beforeStore)
        beforeStore();
    if (singleSet()) {
        if (!m_list->isEditing())
            return;
        if (write)
            write(*m_list);   // its checks run in the post
        else
            m_list->post();
        return;
    }
    // Comes before the editing test, because these values may be what puts the record into edit
    // mode.
    copyListEditsToRecord();
    if (!m_rec->isOpen() || !m_rec->isEditing())
        return;
    // The checks (and their messages) come before the transaction: nothing is held open while
    // a message is on screen.
    if (validate)
        validate();
    // Stops onRecordBeforePost from repeating the checks, and their messages, inside the write.
    FlagScope checked(m_prevalidated);
    if (write)
        write(*m_rec);
    else
        m_rec->post();
}

void ListRecordLink::copyListEditsToRecord()
{
    if (!m_list->isEditing())
        return;
    if (!m_rec->isOpen() || m_rec->isEmpty()) {
        bool changed = false;
        for (const QString &f : std::as_const(m_shared))
            changed = changed || m_list->isFieldChanged(f);
        if (changed)   // the row was deleted meanwhile: the input cannot be kept
            throw std::runtime_error(QStringLiteral("要更新的记录已不存在").toStdString());
        return;
    }
    if (!sameValue(m_list->value(m_key), m_rec->value(m_key)))
        throw std::logic_error("list/record link: the record does not belong to the list row");
    // Only changed fields are taken, so an older list value does not overwrite one edited on the
    // record.
    for (const QString &f : std::as_const(m_shared))
        if (m_list->isFieldChanged(f))
            m_rec->setValue(f, m_list->value(f));
}

void ListRecordLink::copyBackToList()
{
    if (!m_list->isOpen() || m_list->recNo() < 0 || !m_rec->isOpen() || m_rec->isEmpty())
        return;
    // The list may stand on a different row than the record just posted; that row must not receive
    // these values.
    if (!sameValue(m_list->value(m_key), m_rec->value(m_key)))
        return;
    FlagScope mirror(m_mirroring);
    for (const QString &f : std::as_const(m_shared)) {
        const QVariant v = m_rec->value(f);
        if (!sameValue(m_list->value(f), v))
            m_list->setValue(f, v);
    }
    for (const auto &d : std::as_const(m_derived)) {
        const QVariant v = d.second(*m_rec);
        if (!sameValue(m_list->value(d.first), v))
            m_list->setValue(d.first, v);
    }
    // Inside a grid row's own post the row keeps these as its changes.
    if (!m_relaying && m_list->isEditing())
        m_list->post();
}

void ListRecordLink::onListBeforePost()
{
    if (m_mirroring)
        return;
    if (singleSet()) {
        if (validate && !m_prevalidated)
            validate();
        return;
    }
    // A grid row is saved as the record is: checked and written by the record.
    FlagScope relay(m_relaying);
    // The record's post comes back through copyBackToList while m_relaying is set, so the row is
    // filled but not posted again within its own post.
    storeRecord();
}

void ListRecordLink::onListBeforeScroll()
{
    if (!m_mirroring && beforeLeaveRow)
        beforeLeaveRow();
}

void ListRecordLink::onListAfterScroll()
{
    if (m_mirroring)
        return;
    loadRecord();
    if (rowChanged)
        rowChanged();
}

void ListRecordLink::onRecordBeforePost()
{
    if (!m_prevalidated && validate)
        validate();
}

void ListRecordLink::onRecordAfterPost()
{
    // Copied first, so recordPosted runs after the list row has taken over the stored values.
    if (!singleSet())
        copyBackToList();
    if (recordPosted)
        recordPosted();
}
