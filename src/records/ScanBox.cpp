#include "records/ScanBox.h"
#include "core/TextRules.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ScanBox::ScanBox(QWidget *parent) : QLineEdit(parent)
{
    // A scanner types Latin keys fast: no input method in between.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    setMaxLength(100);
    connect(this, &QLineEdit::textEdited, this, [this] { m_typedSince = true; });
}

QString ScanBox::code() const
{
    return TextRules::trimCode(QString(text()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
}

void ScanBox::booked()
{
    clear();
    setFocus();
}

void ScanBox::refused()
{
    setFocus();
    selectAll();
}

void ScanBox::keyPressEvent(QKeyEvent *e)
{
    const int k = e->key();
    if ((k != Qt::Key_Return && k != Qt::Key_Enter) || (e->modifiers() & ~Qt::KeypadModifier)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    // The Enter of a CR LF suffix: the scan its Return ended has been handled.
    const bool suffix = k == Qt::Key_Enter && m_lastEnd == Qt::Key_Return && !m_typedSince;
    m_lastEnd = k;
    m_typedSince = false;
    if (!suffix)
        emit scanned();
}

void ScanBox::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // A code left waiting is typed over by the next scan: selected whole when the box comes
    // back, after the click that brought it (which would put the cursor in it).
    m_selectOnRelease = e->reason() == Qt::MouseFocusReason;
    if (!m_selectOnRelease && !text().isEmpty())
        selectAll();
}

void ScanBox::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (m_selectOnRelease && !hasSelectedText())
        selectAll();
    m_selectOnRelease = false;
}
