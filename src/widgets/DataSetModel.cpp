/*
 * Presents a DataSet to Qt views as a table by mapping each visible column to a field index held
 * in m_cols. Nothing is cached: a read goes from data through cellData to the DataSet's live row,
 * and shown text is made by displayText and textOf. An edit enters at setData, moves the DataSet
 * to the edited row and writes there. The DataSet's signals, connected in the constructor, become
 * model notifications, so its "about to" and "done" signals must arrive in pairs around each
 * change.
 */
#include "widgets/DataSetModel.h"
#include <QDateTime>
#include <QLocale>
#include <cmath>

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    connect(m_ds, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_ds, &DataSet::reset, this, [this] {
        resolve();
        endResetModel();
    });
    // rowCount reads the DataSet live, so the announcement has to arrive before the count changes;
    // otherwise views would map their rows against the wrong number.
    connect(m_ds, &DataSet::aboutToInsertRow, this, [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(m_ds, &DataSet::rowInserted, this, [this] { endInsertRows(); });
    connect(m_ds, &DataSet::aboutToRemoveRow, this, [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(m_ds, &DataSet::rowRemoved, this, [this] { endRemoveRows(); });
    // Any change may move a calculated or lookup column of the row, so the whole row is redrawn.
    connect(m_ds, &DataSet::dataChanged, this, [this](int row, int) {
        // Without a column or a row the corners of the changed range would be invalid indexes.
        if (m_cols.isEmpty() || !m_ds || m_ds->isEmpty())
            return;
        // A negative row stands for all rows: with 5 records, -1 gives the range 0 to 4.
        const int from = row < 0 ? 0 : row;
        const int to = row < 0 ? m_ds->recordCount() - 1 : row;
        emit dataChanged(index(from, 0), index(to, int(m_cols.size()) - 1));
    });
    // The QPointer is already null when destroyed is emitted. Emptying m_cols as well keeps
    // headerData, which uses m_ds without testing it, from reaching a field.
    connect(m_ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_cols.clear();
        endResetModel();
    });
    connect(m_ds, &DataSet::fieldsChanged, this, [this] {
        if (!m_cols.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, int(m_cols.size()) - 1);
    });
    resolve();
}

void DataSetModel::resolve()
{
    // Field indexes hold only until the DataSet's fields are rebuilt, so this runs inside a model
    // reset. A chosen field whose index is negative keeps its place, with empty cells and, unless
    // a caption was set, its name as title.
    m_cols.clear();
    if (!m_ds)
        return;
    if (m_chosen.isEmpty()) {
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            m_cols.push_back({m_ds->field(i).name, i});
        return;
    }
    for (const QString &f : std::as_const(m_chosen))
        m_cols.push_back({f, m_ds->fieldIndex(f)});
}

void DataSetModel::setColumns(const QStringList &fields)
{
    beginResetModel();
    m_chosen = fields;
    resolve();
    endResetModel();
}

QStringList DataSetModel::columns() const
{
    QStringList out;
    for (const Column &c : m_cols)
        out << c.field;
    return out;
}

QString DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_cols.size() ? m_cols[column].field : QString();
}

int DataSetModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetModel::fieldIndexAt(int column) const
{
    // A result of 0 or more also tells the caller that the DataSet still exists.
    return m_ds && column >= 0 && column < m_cols.size() ? m_cols[column].index : -1;
}

void DataSetModel::setColumnCaption(const QString &field, const QString &caption)
{
    // Kept by field name, not by column, so the title can be set before the column is shown and
    // survives a later setColumns.
    m_captions.insert(field.toLower(), caption);
    const int c = columnOf(field);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

void DataSetModel::setBoolDisplay(BoolDisplay display, const QString &field)
{
    // More than the text changes: a check box cell has no display text and is checkable instead of
    // editable.
    beginResetModel();
    if (field.isEmpty())
        m_defaultBool = display;
    else
        m_boolDisplay.insert(field.toLower(), display);
    endResetModel();
}

DataSetModel::BoolDisplay DataSetModel::boolDisplay(const QString &field) const
{
    return m_boolDisplay.value(field.toLower(), m_defaultBool);
}

bool DataSetModel::isBoolCheck(int column) const
{
    const int fi = fieldIndexAt(column);
    return fi >= 0 && m_ds->field(fi).type == FieldType::Bool && boolDisplay(m_cols[column].field) == BoolDisplay::CheckBox;
}

void DataSetModel::setMoneyFormat(const QString &field, bool on, int minDigits)
{
    m_money.insert(field.toLower(), on);
    m_moneyDigits.insert(field.toLower(), minDigits);
    const int c = columnOf(field);
    // With no rows the last row would be -1, an invalid index.
    if (c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void DataSetModel::setDateFormat(const QString &field, const QString &format)
{
    m_dateFormat.insert(field.toLower(), format);
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void DataSetModel::setColourRule(const QString &field, ColourRule rule)
{
    // An empty function removes the rule, because cellData calls whatever it finds stored.
    if (rule)
        m_colours.insert(field.toLower(), std::move(rule));
    else
        m_colours.remove(field.toLower());
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void DataSetModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString DataSetModel::moneyText(double value)
{
    // "0,000.00"
    return groupedText(value, 4);
}

QString DataSetModel::groupedText(double value, int minDigits)
{
    // The sign is left off until the end so that padding and separators count digits only.
    QString s = QString::number(std::fabs(value), 'f', 2);
    int dot = int(s.indexOf(QLatin1Char('.')));
    // For 5.5 and minDigits 4, "5.50" has its dot at 1 and grows to "0005.50" with the dot at 4;
    // the separator step then gives "0,005.50".
    while (dot < minDigits) {
        s.prepend(QLatin1Char('0'));
        ++dot;
    }
    // Going from right to left keeps the remaining positions valid: "1234567.89" takes commas at 4
    // and then 1, giving "1,234,567.89".
    for (int i = dot - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char(','));
    // A negative value that rounds to zero gets no sign: -0.001 shows as zero, not minus zero.
    if (value < 0 && std::round(std::fabs(value) * 100) != 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString DataSetModel::displayText(int row, int column) const
{
    const int fi = fieldIndexAt(column);
    if (!m_ds || fi < 0)
        return QString();
    return textOf(column, m_ds->valueAt(row, fi));
}

QString DataSetModel::textOf(int column, const QVariant &v) const
{
    // Null shows as empty text, so it stays distinct from 0 and from 否.
    if (!v.isValid() || v.isNull() || column < 0 || column >= m_cols.size())
        return QString();
    // Only dates and numbers look up the column's settings; text, the most cells, needs none.
    auto key = [&] { return m_cols[column].field.toLower(); };
    // The type of the value decides here, not the field's declared type.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // The C locale keeps day and month names in a format independent of the system's language.
        const QString fmt = m_dateFormat.value(key(), QStringLiteral("yyyy-MM-dd"));
        return v.typeId() == QMetaType::QDate ? QLocale::c().toString(v.toDate(), fmt)
                                              : QLocale::c().toString(v.toDateTime(), fmt);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        if (m_money.value(key(), false))
            return groupedText(v.toDouble(), m_moneyDigits.value(key(), 4));
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        if ((v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) && m_money.value(key(), false))
            return groupedText(v.toDouble(), m_moneyDigits.value(key(), 4));
        return v.toString();
    }
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cols.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // A paged DataSet reads the row's page here; a failed read leaves the cell empty (the view
    // asks again when it draws it next) rather than throwing through the painting.
    try {
        return cellData(index, role);
    } catch (const std::exception &) {
        return QVariant();
    }
}

QVariant DataSetModel::cellData(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds)
        return QVariant();
    const int fi = fieldIndexAt(index.column());
    if (fi < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The box alone stands for the value; displayText called directly still gives 是 or 否.
        if (isBoolCheck(index.column()))
            return QVariant();
        return displayText(index.row(), index.column());
    case Qt::EditRole: {
        const QVariant v = m_ds->valueAt(index.row(), fi);
        // A column whose format has no hour is edited as a plain date. Null becomes a null QDate
        // rather than an untyped value, so an editor picked by type still sees a date.
        if (m_ds->field(fi).type == FieldType::DateTime) {
            const QString fmt = m_dateFormat.value(m_cols[index.column()].field.toLower(), QStringLiteral("yyyy-MM-dd"));
            if (!fmt.contains(QLatin1Char('h'), Qt::CaseInsensitive))
                return v.isNull() ? QVariant(QDate()) : QVariant(v.toDateTime().date());
        }
        return v;
    }
    case Qt::CheckStateRole:
        if (isBoolCheck(index.column())) {
            const QVariant v = m_ds->valueAt(index.row(), fi);
            return (v.isNull() || !v.toBool()) ? Qt::Unchecked : Qt::Checked;
        }
        return QVariant();
    case Qt::ForegroundRole: {
        // This role is asked for with every cell drawn, so grids without rules leave before
        // building a key.
        if (m_colours.isEmpty())
            return QVariant();
        // The column's own rule comes first, then the row's rule under the empty key. If the
        // column's rule returns an invalid colour, the row's rule is not tried.
        auto rule = m_colours.constFind(m_cols[index.column()].field.toLower());
        if (rule == m_colours.cend())
            rule = m_colours.constFind(QString());
        if (rule == m_colours.cend())
            return QVariant();
        const QColor c = (*rule)(*m_ds, index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case MaxLengthRole:
        return m_ds->field(fi).maxLength;
    case FieldTypeRole:
        return int(m_ds->field(fi).type);
    case Qt::TextAlignmentRole:
        switch (m_ds->field(fi).type) {
        case FieldType::Int: case FieldType::Double: case FieldType::Money:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case FieldType::Bool:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_ds || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int fi = fieldIndexAt(index.column());
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (!isBoolCheck(index.column()))
            return false;
        // Only the value of Qt::Checked counts as true; a partial check is stored as false.
        v = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    try {
        // The value goes into the DataSet's current row, so that row must be the edited one first.
        // The move is inside the try because it can fail just as the write can.
        if (index.row() != m_ds->recNo() && !m_ds->setRecNo(index.row()))
            return false;
        // No dataChanged is emitted here; views hear of changes through the connection to the
        // DataSet's own signal.
        m_ds->setValue(fi, v);
        return true;
    } catch (const SilentAbort &) {
        // The one exception that ends the edit without a message.
        return false;
    } catch (const FieldValueError &e) {
        // Named by the column's title, as the user sees the field.
        const QString caption = headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString().remove(QLatin1Char('\n'));
        // The title's line breaks are gone by now, so "A\nB" reads "AB" before the reason. Without
        // a title the exception's full message is used.
        emit editFailed(caption.isEmpty() ? e.message() : caption + QStringLiteral("：") + e.reason());
        return false;
    } catch (const std::exception &e) {
        // The raw text goes to the log, while the user sees the wording from DbError.
        Db::log(QString::fromUtf8(e.what()));
        emit editFailed(DbError::userText(e));
        return false;
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int fi = fieldIndexAt(index.column());
    if (fi < 0 || m_readOnly)
        return f;
    const DataSet::Field &field = m_ds->field(fi);
    // Fields of any kind but Data stay selectable but cannot be edited, even when the grid is
    // writable.
    if (field.kind != FieldKind::Data || field.readOnly)
        return f;
    // A check box is toggled in place through Qt::CheckStateRole, so it is not editable and opens
    // no text editor.
    return f | (isBoolCheck(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        // A title set for this grid wins over the field's caption, even when that title is empty.
        const auto it = m_captions.constFind(m_cols[section].field.toLower());
        if (it != m_captions.cend())
            return *it;
        const int fi = m_cols[section].index;
        return fi >= 0 ? m_ds->field(fi).caption : m_cols[section].field;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}
