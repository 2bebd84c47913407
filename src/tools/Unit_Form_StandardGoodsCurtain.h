#pragma once
#include "common/RegisterFrame.h"
#include "common/OpenFlag.h"
#include <memory>
#include <optional>

class ToolDetailLists;
class ToolRecordRules;

// 工具台帐: the tools (kind 1) of D_BiaoZhunWuZhi, list and record from one record set, with the
// calibration, borrow and scrapping lists of the current tool. A description on the register
// frame; its own are the record rules (ToolRecordRules), the detail lists (ToolDetailLists), the
// price box, the two choosers and the Delete key in the drop-downs. The fixtures register is the
// same description over the other kind.
// Controls: the strip RzBt_Add, RzBt_Save, RzBt_Cancel, RzBt_Delete, RzBt_Query, RzBt_First,
// RzBt_Prior, RzBt_Next, RzBt_Last, RzBt_Exit; the record editors DBE_/DBCB_/DBDE_/DBChk_<column>
// with Bt_Choose_WuZhiMingCheng and Bt_Choose_JianDingBuMen; Edit_Locate with RzBt_Locate; the
// list DBG_List with N_DeleteRecord; the detail tabs RzPC_List.
class TForm_StandardGoodsCurtain : public RegisterFrame {
    Q_OBJECT
public:
    explicit TForm_StandardGoodsCurtain(QWidget *parent = nullptr);
    ~TForm_StandardGoodsCurtain() override;

    int kind() const { return m_kind; }
    ToolDetailLists *detailLists() const { return m_details; }
    ToolRecordRules *rules() const { return m_rules.get(); }

protected:
    TForm_StandardGoodsCurtain(int kind, const QString &className, const QString &caption, QWidget *parent);

    void checkRecord() override;
    void writeRecord(DataSet &record) override;
    void recordShown() override;
    void recordStored() override;
    void lookupsReloaded() override;
    void closed() override { m_open.reset(); }

private:
    Description describe(const QString &className, const QString &caption);
    void setUpOwnBoxes();
    void deleteRecord();

    int m_kind;
    std::unique_ptr<ToolRecordRules> m_rules;
    ToolDetailLists *m_details;
    std::optional<OpenFlag> m_open;   // GongJuTaiZhangOpen while the window is open
};

// Opens the register of the kind in the MDI area, or brings the open one to the front.
namespace ToolWindows {
void openRegister(int kind);
}
