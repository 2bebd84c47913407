#pragma once
#include "common/Base_Frm.h"
#include "widgets/RecordPage.h"
#include <QVariant>

class FieldBinder;
class QPushButton;
class RecordBuffer;

// One line of a registration entered (or changed, TModify_ChuRuKuJiLu_Form) in a dialog: a record
// page over the line's buffer MT_Info, beside the chosen instrument's own values. The dialog
// writes the line itself through LoanLines; a refused or failed write keeps the dialog open with
// its input, and the caller re-reads its lines after an accepted one.
class TAdd_ChuRuKuJiLu_Form : public TBase_Form {
    Q_OBJECT
public:
    TAdd_ChuRuKuJiLu_Form(const QVariant &registration, QWidget *parent = nullptr);

    RecordBuffer *MT_Info() const { return m_info; }
    int instrument() const;
    QVariant lineId() const;
    // The choose button: the single instrument chooser.
    void chooseInstrument();
    // Checks and writes; true when stored (the dialog is then accepted).
    bool save();

protected:
    TAdd_ChuRuKuJiLu_Form(const QVariant &registration, const QVariant &line, QWidget *parent);
    void showInstrument(int key);

    RecordBuffer *m_info;
    FieldBinder *m_binder;
    RecordPage::Builder m_page;
};

class TModify_ChuRuKuJiLu_Form : public TAdd_ChuRuKuJiLu_Form {
    Q_OBJECT
public:
    TModify_ChuRuKuJiLu_Form(const QVariant &line, QWidget *parent = nullptr);
};

// Modal: true when a line was stored.
bool ShowAddStockLine(const QVariant &registration, QWidget *parent = nullptr);
bool ShowModifyStockLine(const QVariant &line, QWidget *parent = nullptr);
