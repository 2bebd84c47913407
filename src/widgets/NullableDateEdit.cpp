/*
 * A date box made of a line edit, a button and a popup calendar, in which m_date is the value and
 * the text is merely a proposal until commit() takes it. Typing is parsed by commit(), while the
 * calendar, the stepping keys and Delete go to setDate(), the single place that changes the date
 * and emits dateChanged. An event filter on the inner line edit gives keys, focus changes and the
 * context menu their special handling. With m_keepRefused set, text that is no date stays in the
 * box for correcting instead of giving way to the last date.
 */
#include "widgets/NullableDateEdit.h"
#include "core/TypedDate.h"
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QValidator>

namespace {
// Lets through what can still become a date; half-typed text is taken (and refused) by commit(),
// so a focus change always reports it.
class TypedDateValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Answers Acceptable and not Intermediate for unfinished text, because QLineEdit does not emit
    // editingFinished while its text is Intermediate, and commit() would then not be called.
    State validate(QString &input, int &) const override
    {
        return TypedDate::mayBecomeDate(input) ? Acceptable : Invalid;
    }
};
}

NullableDateEdit::NullableDateEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_format(TypedDate::format())
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    // Focus given to this widget lands in the line edit, so callers can treat the pair as one
    // editor.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(m_edit->sizePolicy());
    m_edit->setObjectName(QStringLiteral("dateEdit"));
    m_edit->setValidator(newValidator(m_edit));
    m_edit->setMaxLength(12);
    m_edit->installEventFilter(this);
    m_button->setObjectName(QStringLiteral("calendarButton"));
    m_button->setArrowType(Qt::DownArrow);
    // Pressing the button must not take the focus from the line edit, as that would finish the
    // editing before the click is handled.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("calendarPopup"));
    m_popup->setFrameShape(QFrame::Box);
    auto *pl = new QVBoxLayout(m_popup);
    pl->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    pl->addWidget(m_calendar);

    connect(m_button, &QToolButton::clicked, this, &NullableDateEdit::showCalendar);
    // Read-only is asked again here, since the state may have changed while the popup was open.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        m_popup->hide();
        if (!isReadOnly())
            setDate(d);
        m_edit->setFocus();
    });
    // Covers Enter in the calendar. A double click may arrive through both signals, but the second
    // setDate() finds the same date and emits nothing.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
        m_popup->hide();
        if (!isReadOnly())
            setDate(d);
        m_edit->setFocus();
    });
    connect(m_edit, &QLineEdit::textEdited, this, &NullableDateEdit::edited);
    // Leaving the box commits the text, except when both quiet leaving and keeping are on and the
    // text is refused: then it stays without a message.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        if (!(m_quietWhenLeft && m_keepRefused && hasRefusedText()))
            commit();
    });
}

QValidator *NullableDateEdit::newValidator(QObject *parent)
{
    return new TypedDateValidator(parent);
}

// Text equal to the shown date is not judged at all; just a differing text that fails to parse
// counts as refused.
bool NullableDateEdit::hasRefusedText() const
{
    const QString typed = m_edit->text();
    return typed != text() && TypedDate::parse(typed).kind == TypedDate::Kind::Invalid;
}

void NullableDateEdit::setKeepsRefusedText(bool keep)
{
    m_keepRefused = keep;
}

// The wording matches the message FieldBinder builds for its date boxes, so a change here belongs
// there too.
QString NullableDateEdit::refusalText(const QString &field, const QString &typed)
{
    return (field.isEmpty() ? QString() : field + QStringLiteral("：")) + QStringLiteral("“%1”不是有效的日期，请按 年-月-日 重新输入。").arg(typed);
}

// Works out the text the paste would give before touching the box. With "2025-" and the cursor at
// 5, pasting "abc" gives "2025-abc". If that can still become a date, the line edit pastes as
// usual; otherwise the validator would swallow the paste without a word, so the text is set
// directly.
void NullableDateEdit::paste()
{
    if (m_edit->isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    QString result = m_edit->text();
    int at = m_edit->cursorPosition();
    if (m_edit->hasSelectedText()) {
        at = m_edit->selectionStart();
        result.remove(at, m_edit->selectedText().size());
    }
    result.insert(at, clip);
    if (TypedDate::mayBecomeDate(result)) {
        m_edit->paste();
        return;
    }
    // Past the validator, as typed text: commit() then refuses it in words.
    m_edit->setText(result.left(m_edit->maxLength()));
    // The cursor goes behind the pasted part, or to the end if the length limit cut the text.
    // setText() does not emit textEdited, so edited() is emitted by hand.
    m_edit->setCursorPosition(std::min<int>(at + clip.size(), m_edit->text().size()));
    emit edited();
}

void NullableDateEdit::showDate()
{
    const QString t = m_date.isValid() ? m_date.toString(m_format) : QString();
    if (m_edit->text() != t)
        m_edit->setText(t);
}

// Every invalid date becomes the null date, so clearing an empty box is no change. The text is
// redrawn even for an equal date, which drops pending typing, and before the signal, so listeners
// find box and value in agreement.
void NullableDateEdit::setDate(const QDate &date)
{
    const QDate d = date.isValid() ? date : QDate();
    const bool changed = d != m_date;
    m_date = d;
    showDate();
    if (changed)
        emit dateChanged(m_date);
}

void NullableDateEdit::clear()
{
    setDate(QDate());
}

// Takes the typed text as the date. True means the box and m_date agree; on false, callers such as
// step() and showCalendar() give up.
bool NullableDateEdit::commit()
{
    const QString typed = m_edit->text();
    if (typed == text())
        return true;
    const TypedDate::Parsed p = TypedDate::parse(typed);
    if (p.kind == TypedDate::Kind::Invalid) {
        // Without keeping, the box goes back to its date before the signal, so receivers get the
        // refused text as the argument and cannot read it from the box.
        if (!m_keepRefused) {
            showDate();
        } else if (m_committing) {
            return false;   // the box lost the focus to the refusal's own message
        }
        // A message shown by a receiver takes the focus away, which calls commit() again; with
        // kept text that inner call would report the same refusal once more.
        m_committing = true;
        emit invalidInput(typed);
        m_committing = false;
        return false;
    }
    setDate(p.kind == TypedDate::Kind::Date ? p.date : QDate());
    showDate();   // "2025-3-5" shows as 2025-03-05 even when the date was that already
    return true;
}

void NullableDateEdit::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
}

