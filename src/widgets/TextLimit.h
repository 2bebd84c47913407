#pragma once
#include <QValidator>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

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

// More than one character went in between two texts of a box: a paste or an input method's
// commit, not a key.
bool insertedAtOnce(const QString &before, const QString &after);

// Holds a memo to the characters its column holds, as the line boxes are held: typing at the
// limit puts nothing in, a paste is cut there.
void limitPlainText(QPlainTextEdit *edit, int limit);
