#include "widgets/NullableDateEdit.h"
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
// The empty editor holds its minimum date, which shows as the special (blank) text.
const QDate Empty(1752, 9, 14);
}

NullableDateEdit::NullableDateEdit(QWidget *parent) : QWidget(parent), m_edit(new QDateEdit(this))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_edit);
    setFocusProxy(m_edit);
    setSizePolicy(m_edit->sizePolicy());
    m_edit->setObjectName(QStringLiteral("dateEdit"));
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_edit->setMinimumDate(Empty);
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDate(Empty);
    m_edit->installEventFilter(this);
    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        const QDate d = date();
        if (d == m_last)
            return;
        m_last = d;
        emit dateChanged(d);
    });
}

QDate NullableDateEdit::date() const
{
    const QDate d = m_edit->date();
    return d == Empty ? QDate() : d;
}

void NullableDateEdit::setDate(const QDate &date)
{
    m_edit->setDate(date.isValid() && date > Empty ? date : Empty);
}

void NullableDateEdit::clear()
{
    m_edit->setDate(Empty);
}

void NullableDateEdit::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

bool NullableDateEdit::isReadOnly() const
{
    return m_edit->isReadOnly();
}

void NullableDateEdit::setDisplayFormat(const QString &format)
{
    m_edit->setDisplayFormat(format);
}

QString NullableDateEdit::text() const
{
    return isNull() ? QString() : m_edit->text();
}

void NullableDateEdit::startFromToday()
{
    m_edit->setDate(QDate::currentDate());
    m_edit->setCurrentSection(QDateTimeEdit::YearSection);
    m_edit->setSelectedSection(QDateTimeEdit::YearSection);
}

bool NullableDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress && isNull()) {
        // The blank editor has no sections to step through and would keep Tab for ever: the key
        // goes to this widget instead, so it moves on to the next field (or the next grid cell).
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
            QCoreApplication::sendEvent(this, &copy);
            return true;
        }
    }
    if (watched != m_edit || m_edit->isReadOnly() || !m_edit->isEnabled())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Delete) {
            clear();
            return true;
        }
        if (isNull()) {
            const int k = ke->key();
            const bool digit = !ke->text().isEmpty() && ke->text().at(0).isDigit();
            if (digit || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown)
                startFromToday();
        }
    } else if (event->type() == QEvent::Wheel && isNull()) {
        startFromToday();
        return true;
    } else if (event->type() == QEvent::MouseButtonPress && isNull()) {
        // The popup opens on the empty editor's date: show this month instead.
        QTimer::singleShot(0, this, [this] {
            if (isNull() && m_edit->calendarWidget())
                m_edit->calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
        });
    }
    return QWidget::eventFilter(watched, event);
}
