#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The modal information/error form: "信息：" or "错误：" above the text and one button 确定.
class TForm_ShowMessage : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ShowMessage(QWidget *parent = nullptr);
    // kind 1 is "信息：", every other kind "错误：".
    void setMessage(int kind, const QString &text);

    QLabel *Label_Kind;
    QLabel *Label_Tip;
    QPushButton *Btn_OK;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
