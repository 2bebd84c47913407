/*
 * Counts text in code points and holds a line edit to a limit in that count. validate() either
 * cuts longer text or refuses it, and charLimit() reports the limit a box has.
 */
#include "widgets/TextLimit.h"
#include "data/DataSet.h"
#include <QLineEdit>
#include <algorithm>

int charCount(const QString &text)
{
    int n = 0;
    // The inner step skips the second half of a surrogate pair; a lone half counts as one
    // character.
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

CharLimitValidator::CharLimitValidator(int limit, bool refuse, std::function<void()> tooLong, QObject *parent)
    : QValidator(parent), m_limit(limit), m_refuse(refuse), m_tooLong(std::move(tooLong))
{
    setObjectName(QStringLiteral("FieldBinderLimit"));
}

QValidator::State CharLimitValidator::validate(QString &input, int &pos) const
{
    // A limit of zero or less means no limit.
    if (m_limit <= 0 || charCount(input) <= m_limit)
        return Acceptable;
    if (m_refuse) {
        if (m_tooLong)
            m_tooLong();
        return Invalid;
    }
    input = cutToLength(input, m_limit);
    // The cursor must not lie beyond the shortened text.
    pos = std::min(pos, int(input.size()));
    return Acceptable;
}

int charLimit(const QLineEdit *edit)
{
    if (const auto *v = qobject_cast<const CharLimitValidator *>(edit->validator()))
        return v->limit();
    return edit->maxLength();
}
