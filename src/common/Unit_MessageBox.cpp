/*
 * Asks a question in a modal box and gives the answer as the dialog result, accepted for Btn_OK
 * and rejected for Btn_Cancel. Key presses reach previewKey by two routes, the event filter on the
 * buttons and the form's own keyPressEvent, so both give the same answer.
 */
#include "common/Unit_MessageBox.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_MessageBox::TForm_MessageBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm_MessageBox"));
    setWindowTitle(QStringLiteral("Tessaly"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("提示："), this);
    Label_Tip = new QLabel(this);
    Label_Tip->setObjectName(QStringLiteral("Label_Tip"));
    Label_Tip->setAlignment(Qt::AlignCenter);
    Label_Tip->setWordWrap(true);
    Label_Tip->setMinimumWidth(280);
    Btn_OK = new QPushButton(QStringLiteral("确定"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    // Otherwise this button would take over as the default whenever it gets the focus.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel = new QPushButton(QStringLiteral("取消"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A focused default button would click itself on Enter. The filter sees the key first, so
    // Enter accepts even while Btn_Cancel has the focus.
    Btn_OK->installEventFilter(this);
    Btn_Cancel->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(Label_Tip, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Space therefore answers Cancel at first, although Enter answers OK.
    Btn_Cancel->setFocus();
}

void TForm_MessageBox::setText(const QString &text)
{
    Label_Tip->setText(text);
}

bool TForm_MessageBox::previewKey(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    default:
        // Keys such as Tab and Space go on to the normal handling.
        return false;
    }
}

bool TForm_MessageBox::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && previewKey(static_cast<QKeyEvent *>(e)))
        return true;
    return QDialog::eventFilter(watched, e);
}

void TForm_MessageBox::keyPressEvent(QKeyEvent *e)
{
    if (!previewKey(e))
        QDialog::keyPressEvent(e);
}
