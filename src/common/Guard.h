#pragma once
#include <QApplication>
#include <functional>

class QWidget;

// Runs a user action: SilentAbort ends it quietly; any other exception is written to the daily
// log and shown in the error box titled "Tessaly". Never throws.
void guard(QWidget *context, const std::function<void()> &action);

// The last net: an exception escaping an event handler is treated as guard() treats it.
class TessalyApplication : public QApplication {
    Q_OBJECT
public:
    TessalyApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
