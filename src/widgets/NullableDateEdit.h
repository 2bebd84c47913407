#pragma once
#include <QDate>
#include <QWidget>
#include <functional>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;
class QValidator;

// A date box that may be empty: blank when null, date() invalid then. The date is typed as text
// in the form the box shows ("2025-03-15"), also as "2025-3-5" or "20250315", and taken when
// the box is left or Enter pressed (commit()); an impossible date is refused (invalidInput) and
// the box goes back to the date it had (or, with keepsRefusedText, keeps the typed text to be
// mended). Text put in at once that the box cannot take (a paste, an input method's commit) is
// refused with invalidInput, never taken as an empty date. Delete empties it; Up/Down step the
// year, month or day under the cursor (on the empty box they start from today); the button
// opens a calendar.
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
    // A refused date stays in the box as typed (the date stays as it was) until it is mended.
    void setKeepsRefusedText(bool keep) { m_keepRefused = keep; }
    // Leaving the box (or Enter) with such text says nothing: whoever takes the box next tells
    // it (a grid cell's editor, told by the grid).
    void setQuietWhenLeft(bool quiet) { m_quietWhenLeft = quiet; }
    // The box holds typed text that is no date.
    bool hasRefusedText() const;
    // What a date box lets be typed (what can still become a date), for other boxes that take a
    // typed date. Half-typed text is acceptable, so that leaving the box always reports it. Text
    // put in at once that cannot become a date, or that would leave a date box blank, is refused
    // and handed to `refused` (after the box has handled the input).
    static QValidator *newValidator(QObject *parent, std::function<void(const QString &text)> refused = {});

public slots:
    void clear();
    // Takes the typed text: false (invalidInput emitted, the box back at its date unless it keeps
    // refused text) when it is not a date.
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
    QLineEdit *m_edit;
    QToolButton *m_button;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    QDate m_date;
    QString m_format;
    bool m_keepRefused = false;
    bool m_quietWhenLeft = false;
    QString m_reported;   // refused text already told, not told again when the box is left
};
