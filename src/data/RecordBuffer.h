#pragma once
#include "data/DataSet.h"
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVector>

// The one-row memory record of an entry or quick-add dialog: its fields (name, type, maximum
// length), their values and an editing flag ("the user changed something since the last save").
// It is never written to the database by itself; the dialog's save does that.
class RecordBuffer : public QObject {
    Q_OBJECT
public:
    struct Field {
        QString name;
        QString caption;
        int maxLength = 0;     // characters, 0 = unlimited
        FieldType type = FieldType::String;
        bool readOnly = false;
    };

    explicit RecordBuffer(QObject *parent = nullptr);

    // Adds a field (a name already there is replaced); its value starts null.
    void addField(const QString &name, FieldType type = FieldType::String, int maxLength = 0,
                  const QString &caption = QString());
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields.at(index); }
    const Field &field(const QString &name) const;   // throws std::out_of_range
    int fieldIndex(const QString &name) const;       // case-insensitive; -1 when missing
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    void setFieldReadOnly(const QString &name, bool readOnly);

    // Throws std::out_of_range for a name that is not a field (the field-not-found error).
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    // Converts to the field's type (text cut at the maximum length, as DataSet does) and starts
    // editing. Throws std::invalid_argument for text that is not a value of the type.
    void setValue(const QString &name, const QVariant &value);

    // What a bound box holds that its field refused (a NUL, say), in words naming the field; the
    // field keeps its value meanwhile. A later setValue of the field clears it.
    void setInputError(const QString &name, const QString &message);
    // Throws FieldValueError with the first such message: a save calls it before anything else.
    void checkInput() const;

    bool isEditing() const { return m_editing; }
    void edit();    // starts editing without a change
    void post();    // ends editing: the values stay, nothing is written anywhere
    // Every value null, editing ended.
    void clear();

signals:
    void valueChanged(int field);
    void editingChanged(bool editing);
    void reset();

private:
    void setEditing(bool on);

    QVector<Field> m_fields;
    QVector<QVariant> m_values;
    QHash<QString, int> m_byName;
    QHash<int, QString> m_inputErrors;
    bool m_editing = false;
};
