#pragma once
#include "platform/Prompt.h"
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <variant>

// Answers every prompt from a queue and records each call. Installed while it lives.
class ScriptedPrompt : public Prompt {
public:
    struct Call {
        QString kind;      // "message", "form", "openFile", "openFiles", "saveFile", "directory", "openWith", "dialog"
        Icon icon = Icon::NoIcon;
        QString title;
        QString text;      // message text, form text, file path for openWith, objectName for dialogs
        QMessageBox::StandardButtons buttons;
        int formKind = 0;  // ShowMessage: the kind argument; MessageBox: -1
        QString dir;       // file dialogs: the folder (or file) they start at
    };
    using DialogHandler = std::function<int(QDialog *)>;

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    ScriptedPrompt &button(QMessageBox::StandardButton b);   // next message box answer
    ScriptedPrompt &form(bool ok);                            // next message form answer
    ScriptedPrompt &file(const QString &path);                // next open/save/directory answer
    ScriptedPrompt &files(const QStringList &paths);
    ScriptedPrompt &openResult(bool ok);                      // next openWith answer
    ScriptedPrompt &dialog(DialogHandler h);                  // next modal dialog: drive it, return its code

    QList<Call> calls;
    QStringList unexpected;   // calls that found no or a mismatching answer
    int pending() const { return int(m_answers.size()); }
    QStringList texts() const;   // the text of every message and form, in order
    QString lastText() const { return calls.isEmpty() ? QString() : calls.last().text; }
    void clear() { calls.clear(); unexpected.clear(); m_answers.clear(); }

    QMessageBox::StandardButton message(Icon icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    bool messageForm(FormKind form, int kind, const QString &text) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QStringList openFileNames(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString directory(const QString &title, const QString &dir) override;
    bool openWith(const QString &path) override;
    int execDialog(QDialog *dialog) override;

private:
    using Answer = std::variant<QMessageBox::StandardButton, bool /*form*/, QString, QStringList,
                                std::pair<int, bool> /*openWith*/, DialogHandler>;
    QList<Answer> m_answers;
    Prompt *m_previous;
    template <class T> bool take(T &out, const QString &what);
};
