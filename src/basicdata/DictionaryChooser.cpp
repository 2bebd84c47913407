/*
 * Lets the user pick, search, delete and quickly add names in dictionary tables, with a
 * DictChoose::Table supplying the table, key, name field, search field and privilege. The choosers
 * search by closing their dataset, setting new SQL and requerying with bound patterns; a choice
 * puts the name in m_chosen and accepts the dialog. Deletion goes through deleteCurrent and
 * quick-add through insertRow, which run their change in a Transaction and report database errors
 * themselves. The checks of quick-add throw SilentAbort instead, which ends the save before
 * anything is written.
 */
#include "basicdata/DictionaryChooser.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/CodeMatch.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/RecordBuffer.h"
#include "data/Sql.h"
#include "data/SqlLike.h"
#include "widgets/DataGrid.h"
#include "widgets/FieldBinder.h"
#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace DictChoose {

QString containsPattern(const QString &typed)
{
    return SqlLike::containsPattern(typed);
}

QString likeCondition(const QString &column, const QString &param)
{
    return SqlLike::likeCondition(column, param);
}

// A missing, closed or empty dataset gives an empty string, so callers need no test of their own
// before asking for the current name.
QString currentText(const DataSet *ds, const QString &field)
{
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return QString();
    return ds->value(field).toString();
}

bool mayChange(int privilegeId)
{
    return HasPrivilege(privilegeId);
}

// Does nothing without a current row or when the user declines the question. A failed delete is
// logged and shown here; a std::exception does not reach the caller.
void deleteCurrent(DataSet *ds, const QString &nameField)
{
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return;
    if (!ConfirmDelete(ds->value(nameField).toString()))
        return;
    // Taken before the delete so that the handler can tell whether the row had already left the
    // list.
    const int rows = ds->recordCount();
    try {
        // Declared inside the try, so it is destroyed before the handler runs and the refresh
        // there comes after the transaction has ended.
        Transaction t;
        ds->remove();
        t.commit();
    } catch (const std::exception &e) {
        // The row stays: when it already left the list but the commit failed, read the list again.
        if (ds->recordCount() != rows) {
            // A second failure while reading again is swallowed, so that the first error is still
            // logged and shown below.
            try {
                ds->refresh();
            } catch (...) {
            }
        }
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowDeleteError();
    }
}

// The list must not be null, and fill sets the values between append and post. Returns true only
// after the commit; on a std::exception the error is logged and shown and the result is false.
bool insertRow(DataSet *list, const std::function<void(DataSet &)> &fill)
{
    const int rows = list->recordCount();
    try {
        Transaction t;
        list->append();
        fill(*list);
        list->post();
        t.commit();
        return true;
    } catch (const std::exception &e) {
        // The database holds nothing, so neither does the list: a row the commit refused was
        // already posted to it, so read the list again.
        if (list->state() == DataSet::Insert) {
            // Still in Insert state means that fill or post failed, so dropping the pending row is
            // enough. With 12 rows before and 13 now, the post went through and the commit did
            // not, which needs the refresh below.
            list->cancel();
        } else if (list->recordCount() != rows) {
            try {
                list->refresh();
            } catch (...) {
            }
        }
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowSaveError();
        return false;
    }
}

void showColumns(DataGrid *grid, DataSet *ds, const Columns &columns)
{
    QStringList fields;
    for (const auto &c : columns) {
        fields << c.first;
        ds->setFieldCaption(c.first, c.second);
    }
    grid->setColumns(fields);
    // The name (first column) takes the width the other columns leave, so that long names are
    // read whole; the mode is set again whenever the sections are made anew.
    QHeaderView *header = grid->view()->horizontalHeader();
    // The header is captured by value because the lambda outlives this call. The count test
    // matters: section 0 does not exist until the grid has columns.
    auto stretchName = [header] {
        if (header->count() > 0)
            header->setSectionResizeMode(0, QHeaderView::Stretch);
    };
    stretchName();
    QObject::connect(header, &QHeaderView::sectionCountChanged, header, stretchName);
}
}

// ---------------------------------------------------------------------------------------------

DictionaryChooser::DictionaryChooser(const QString &className, const QString &caption, const DictChoose::Table &table,
                                     const DictChoose::Columns &columns, QWidget *parent)
    : TChoose_Base_Form(parent), m_table(table)
{
    setObjectName(className);
    setWindowTitle(caption);
    m_ds->setSql(QStringLiteral("SELECT * FROM ") + table.table);
    m_ds->setOrderBy(table.nameField);
    m_ds->setUpdateTable(table.table, table.key, true);
    DictChoose::showColumns(m_grid, m_ds, columns);
    FormCreate();

    allowChanges(HasPrivilege(table.privilegeId));
    m_choose->setDefault(true);
    bindDoubleClick([this] { RzBitB_ChooseClick(); });
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { guard(this, [this, text] { FilterChooseList(text); }); });
}

