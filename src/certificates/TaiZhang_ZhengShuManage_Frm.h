#pragma once
#include "common/CatalogRegister.h"
#include "common/ParaPack.h"

// 证书管理: the certificates in their category tree over J_ZhengShuType, by number, with their
// renewal history, files (opened without check-out) and picture. A second description on the
// catalogue register; the dialogs are TAdd_ZhengShuInfo_Form and TModify_ZhengShuInfo_Form. No
// privilege is read: everything is open to whoever opens the window. The list is read-only; a
// category goes only while nothing is filed under it.
// Strip: RzBt_Add, RzBt_Modify, RzBt_Delete, RzBt_Exit, RzBt_Save, RzBt_Cancel; the list DBG_List;
// the history DBG_ZhengShu_JiLu; the tabs RzPC_List.
class TTaiZhang_ZhengShuManage_Form : public CatalogRegister {
    Q_OBJECT
public:
    explicit TTaiZhang_ZhengShuManage_Form(QWidget *parent = nullptr);
    ~TTaiZhang_ZhengShuManage_Form() override;

    DataSet *DSet_ZhengShuInfo() const { return list(); }
    DataSet *DSet_ZhengShu_JiLu() const { return history(); }
    // Opening: the tree with the category selected (0: the root), the list, the details.
    void openFor(int categoryId);

private:
    static Spec describe();
};

// Opens the register (the main menu passes key -1 and the root): a window open for another key is
// closed through its own closing path first (its save question; 取消 keeps it, in front, and
// nothing new opens); the same key only brings it to the front. A new window selects the handed
// category and locates the handed certificate.
void OpenCertificateRegister(TParaPack pack);
TTaiZhang_ZhengShuManage_Form *CertificateRegister();
