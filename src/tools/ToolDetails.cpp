/*
 * Keeps the calibration, borrow and scrapping rows of one record and controls how they are added,
 * stored and deleted. load() binds the record's key to all three sets and remembers it in m_key,
 * which reload() uses again. append() has the host store an edited record first, so that a key
 * exists before a detail row is added. Posting then stamps the owner into new rows that have none.
 */
#include "tools/ToolDetails.h"
#include "common/Sys_Functions.h"
#include "data/DbError.h"
#include "tools/ToolQueries.h"

namespace {

struct ListDef {
    const char *table;
    QString (*select)();
    const char *deleteQuestion;
    const char *saveQuestion;
};

const ListDef &def(ToolDetailSets::List list)
{
    static const ListDef defs[] = {
        {ToolQueries::CalibrationTable, &ToolQueries::calibrationSelect, "确定要删除当前检定记录吗?", "检定记录数据已更改，是/否保存？"},
        {ToolQueries::BorrowTable, &ToolQueries::borrowSelect, "确定要删除当前借用记录吗?", "借用记录数据已更改，是/否保存？"},
        {ToolQueries::ScrappingTable, &ToolQueries::scrappingSelect, "确定要删除当前报废/停用记录吗?",
         "报废/停用记录数据已更改，是/否保存？"},
    };
    return defs[list];
}

// Invalid, null and 0 all count as no key, and so does text that is not a number, since toLongLong
// gives 0 for it.
bool hasKey(const QVariant &key)
{
    return key.isValid() && !key.isNull() && key.toLongLong() != 0;
}

}

ToolDetailSets::ToolDetailSets(Host host, QObject *parent) : QObject(parent), m_host(std::move(host))
{
    for (int i = 0; i < ListCount; ++i) {
        auto *ds = new DataSet(this);
        const ListDef &d = def(List(i));
        ds->setSql(d.select());
        ds->setUpdateTable(QString::fromLatin1(d.table), QStringLiteral("BianHao"), true);
        // The owner goes in when the row is stored: a row typed before the record got its key
        // takes the key it has by then.
        ds->beforePost = [this](DataSet &row) {
            if (row.state() == DataSet::Insert && row.value(QStringLiteral("SBBH")).isNull())
                row.setValue(QStringLiteral("SBBH"), m_host.recordKey ? m_host.recordKey() : QVariant());
        };
        m_sets[i] = ds;
    }
    m_sets[Scrapping]->setFieldType(QStringLiteral("IsNoPiFu"), FieldType::Bool);
    m_sets[Scrapping]->onNewRecord = [](DataSet &row) { row.setValue(QStringLiteral("IsNoPiFu"), false); };
}

QString ToolDetailSets::deleteQuestion(List list)
{
    return QString::fromUtf8(def(list).deleteQuestion);
}

QString ToolDetailSets::saveQuestion(List list)
{
    return QString::fromUtf8(def(list).saveQuestion);
}

void ToolDetailSets::load(const QVariant &recordKey)
{
    // A missing key becomes 0, so going from record 7 to a new record queries again with :SBBH = 0
    // instead of keeping the rows of 7.
    m_key = hasKey(recordKey) ? recordKey : QVariant(0);
    for (DataSet *ds : m_sets)
        ds->requery({{QStringLiteral(":SBBH"), m_key}});
}

void ToolDetailSets::reload()
{
    load(m_key);
}

void ToolDetailSets::postAll()
{
    // An exception from one post passes to the caller and leaves the later lists unposted.
    for (DataSet *ds : m_sets)
        if (ds->isOpen() && ds->isEditing())
            ds->post();
}

bool ToolDetailSets::append(List list)
{
    if (!AllowEdit)
        return false;
    if (m_host.recordEditing && m_host.recordEditing() && m_host.postRecord)
        m_host.postRecord();
    // Read only after postRecord, because a new record may get its key there. If postRecord
    // throws, no row has been added yet.
    const QVariant key = m_host.recordKey ? m_host.recordKey() : QVariant();
    if (!hasKey(key)) {
        ShowMessageForm(1, QStringLiteral("请先输入台帐数据！"));
        if (m_host.showField)
            m_host.showField(QStringLiteral("WuZhiBianHao"));
        return false;
    }
    // With 7 loaded and 9 now current, the new row would otherwise appear among the rows of record
    // 7.
    if (!m_sets[list]->isOpen() || m_key.toLongLong() != key.toLongLong())
        load(key);
    m_sets[list]->append();
    return true;
}

bool ToolDetailSets::deleteCurrent(List list)
{
    DataSet *ds = m_sets[list];
    if (!AllowEdit || !ds->isOpen() || ds->isEmpty())
        return false;
    // A row still being inserted is only dropped from the set, without a question or a
    // transaction.
    if (ds->state() == DataSet::Insert) {
        ds->cancel();
        return true;
    }
    if (!ConfirmBox(deleteQuestion(list)))
        return false;
    try {
        Transaction t(ds->database());
        ds->remove();
        reload();
        t.commit();
    } catch (const std::exception &) {
        // The transaction object is already destroyed here, so this reads the lists outside it. A
        // second failure is swallowed so that the message below still appears.
        try {
            reload();
        } catch (...) {
        }
        ShowMessageForm(1, QStringLiteral("删除出错!"));
        return false;
    }
    return true;
}

bool ToolDetailSets::askSave()
{
    for (int i = 0; i < ListCount; ++i) {
        DataSet *ds = m_sets[i];
        if (!ds->isOpen() || !ds->isModified())
            continue;
        if (!ConfirmBox(saveQuestion(List(i)))) {
            ds->cancel();
            continue;
        }
        try {
            // On a SilentAbort the lists before this one stay posted or cancelled and the later
            // ones are not asked about. Other exceptions pass to the caller.
            ds->post();
        } catch (const SilentAbort &) {
            return false;
        }
    }
    return true;
}
