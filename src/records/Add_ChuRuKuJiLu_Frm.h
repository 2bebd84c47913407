#pragma once
#include "common/Base_Frm.h"
#include <QVariant>

class NullableDateEdit;
class QLineEdit;
class QPushButton;

// One line of a registration entered (or changed, TModify_ChuRuKuJiLu_Form) in a dialog. The
// dialog writes the line itself through LoanLines; a refused or failed write keeps the dialog
// open with its input, and the caller re-reads its lines after an accepted one.
class TAdd_ChuRuKuJiLu_Form : public TBase_Form {
    Q_OBJECT
public:
    TAdd_ChuRuKuJiLu_Form(const QVariant &registration, QWidget *parent = nullptr);

    int instrument() const { return m_instrument; }
    QVariant lineId() const { return m_line; }
    // The choose button: the single instrument chooser.
    void chooseInstrument();
    // Checks and writes; true when stored (the dialog is then accepted).
    bool save();

protected:
    TAdd_ChuRuKuJiLu_Form(const QVariant &registration, const QVariant &line, QWidget *parent);
    void showInstrument(int key);

    QVariant m_registration;
    QVariant m_line;
    QVariant m_takeOutPlace;
    QVariant m_returner;
    int m_instrument = 0;
    QLineEdit *m_factoryNo, *m_name, *m_model, *m_nextDue, *m_code, *m_state, *m_returnPlace;
    NullableDateEdit *m_takeOut, *m_returned;
    QPushButton *m_chooseButton, *m_saveButton, *m_cancelButton;
};

class TModify_ChuRuKuJiLu_Form : public TAdd_ChuRuKuJiLu_Form {
    Q_OBJECT
public:
    TModify_ChuRuKuJiLu_Form(const QVariant &line, QWidget *parent = nullptr);
};

// Modal: true when a line was stored.
bool ShowAddStockLine(const QVariant &registration, QWidget *parent = nullptr);
bool ShowModifyStockLine(const QVariant &line, QWidget *parent = nullptr);
