#pragma once
#include <QDialog>
#include <QVariant>

class QPlainTextEdit;

// Company and software names, kept in the first row of S_UIConfigure.
class TSys_UIConfigure_Form : public QDialog {
    Q_OBJECT
public:
    explicit TSys_UIConfigure_Form(QWidget *parent = nullptr);
    void save();   // 保存: stores the names and closes with OK

private:
    QPlainTextEdit *m_company;
    QPlainTextEdit *m_soft;
    QVariant m_id;   // key of the first row, invalid when the table is empty
};

// Shows the dialog modally; true when it closed with 保存.
bool ShowUIConfigure(QWidget *parent);
