#pragma once
#include "basicdata/DictionaryChooser.h"

class TreeLookupCombo;

// Quick-add of one instrument name under a category of J_SheBeiLieBie; the category stays
// chosen from one entry to the next.
class TAdd_Choose_SheBeiMingCheng_Form : public DictionaryQuickAdd {
    Q_OBJECT
public:
    explicit TAdd_Choose_SheBeiMingCheng_Form(DataSet *list, QWidget *parent = nullptr);
    TreeLookupCombo *dxDBLTV_YiQiType() const { return m_category; }

protected:
    void checkBeforeName() override;
    void fillRow(DataSet &row) override;
    void prepareNext() override;

private:
    TreeLookupCombo *m_category;
};
