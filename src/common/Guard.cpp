#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "platform/Prompt.h"
#include "widgets/DataGrid.h"
#include <QPushButton>

namespace {
void reportFailure(const QString &logged, const QString &shown)
{
    try {
        WriteDailyLog(logged);
    } catch (...) {
        // the log has shown its own box
    }
    Prompt::current()->message(Prompt::Icon::Critical, QStringLiteral("Tessaly"), shown, QMessageBox::Ok,
                               QMessageBox::Ok);
}

// The details (driver text, SQL) go to the log; the box says what the user can act on.
void reportFailure(const std::exception &e)
{
    reportFailure(QString::fromUtf8(e.what()), DbError::userText(e));
}

QString unknownFailure()
{
    return QStringLiteral("未知错误！");
}
}

void guard(QWidget *context, const std::function<void()> &action)
{
    Q_UNUSED(context);   // boxes are owned by the active window through the prompt seam
    try {
        action();
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        reportFailure(e);
    } catch (...) {
        reportFailure(unknownFailure(), unknownFailure());
    }
}

void connectGuarded(QWidget *window, QPushButton *button, std::function<void()> action, bool takeCells)
{
    if (!button)
        return;
    QObject::connect(button, &QPushButton::clicked, window, [window, action = std::move(action), takeCells] {
        guard(window, [&] {
            if (takeCells && !DataGrid::commitOpenEditors(window))
                return;
            action();
        });
    });
}

bool SaveOnClose(QWidget *context, DataSet &ds, const std::function<bool()> &askSave)
{
    if (!ds.isEditing())
        return true;
    if (!askSave()) {
        ds.cancel();
        return true;
    }
    // Stays false when post throws, since guard swallows the exception; the caller then learns
    // that the input is still unsaved.
    bool posted = false;
    guard(context, [&] {
        ds.post();
        posted = true;
    });
    return posted;
}

TessalyApplication::TessalyApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TessalyApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        reportFailure(e);
    } catch (...) {
        reportFailure(unknownFailure(), unknownFailure());
    }
    return false;
}
