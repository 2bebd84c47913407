#include "data/RecordBuffer.h"
#include <algorithm>
#include <stdexcept>

RecordBuffer::RecordBuffer(QObject *parent) : QObject(parent) {}

void RecordBuffer::addField(const QString &name, FieldType type, int maxLength, const QString &caption)
{
    Field f;
    f.name = name;
    f.caption = caption.isEmpty() ? name : caption;
    f.maxLength = std::max(0, maxLength);
    f.type = type;
    // A replaced field keeps its index, so the hash and the order of fieldNames() stay right; its
    // old value is dropped because the type may differ.
    const int i = fieldIndex(name);
    if (i >= 0) {
        m_fields[i] = f;
        m_values[i] = nullFieldValue(type);
    } else {
        m_byName.insert(name.toLower(), int(m_fields.size()));
        m_fields.push_back(f);
        m_values.push_back(nullFieldValue(type));
    }
    emit reset();
}

const RecordBuffer::Field &RecordBuffer::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw std::out_of_range("RecordBuffer: field not found: " + name.toStdString());
    return m_fields.at(i);
}

int RecordBuffer::fieldIndex(const QString &name) const
{
    return m_byName.value(name.toLower(), -1);
}

QStringList RecordBuffer::fieldNames() const
{
    QStringList out;
    for (const Field &f : m_fields)
        out << f.name;
    return out;
}

void RecordBuffer::setFieldReadOnly(const QString &name, bool readOnly)
{
    const int i = fieldIndex(name);
    // Called only for its throw: with index -1, field() raises std::out_of_range and the lines
    // below are not reached.
    if (i < 0)
        field(name);
    m_fields[i].readOnly = readOnly;
    emit reset();
}

QVariant RecordBuffer::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        field(name);
    return m_values.at(i);
}

void RecordBuffer::setValue(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        field(name);
    if (value.typeId() == QMetaType::QString) {
        if (const QString why = unstorableTextReason(value.toString()); !why.isEmpty())
            throw FieldValueError(m_fields[i].name, m_fields[i].caption, why);
    }
    m_values[i] = toFieldValue(m_fields[i].type, value, m_fields[i].maxLength);
    m_inputErrors.remove(i);
    setEditing(true);
    emit valueChanged(i);
}

void RecordBuffer::edit()
{
    setEditing(true);
}

void RecordBuffer::post()
{
    setEditing(false);
}

void RecordBuffer::setInputError(const QString &name, const QString &message)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return;
    if (message.isEmpty()) {
        m_inputErrors.remove(i);
        return;
    }
    m_inputErrors.insert(i, message);
    setEditing(true);
}

void RecordBuffer::checkInput() const
{
    if (m_inputErrors.isEmpty())
        return;
    const auto it = std::min_element(m_inputErrors.keyBegin(), m_inputErrors.keyEnd());
    throw FieldValueError(m_fields.at(*it).name, QString(), m_inputErrors.value(*it));
}

void RecordBuffer::clear()
{
    m_inputErrors.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_values[i] = nullFieldValue(m_fields[i].type);
    setEditing(false);
    emit reset();
}

void RecordBuffer::setEditing(bool on)
{
    if (m_editing == on)
        return;
    m_editing = on;
    emit editingChanged(on);
}
