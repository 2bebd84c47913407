#include "basicdata/DictionaryEditor.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/CodeMatch.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "widgets/DataGrid.h"
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

void setUpDictionaryTable(DataSet *ds, DataGrid *grid, const QString &table, const QString &keyField,
                          const QList<DictColumn> &columns, const QStringList &hiddenFields)
{
    // Operator and AddTime belong to the quick-add dialogs; the editors neither load nor fill them.
    QStringList select{keyField};
    QStringList shown;
    for (const DictColumn &c : columns) {
        shown << c.field;
        if (!select.contains(c.field, Qt::CaseInsensitive))
            select << c.field;
    }
    for (const QString &f : hiddenFields)
        if (!select.contains(f, Qt::CaseInsensitive))
            select << f;
    ds->setSql(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table);
    ds->setOrderBy(keyField);
    ds->setUpdateTable(table, keyField, true);
    for (const DictColumn &c : columns)
        ds->setFieldCaption(c.field, c.title);
    // The database numbers the key.
    ds->setFieldReadOnly(keyField, true);
    grid->setColumns(shown);
}

void applyColumnWidths(DataGrid *grid, const QList<DictColumn> &columns)
{
    for (const DictColumn &c : columns) {
        const int col = grid->model()->columnOf(c.field);
        if (col >= 0 && c.width > 0)
            grid->view()->setColumnWidth(col, c.width);
    }
}

DictionaryEditor::DictionaryEditor(const Definition &def, QWidget *parent) : TJiChu_Base_Form(parent), m_def(def)
{
    setObjectName(def.className);
    setWindowTitle(def.caption);

    if (def.spacedCaptions) {
        const QList<std::pair<const char *, const char *>> captions = {
            {"SpB_Insert", "增 加"}, {"SpB_Post", "保 存"},   {"SpB_Cancel", "取 消"},  {"SpeedButton_Del", "删 除"},
            {"SpBt_First", "首记录"}, {"SpBt_Prior", "上一条"}, {"SpBt_Next", "下一条"}, {"SpBt_Last", "末记录"}};
        for (const auto &c : captions)
            button(QString::fromLatin1(c.first))->setText(QString::fromUtf8(c.second));
    }
    if (!def.closeButton)
        delete button(QStringLiteral("SpBt_Close"));

    setUpDictionaryTable(m_ds, m_grid, def.table, def.keyField, def.columns, def.hiddenFields);
    if (!def.emptyMessage.isEmpty() || !def.duplicateMessage.isEmpty())
        m_ds->beforePost = [this](DataSet &ds) { checkBeforePost(ds); };
    m_ds->afterPost = [this](DataSet &) { reload(); };
    if (def.reloadAfterDelete)
        m_ds->afterDelete = [this](DataSet &) { reload(); };
    connect(m_ds, &DataSet::currentChanged, this, [this] { rememberName(); });
    connect(m_ds, &DataSet::stateChanged, this, [this] { rememberName(); });
    // Bound to the grid, not the form: the dataset dies first among the form's children and resets
    // the model while the form's own members are already gone.
    connect(m_grid->model(), &QAbstractItemModel::modelReset, m_grid,
            [grid = m_grid, columns = m_def.columns] { applyColumnWidths(grid, columns); });

    FormCreate();
    applyColumnWidths(m_grid, m_def.columns);
    rememberName();
}

DictionaryEditor::Definition DictionaryEditor::gridDefinition(const QString &className, const QString &caption,
                                                             const QString &table, const QString &keyField,
                                                             const QString &nameField, const QList<DictColumn> &columns)
{
    Definition d;
    d.className = className;
    d.caption = caption;
    d.table = table;
    d.keyField = keyField;
    d.nameField = nameField;
    d.columns = columns;
    return d;
}

void DictionaryEditor::rememberName()
{
    // Only while browsing: an edit in progress must not replace the stored name.
    if (m_ds->state() == DataSet::Browse)
        m_rememberedName = m_ds->isOpen() && m_ds->recNo() >= 0 ? m_ds->value(m_def.nameField).toString() : QString();
}

void DictionaryEditor::checkBeforePost(DataSet &ds)
{
    const QString typed = ds.value(m_def.nameField).toString();
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        ShowMessageForm(1, m_def.emptyMessage);
        throw SilentAbort();
    }
    // A rename is checked (the row itself aside, so a change of case alone passes); an edit that
    // keeps the name is not. Names compare as codes do: blanks and the case of ASCII letters aside.
    const bool editing = ds.state() == DataSet::Edit;
    if (!m_def.duplicateMessage.isEmpty() && (!editing || name != m_rememberedName)
        && CodeMatch::taken(m_def.table, m_def.nameField, name, editing ? m_def.keyField : QString(),
                            editing ? ds.value(m_def.keyField) : QVariant())) {
        ShowMessageForm(1, m_def.duplicateMessage);
        throw SilentAbort();
    }
    // Stored without surrounding blanks, so that the same name typed with a blank is a duplicate.
    if (name != typed)
        ds.setValue(m_def.nameField, name);
}

bool DictionaryEditor::inUse() const
{
    const QVariant key = m_ds->value(m_def.keyField);
    // A row being edited is still stored under its old name.
    const QString name = m_ds->state() == DataSet::Edit ? m_rememberedName : m_ds->value(m_def.nameField).toString();
    for (const Reference &r : m_def.references) {
        QVariant v;
        switch (r.bind) {
        case Reference::Key:
            if (key.isNull())
                continue;
            v = key.toLongLong();
            break;
        case Reference::KeyAsText:
            if (key.isNull())
                continue;
            v = QString::number(key.toLongLong());
            break;
        case Reference::Name:
            if (name.isEmpty())
                continue;
            v = name;
            break;
        }
        if (Sql::scalar(r.sql, {{QStringLiteral(":v"), v}}).isValid())
            return true;
    }
    return false;
}

void DictionaryEditor::SpeedButton_DelClick()
{
    if (m_def.deleteQuestion.isEmpty() && m_def.references.isEmpty()) {
        TJiChu_Base_Form::SpeedButton_DelClick();
        return;
    }
    if (m_ds->isEmpty())
        return;
    // A new row is not stored yet: nothing can use it.
    if (m_ds->state() != DataSet::Insert && inUse()) {
        ShowMessageForm(1, m_def.referenceMessage);
        return;
    }
    if (!ConfirmBox(m_def.deleteQuestion))
        return;
    m_ds->remove();
}

bool DictionaryEditor::FormCloseQuery()
{
    if (m_def.closeQuestion.isEmpty())
        return TJiChu_Base_Form::FormCloseQuery();
    return SaveOnClose(this, *m_ds, [this] { return ConfirmBox(m_def.closeQuestion); });
}

void DictionaryEditor::reload()
{
    for (const Reload &r : m_def.reloads)
        DictionaryNotifier::notify(r.reg, r.lookup);
}
