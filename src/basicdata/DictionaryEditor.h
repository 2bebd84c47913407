#pragma once
#include "common/DictionaryNotifier.h"
#include "common/JiChu_Base_Frm.h"
#include <QList>
#include <QString>
#include <QStringList>

class DataGrid;
class DataSet;

// A grid column of a dictionary editor: field, title, width in pixels (0: the grid's default).
struct DictColumn {
    QString field;
    QString title;
    int width;
};

// Points the editor's dataset at the table (the key and the shown and hidden columns, ordered by
// the key, the database numbering the key) and the grid at the shown columns with their titles.
void setUpDictionaryTable(DataSet *ds, DataGrid *grid, const QString &table, const QString &keyField,
                          const QList<DictColumn> &columns, const QStringList &hiddenFields = {});
// Sets the widths again (an opened dataset resets the grid's columns).
void applyColumnWidths(DataGrid *grid, const QList<DictColumn> &columns);

// The dictionary editors: one table in a grid, described by a Definition. The single-table
// editors check the name before a save, keep a value that a register still uses from deletion
// and tell the open registers to reload their list of this dictionary after a change; the grid
// editors leave their checks and questions empty and get the base editor's.
class DictionaryEditor : public TJiChu_Base_Form {
    Q_OBJECT
public:
    // A register column holding this dictionary's value; the statement has the one parameter :v
    // and returns a row while the value is in use.
    struct Reference {
        enum Bind { Key, KeyAsText, Name };
        QString sql;
        Bind bind;
    };
    struct Reload {
        DictionaryNotifier::Register reg;
        QString lookup;
    };
    struct Definition {
        QString className;
        QString caption;
        QString table, keyField, nameField;
        QList<DictColumn> columns;          // shown, in this order
        QStringList hiddenFields;       // loaded but not shown
        bool spacedCaptions = false;    // "增 加", "首记录", ...
        bool closeButton = true;
        QString emptyMessage;           // empty: an empty name may be saved
        QString duplicateMessage;       // empty: names may repeat
        QList<Reference> references;
        QString referenceMessage;
        QString deleteQuestion;         // empty: the base editor's delete and its question
        QString closeQuestion;          // empty: the base editor's save question
        QList<Reload> reloads;
        bool reloadAfterDelete = false;
    };

    explicit DictionaryEditor(const Definition &def, QWidget *parent = nullptr);
    // A grid editor: the table and its columns, nothing checked, the base editor's questions.
    static Definition gridDefinition(const QString &className, const QString &caption, const QString &table,
                                     const QString &keyField, const QString &nameField, const QList<DictColumn> &columns);

    const Definition &definition() const { return m_def; }
    // The name of the current row as it was while browsing (the row's stored name).
    QString rememberedName() const { return m_rememberedName; }

protected:
    void SpeedButton_DelClick() override;
    bool FormCloseQuery() override;

private:
    void checkBeforePost(DataSet &ds);
    bool inUse() const;
    void reload();
    void rememberName();

    Definition m_def;
    QString m_rememberedName;
};
