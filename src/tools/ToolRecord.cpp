/*
 * Ties the rules of a register record to its DataSet through hooks and the dataChanged signal. A
 * new record gets its defaults, checkBeforePost() refuses bad input, and writeHistory() stores the
 * history rows right after the record's own write. The history compares the stored values with
 * those kept by keepShown(), so that method has to run when a record is shown and after a post,
 * but not while it is being edited. A refusal shows its message and then travels as SilentAbort,
 * which askSave() turns into false.
 */
#include "tools/ToolRecord.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/DateRules.h"
#include "core/TextRules.h"
#include "data/DataSet.h"
#include <QTime>

namespace {

// Adds `then` after the hook already set, so that the frame's own handlers keep running.
void chain(DataSet::Hook &hook, DataSet::Hook then)
{
    // The lambda holds a copy of the earlier hook. Capturing the reference would make the new hook
    // call itself without end.
    DataSet::Hook before = hook;
    hook = [before, then](DataSet &ds) {
        if (before)
            before(ds);
        then(ds);
    };
}

QString text(const DataSet *ds, const char *field)
{
    return ds->value(QString::fromLatin1(field)).toString();
}

}

// A kind other than Fixtures is taken as Tools, so m_kind holds one of these two values and can be
// stored in TaiZhangType as it is.
ToolRecordRules::ToolRecordRules(DataSet *record, int kind, QObject *parent)
    : QObject(parent), m_rec(record), m_kind(kind == ToolQueries::Fixtures ? ToolQueries::Fixtures : ToolQueries::Tools)
{
    chain(m_rec->onNewRecord, [this](DataSet &ds) {
        ds.setValue(QStringLiteral("LuRuYuan"), CurrentZhangHao());
        ds.setValue(QStringLiteral("JiLiang"), true);
        ds.setValue(QStringLiteral("IsNoInfoCar"), false);
        // The entry date carries the time 00:00, as does the next check date set in
        // valueChanged().
        ds.setValue(QStringLiteral("LuRuRiQi"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        ds.setValue(QStringLiteral("TaiZhangType"), m_kind);
        // Stays null until valueChanged() can compute it from the cycle and the calibration date.
        ds.setValue(QStringLiteral("XiaCiJianDingRiQi"), QVariant());
    });
    chain(m_rec->afterWrite, [this](DataSet &) { writeHistory(); });
    connect(m_rec, &DataSet::dataChanged, this, &ToolRecordRules::valueChanged);
}

void ToolRecordRules::installPostHooks()
{
    chain(m_rec->beforePost, [this](DataSet &) { checkBeforePost(); });
    chain(m_rec->afterPost, [this](DataSet &) { keepShown(); });
    // A scroll during editing must not renew the kept values, or the old code and dates would be
    // lost before the post compares with them.
    chain(m_rec->afterScroll, [this](DataSet &ds) {
        if (!ds.isEditing())
            keepShown();
    });
    connect(m_rec, &DataSet::reset, this, [this] {
        if (!m_rec->isEditing())
            keepShown();
    });
}

void ToolRecordRules::keepShown()
{
    // A new record has no earlier values, so the kept ones are emptied rather than left over from
    // the record shown before. The QPointer reads as null once the DataSet is destroyed.
    if (!m_rec || !m_rec->isOpen() || m_rec->isEmpty() || m_rec->state() == DataSet::Insert) {
        m_shownCode.clear();
        m_shownCalibration = m_shownBorrow = QDateTime();
        return;
    }
    m_shownCode = text(m_rec, "WuZhiBianHao");
    m_shownCalibration = sqlDateTime(m_rec->value(QStringLiteral("JianDingRiQi")));
    m_shownBorrow = sqlDateTime(m_rec->value(QStringLiteral("JieYongRiQi")));
}

// Does not return: it ends in a throw, so callers need no return after it and the post in progress
// is broken off.
void ToolRecordRules::refuse(const QString &message, const QString &field)
{
    ShowMessageForm(1, message);
    if (showField)
        showField(field);
    throw SilentAbort();
}

void ToolRecordRules::checkBeforePost()
{
    // Cleared before the checks, so that lastAdded() does not report the history rows of an
    // earlier post when this one is refused.
    m_added = {};
    const QVariant name = m_rec->value(QStringLiteral("WuZhiMingCheng"));
    // The field holds an id, and it is the name found for it that must not be empty. A filled id
    // that leads to no name is refused as well.
    if (ToolQueries::nameOf(ToolQueries::toolNames(), name, m_rec->database()).isEmpty())
        refuse(QStringLiteral("设备名称不能为空！"), QStringLiteral("WuZhiMingCheng"));
    const bool inserting = m_rec->state() == DataSet::Insert;
    const QString code = text(m_rec, "WuZhiBianHao");
    // Both codes are normalised before the comparison, so a change that normalising removes does
    // not count as a new code. An edited record passes its own key along with the code; a new one
    // has none yet and passes null.
    if ((inserting || TextRules::normaliseCode(code) != TextRules::normaliseCode(m_shownCode))
        && ToolQueries::codeTaken(code, inserting ? QVariant() : m_rec->value(QStringLiteral("BianHao")), m_rec->database()))
        refuse(QString::fromUtf8(ToolQueries::CodeTakenText), QStringLiteral("WuZhiBianHao"));
}

void ToolRecordRules::writeHistory()
{
    // Inside the record's write transaction: the record and its history rows stand or fall together.
    QSqlDatabase db = m_rec->database();
    ToolQueries::Written w;
    w.inserted = m_rec->state() == DataSet::Insert;
    w.key = m_rec->value(QStringLiteral("BianHao"));
    // The key of a freshly inserted row may not be in the record yet. It is then asked for on the
    // same connection that did the insert.
    if (w.inserted && w.key.isNull())
        w.key = ToolQueries::insertedKey(db);
    w.code = text(m_rec, "WuZhiBianHao");
    // For an insert the shown values keep their defaults, as there was nothing before to compare
    // with.
    if (!w.inserted) {
        w.shownCode = m_shownCode;
        w.shownCalibration = m_shownCalibration;
        w.shownBorrow = m_shownBorrow;
    }
    w.calibration = sqlDateTime(m_rec->value(QStringLiteral("JianDingRiQi")));
    w.calibrationBody = ToolQueries::nameOf(ToolQueries::calibrationBodies(), m_rec->value(QStringLiteral("JianDingBuMen")), db);
    w.borrow = sqlDateTime(m_rec->value(QStringLiteral("JieYongRiQi")));
    w.borrower = text(m_rec, "JieYongRen");
    w.stateName = ToolQueries::nameOf(ToolQueries::toolStates(), m_rec->value(QStringLiteral("ZhuangTai")), db);
    m_added = ToolQueries::afterRecordWrite(w, db);
}

void ToolRecordRules::post(const std::function<void()> &store)
{
    // Nothing being edited means nothing to store, so callers may call this without asking first.
    if (!m_rec || !m_rec->isOpen() || !m_rec->isEditing())
        return;
    try {
        if (store)
            store();
        else
            m_rec->post();
    } catch (const ToolQueries::CodeTaken &) {
        // Another user stored the code meanwhile: the record's write was rolled back.
        refuse(QString::fromUtf8(ToolQueries::CodeTakenText), QStringLiteral("WuZhiBianHao"));
    } catch (const DbError &e) {
        // Only a unique violation is told as a taken code. Other database errors go on unchanged
        // to the caller.
        if (!e.isUniqueViolation())
            throw;
        refuse(QString::fromUtf8(ToolQueries::CodeTakenText), QStringLiteral("WuZhiBianHao"));
    }
}

bool ToolRecordRules::askSave(const std::function<void()> &store)
{
    if (!m_rec || !m_rec->isOpen() || !m_rec->isModified())
        return true;
    if (!ConfirmBox(QStringLiteral("数据还没保存，是/否保存？"))) {
        m_rec->cancel();
        return true;
    }
    try {
        // Just the SilentAbort of a refusal becomes false, since its message has been shown. Other
        // exceptions leave this method.
        post(store);
    } catch (const SilentAbort &) {
        return false;
    }
    return true;
}

bool ToolRecordRules::deleteCurrent()
{
    if (!m_rec || !m_rec->isOpen() || m_rec->isEmpty())
        return false;
    // An unsaved new record has no row in the database: dropping the input is the whole delete,
    // without a question, and counts as done.
    if (m_rec->state() == DataSet::Insert) {
        m_rec->cancel();
        return true;
    }
    if (!ConfirmBox(QStringLiteral("确定要删除设备编码为: \n") + text(m_rec, "WuZhiBianHao") + QStringLiteral(" 的记录吗?")))
        return false;
    const QVariant key = m_rec->value(QStringLiteral("BianHao"));
    // Taken before remove(), so that the error branch can tell whether the row had already left
    // the list when a later step, such as the commit, failed.
    const int rows = m_rec->recordCount();
    try {
        Transaction t(m_rec->database());
        // The details go before the record they belong to, in one transaction, so a failure in
        // between does not leave a record without its details.
        ToolQueries::deleteDetailSets(key, m_rec->database());
        m_rec->remove();
        t.commit();
    } catch (const std::exception &) {
        // Nothing went: when the row already left the list, read the list again.
        if (m_rec->recordCount() != rows) {
            try {
                m_rec->refresh();
            } catch (...) {
            }
        }
        ShowMessageForm(1, QStringLiteral("删除出错!"));
        return false;
    }
    return true;
}

void ToolRecordRules::valueChanged(int row, int field)
{
    // Skips the changes made below by this method itself, changes outside editing, those of other
    // rows, and signals that name no single field.
    if (m_adjusting || !m_rec->isEditing() || row != m_rec->recNo() || field < 0)
        return;
    const QString name = m_rec->field(field).name;
    // Resets the flag on each way out, also when a setValue() throws. A flag left set would switch
    // these rules off for good.
    struct Busy {
        bool &flag;
        explicit Busy(bool &f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(m_adjusting);
    if (name.compare(QLatin1String("ZhuangTai"), Qt::CaseInsensitive) == 0) {
        // Back in stock: nobody holds it any more.
        if (ToolQueries::nameOf(ToolQueries::toolStates(), m_rec->value(field), m_rec->database())
            == QString::fromUtf8(ToolQueries::StateAvailable)) {
            m_rec->setValue(QStringLiteral("JieYongRen"), QVariant());
            m_rec->setValue(QStringLiteral("JieYongRiQi"), QVariant());
        }
        return;
    }
    if (name.compare(QLatin1String("JianDingZhouQi"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("JianDingRiQi"), Qt::CaseInsensitive) == 0) {
        // Either column can change first, so both are read again here. When no date can be
        // computed, the next check date stays as it is.
        const QVariant cycle = m_rec->value(QStringLiteral("JianDingZhouQi"));
        const std::optional<QDate> next = ComputeNextCheckDate(cycle.isNull() ? QString() : cycle.toString(),
                                                               sqlDate(m_rec->value(QStringLiteral("JianDingRiQi"))));
        if (next)
            m_rec->setValue(QStringLiteral("XiaCiJianDingRiQi"), QDateTime(*next, QTime(0, 0)));
    }
}
