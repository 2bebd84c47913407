#pragma once
#include <QApplication>
#include <functional>

class DataSet;
class QPushButton;
class QWidget;

// Runs a user action: SilentAbort ends it quietly; any other exception is written to the daily
// log and shown in the error box titled "Tessaly" (a database's failure in words for the user,
// DbError::userText; its driver text and SQL only in the log). Never throws.
void guard(QWidget *context, const std::function<void()> &action);

// Connects a button to an action run guarded in `window`. A button may be pressed without taking
// the focus from a grid cell being typed into (its shortcut, a click by code): the cells of the
// window give their text first, and a cell refusing it stops the action. An action that drops the
// input (取消) passes takeCells false and leaves the cells as they are.
void connectGuarded(QWidget *window, QPushButton *button, std::function<void()> action, bool takeCells = true);

// Closing over an unposted row: askSave() comes first, so nothing is held open while the
// question is on screen; No drops the row, Yes posts it. False when the post failed: the
// window stays open with the input.
bool SaveOnClose(QWidget *context, DataSet &ds, const std::function<bool()> &askSave);

// The last net: an exception escaping an event handler is treated as guard() treats it.
class TessalyApplication : public QApplication {
    Q_OBJECT
public:
    TessalyApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
