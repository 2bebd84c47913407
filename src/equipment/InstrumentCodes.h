#pragma once
// The unified code (统一编号) of the instruments: how it is stored, compared and kept unique.
// Every check of a code (the register, scans, imports) goes through here; no widgets.
#include "data/Db.h"
#include "data/DbError.h"
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace InstrumentCodes {

// Another instrument holds the code (found by the check inside the writing transaction).
class CodeTaken : public std::runtime_error {
public:
    CodeTaken() : std::runtime_error("instrument code taken") {}
};

// The code as it is stored: without surrounding blanks (TextRules::trimCode).
QString stored(const QString &code);
// Two codes are one when these are equal (TextRules::normaliseCode).
bool same(const QString &a, const QString &b);

// Whether an instrument other than exceptKey holds the code, compared normalised; an empty code
// is never taken.
bool taken(const QString &code, const QVariant &exceptKey = QVariant(), QSqlDatabase db = Db::main());

// Inside the transaction that writes the code: waits for any other writer of a code (PostgreSQL;
// SQLite's transaction holds the write lock already), then throws CodeTaken when another
// instrument holds it. This guards a database whose unique index is still missing because it
// holds older clashes.
void guardInTransaction(const QString &code, const QVariant &exceptKey, QSqlDatabase db = Db::main());

// Inside a transaction: the wait of guardInTransaction alone, held until the transaction ends.
// Bulk work takes it once and then looks each code up itself: within the transaction every
// look-up after it sees what the writers before committed.
void lockWriters(QSqlDatabase db = Db::main());

// Why an edited instrument may not be written: the text told and the field whose box is shown.
struct Refusal {
    QString text;
    QString field;
};
// The checks of an edited instrument before it is written: a code and a name filled in, and a
// code changed from lastCode (blanks and the case of ASCII letters do not change it) that no
// other instrument holds (the row itself never counts as the other row).
std::optional<Refusal> checkRecord(const QString &code, const QString &name, const QString &lastCode,
                                   const QVariant &key, QSqlDatabase db = Db::main());
// Another instrument holds the code.
Refusal takenRefusal();

// The database refused a write because of the unique index on the codes.
bool isClash(const DbError &e);

// The terms appended to a re-sort of the instrument list (alias d) so that rows with equal values
// keep one order on both back ends: the unified code (byte order on both), then the key.
QString listTieBreak(const QString &sortedField, QSqlDatabase db = Db::main());

}
