#pragma once
#include "data/Sql.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The instrument register's SQL, without widgets: the list with the latest records of each
// instrument, the one-row record, the lookup lists of the record page, the latest-record reads
// of the read-only boxes. The unified-code rules are InstrumentCodes'.
namespace InstrumentQueries {

// Columns of the list: what the grid shows, the key, the category and the yes/no behind 计量.
QStringList listColumns();
// The latest calibration and the latest open use line, read with the list (read only there).
QStringList latestColumns();
// Columns of the record: every column the record page binds, the key and the new row's defaults.
// The picture and its kind are left to the picture tab.
QStringList recordColumns();
// Record columns no user types into.
QStringList fixedRecordColumns();
// List columns a header click may sort on.
QStringList sortableColumns();
// The same as ORDER BY terms of the list's SELECT.
QStringList sortWhitelist();

// The list's SELECT for instruments filed under these categories (without ORDER BY): the list
// columns, the latest columns and BeiZhuCut, the remarks' first 50 characters.
QString listSql(const QList<int> &catalogIds);
// The same rows without the latest records: a long list is counted and located through it.
QString listRowSql(const QList<int> &catalogIds);
// The record's SELECT, by the parameter :BianHao.
QString recordSql();

// A lookup list of the record page, by the name the dictionary editors and the choosers use.
struct Lookup {
    QString name;
    QString sql;      // empty: nothing of this window reads it
    QString column;   // the record column its box writes; empty: no box of its own
    bool keyed = false;   // (key, text) rows; otherwise texts
};
const QVector<Lookup> &lookups();
// The lookup's rows: (key, text) when keyed, else (text, text) without empty texts.
QList<QPair<QVariant, QString>> readLookup(const Lookup &lookup);

// The category tree of the record's category box: (id, parent id, name), the root left out;
// a NULL parent is the root's.
struct CategoryRow {
    int id = 0;
    int parentId = 0;
    QString name;
};
QVector<CategoryRow> categoryRows();
QString categoryLookupSql();   // (ID, Name) for the list's lookup field

// The latest use line of the instrument while it is not returned (highest key).
struct LatestUse {
    bool open = false;
    QVariant date, department, person, phone;
};
LatestUse latestUse(int instrumentKey);
// The latest calibration record (highest key).
struct LatestCalibration {
    bool found = false;
    QVariant date, body, result, conclusion, person;
};
LatestCalibration latestCalibration(int instrumentKey);
// The list's latest columns (latestColumns()) as these reads give them: what a list row read
// before the records changed shows after them.
QHash<QString, QVariant> latestListValues(const LatestUse &use, const LatestCalibration &calibration);
// The date of the latest maintenance and of the latest interim check (highest key); null when none.
QVariant latestMaintenanceDate(int instrumentKey);
QVariant latestCheckDate(int instrumentKey);

// What the record page's read-only boxes of the latest records show for the instrument: the
// latest open use line, the latest calibration, and the next calibration, maintenance and interim
// check from the latest records and the record's cycles (months; negative: none). Box name ->
// text, only the boxes with something to show; with the list's latest columns as these reads give them.
struct Cycles {
    int calibration = -1, maintenance = -1, check = -1;
};
struct LatestBoxes {
    QHash<QString, QString> texts;
    QHash<QString, QVariant> listValues;
};
LatestBoxes latestBoxes(int instrumentKey, const Cycles &cycles);


// The list's SELECT for instruments filed under these categories (without ORDER BY), for the
// back end of the main connection.
QString equipmentListSql(const QList<int> &catalogIds);
// The same rows without the latest records: a long list is counted and located through it.
QString equipmentListRowSql(const QList<int> &catalogIds);
}
