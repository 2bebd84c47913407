#include "common/DetailListSet.h"
#include "common/Sys_Functions.h"
#include "data/DbError.h"
#include "data/KeyNumbering.h"
#include "data/SchemaColumns.h"
#include "data/Sql.h"
#include <QRegularExpression>
#include <stdexcept>

namespace {

// The sequence number a new row was given when it was added (a property of its DataSet).
constexpr char DrawnNumberProperty[] = "drawnNumber";

bool hasKey(const QVariant &key)
{
    return key.isValid() && !key.isNull() && key.toLongLong() > 0;
}

bool sameKey(const QVariant &a, const QVariant &b)
{
    return hasKey(a) == hasKey(b) && (!hasKey(a) || a.toLongLong() == b.toLongLong());
}

// Names of the descriptions go into statements: they must be plain identifiers.
const QString &checkedName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw std::invalid_argument("DetailListSet: bad name in a description");
    return name;
}

// Whether the schema leaves the key to the database. A list over a key the application numbers
// reads, edits and deletes rows that another window added.
bool numberedByDatabase(const QString &table, const QString &key)
{
    for (const Schema::Column &c : Schema::columns())
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && key.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.type == Schema::ColumnType::AutoKey;
    return true;
}

QString param(const QString &column)
{
    return QLatin1Char(':') + column;
}

}

DetailListSet::DetailListSet(Description description, Host host, QObject *parent)
    : QObject(parent), m_description(std::move(description)), m_host(std::move(host))
{
    m_lists.resize(m_description.lists.size());
    for (int l = 0; l < count(); ++l)
        setUp(l);
}

void DetailListSet::setUp(int l)
{
    const DetailList &d = list(l);
    auto *ds = new DataSet(this);
    m_lists[l].ds = ds;
    ds->setObjectName(QStringLiteral("DSet_") + d.name);
    ds->setSql(d.select);
    checkedName(d.ownerColumn);
    for (const auto &[column, value] : d.fixed)
        checkedName(column);
    if (!d.table.isEmpty())
        ds->setUpdateTable(checkedName(d.table), checkedName(d.key), numberedByDatabase(d.table, d.key));
    else if (!d.key.isEmpty())
        ds->setKeyField(d.key);
    for (const auto &[field, type] : d.types)
        ds->setFieldType(field, type);
    if (!d.order.isEmpty()) {
        const bool descending = d.order.startsWith(QLatin1Char('-'));
        const QString field = descending ? d.order.mid(1) : d.order;
        ds->setSortField(field, !descending, {field});
    }
    for (const DetailList::Dependent &dep : d.dependents) {
        checkedName(dep.table);
        checkedName(dep.column);
        for (const auto &[column, value] : dep.fixed)
            checkedName(column);
    }
    if (d.table.isEmpty())
        return;

    ds->beforePost = [this, l](DataSet &row) {
        stamp(l, row);
        if (list(l).check)
            list(l).check(row);
    };
    ds->onNewRecord = [this, l](DataSet &row) {
        const DetailList &d = list(l);
        for (const auto &[column, value] : d.defaults)
            row.setValue(column, value);
        if (d.numbered.isEmpty())
            return;
        // The owner's highest number plus one, 1 for its first row; drawn again when the row is
        // written.
        const int n = NextId(d.numbered, d.table, d.ownerColumn, m_lists[l].owner);
        row.setValue(d.numbered, n);
        row.setProperty(DrawnNumberProperty, n);
    };
    if (!d.numbered.isEmpty()) {
        // The number shown since the row was added is drawn again inside the inserting
        // transaction, with the table locked against other writers, so two users never give one
        // owner the same number. A number the user typed stays.
        ds->beforeWrite = [this, l](DataSet &row) {
            const DetailList &d = list(l);
            if (row.state() != DataSet::Insert)
                return;
            const QVariant shown = row.value(d.numbered);
            if (!shown.isNull() && shown != row.property(DrawnNumberProperty))
                return;
            KeyNumbering::lockTable(d.table, row.database());
            const int n = NextId(d.numbered, d.table, d.ownerColumn, row.value(d.ownerColumn), row.database());
            row.setValue(d.numbered, n);
            row.setProperty(DrawnNumberProperty, n);
        };
    }
    if (d.ownerList >= l)
        throw std::invalid_argument("DetailListSet: an owner list stands before its lists");
    if (d.ownerList >= 0) {
        // The rows follow the current row of their owner list; their input is posted first.
        DataSet *owner = dataSet(d.ownerList);
        owner->beforeScroll = [this, o = d.ownerList](DataSet &) {
            for (int s : subLists(o))
                dataSet(s)->postIfEditing();
        };
        owner->afterScroll = [this, o = d.ownerList](DataSet &) {
            for (int s : subLists(o))
                reopen(s);
        };
        // A new owner row has its key once it is stored.
        owner->afterPost = owner->afterScroll;
    }
}

