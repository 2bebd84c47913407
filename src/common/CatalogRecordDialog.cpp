#include "common/CatalogRecordDialog.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/TextRules.h"
#include "data/CodeMatch.h"
#include "data/DbError.h"
#include "data/RecordBuffer.h"
#include "data/SchemaColumns.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CatalogRecordDialog::CatalogRecordDialog(Spec spec, int categoryId, QWidget *parent)
    : TAdd_Basal_Form(parent), m_spec(std::move(spec)), m_categoryId(categoryId)
{
    build();
}

CatalogRecordDialog::CatalogRecordDialog(Spec spec, int key, const StandardHistory::Values &current, QWidget *parent)
    : TAdd_Basal_Form(parent), m_spec(std::move(spec)), m_key(key), m_edit(true)
{
    build();
    for (const QString &f : MT_Info()->fieldNames())
        for (auto it = current.cbegin(); it != current.cend(); ++it)
            if (it.key().compare(f, Qt::CaseInsensitive) == 0)
                MT_Info()->setValue(f, it.value());
    MT_Info()->post();
    m_opened = values();
}

void CatalogRecordDialog::build()
{
    setObjectName(m_spec.className);
    setWindowTitle(m_spec.caption);
    // The buffer: the record's columns but the picture, as the schema types them.
    for (const Schema::Column &c : Schema::columns()) {
        if (m_spec.tables.record.compare(QLatin1String(c.table), Qt::CaseInsensitive) != 0 || c.type == Schema::ColumnType::Blob)
            continue;
        FieldType type = FieldType::String;
        switch (c.type) {
        case Schema::ColumnType::Integer:
        case Schema::ColumnType::SmallInt:
        case Schema::ColumnType::AutoKey: type = FieldType::Int; break;
        case Schema::ColumnType::DateTime: type = FieldType::DateTime; break;
        case Schema::ColumnType::Double:
        case Schema::ColumnType::Money: type = FieldType::Double; break;
        case Schema::ColumnType::YesNo: type = FieldType::Bool; break;
        default: break;
        }
        const QString name = QString::fromLatin1(c.name);
        int length = c.type == Schema::ColumnType::VarChar ? c.length : 0;
        for (auto it = m_spec.typedLengths.cbegin(); it != m_spec.typedLengths.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                length = it.value();
        MT_Info()->addField(name, type, length);
    }
    m_binder = new FieldBinder(MT_Info(), this);
    RzLab_Name()->setText(m_spec.nameCaption);
    cxDBTxt_Name()->setMinimumWidth(560);
    m_binder->bind(cxDBTxt_Name(), m_spec.nameColumn);
    QWidget *pageWidget = m_page.build(QStringLiteral("Panel_Info"), m_spec.page);
    // The basal dialog's client: the name row, then the page.
    if (auto *cl = qobject_cast<QVBoxLayout *>(Detail_Content()->layout())) {
        cl->setStretch(0, 0);
        cl->addWidget(pageWidget, 1);
    }
    for (QWidget *w : m_page.editors()) {
        const QString name = w->objectName();
        const QString column = name.mid(name.indexOf(QLatin1Char('_')) + 1);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            m_binder->bind(e, column);
        else if (auto *d = qobject_cast<NullableDateEdit *>(w))
            m_binder->bind(d, column);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            m_binder->bind(p, column);
        const QString own = m_spec.objectNames.value(column);
        if (!own.isEmpty())
            w->setObjectName(own);
    }
    setFixedSize(m_spec.size);
    connect(RzBt_Ok(), &QPushButton::clicked, this, [this] { guard(this, [&] { save(); }); });
}

QWidget *CatalogRecordDialog::editor(const QString &column) const
{
    if (column.compare(m_spec.nameColumn, Qt::CaseInsensitive) == 0)
        return cxDBTxt_Name();
    return m_page.editor(column);
}

StandardHistory::Values CatalogRecordDialog::values() const
{
    StandardHistory::Values v;
    for (const QString &f : MT_Info()->fieldNames())
        v.insert(f, MT_Info()->value(f));
    return v;
}

void CatalogRecordDialog::focusColumn(const QString &column)
{
    if (QWidget *w = editor(column))
        w->setFocus();
}

bool CatalogRecordDialog::passesChecks()
{
    if (m_spec.checks.isEmpty()) {
        if (MT_Info()->value(m_spec.nameColumn).toString().trimmed().isEmpty()) {
            ShowWarning(m_spec.emptyNameText);
            cxDBTxt_Name()->setFocus();
            return false;
        }
        return true;
    }
    for (const Spec::Check &c : std::as_const(m_spec.checks)) {
        const QString value = MT_Info()->value(c.column).toString();
        if (!c.emptyText.isEmpty() && TextRules::trimCode(value).isEmpty()) {
            ShowWarning(c.emptyText);
            focusColumn(c.column);
            return false;
        }
        if (!c.unique)
            continue;
        if (m_edit && TextRules::normaliseCode(value) == TextRules::normaliseCode(m_opened.value(c.column).toString()))
            continue;
        if (CodeMatch::taken(m_spec.tables.record, c.column, value, m_edit ? m_spec.tables.recordKey : QString(),
                             m_edit ? QVariant(m_key) : QVariant())) {
            ShowWarning(c.takenText);
            focusColumn(c.column);
            return false;
        }
    }
    return true;
}

void CatalogRecordDialog::save()
{
    if (!m_binder->commitTypedDates())
        return;
    MT_Info()->checkInput();
    if (!passesChecks())
        return;
    // Asked before anything is written: no transaction waits on the answer.
    const bool newFiling = m_edit && AskYesNo(m_spec.filingQuestion);
    StandardHistory::Values v = values();
    v.insert(QStringLiteral("Operator"), CurrentZhangHao());
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    v.insert(QStringLiteral("AddTime"), now);
    for (const Spec::Check &c : std::as_const(m_spec.checks))
        v.insert(c.column, TextRules::trimCode(v.value(c.column).toString()));
    try {
        // Storing needs the edit right of the register.
        if (m_spec.editRight != 0 && !HasPrivilege(m_spec.editRight))
            throw DbError::refusal(QStringLiteral("没有编辑权限"), m_spec.tables.record);
        if (m_edit) {
            v.remove(m_spec.tables.recordKey);
            StandardHistory::saveRecord(m_spec.tables, m_key, v, newFiling);
            m_lastSaved = m_key;
            accept();
            return;
        }
        v.insert(QStringLiteral("CatalogID"), m_categoryId);
        v.remove(m_spec.tables.recordKey);
        m_lastSaved = StandardHistory::addRecord(m_spec.tables, v);
    } catch (const StandardHistory::Taken &t) {
        // Stored by another user after the checks: the input stays for a new value.
        for (const Spec::Check &c : std::as_const(m_spec.checks))
            if (c.column.compare(t.column, Qt::CaseInsensitive) == 0) {
                if (c.clashInfo)
                    ShowInfo(c.clashText);
                else
                    ShowWarning(c.clashText);
                focusColumn(c.column);
                return;
            }
        ShowWarning(QStringLiteral("保存出错！"));
        return;
    } catch (const DbError &) {
        ShowWarning(QStringLiteral("保存出错！"));
        return;
    }
    // Ready for the next record of the same category.
    MT_Info()->clear();
    cxDBTxt_Name()->setFocus();
}
