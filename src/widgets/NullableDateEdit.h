#pragma once
#include <QDate>
#include <QWidget>

class QDateEdit;

// A date editor that may be empty: blank when null, date() invalid then; Delete clears it.
// A click or a key on the blank editor starts from today. Shows "yyyy-MM-dd".
class NullableDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    QDate date() const;              // invalid when empty
    bool isNull() const { return !date().isValid(); }
    void setDate(const QDate &date); // an invalid date empties it
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setDisplayFormat(const QString &format);
    QDateEdit *dateEdit() const { return m_edit; }
    QString text() const;            // what the editor shows ("" when empty)

public slots:
    void clear();

signals:
    // Every change, by the user or by code; an invalid date when it became empty.
    void dateChanged(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startFromToday();
    QDateEdit *m_edit;
    QDate m_last;
};