QVector<int> DetailListSet::subLists(int l) const
{
    QVector<int> out;
    for (int s = 0; s < count(); ++s)
        if (list(s).ownerList == l)
            out << s;
    return out;
}

QVector<int> DetailListSet::order() const
{
    if (!m_description.saveOrder.isEmpty())
        return m_description.saveOrder;
    QVector<int> out;
    for (int l = 0; l < count(); ++l)
        out << l;
    return out;
}

QVariant DetailListSet::rowKey(int l) const
{
    const DataSet *ds = dataSet(l);
    if (!ds || !ds->isOpen() || ds->recNo() < 0 || ds->state() == DataSet::Insert)
        return {};
    const QVariant k = ds->value(list(l).key);
    return hasKey(k) ? k : QVariant();
}

void DetailListSet::stamp(int l, DataSet &ds)
{
    if (ds.state() != DataSet::Insert)
        return;   // edited rows keep their owner
    const DetailList &d = list(l);
    // The owner the list was opened for; a row typed while the record had no key yet takes the
    // key it has by now.
    QVariant owner = m_lists[l].owner;
    if (!hasKey(owner))
        owner = d.ownerList >= 0 ? rowKey(d.ownerList) : (m_host.recordKey ? m_host.recordKey() : QVariant());
    ds.setValue(d.ownerColumn, owner);
    for (const auto &[column, value] : d.fixed)
        ds.setValue(column, value);
}

void DetailListSet::refresh(const QVariant &recordKey, int shown)
{
    const bool sameRecord = sameKey(recordKey, m_key);
    m_key = hasKey(recordKey) ? recordKey : QVariant(0);
    for (int l = 0; l < count(); ++l) {
        const Entry &e = m_lists[l];
        if (list(l).ownerList >= 0)
            continue;   // follows its owner list
        if (sameRecord && shown != AllLists && l != shown && e.ds->isOpen())
            continue;
        if (e.ds->isOpen() && e.ds->isEditing() && sameKey(e.owner, m_key))
            continue;   // unsaved input of this record stays until it is posted
        reopen(l);
    }
}

void DetailListSet::reopen(int l)
{
    const DetailList &d = list(l);
    Entry &e = m_lists[l];
    if (d.ownerList >= 0) {
        const QVariant key = rowKey(d.ownerList);
        if (e.ds->isOpen() && e.ds->isEditing() && sameKey(e.owner, key))
            return;   // unsaved input of this owner stays until it is posted
        e.owner = key;
        if (d.beforeOpen)
            d.beforeOpen();
        e.ds->requery({{param(d.ownerColumn), hasKey(key) ? key : QVariant(-1)}});
        return;
    }
    if (d.beforeOpen)
        d.beforeOpen();
    SqlParams params = {{param(d.ownerColumn), hasKey(m_key) ? m_key : QVariant(0)}};
    for (const auto &[column, value] : d.fixed)
        params.push_back({param(column), value});
    e.owner = m_key;
    e.ds->requery(params);
}

void DetailListSet::postAll()
{
    if (m_posting)
        return;
    m_posting = true;
    struct Done {
        bool &b;
        ~Done() { b = false; }
    } done{m_posting};
    for (int l : order()) {
        DataSet *ds = dataSet(l);
        if (ds && ds->isOpen() && ds->isEditing())
            ds->post();
    }
}

