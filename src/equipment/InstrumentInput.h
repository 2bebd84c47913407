#pragma once
#include <QString>
#include <QVariant>

class DataSet;

// What the register's fields take beyond their column types, and what follows from them; no widgets.
namespace InstrumentInput {
// Cycles are whole months, 0 to 1200 (a hundred years).
inline constexpr int MaxCycleMonths = 1200;
// Narrows the cycle fields of the dataset that it has (calibration, maintenance, interim check).
void limitCycles(DataSet &ds);

// The defaults of a new instrument filed under the category, entered by the account.
void setNewRecordDefaults(DataSet &record, int catalogId, const QString &account);

// A new last calibration date (JianDingRiQi) of an edited record gives the stored next date
// from the calibration cycle; a new cycle alone does not. `field` is the changed field's index.
void followCalibrationDate(DataSet &record, int field);

// The remarks as the list holds them (BeiZhuCut): their first 50 characters.
QVariant remarksCut(const DataSet &record);
}
