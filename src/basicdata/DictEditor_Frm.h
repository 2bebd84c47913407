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
void SetUpDictionaryTable(DataSet *ds, DataGrid *grid, const QString &table, const QString &keyField,
                          const QList<DictColumn> &columns, const QStringList &hiddenFields = {});
// Sets the widths again (an opened dataset resets the grid's columns).
void ApplyColumnWidths(DataGrid *grid, const QList<DictColumn> &columns);

// The single-table dictionary editors: one table in a grid, the name checked before a save,
// a value that a register still uses kept from deletion, and the open registers told to reload
// their list of this dictionary after a change.
class TDictEditor_Form : public TJiChu_Base_Form {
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
        QString emptyMessage;
        QString duplicateMessage;       // empty: names may repeat
        QList<Reference> references;
        QString referenceMessage;
        QString deleteQuestion;
        QString closeQuestion;
        QList<Reload> reloads;
        bool reloadAfterDelete = false;
    };

    explicit TDictEditor_Form(const Definition &def, QWidget *parent = nullptr);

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