bool DetailListSet::append(int l)
{
    if (!mayEdit() || !isWritable(l))
        return false;
    const DetailList &d = list(l);
    DataSet *ds = dataSet(l);
    if (d.ownerList >= 0) {
        dataSet(d.ownerList)->postIfEditing();
        const QVariant key = rowKey(d.ownerList);
        if (!hasKey(key)) {
            ShowMessageForm(1, d.noOwnerText);
            if (showList)
                showList(d.ownerList);
            return false;
        }
        if (!ds->isOpen() || !sameKey(key, m_lists[l].owner))
            reopen(l);
    } else {
        if (m_host.recordEditing && m_host.recordEditing() && m_host.postRecord)
            m_host.postRecord();   // the record first, with its checks
        const QVariant key = m_host.recordKey ? m_host.recordKey() : QVariant();
        if (!hasKey(key)) {
            ShowMessageForm(1, QStringLiteral("请先输入台帐数据！"));
            if (m_host.showField)
                m_host.showField(m_description.codeField);
            return false;
        }
        if (!ds->isOpen() || !sameKey(key, m_key) || !sameKey(key, m_lists[l].owner)) {
            m_key = key;
            reopen(l);
        }
    }
    ds->append();
    return true;
}

bool DetailListSet::remove(int l)
{
    DataSet *ds = dataSet(l);
    if (!mayEdit() || !isWritable(l) || !ds->isOpen() || ds->isEmpty() || ds->recNo() < 0)
        return false;
    const DetailList &d = list(l);
    if (!ConfirmBox(d.deleteQuestion))
        return false;
    if (ds->state() == DataSet::Insert) {
        ds->cancel();   // never stored
        return true;
    }
    const QVariant key = ds->value(d.key);
    const int rows = ds->recordCount();
    try {
        Transaction t(ds->database());
        for (const DetailList::Dependent &dep : d.dependents) {
            QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :Key").arg(dep.table, dep.column);
            SqlParams p = {{QStringLiteral(":Key"), key}};
            for (const auto &[column, value] : dep.fixed) {
                sql += QStringLiteral(" AND %1 = %2").arg(column, param(column));
                p.push_back({param(column), value});
            }
            Sql::execute(sql, p, ds->database());
        }
        // The rows of the lists it owns go with it; their input first.
        for (int s : subLists(l)) {
            if (dataSet(s)->isEditing())
                dataSet(s)->cancel();
            Sql::execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :Key").arg(list(s).table, list(s).ownerColumn),
                         {{QStringLiteral(":Key"), key}}, ds->database());
        }
        ds->remove();
        t.commit();
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        if (m_description.logDeleteFailures)
            WriteDailyLogQuietly(QString::fromUtf8(e.what()));
        ShowMessageForm(1, QStringLiteral("删除出错!"));
        // Nothing was deleted; a row the list let go before the rollback comes back.
        if (ds->recordCount() != rows) {
            try {
                reopen(l);
            } catch (const std::exception &again) {
                WriteDailyLogQuietly(QString::fromUtf8(again.what()));
            }
        }
        return false;
    }
    return true;
}

bool DetailListSet::askSave()
{
    for (int l : order()) {
        DataSet *ds = dataSet(l);
        if (!isWritable(l) || !ds->isOpen() || !ds->isModified())
            continue;
        if (mayEdit() && ConfirmBox(list(l).saveQuestion)) {
            try {
                ds->post();
            } catch (const SilentAbort &) {
                return false;   // refused: the list keeps its input, and the window with it
            }
            continue;
        }
        // Not to be saved: dropped, so nothing writes it later.
        ds->cancel();
    }
    return true;
}

void DetailListSet::cancelAll()
{
    for (int l = count() - 1; l >= 0; --l) {
        DataSet *ds = dataSet(l);
        if (ds->isOpen() && ds->isEditing())
            ds->cancel();
    }
}
