/*
 * Extends the quick-add dialog with a category tree above the name. The chosen category is kept in
 * m_info as CatalogID, checked before the name, copied into the new row by fillRow and left alone
 * by prepareNext, so several names can be entered under one category.
 */
#include "basicdata/Add_Choose_SheBeiMingCheng_Frm.h"
#include "basicdata/SheBeiMingCheng_Choose_Frm.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/RecordBuffer.h"
#include "widgets/FieldBinder.h"
#include "widgets/TreeLookupCombo.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString CategoryLabel = QStringLiteral("仪器类别：");
}

TAdd_Choose_SheBeiMingCheng_Form::TAdd_Choose_SheBeiMingCheng_Form(DataSet *list, QWidget *parent)
    : DictionaryQuickAdd(QStringLiteral("TAdd_Choose_SheBeiMingCheng_Form"),
                         {QStringLiteral("仪器名称"), QStringLiteral("SheBeiMingCheng"), 50, QStringLiteral("仪器名称："),
                          QStringLiteral("SheBeiMingCheng"), QStringLiteral("该仪器名称已存在,请重新输入!")},
                         TSheBeiMingCheng_Choose_Form::dictionaryTable(), list, parent)
{
    m_info->addField(QStringLiteral("CatalogID"), FieldType::Int);
    m_info->clear();

    // The category above the name.
    auto *grid = qobject_cast<QGridLayout *>(m_content->layout());
    // removeWidget only takes the widgets out of the layout and does not delete them; they return
    // one row lower to make room for the category.
    grid->removeWidget(m_labName);
    grid->removeWidget(m_name);
    auto *lab = new QLabel(CategoryLabel, m_content);
    lab->setObjectName(QStringLiteral("RzLab_YiQiType"));
    lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_category = new TreeLookupCombo(m_content);
    m_category->setObjectName(QStringLiteral("dxDBLTV_YiQiType"));
    m_category->setFixedWidth(300);
    m_category->setDropDownRows(20);
    m_category->setDropDownWidth(300);
    lab->setBuddy(m_category);
    grid->addWidget(lab, 0, 0);
    grid->addWidget(m_category, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_labName, 1, 0);
    grid->addWidget(m_name, 1, 1, Qt::AlignLeft);
    setTabOrder(m_category, m_name);

    m_category->load(QStringLiteral("SELECT ID, ParentID, Name FROM J_SheBeiLieBie ORDER BY ID"));
    m_binder->bindCustom(m_category, QStringLiteral("CatalogID"),
                         {[this](const QVariant &v) { m_category->setCurrentId(v); },
                          [this](bool readOnly) { m_category->setEnabled(!readOnly); }});
    // Passes the user's choice on to the record through the binder; the setter bound above covers
    // the other direction.
    connect(m_category, &TreeLookupCombo::activated, this,
            [this](const QVariant &id) { m_binder->write(m_category, id); });

    // The first category is the default; a default alone is no change to ask about.
    if (m_category->firstId().isValid()) {
        m_info->setValue(QStringLiteral("CatalogID"), m_category->firstId());
        m_info->post();
    }
}

void TAdd_Choose_SheBeiMingCheng_Form::checkBeforeName()
{
    if (m_info->isNull(QStringLiteral("CatalogID"))) {
        WarnEmptyField(CategoryLabel);
        m_category->setFocus();
        // The user has already been warned, so the entry is broken off with SilentAbort, leaving
        // the focus on the category.
        throw SilentAbort();
    }
}

void TAdd_Choose_SheBeiMingCheng_Form::fillRow(DataSet &row)
{
    DictionaryQuickAdd::fillRow(row);
    row.setValue(QStringLiteral("CatalogID"), m_info->value(QStringLiteral("CatalogID")));
}

void TAdd_Choose_SheBeiMingCheng_Form::prepareNext()
{
    // Clears the name alone; the post() that follows keeps this from counting as an unsaved edit.
    m_info->setValue(QStringLiteral("SheBeiMingCheng"), QVariant());
    m_info->post();
}
