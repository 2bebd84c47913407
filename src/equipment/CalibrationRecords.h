#pragma once
#include "data/Db.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

// The calibration records of an instrument (C_JianDingRiQi) without widgets: the date rule every
// writer of a record follows and the insert of a new one with its defaults.
namespace CalibrationRecords {

// Why a record of the instrument with this date (key 0: a new record) may not be stored, in the
// words of the register's message; empty when it may. The dates of an instrument rise strictly
// with the record key: a record lies after every earlier record's day and before every later
// record's day; any time on a day counts as that day.
QString problem(const QVariant &instrument, const QDateTime &date, int key = 0, QSqlDatabase db = Db::main());

// A record refused by the rule; nothing was written.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct Record {
    QVariant instrument;   // SBBH
    QDateTime date;        // JianDingRiQi, stored as its day
    QVariant body, result, conclusion, person;   // JianDingDanWei, JianDingJieGuo, JianDingJieLun, JianDingRen
};

// Inserts a new record after the rule, with the defaults of a new row (the flags false), inside
// the caller's transaction or one of its own; throws Refused. Returns the new key.
qint64 insert(const Record &record, QSqlDatabase db = Db::main());

}
