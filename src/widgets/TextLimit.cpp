#include "widgets/TextLimit.h"
#include "data/DataSet.h"
#include <QLineEdit>
#include <algorithm>

int charCount(const QString &text)
{
    int n = 0;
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
    if (m_limit <= 0 || charCount(input) <= m_limit)
        return Acceptable;
    if (m_refuse) {
        // The characters before the cursor are the ones just put in: as many of them go as are
        // too many (a pair of UTF-16 units counting once), the rest of the text stays.
        int excess = charCount(input) - m_limit;
        int end = std::clamp(pos, 0, int(input.size()));
        int start = end;
        while (excess > 0 && start > 0) {
            --start;
            if (input.at(start).isLowSurrogate() && start > 0 && input.at(start - 1).isHighSurrogate())
                --start;
            --excess;
        }
        input.remove(start, end - start);
        if (excess > 0)   // nothing was put in before the cursor: the end goes
            input = cutToLength(input, m_limit);
        pos = std::min(start, int(input.size()));
        if (m_tooLong)
            m_tooLong();
        return Acceptable;
    }
    input = cutToLength(input, m_limit);
    pos = std::min(pos, int(input.size()));
    return Acceptable;
}

int charLimit(const QLineEdit *edit)
{
    if (const auto *v = qobject_cast<const CharLimitValidator *>(edit->validator()))
        return v->limit();
    return edit->maxLength();
}
