#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The seam through which every box, message form, file dialog, modal dialog and "open with"
// passes, so that tests can answer them (ScriptedPrompt) and production shows them.
class Prompt {
public:
    enum class Icon { NoIcon, Information, Warning, Critical, Question };
    enum class FormKind { ShowMessage, MessageBox };   // TForm_ShowMessage, TForm_MessageBox

    virtual ~Prompt() = default;

    static Prompt *current();
    static void setCurrent(Prompt *p);   // not owned

    // A message box; returns the button chosen (Escape/close gives the escape button).
    virtual QMessageBox::StandardButton message(Icon icon, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // The two modal message forms; returns true for OK. kind: 1 = "信息：", other = "错误：".
    virtual bool messageForm(FormKind form, int kind, const QString &text) = 0;
    // File pickers; an empty text means cancelled.
    virtual QString openFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QStringList openFileNames(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString directory(const QString &title, const QString &dir) = 0;
    // Opens the file with the desktop's default program; false when that failed.
    virtual bool openWith(const QString &path) = 0;
    // Runs a modal dialog and returns its result code (QDialog::Accepted / Rejected).
    virtual int execDialog(QDialog *dialog) = 0;
};

// Shows everything for real: QMessageBox, QFileDialog, QDesktopServices, QDialog::exec.
// The two message forms are made by a factory that common/ registers (they are windows of the system).
class SystemPrompt : public Prompt {
public:
    using FormFactory = bool (*)(FormKind form, int kind, const QString &text);
    static void setFormFactory(FormFactory f);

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
};
