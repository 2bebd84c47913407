#pragma once
#include "common/DetailListHost.h"
#include "common/RegisterShell.h"
#include <QWidget>
#include <memory>
#include <optional>

class DataSet;
class FieldBinder;
class ListRecordLink;
class QLineEdit;
class ToolDetailLists;
class ToolRecordRules;
namespace RecordPage { class Builder; }

// 工具台帐: the tools (kind 1) of D_BiaoZhunWuZhi, list and record from one record set, with the
// calibration, borrow and scrapping lists of the current tool. A composition of the register
// parts: ToolQueries, the list/record link over one record set, the record page built from its
// description, the register shell, the record rules and the detail lists. The fixtures register
// is the same window over the other kind.
// Controls: the strip RzBt_Add, RzBt_Save, RzBt_Cancel, RzBt_Delete, RzBt_Query, RzBt_First,
// RzBt_Prior, RzBt_Next, RzBt_Last, RzBt_Exit; the record editors DBE_/DBCB_/DBDE_/DBChk_<column>
// with Bt_Choose_WuZhiMingCheng and Bt_Choose_JianDingBuMen; Edit_Locate with RzBt_Locate; the
// list DBG_List with N_DeleteRecord; the detail tabs RzPC_List.
class TForm_StandardGoodsCurtain : public QWidget, public DetailListHost {
    Q_OBJECT
public:
    explicit TForm_StandardGoodsCurtain(QWidget *parent = nullptr);
    ~TForm_StandardGoodsCurtain() override;

    int kind() const { return m_kind; }
    DataSet *record() const { return m_rec; }
    ToolDetailLists *detailLists() const { return m_details; }
    ToolRecordRules *rules() const { return m_rules.get(); }

    void addRecord();
    void saveRecord();
    void deleteRecord();
    void locateCode();
    void reloadAllLookups();
    // The close questions; false when a save the user asked for failed (the window stays).
    bool askSaveChanges();

    // DetailListHost
    QWidget *hostWidget() override { return this; }
    int currentKey() const override;
    bool recordEditing() const override;
    void postRecord() override { saveRecord(); }
    void showField(const QString &column) override;
    QString fieldText(const QString &column) const override;
    void reloadLookup(const QString &) override { reloadAllLookups(); }

protected:
    TForm_StandardGoodsCurtain(int kind, const QString &className, const QString &caption, QWidget *parent);
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void wire();

    int m_kind;
    DataSet *m_rec;
    ListRecordLink *m_link;
    FieldBinder *m_binder;
    std::unique_ptr<ToolRecordRules> m_rules;
    std::unique_ptr<RecordPage::Builder> m_page;
    ToolDetailLists *m_details;
    RegisterShell::Parts m_shell;
    QLineEdit *m_locate = nullptr;
    std::optional<RegisterShell::OpenFlag> m_open;   // GongJuTaiZhangOpen while the window is open
};

// Opens the register of the kind in the MDI area, or brings the open one to the front.
namespace ToolWindows {
void openRegister(int kind);
}
