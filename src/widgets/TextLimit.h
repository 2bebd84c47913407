#pragma once
#include <QValidator>
#include <functional>

class QLineEdit;

// The characters of a text (code points, as the columns count them): a pair of UTF-16 units
// counts once.
int charCount(const QString &text);

// Holds a box to the characters its column holds (QLineEdit::maxLength counts UTF-16 units, so
// a character outside the basic plane would count twice). Longer text is cut there, or, when
// refuse is set, what was just typed or pasted is cut before the cursor (typing stops, a paste
// keeps what fits) and the tooLong call tells the user.
class CharLimitValidator : public QValidator {
    Q_OBJECT
public:
    CharLimitValidator(int limit, bool refuse, std::function<void()> tooLong, QObject *parent);
    int limit() const { return m_limit; }
    bool refuses() const { return m_refuse; }
    State validate(QString &input, int &pos) const override;

private:
    int m_limit;
    bool m_refuse;
    std::function<void()> m_tooLong;
};

// The characters a box takes: its CharLimitValidator's limit, else its maxLength.
int charLimit(const QLineEdit *edit);
