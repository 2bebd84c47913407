/*
 * Gives three cycle fields, found by name, the same integer range ending at MaxCycleMonths.
 */
#include "equipment/InstrumentInput.h"
#include "data/DataSet.h"

namespace InstrumentInput {

void limitCycles(DataSet &ds)
{
    for (const char *name : {"JianDingZhouQi", "BaoYangZhouQi", "HeChaZhouQi"})
        ds.setFieldRange(QString::fromLatin1(name), ValueRanges::integerRange(0, MaxCycleMonths));
}

}
