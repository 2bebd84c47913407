#pragma once
#include "common/Add_Base_Frm.h"

class DataSet;
class FieldBinder;

// The catalogue's own add dialog: names typed one after the other go into the open catalogue's
// list under one category, which the dialog keeps for its whole run. No duplicate check here.
class TAdd_SheBeiMingCheng_Form : public TAdd_Base_Form {
    Q_OBJECT
public:
    // list: the catalogue's DSet_Content; catalogId: the category the names are filed under.
    TAdd_SheBeiMingCheng_Form(DataSet *list, int catalogId, QWidget *parent = nullptr);

    int catalogId() const { return m_catalogId; }
    QLineEdit *cxDBTxt_SheBeiMingCheng() const { return m_name; }

    // "添 加": checks, stores, and readies the buffer for the next name. Throws SilentAbort when
    // the name is missing (the warning was shown).
    void RzBt_OkClick();
    // Closing with unsaved input asks first (the close box, Esc and 取 消 all come here).
    void reject() override;

private:
    QString trimmedName() const;
    void emptyBuffer();

    DataSet *m_list;
    int m_catalogId;
    FieldBinder *m_binder;
};
