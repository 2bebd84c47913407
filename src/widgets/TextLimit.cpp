#include "widgets/TextLimit.h"
#include "data/DataSet.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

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

bool insertedAtOnce(const QString &before, const QString &after)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return after.size() - prefix - suffix > 1;
}

void limitPlainText(QPlainTextEdit *edit, int limit)
{
    // The text just put in, to cut from its end (what was there stays whole).
    auto inserted = std::make_shared<QPair<int, int>>(0, 0);
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [inserted](int position, int, int added) { *inserted = {position, added}; });
    auto cut = [edit, limit, inserted] {
        const QString text = edit->toPlainText();
        const int over = charCount(text) - limit;
        if (over <= 0)
            return;
        const int from = std::clamp(inserted->first, 0, int(text.size()));
        const int to = std::clamp(inserted->first + inserted->second, from, int(text.size()));
        // Whole characters off the end of the inserted text (off the end of all when the
        // insertion is not known).
        const QString piece = to > from ? text.mid(from, to - from) : text;
        const int end = to > from ? to : int(text.size());
        const int keep = charCount(piece) - over;
        const QString kept = keep > 0 ? cutToLength(piece, keep) : QString();
        QTextCursor c(edit->document());
        c.setPosition(end - int(piece.size() - kept.size()));
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        edit->setTextCursor(c);
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, cut);
}
