#pragma once
#include <QLineEdit>

// The box a barcode scanner types into: the code's characters, then Return (a CR LF suffix
// arrives as Return and Enter, which end one scan, not two). scanned() asks for the code to be
// booked; the window then empties the box (booked) or keeps the code selected in it (refused):
// the next scan types over it (also after the box got the focus back), and Return tries it again
// once the cause is mended.
class ScanBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ScanBox(QWidget *parent = nullptr);

    // The code as scanned: the suffix characters and surrounding blanks dropped.
    QString code() const;
    void booked();
    void refused();

signals:
    void scanned();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_selectOnRelease = false;
    int m_lastEnd = 0;          // the key that ended the last scan
    bool m_typedSince = false;  // a character came after it
};