// One box searches two columns: the same pattern is bound twice, and a row stays listed when
// either its name or its search field matches.
void DictionaryChooser::FilterChooseList(const QString &text)
{
    const QString pattern = DictChoose::containsPattern(text);
    m_ds->close();
    m_ds->setSql(QStringLiteral("SELECT * FROM ") + m_table.table + QStringLiteral(" WHERE ")
                 + DictChoose::likeCondition(m_table.nameField, QStringLiteral(":name")) + QStringLiteral(" OR ")
                 + DictChoose::likeCondition(m_table.searchField, QStringLiteral(":search")));
    m_ds->requery({{QStringLiteral(":name"), pattern}, {QStringLiteral(":search"), pattern}});
}

// With no current row the chosen name is empty, and the dialog is still accepted.
void DictionaryChooser::RzBitB_ChooseClick()
{
    m_chosen = DictChoose::currentText(m_ds, m_table.nameField);
    accept();
}

void DictionaryChooser::RzBitB_AddClick()
{
    // Asked again at the click, although the constructor already passed the same privilege to
    // allowChanges; the handler itself then does nothing without it.
    if (!DictChoose::mayChange(m_table.privilegeId))
        return;
    ShowAddDictItem();
}

void DictionaryChooser::BarBt_Del_ChooseClick()
{
    if (!DictChoose::mayChange(m_table.privilegeId))
        return;
    DictChoose::deleteCurrent(m_ds, m_table.nameField);
}

// ---------------------------------------------------------------------------------------------

TwoBoxDictionaryChooser::TwoBoxDictionaryChooser(const QString &className, const QString &caption, const QString &gridName,
                                                 const DictChoose::Table &table, const DictChoose::Columns &columns,
                                                 const QString &listOrder, QWidget *parent)
    : TBase_Form(parent), m_table(table), m_ds(new DataSet(this)), m_layout(this, m_ds, gridName)
{
    setObjectName(className);
    setWindowTitle(caption);
    m_ds->setObjectName(QStringLiteral("ADOQ_Choose"));

    // The layout of the chooser base, with two search boxes.
    m_nameBox = m_layout.addSearchBox(QStringLiteral("Label_MC"), QStringLiteral("名称："), QStringLiteral("Edit_MC"), 150);
    m_codeBox = m_layout.addSearchBox(QStringLiteral("Label_JM"), QStringLiteral("简码："), QStringLiteral("Ed_Query"), 100);
    m_layout.bind([this] { RzBitB_ChooseClick(); }, [this] { RzBitB_AddClick(); }, [this] { BarBt_Del_ChooseClick(); });
    m_layout.bindDoubleClick([this] { RzBitB_ChooseClick(); });
    m_layout.choose->setDefault(true);
    auto search = [this] { guard(this, [this] { Edit_MCChange(); }); };
    connect(m_nameBox, &QLineEdit::textChanged, this, search);
    connect(m_codeBox, &QLineEdit::textChanged, this, search);

    // The list as the chooser opens.
    m_ds->setSql(QStringLiteral("SELECT * FROM ") + table.table);
    // The opening order is the caller's; after the first search Edit_MCChange orders by the name
    // field instead.
    m_ds->setOrderBy(listOrder);
    m_ds->setUpdateTable(table.table, table.key, true);
    DictChoose::showColumns(m_layout.grid, m_ds, columns);
    m_ds->open();

    m_layout.allowChanges(HasPrivilege(table.privilegeId));
}

// Unlike the single-box chooser, both boxes must match when both are filled. With a name typed and
// the code box blank, the SQL is the key condition followed by one AND on the name field, with one
// parameter.
void TwoBoxDictionaryChooser::Edit_MCChange()
{
    // The key condition gives WHERE something to stand on, so each filled box can simply append
    // its AND, and with both blank the statement is still complete.
    QString sql = QStringLiteral("SELECT * FROM ") + m_table.table + QStringLiteral(" WHERE ") + m_table.key
                  + QStringLiteral(" > 0");
    SqlParams params;
    if (!m_nameBox->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + DictChoose::likeCondition(m_table.nameField, QStringLiteral(":Str_MingCheng"));
        // Each parameter is added in the same branch as its placeholder, which keeps the two in
        // step. Trimming only decides whether the box counts as filled; the pattern is built from
        // the text as typed.
        params.push_back({QStringLiteral(":Str_MingCheng"), DictChoose::containsPattern(m_nameBox->text())});
    }
    if (!m_codeBox->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" AND (") + DictChoose::likeCondition(m_table.searchField, QStringLiteral(":JianMa_Query"))
               + QStringLiteral(")");
        params.push_back({QStringLiteral(":JianMa_Query"), DictChoose::containsPattern(m_codeBox->text())});
    }
    m_ds->close();
    m_ds->setSql(sql);
    m_ds->setOrderBy(m_table.nameField);
    m_ds->requery(params);
}

