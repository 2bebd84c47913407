#pragma once
#include "common/ParaPack.h"
#include "records/StockRegister.h"

class QComboBox;

// The out-of-store / into-store register: registrations for departments and borrowers, lines
// taken out by scanning a code or through the multiple chooser (with a use record each), and
// returned by scanning into the return box. A scan never opens a box: what went wrong stands in
// the status line under the scan boxes (database errors also in the daily log).
class TTaiZhang_ChuRuKuJiLu_Form : public StockRegister {
    Q_OBJECT
public:
    explicit TTaiZhang_ChuRuKuJiLu_Form(QWidget *parent = nullptr);

    void init(const TParaPack &pack);
    // Enter in the scan boxes.
    void scanOut();
    void scanIn();
    // The return of a scanned code on this registration (the box text is not needed).
    void BookReturnByScan(const QString &scanned);
    // 新增: the ticked instruments of the multiple chooser, each its own transaction.
    void addLinesByChooser();
    void modifyLine();
    QString statusText() const;
    int openedWith() const { return m_pack.recordKey; }
    // Drops the window at once (no question).
    void freeNow();

protected:
    void notice(const QString &text) override { status(text); }

private:
    void status(const QString &text);
    QString takeScan(QLineEdit *box);

    TParaPack m_pack;
    QLineEdit *m_scanOut = nullptr;
    QLineEdit *m_scanIn = nullptr;
    QLabel *m_status = nullptr;
    QComboBox *m_department = nullptr;
};

TTaiZhang_ChuRuKuJiLu_Form *TaiZhang_ChuRuKuJiLu_Form();
void OpenStockInOutRegister(TParaPack pack);
