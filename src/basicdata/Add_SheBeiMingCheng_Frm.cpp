/*
 * Stores instrument names one after another under one fixed category, through the dataset passed
 * in at construction. The text box is bound to the record buffer m_info, so the checks read the
 * buffer and not the box. RzBt_OkClick checks the name, posts the buffer, hands the row to
 * DictChoose::insertRow and clears the buffer for the next entry. reject runs that same path when
 * the user wants unsaved input kept.
 */
#include "basicdata/Add_SheBeiMingCheng_Frm.h"
#include "basicdata/DictionaryChooser.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/RecordBuffer.h"
#include "widgets/FieldBinder.h"
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString NameLabel = QStringLiteral("仪器名称：");
const QString NameField = QStringLiteral("SheBeiMingCheng");
}

// The list is held as a plain pointer and never deleted here, so the dataset must outlive the
// dialog.
TAdd_SheBeiMingCheng_Form::TAdd_SheBeiMingCheng_Form(DataSet *list, int catalogId, QWidget *parent)
    : TAdd_Base_Form(parent), m_list(list), m_catalogId(catalogId)
{
    setObjectName(QStringLiteral("TAdd_SheBeiMingCheng_Form"));
    setWindowTitle(QStringLiteral("\"添加\"仪器名称"));
    m_info->addField(QStringLiteral("JianMa"), FieldType::String, 50);
    m_info->addField(QStringLiteral("CatalogID"), FieldType::Int);
    m_info->addField(NameField, FieldType::String, 50);
    m_info->clear();

    m_labName->setText(NameLabel);
    m_labName->setObjectName(QStringLiteral("RzLab_SheBeiMingCheng"));
    m_name->setObjectName(QStringLiteral("cxDBTxt_SheBeiMingCheng"));
    m_binder = new FieldBinder(m_info, this);
    m_binder->bind(m_name, NameField);

    m_ok->setText(QStringLiteral("添 加"));
    m_cancel->setText(QStringLiteral("取 消"));
    connect(m_ok, &QPushButton::clicked, this, [this] { guard(this, [this] { RzBt_OkClick(); }); });
}

QString TAdd_SheBeiMingCheng_Form::trimmedName() const
{
    return m_info->value(NameField).toString().trimmed();
}

void TAdd_SheBeiMingCheng_Form::emptyBuffer()
{
    m_info->clear();
    m_name->setFocus();
}

void TAdd_SheBeiMingCheng_Form::RzBt_OkClick()
{
    m_info->checkInput();   // a box holding text its field refused says so first
    // Blanks alone are no name: the stored name is the trimmed one.
    if (trimmedName().isEmpty()) {
        WarnEmptyField(NameLabel);
        m_name->setFocus();
        // Throwing, rather than returning, lets reject tell a refused name from a finished run.
        throw SilentAbort();
    }
    if (m_info->isEditing())
        m_info->post();
    // Typed as "  ABC ", the name is stored as "ABC". The lambda may hold it by reference because
    // insertRow calls it before returning.
    const QString name = trimmedName();
    if (m_list)
        DictChoose::insertRow(m_list, [this, &name](DataSet &row) {
            row.setValue(QStringLiteral("CatalogID"), m_catalogId);
            row.setValue(NameField, name);
            row.setValue(QStringLiteral("Operator"), CurrentZhangHao());
            row.setValue(QStringLiteral("AddTime"), QDateTime::currentDateTime());
        });
    else
        ShowSaveError();   // no catalogue to file under
    // Stored or not, the dialog is ready for the next name.
    emptyBuffer();
}

void TAdd_SheBeiMingCheng_Form::reject()
{
    if (m_info->isEditing() && AskYesNo(QStringLiteral("数据已更改，是否保存？"))) {
        bool saved = false;
        // The flag is reached only when RzBt_OkClick returns normally; an exception from a check
        // leaves it false.
        guard(this, [this, &saved] {
            RzBt_OkClick();
            saved = true;
        });
        if (!saved)
            return;   // the name was missing: the dialog stays open
    }
    TAdd_Base_Form::reject();
}
