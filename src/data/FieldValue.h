#pragma once
#include "data/ValueRange.h"
#include <QString>
#include <QVariant>
#include <stdexcept>

// What a field holds. Values come back in one form on both back ends: String as QString,
// Int as int (qlonglong when it does not fit), Double and Money as double, Bool as bool,
// DateTime as QDateTime (a date alone at 00:00:00), Blob as QByteArray; Variant as read.
enum class FieldType { String, Int, Double, Money, Bool, DateTime, Blob, Variant };

// The value as a field of this type keeps it: numbers and dates parsed from text ("" is NULL
// for every type but String), text longer than maxLength cut at maxLength characters. An
// invalid QVariant or a null stays null (typed). Throws std::invalid_argument for text that is
// not a value of the type.
QVariant toFieldValue(FieldType type, const QVariant &value, int maxLength = 0);
// The null of the type (isNull() true, typeId() the type's).
QVariant nullFieldValue(FieldType type);
// The first n characters (code points, as PostgreSQL counts varchar(n)); never splits a pair.
QString cutToLength(const QString &text, int n);

// A value its field cannot hold: a number past the column's range, a date the back ends cannot
// store, text neither keeps as it is (a NUL, half of a UTF-16 pair). The message names the field by its caption and is meant for
// the user as it stands.
class FieldValueError : public std::runtime_error {
public:
    // message(): "caption：reason" (the reason alone without a caption).
    FieldValueError(const QString &field, const QString &caption, const QString &reason)
        : std::runtime_error(join(caption, reason).toStdString()), m_field(field), m_reason(reason),
          m_message(join(caption, reason)) {}
    QString field() const { return m_field; }
    QString reason() const { return m_reason; }
    QString message() const { return m_message; }
private:
    static QString join(const QString &caption, const QString &reason)
    {
        return caption.isEmpty() ? reason : caption + QStringLiteral("：") + reason;
    }
    QString m_field;
    QString m_reason;
    QString m_message;
};

namespace FieldValues {
// What a field of this type, length and range keeps of value: toFieldValue, then the checks
// that keep both back ends alike. Throws FieldValueError (named by field and caption) for a
// value past the range, a date before year 1 or after 9999 or text neither back end stores as it
// is (a NUL, half of a UTF-16 pair: unstorableTextReason), and
// std::invalid_argument for text that is no value of the type.
QVariant checked(const QString &field, const QString &caption, FieldType type, int maxLength,
                 const ValueRange &range, const QVariant &value);
// An int when the number fits, else a qlonglong.
QVariant intVariant(qlonglong x);
// A key as text, the same for the forms the back ends read it in (2.0 and 2, true and 1).
QString keyText(const QVariant &v);
}
