/*
 * Stands in for the user while it lives: each prompt the program raises is logged in calls and
 * answered from a queue the test filled beforehand. The chainable setters append typed answers to
 * m_answers, and the overrides take them from the front, so answers must be queued in the order
 * the prompts appear. A prompt that needs an answer and finds none of its type is noted in
 * unexpected and gets a fallback.
 */
#include "ScriptedPrompt.h"

ScriptedPrompt::ScriptedPrompt() : m_previous(Prompt::current()) { Prompt::setCurrent(this); }

// Nested prompts must end in reverse order of creation, as each one reinstates the prompt it
// found.
ScriptedPrompt::~ScriptedPrompt() { Prompt::setCurrent(m_previous == this ? nullptr : m_previous); }

ScriptedPrompt &ScriptedPrompt::button(QMessageBox::StandardButton b) { m_answers << Answer(b); return *this; }
ScriptedPrompt &ScriptedPrompt::form(bool ok) { m_answers << Answer(ok); return *this; }
ScriptedPrompt &ScriptedPrompt::file(const QString &path) { m_answers << Answer(path); return *this; }
ScriptedPrompt &ScriptedPrompt::files(const QStringList &paths) { m_answers << Answer(paths); return *this; }
// The pair keeps this answer distinct from the plain bool of form(); its first member is not read.
ScriptedPrompt &ScriptedPrompt::openResult(bool ok) { m_answers << Answer(std::make_pair(0, ok)); return *this; }
ScriptedPrompt &ScriptedPrompt::dialog(DialogHandler h) { m_answers << Answer(std::move(h)); return *this; }

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    // Other kinds keep a filter, path or object name in text, so they are left out.
    for (const Call &c : calls)
        if (c.kind == QLatin1String("message") || c.kind == QLatin1String("form"))
            out << c.text;
    return out;
}

template <class T> bool ScriptedPrompt::take(T &out, const QString &what)
{
    // On a type mismatch the answer stays at the front and out keeps its value. With file() queued
    // first, a message box is logged as unexpected and the next file prompt still gets the path.
    if (m_answers.isEmpty() || !std::holds_alternative<T>(m_answers.first())) {
        unexpected << what;
        return false;
    }
    out = std::get<T>(m_answers.takeFirst());
    return true;
}

QMessageBox::StandardButton ScriptedPrompt::message(Icon icon, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    calls << Call{QStringLiteral("message"), icon, title, text, buttons, 0, {}};
    QMessageBox::StandardButton b = QMessageBox::NoButton;
    if (take(b, QStringLiteral("message: ") + text))
        return b;
    // Unanswered: a plain OK box is acknowledged, a question takes its default.
    if (buttons == QMessageBox::Ok)
        return QMessageBox::Ok;
    // An unanswered Yes/No question without a default gives Cancel.
    return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Cancel;
}

bool ScriptedPrompt::messageForm(FormKind form, int kind, const QString &text)
{
    calls << Call{QStringLiteral("form"), Icon::NoIcon, QStringLiteral("Tessaly"), text, {},
                  form == FormKind::ShowMessage ? kind : -1, {}};
    if (form == FormKind::ShowMessage) {
        // The information form has one button; no answer is needed.
        if (!m_answers.isEmpty() && std::holds_alternative<bool>(m_answers.first()))
            m_answers.takeFirst();
        return true;
    }
    bool ok = false;
    if (take(ok, QStringLiteral("confirm form: ") + text))
        return ok;
    return false;
}

QString ScriptedPrompt::openFileName(const QString &title, const QString &dir, const QString &filter)
{
    calls << Call{QStringLiteral("openFile"), Icon::NoIcon, title, filter, {}, 0, dir};
    QString p;
    // Without an answer p stays empty, the same result as a queued empty path, but only the former
    // is logged as unexpected.
    take(p, QStringLiteral("openFile: ") + title);
    return p;
}

QStringList ScriptedPrompt::openFileNames(const QString &title, const QString &dir, const QString &filter)
{
    calls << Call{QStringLiteral("openFiles"), Icon::NoIcon, title, filter, {}, 0, dir};
    QStringList p;
    take(p, QStringLiteral("openFiles: ") + title);
    return p;
}

QString ScriptedPrompt::saveFileName(const QString &title, const QString &dir, const QString &filter)
{
    calls << Call{QStringLiteral("saveFile"), Icon::NoIcon, title, filter, {}, 0, dir};
    QString p;
    take(p, QStringLiteral("saveFile: ") + title);
    return p;
}

QString ScriptedPrompt::directory(const QString &title, const QString &dir)
{
    calls << Call{QStringLiteral("directory"), Icon::NoIcon, title, QString(), {}, 0, dir};
    QString p;
    take(p, QStringLiteral("directory: ") + title);
    return p;
}

bool ScriptedPrompt::openWith(const QString &path)
{
    calls << Call{QStringLiteral("openWith"), Icon::NoIcon, QString(), path, {}, 0, {}};
    // Bypasses take() so that an unscripted open succeeds without being logged as unexpected.
    if (!m_answers.isEmpty() && std::holds_alternative<std::pair<int, bool>>(m_answers.first()))
        return std::get<std::pair<int, bool>>(m_answers.takeFirst()).second;
    return true;   // nothing is started in tests
}

int ScriptedPrompt::execDialog(QDialog *dialog)
{
    calls << Call{QStringLiteral("dialog"), Icon::NoIcon, dialog->windowTitle(), dialog->objectName(), {}, 0, {}};
    DialogHandler h;
    // The handler leaves the queue before it runs, so prompts it triggers take the answers after
    // it.
    if (!take(h, QStringLiteral("dialog: ") + dialog->objectName()))
        return QDialog::Rejected;
    dialog->show();
    // The handler's return value is the result; no modal loop is run here.
    const int r = h(dialog);
    dialog->hide();
    return r;
}
