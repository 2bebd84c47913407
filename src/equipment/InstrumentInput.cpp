/*
 * Rules for the instrument record as it is typed in: bounds for the cycles, the stamps of a new
 * record, the next calibration date and the shortened remarks. Each function works on the DataSet
 * it is given and keeps no state.
 */
#include "equipment/InstrumentInput.h"
#include "core/DateRules.h"
#include "data/DataSet.h"
#include "data/FieldValue.h"
#include "data/Sql.h"

namespace InstrumentInput {

void limitCycles(DataSet &ds)
{
    for (const char *name : {"JianDingZhouQi", "BaoYangZhouQi", "HeChaZhouQi"})
        ds.setFieldRange(QString::fromLatin1(name), ValueRanges::integerRange(0, MaxCycleMonths));
}

void setNewRecordDefaults(DataSet &ds, int catalogId, const QString &account)
{
    ds.setValue(QStringLiteral("CatalogID"), catalogId);
    ds.setValue(QStringLiteral("LuRuYuan"), account);
    ds.setValue(QStringLiteral("JiLiang"), true);
    ds.setValue(QStringLiteral("IsNoInfoCar"), false);
    ds.setValue(QStringLiteral("IsNoCheck"), false);
    ds.setValue(QStringLiteral("LuRuRiQi"), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// Writing the next date may report a change again, but of another field, so the index test ends it
// there. When no date can be computed, the stored next date stays.
void followCalibrationDate(DataSet &rec, int field)
{
    if (field < 0 || !rec.isOpen() || !rec.isEditing() || field != rec.fieldIndex(QStringLiteral("JianDingRiQi")))
        return;
    const QVariant cycle = rec.value(QStringLiteral("JianDingZhouQi"));
    const std::optional<QDate> next = ComputeNextCheckDate(cycle.isNull() ? QString() : cycle.toString(),
                                                           sqlDate(rec.value(QStringLiteral("JianDingRiQi"))));
    if (next)
        rec.setValue(QStringLiteral("XiaCiJianDingRiQi"), QDateTime(*next, QTime(0, 0)));
}

// NULL stays NULL instead of becoming an empty text; remarks of 60 characters give the first 50.
QVariant remarksCut(const DataSet &r)
{
    const QVariant memo = r.value(QStringLiteral("BeiZhu"));
    return memo.isNull() ? QVariant() : QVariant(cutToLength(memo.toString(), 50));
}

}
