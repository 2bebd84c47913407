#pragma once
#include "common/ParaPack.h"
#include "records/StockRegister.h"

class QComboBox;
class ScanBox;

// The out-of-store / into-store register: registrations for departments and borrowers, lines
// taken out by scanning a code or through the multiple chooser (with a use record each), and
// returned by scanning into the return box. A scan never opens a box and is never dropped: a code
// that cannot be booked stays selected in its box, and the status line says why ("<code>
// 未出库：<reason>", "未入库" for returns; database errors also in the daily log).
class TTaiZhang_ChuRuKuJiLu_Form : public StockRegister {
    Q_OBJECT
public:
    explicit TTaiZhang_ChuRuKuJiLu_Form(QWidget *parent = nullptr);

    void init(const TParaPack &pack);
    // Enter in the scan boxes.
    void scanOut();
    void scanIn();
    // The return of a scanned code on this registration (the box text is not needed): empty when
    // booked, else why not (also in the status line).
    QString BookReturnByScan(const QString &scanned);
    // A code handed over by the scan-in window: put into 扫描入库条码 and booked there, the focus
    // left in that box; empty when booked, else why not.
    QString returnScanned(const QString &code);
    // 新增: the ticked instruments of the multiple chooser, each its own transaction.
    void addLinesByChooser();
    void modifyLine();
    QString statusText() const;
    int openedWith() const { return m_pack.recordKey; }
    // Drops the window at once (no question).
    void freeNow();

private:
    void status(const QString &text);
    // The take-out of a code: empty when booked, else why not.
    QString takeOut(const QString &code);

    TParaPack m_pack;
    ScanBox *m_scanOut = nullptr;
    ScanBox *m_scanIn = nullptr;
    QLabel *m_status = nullptr;
    QComboBox *m_department = nullptr;
};

TTaiZhang_ChuRuKuJiLu_Form *TaiZhang_ChuRuKuJiLu_Form();
// With a scanned code (the scan-in window's 整批归还): a register open on another registration
// stores its edits quietly first (refused: nothing happens, no box); the code's return is booked
// in the register. Returns why it was not booked (empty when it was, or without a code).
QString OpenStockInOutRegister(TParaPack pack);
