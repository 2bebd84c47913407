#pragma once
#include "common/Base_Frm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class RecordBuffer;

// The one-record entry dialog: a record buffer (MT_Info) edited through the name box and the
// editors that derived dialogs add; 保存 is the derived dialog's own, 取消 closes with Cancel.
class TAdd_Base_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TAdd_Base_Form(QWidget *parent = nullptr);

    RecordBuffer *MT_Info() const { return m_info; }
    QLabel *RzLab_Name() const { return m_labName; }
    QLineEdit *cxDBTxt_Name() const { return m_name; }
    QPushButton *RzBt_Ok() const { return m_ok; }
    QPushButton *RzBt_Cancel() const { return m_cancel; }
    QWidget *Detail_Content() const { return m_content; }   // where derived dialogs put editors

    // The next key of a table: highest + 1, or 1 for an empty table. Names come from the program.
    int QueryIDNo(const QString &field, const QString &table) const;

protected:
    void showEvent(QShowEvent *e) override;   // focus to the name box
    // The buffer holds one empty row.
    void FormCreate();

    RecordBuffer *m_info;
    QLabel *m_labName;
    QLineEdit *m_name;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QWidget *m_content;
    QTabWidget *m_pages = nullptr;

    // Builds the common layout; basal = without the page control (TAdd_Basal_Form).
    TAdd_Base_Form(QWidget *parent, bool basal);

private:
    void build(bool basal);
};

// The twin of TAdd_Base_Form drawn without the page control: the base of the standards and
// certificates entry dialogs.
class TAdd_Basal_Form : public TAdd_Base_Form {
    Q_OBJECT
public:
    explicit TAdd_Basal_Form(QWidget *parent = nullptr);
};
