/*
 * Builds a small modal box with a kind line, a wrapped text and one button; setMessage fills it
 * before it is shown.
 */
#include "common/Unit_Form_ShowMessage.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_ShowMessage::TForm_ShowMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm_ShowMessage"));
    setWindowTitle(QStringLiteral("Tessaly"));
    setModal(true);

    Label_Kind = new QLabel(this);
    Label_Kind->setObjectName(QStringLiteral("Label_Kind"));
    Label_Tip = new QLabel(this);
    Label_Tip->setObjectName(QStringLiteral("Label_Tip"));
    Label_Tip->setAlignment(Qt::AlignCenter);
    Label_Tip->setWordWrap(true);
    // Keeps a short text from shrinking the box, and gives word wrap a width to work with.
    Label_Tip->setMinimumWidth(280);
    Btn_OK = new QPushButton(QStringLiteral("确定"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_OK);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label_Kind);
    layout->addWidget(Label_Tip, 1);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint: it grows with the text given to setMessage, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm_ShowMessage::setMessage(int kind, const QString &text)
{
    Label_Kind->setText(kind == 1 ? QStringLiteral("信息：") : QStringLiteral("错误："));
    Label_Tip->setText(text);
}

void TForm_ShowMessage::keyPressEvent(QKeyEvent *e)
{
    // Both Enter keys close the form as accepted; other keys, Esc among them, keep QDialog's
    // handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