bool NullableDateEdit::isReadOnly() const
{
    return m_edit->isReadOnly();
}

// A format lacking year, month or day, or containing hours or minutes, is ignored and the former
// one stays: "yyyy/MM/dd" is taken, "yyyy-MM-dd HH:mm" is not.
void NullableDateEdit::setDisplayFormat(const QString &format)
{
    // The typed forms are read as dates only: a format with more than the date is not taken.
    if (format.contains(QLatin1Char('y')) && format.contains(QLatin1Char('M')) && format.contains(QLatin1Char('d'))
        && !format.contains(QLatin1Char('H')) && !format.contains(QLatin1Char('m')))
        m_format = format;
    showDate();
}

// The text of the accepted date, not of the box; a difference between the two is how pending
// typing is noticed.
QString NullableDateEdit::text() const
{
    return m_date.isValid() ? m_date.toString(m_format) : QString();
}

void NullableDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // Pending text is taken first so that the calendar opens on it; a refusal keeps the calendar
    // closed.
    if (!commit())
        return;
    const QDate d = m_date.isValid() ? m_date : QDate::currentDate();
    m_calendar->setSelectedDate(d);
    m_calendar->setCurrentPage(d.year(), d.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // Opens above the box when there is no room below. Sideways, a popup 300 wide on an area
        // from 0 to 1919 starts at 1619 at most; the inner max keeps the bounds in order for
        // std::clamp if the popup is wider than the screen.
        if (at.y() + m_popup->height() > avail.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

// Moves the date by the part under the cursor, or by months for the page keys. An empty box gets
// today's date as its first step.
void NullableDateEdit::step(int key)
{
    if (!commit())
        return;
    if (isNull()) {
        setDate(QDate::currentDate());
        m_edit->setCursorPosition(0);
        return;
    }
    // Read after commit(), which may have rewritten the text. Positions are counted as in
    // 2025-03-05: 0 to 4 is the year, 5 to 7 the month, the rest the day. addMonths() shortens to
    // the month's end, so January 31 plus one month is the last day of February.
    const int pos = m_edit->cursorPosition();
    const int sign = (key == Qt::Key_Up || key == Qt::Key_PageUp) ? 1 : -1;
    QDate d = m_date;
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        d = d.addMonths(sign);
    else if (pos <= 4)
        d = d.addYears(sign);
    else if (pos <= 7)
        d = d.addMonths(sign);
    else
        d = d.addDays(sign);
    if (d.isValid() && d.year() >= 1 && d.year() <= 9999)
        setDate(d);
    // Setting the text moved the cursor to the end; without this the next key press would step the
    // day instead of the same part.
    m_edit->setCursorPosition(pos);
}

// Returning true consumes an event. The order of the tests matters: Tab is handled before the
// read-only check so that it still leaves a locked box, and Alt+Down before the plain arrows, or
// it would step the date instead of opening the calendar.
bool NullableDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // The box itself loses the focus too: a grid's delegate, watching the box, takes the cell.
        QFocusEvent copy(QEvent::FocusOut, static_cast<QFocusEvent *>(event)->reason());
        QCoreApplication::sendEvent(this, &copy);
    }
    if (watched == m_edit && event->type() == QEvent::ContextMenu && m_keepRefused && !m_edit->isReadOnly()) {
        // The menu's 粘贴 pastes as the keys do.
        QMenu *menu = m_edit->createStandardContextMenu();
        // The paste entry is found by the shortcut shown after the tab in its text, which does not
        // depend on the menu's language.
        const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction *a : menu->actions())
            if (!pasteKey.isEmpty() && a->text().endsWith(pasteKey)) {
                // Cuts the line edit's own paste, which would otherwise run beside this one.
                a->disconnect(m_edit);
                connect(a, &QAction::triggered, this, &NullableDateEdit::paste);
            }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    const int k = ke->key();
    // Tab goes to this widget, so that it moves on to the next field, or a grid's delegate takes
    // the cell and moves to the next one.
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
        QCoreApplication::sendEvent(this, &copy);
        return true;
    }
    if (m_edit->isReadOnly() || !m_edit->isEnabled())
        return QWidget::eventFilter(watched, event);
    if (m_keepRefused && ke->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    // Delete without modifiers empties the whole date, not one character; the keypad flag is let
    // through so that the keypad's key works too. With Shift or Ctrl the line edit handles it.
    if (k == Qt::Key_Delete && !(ke->modifiers() & ~Qt::KeypadModifier)) {
        clear();
        return true;
    }
    if (k == Qt::Key_F4 || (k == Qt::Key_Down && (ke->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return true;
    }
    if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
        step(k);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
