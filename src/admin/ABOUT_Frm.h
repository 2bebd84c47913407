#pragma once
#include <QDialog>

class QLabel;

// The about box: product title, operating system and the computer's memory.
class Tfrm_about : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_about(QWidget *parent = nullptr);

    static QString memoryText();   // total physical memory, "2,096,624 KB"
    static QString osText();       // "Linux" + line break + spaces + kernel release

private:
    QLabel *m_soft;
    QLabel *m_memory;
    QLabel *m_os;
};

void ShowAbout(QWidget *parent);
