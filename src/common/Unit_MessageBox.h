#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The modal confirmation form: "提示：", the question, 确定 and 取消 (the default button).
// The form sees keys before its controls: Esc answers Cancel and Enter answers OK wherever the focus is.
class TForm_MessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MessageBox(QWidget *parent = nullptr);
    void setText(const QString &text);

    QLabel *Label_Tip;
    QPushButton *Btn_OK;
    QPushButton *Btn_Cancel;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool previewKey(QKeyEvent *e);
};
