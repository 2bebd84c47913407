#include "common/Base_Frm.h"
#include <QCloseEvent>
#include <QMdiSubWindow>

TBase_Form::TBase_Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBase_Form"));
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Serif CJK SC")});
    f.setPixelSize(15);
    setFont(f);
    // Plain dialogs get a help button on some platforms; none of ours has one.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QColor TBase_Form::colorFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void TBase_Form::reject()
{
    if (qobject_cast<QMdiSubWindow *>(parentWidget()))
        return;
    QDialog::reject();
}

void TBase_Form::closeEvent(QCloseEvent *e)
{
    if (qobject_cast<QMdiSubWindow *>(parentWidget())) {
        e->accept();
        return;
    }
    QDialog::closeEvent(e);
}
