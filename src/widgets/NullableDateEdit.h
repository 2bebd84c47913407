#pragma once
#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;
class QValidator;

// A date box that may be empty: blank when null, date() invalid then. The date is typed as text
// in the form the box shows ("2025-03-15"), also as "2025-3-5" or "20250315", and taken when
// the box is left or Enter pressed (commit()); an impossible date is refused (invalidInput) and
// the box goes back to the date it had. Delete empties it; Up/Down step the year, month or day
// under the cursor (on the empty box they start from today); the button opens a calendar.
class NullableDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    QDate date() const { return m_date; }   // invalid when empty
    bool isNull() const { return !m_date.isValid(); }
    void setDate(const QDate &date);        // an invalid date empties it
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // Only the date forms of the boxes are shown ("yyyy-MM-dd"); kept for callers that set it.
    void setDisplayFormat(const QString &format);
    QLineEdit *dateEdit() const { return m_edit; }
    QCalendarWidget *calendarWidget() const { return m_calendar; }
    QToolButton *calendarButton() const { return m_button; }
    QString text() const;                   // the date shown ("" when empty), not text being typed
    // What a date box lets be typed (what can still become a date), for other boxes that take a
    // typed date. Half-typed text is acceptable, so that leaving the box always reports it.
    static QValidator *newValidator(QObject *parent);
    // Text that is no date stays in the box to be mended (commit() refuses it until then) instead
    // of the box going back to its date; a paste the box cannot take is put in as typed, so that
    // it is refused in words and never leaves the box looking empty.
    void setKeepsRefusedText(bool keep);
    bool keepsRefusedText() const { return m_keepRefused; }
    // The box holds typed text that is no date.
    bool hasRefusedText() const;
    // Leaving the box (or Enter) with such text says nothing: whoever takes the box next tells
    // it (a grid cell's editor, told by the grid when the cell is taken).
    void setQuietWhenLeft(bool quiet) { m_quietWhenLeft = quiet; }
    // "<field>：“<typed>”不是有效的日期，请按 年-月-日 重新输入。"
    static QString refusalText(const QString &field, const QString &typed);

public slots:
    void clear();
    // Takes the typed text: false (invalidInput emitted, the box back at its date) when it is
    // not a date.
    bool commit();
    void showCalendar();

signals:
    // Every change, by the user or by code; an invalid date when it became empty.
    void dateChanged(const QDate &date);
    // The user typed into the box (the date is taken later, by commit()).
    void edited();
    // Typed text that is no date (an impossible day, a half-typed date).
    void invalidInput(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int key);
    void showDate();
    void paste();
    QLineEdit *m_edit;
    QToolButton *m_button;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    QDate m_date;
    QString m_format;
    bool m_keepRefused = false;
    bool m_quietWhenLeft = false;
    bool m_committing = false;
};
