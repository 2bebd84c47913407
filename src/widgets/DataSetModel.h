#pragma once
#include "data/DataSet.h"
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>

// A DataSet as a table: the columns are the fields the window chooses, the titles the fields'
// captions (with "\n" for two lines). Every row of the DataSet is a row here; a view asks only
// for the cells it draws, and the cells are made from the DataSet's compact rows on demand.
// Display: dates "yyyy-MM-dd" (or the column's format), yes/no as a check box or 是/否, money as
// "0,000.00" where the window asks for it, other numbers as they are.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class BoolDisplay { CheckBox, Text };
    // Extra data roles for editors: the field's maximum length and its FieldType (as int).
    enum Role { MaxLengthRole = Qt::UserRole + 1, FieldTypeRole };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_ds; }
    // Visible columns by field name, in order; empty = every field of the DataSet.
    void setColumns(const QStringList &fields);
    QStringList columns() const;
    QString fieldAt(int column) const;
    int columnOf(const QString &field) const;   // -1 when not shown
    // A title of this grid in place of the field's caption.
    void setColumnCaption(const QString &field, const QString &caption);
    // Applies to one field, or (empty field) to every column without its own setting.
    void setBoolDisplay(BoolDisplay display, const QString &field = QString());
    // Money as "0,000.00"; minDigits pads the integer part to that many digits ("#,#00.00": 2).
    void setMoneyFormat(const QString &field, bool on = true, int minDigits = 4);
    bool moneyFormat(const QString &field) const { return m_money.value(field.toLower(), false); }
    void setDateFormat(const QString &field, const QString &format);
    // The text colour of a column's cells (empty field: of every cell of the row without a rule of
    // its own), from values the row already holds, such as a column of the list's SELECT that says
    // whether the row has files: the rule runs for every cell drawn and must not query anything.
    // An invalid colour leaves the cell as it is; a selected cell keeps the selection's colours.
    using ColourRule = std::function<QColor(const DataSet &ds, int row)>;
    void setColourRule(const QString &field, ColourRule rule);

    // No cell is editable (the field's own read-only flag counts too).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The text the cell shows (also for the footer, find and exports).
    QString displayText(int row, int column) const;
    // The text a cell of the column shows for this value of its field (a value read already).
    QString textOf(int column, const QVariant &value) const;
    static QString moneyText(double value);   // 1234.5 -> "1,234.50"
    // Two decimals, thousands grouped, the integer part padded with zeros to minDigits.
    static QString groupedText(double value, int minDigits);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // setData failed (the DataSet refused the value or the row could not be reached).
    void editFailed(const QString &message);

private:
    struct Column {
        QString field;
        int index = -1;   // in the DataSet's fields, resolved at each reset
    };
    void resolve();
    QVariant cellData(const QModelIndex &index, int role) const;
    int fieldIndexAt(int column) const;
    BoolDisplay boolDisplay(const QString &field) const;
    bool isBoolCheck(int column) const;

    QPointer<DataSet> m_ds;
    QStringList m_chosen;
    QVector<Column> m_cols;
    QHash<QString, QString> m_captions;      // lower-case field -> title
    QHash<QString, BoolDisplay> m_boolDisplay;
    BoolDisplay m_defaultBool = BoolDisplay::CheckBox;
    QHash<QString, bool> m_money;
    QHash<QString, int> m_moneyDigits;       // lower-case field -> integer digits shown at least
    QHash<QString, QString> m_dateFormat;
    QHash<QString, ColourRule> m_colours;    // lower-case field; "" for the row
    bool m_readOnly = false;
};
