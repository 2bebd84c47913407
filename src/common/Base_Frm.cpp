/*
 * Gives windows one way to close or be freed whether they stand alone or sit in an MDI subwindow.
 * The parent widget decides which case applies. The dialog base class uses the same test to leave
 * Esc without effect inside the MDI area and to accept a close there directly.
 */
#include "common/Base_Frm.h"
#include <QCloseEvent>
#include <QMdiSubWindow>

namespace MdiChild {

namespace {
constexpr char GoingProperty[] = "tessalyMdiChildGoing";
}

bool isInside(const QWidget *w)
{
    return w && qobject_cast<QMdiSubWindow *>(w->parentWidget());
}

void close(QWidget *w)
{
    if (!w)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

void free(QWidget *w)
{
    if (!w)
        return;
    // The mark goes on before the delete, so handlers that run during destruction already see it
    // through isGoing.
    w->setProperty(GoingProperty, true);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        delete sub;
    else
        delete w;
}

bool isGoing(const QWidget *w)
{
    return w && w->property(GoingProperty).toBool();
}

QFont formFont(const QFont &base, int pixelSize)
{
    QFont f = base;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Serif CJK SC")});
    f.setPixelSize(pixelSize);
    return f;
}

}

TBase_Form::TBase_Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBase_Form"));
    setFont(MdiChild::formFont(font(), 15));
    // Plain dialogs get a help button on some platforms; none of ours has one.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QColor TBase_Form::colorFromBgr(int bgr)
{
    // Red is the lowest byte: 7617536 is 0x743C00, which gives red 0, green 60, blue 116.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void TBase_Form::reject()
{
    if (MdiChild::isInside(this))
        return;
    QDialog::reject();
}

void TBase_Form::closeEvent(QCloseEvent *e)
{
    if (MdiChild::isInside(this)) {
        e->accept();
        return;
    }
    QDialog::closeEvent(e);
}