void TwoBoxDictionaryChooser::RzBitB_ChooseClick()
{
    m_chosen = DictChoose::currentText(m_ds, m_table.nameField);
    accept();
}

void TwoBoxDictionaryChooser::RzBitB_AddClick()
{
    if (!DictChoose::mayChange(m_table.privilegeId))
        return;
    ShowAddDictItem();
}

void TwoBoxDictionaryChooser::BarBt_Del_ChooseClick()
{
    if (!DictChoose::mayChange(m_table.privilegeId))
        return;
    DictChoose::deleteCurrent(m_ds, m_table.nameField);
}

// ---------------------------------------------------------------------------------------------

DictionaryQuickAdd::DictionaryQuickAdd(const QString &className, const Setup &setup, const DictChoose::Table &table,
                                       DataSet *list, QWidget *parent)
    : TAdd_Base_Form(parent), m_setup(setup), m_table(table), m_list(list)
{
    setObjectName(className);
    setWindowTitle(QStringLiteral("\"添加\"") + setup.dictName);
    m_info->addField(setup.bufferField, FieldType::String, setup.size);
    m_info->clear();
    m_labName->setText(setup.label);
    // Created here so that addLineEditor can bind further boxes to the same buffer; it must not be
    // called before this point.
    m_binder = new FieldBinder(m_info, this);
    m_binder->bind(m_name, setup.bufferField);
    connect(m_ok, &QPushButton::clicked, this, [this] { guard(this, [this] { SaveDictItem(); }); });
}

QString DictionaryQuickAdd::trimmedName() const
{
    return m_info->value(m_setup.bufferField).toString().trimmed();
}

QLineEdit *DictionaryQuickAdd::addLineEditor(const QString &objectName, const QString &label, const QString &field, int row)
{
    auto *grid = qobject_cast<QGridLayout *>(m_content->layout());
    auto *lab = new QLabel(label, m_content);
    // The label is named after the part behind the last underscore: "cxDBTxt_BianHao" gives
    // "RzLab_BianHao".
    lab->setObjectName(QStringLiteral("RzLab_") + objectName.section(QLatin1Char('_'), -1));
    lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *edit = new QLineEdit(m_content);
    edit->setObjectName(objectName);
    edit->setFixedWidth(300);
    lab->setBuddy(edit);
    grid->addWidget(lab, row, 0);
    grid->addWidget(edit, row, 1, Qt::AlignLeft);
    m_binder->bind(edit, field);
    return edit;
}

// The order matters: the checks come first and leave by SilentAbort, so the buffer is neither
// posted nor cleared and the user's input stays. checkBeforeName, fillRow and prepareNext are the
// points where derived dialogs add their own fields.
void DictionaryQuickAdd::SaveDictItem()
{
    m_info->checkInput();   // a box holding text its field refused says so first
    checkBeforeName();
    // Blanks alone are no name: the stored name is the trimmed one.
    if (trimmedName().isEmpty()) {
        WarnEmptyField(m_labName->text());
        m_name->setFocus();
        throw SilentAbort();
    }
    // Compares the trimmed name, the same text that fillRow stores, so added blanks do not get a
    // duplicate past the check.
    if (CodeMatch::taken(m_table.table, m_setup.listField, trimmedName())) {
        ShowWarning(m_setup.duplicateMessage);
        m_name->setFocus();
        throw SilentAbort();
    }
    InsertDictItem();
    prepareNext();
    m_name->setFocus();
}

void DictionaryQuickAdd::InsertDictItem()
{
    if (m_info->isEditing())
        m_info->post();
    // fillRow is called between append and post, so an override can set more columns in the same
    // insert.
    DictChoose::insertRow(m_list, [this](DataSet &row) { fillRow(row); });
}

void DictionaryQuickAdd::fillRow(DataSet &row)
{
    row.setValue(m_setup.listField, trimmedName());
    row.setValue(QStringLiteral("Operator"), CurrentZhangHao());
    row.setValue(QStringLiteral("AddTime"), QDateTime::currentDateTime());
}

// Overridden where a value has to survive from one entry to the next, such as the chosen category
// of the instrument names.
void DictionaryQuickAdd::prepareNext()
{
    m_info->clear();
}

void DictionaryQuickAdd::reject()
{
    if (m_info->isEditing() && AskYesNo(QStringLiteral("数据已更改，是否保存？"))) {
        bool saved = false;
        // SaveDictItem signals a failed check only by throwing, so the flag after it is set just
        // when it returns normally.
        guard(this, [this, &saved] {
            SaveDictItem();
            saved = true;
        });
        if (!saved)
            return;   // stopped on a check: the dialog stays open with the input
    }
    TAdd_Base_Form::reject();
}
