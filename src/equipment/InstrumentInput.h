#pragma once
class DataSet;

// What the register's number fields take beyond their column types.
namespace InstrumentInput {
// Cycles are whole months, 0 to 1200 (a hundred years).
inline constexpr int MaxCycleMonths = 1200;
// Narrows the cycle fields of the dataset that it has (calibration, maintenance, interim check).
void limitCycles(DataSet &ds);
}
