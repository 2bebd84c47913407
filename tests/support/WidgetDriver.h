#pragma once
// Driving the windows as the user does: controls found by objectName, typing, grid cells.
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

inline QString S(const char *utf8) { return QString::fromUtf8(utf8); }

template <class T = QWidget> T *child(QObject *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qWarning("no child %s", qPrintable(name));
    return c;
}

template <class T = QWidget> T *child(QObject *w, const char *name) { return child<T>(w, QString::fromLatin1(name)); }

inline QPushButton *button(QObject *w, const char *name) { return child<QPushButton>(w, name); }

inline void click(QWidget *w, const char *name) { child<QPushButton>(w, name)->click(); }

// Typing as the user does (Chinese through the input method), so the bound record buffer sees it.
inline void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(edit, &e);
}

// Writes a cell of the grid as its editor does.
inline bool setCell(DataGrid *g, int row, const char *field, const QVariant &v)
{
    DataSetModel *m = g->model();
    return m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), v);
}

inline void selectRow(DataGrid *g, int row) { g->view()->setCurrentIndex(g->model()->index(row, 0)); }

inline void doubleClickCell(DataGrid *g, int row, const char *field)
{
    QTableView *v = g->view();
    const QRect r = v->visualRect(g->model()->index(row, g->model()->columnOf(QString::fromLatin1(field))));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// Shows a window and makes it the active one, so that keys and focus act as for the user.
inline bool activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    // Not qWaitForWindowActive: a dialog over an active window counts as active before it is.
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w->window(); });
}

// The named control that has the keyboard focus; the unnamed or inner parts of a control (the
// edit of a combo box, a grid's view, a date box's editor) stand for the control itself.
inline QString focusedName()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")) && n != QLatin1String("GridView")
            && n != QLatin1String("dateEdit"))
            return n;
    }
    return QString();
}

// Presses a key where the focus is; Shift+Tab as Backtab, as the keyboard sends it.
inline void pressKey(Qt::Key key)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    if (key == Qt::Key_Backtab)
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(w, key);
}
