/*
 * Sends message boxes, file choosers and other dialogs through one replaceable object.
 * Prompt::current() gives the object that was set, or else a shared SystemPrompt, which shows Qt's
 * own dialogs. The boxes and file choosers take their parent from owner() at the moment they open.
 */
#include "platform/Prompt.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QUrl>

namespace {
Prompt *g_current = nullptr;
SystemPrompt::FormFactory g_forms = nullptr;

QWidget *owner()
{
    // The modal widget comes first: a box parented to a window behind it could end up below the
    // dialog the user is working in. Null is possible and gives a box without a parent.
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}
}

Prompt *Prompt::current()
{
    static SystemPrompt fallback;
    return g_current ? g_current : &fallback;
}

// Only the pointer is stored and nothing here deletes it, so the object must outlive its time as
// current. Null brings back the SystemPrompt.
void Prompt::setCurrent(Prompt *p) { g_current = p; }

void SystemPrompt::setFormFactory(FormFactory f) { g_forms = f; }

QMessageBox::StandardButton SystemPrompt::message(Icon icon, const QString &title, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::Information: i = QMessageBox::Information; break;
    case Icon::Warning: i = QMessageBox::Warning; break;
    case Icon::Critical: i = QMessageBox::Critical; break;
    case Icon::Question: i = QMessageBox::Question; break;
    case Icon::NoIcon: break;
    }
    QMessageBox box(i, title, text, buttons, owner());
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool SystemPrompt::messageForm(FormKind form, int kind, const QString &text)
{
    // A factory replaces the box entirely, and kind matters only to it. Without one, ShowMessage
    // offers just Ok, while other forms add Cancel as the default, so that pressing Enter at once
    // does not confirm.
    if (g_forms)
        return g_forms(form, kind, text);
    return message(form == FormKind::ShowMessage ? Icon::Information : Icon::Question,
                   QStringLiteral("Tessaly"), text,
                   form == FormKind::ShowMessage ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel,
                   form == FormKind::ShowMessage ? QMessageBox::Ok : QMessageBox::Cancel)
        == QMessageBox::Ok;
}

QString SystemPrompt::openFileName(const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(owner(), title, dir, filter);
}

QStringList SystemPrompt::openFileNames(const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(owner(), title, dir, filter);
}

QString SystemPrompt::saveFileName(const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(owner(), title, dir, filter);
}

QString SystemPrompt::directory(const QString &title, const QString &dir)
{
    return QFileDialog::getExistingDirectory(owner(), title, dir);
}

bool SystemPrompt::openWith(const QString &path)
{
    // fromLocalFile() keeps characters such as # part of the path instead of reading them as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

int SystemPrompt::execDialog(QDialog *dialog)
{
    return dialog->exec();
}
