#pragma once
#include "common/Base_Frm.h"

class NullableDateEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class ScanBox;

// Returns booked by scanning codes: with 整批归还 the register opens on the registration of the
// code's open line and books it there; without, the line is returned here with the chosen date
// and returner and listed, and a listed return can be taken back. Nothing here opens a box in
// the middle of a scan, and no scan is dropped: a code that cannot be booked stays selected in
// the box and the status line says why (database errors also in the log).
class TTaiZhang_ScanCodeForRuKu_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TTaiZhang_ScanCodeForRuKu_Form(QWidget *parent = nullptr);

    void scan();
    void deleteReturn();
    QString statusText() const;

private:
    // Why the code was not booked; empty when it was.
    QString book(const QString &code);
    QString bookHere(const QVariant &line);
    void status(const QString &text);

    NullableDateEdit *m_date;
    QComboBox *m_returner;
    ScanBox *m_scan;
    QCheckBox *m_whole;
    QLabel *m_status;
    QTableWidget *m_list;
};

namespace RecordWindows {
void openScanIn();
}
