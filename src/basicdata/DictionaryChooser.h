#pragma once
#include "common/Add_Base_Frm.h"
#include "common/Choose_Base_Frm.h"
#include <QPair>
#include <QStringList>
#include <functional>

class DataGrid;
class DataSet;
class FieldBinder;
class QLabel;
class QLineEdit;

// What the seven name choosers share: their dictionary table and the routines on its list.
namespace DictChoose {

// One dictionary as its chooser and quick-add dialog see it. Names are program constants.
struct Table {
    QString table;         // J_SheBeiPinPai
    QString key;           // BianHao (id for dealers and manufacturers), numbered by the database
    QString nameField;     // the name the chooser returns
    QString searchField;   // JianMa, or the user code bianhao
    int privilegeId = 0;   // enables adding and deleting
};

// "%" + text + "%", with %, _ and the escape character of the text itself taken literally.
QString containsPattern(const QString &typed);
// "LOWER(column) LIKE LOWER(:param) ESCAPE '!'": a match without regard to letter case on both
// back ends (PostgreSQL's LIKE minds the case, SQLite's only for ASCII).
QString likeCondition(const QString &column, const QString &param);
// The current row's field as text; empty when the list is empty.
QString currentText(const DataSet *ds, const QString &field);
// Privilege test of the handlers themselves: false (nothing done) without it.
bool mayChange(int privilegeId);
// Confirmed delete of the current row in a transaction. On failure: daily-log line, "删除出错！",
// and the list keeps the row. Nothing happens on an empty list.
void deleteCurrent(DataSet *ds, const QString &nameField);
// Appends a row to the chooser's list, lets fill() set it, posts it and commits. On failure the
// row leaves the list again, the error goes to the daily log and "保存出错！" is shown; false.
bool insertRow(DataSet *list, const std::function<void(DataSet &)> &fill);
// Grid columns and their titles.
using Columns = QList<QPair<QString, QString>>;
void showColumns(DataGrid *grid, DataSet *ds, const Columns &columns);
}

// The name choosers with one search box (dealers, manufacturers, storage places, places of use,
// brands): the search matches the name or the search column.
class DictionaryChooser : public TChoose_Base_Form {
    Q_OBJECT
public:
    // The name taken by 确 定 (empty when the list was empty).
    QString chosenName() const { return m_chosen; }
    void FilterChooseList(const QString &text);
    const DictChoose::Table &dictionary() const { return m_table; }

protected:
    DictionaryChooser(const QString &className, const QString &caption, const DictChoose::Table &table,
                      const DictChoose::Columns &columns, QWidget *parent);
    void RzBitB_ChooseClick() override;
    void RzBitB_AddClick() override;
    void BarBt_Del_ChooseClick() override;
    // Opens the quick-add dialog over this chooser's list.
    virtual void ShowAddDictItem() = 0;

    DictChoose::Table m_table;
    QString m_chosen;
};

// The two older name choosers (calibration bodies, instrument names): a window of their own in
// the chooser's layout with a name box (Edit_MC) and an initials box (Ed_Query); both given
// conditions must match.
class TwoBoxDictionaryChooser : public TBase_Form {
    Q_OBJECT
public:
    QString chosenName() const { return m_chosen; }
    DataSet *ADOQ_Choose() const { return m_ds; }
    DataGrid *grid() const { return m_layout.grid; }
    QLineEdit *Edit_MC() const { return m_nameBox; }
    QLineEdit *Ed_Query() const { return m_codeBox; }
    void Edit_MCChange();
    const DictChoose::Table &dictionary() const { return m_table; }

protected:
    TwoBoxDictionaryChooser(const QString &className, const QString &caption, const QString &gridName,
                            const DictChoose::Table &table, const DictChoose::Columns &columns,
                            const QString &listOrder, QWidget *parent);
    void RzBitB_ChooseClick();
    void RzBitB_AddClick();
    void BarBt_Del_ChooseClick();
    virtual void ShowAddDictItem() = 0;

    DictChoose::Table m_table;
    QString m_chosen;
    DataSet *m_ds;
    ChooserLayout m_layout;   // after m_ds: built over it
    QLineEdit *m_nameBox;
    QLineEdit *m_codeBox;
};

// The quick-add dialogs: one name (and what a member adds) into the open chooser's list.
class DictionaryQuickAdd : public TAdd_Base_Form {
    Q_OBJECT
public:
    // Checks, stores, and readies the buffer for the next entry. Throws SilentAbort when a check
    // stops it (the message was shown, the input is kept).
    void SaveDictItem();
    // Closing with unsaved input asks first (the close box, Esc and 取消 all come here).
    void reject() override;

protected:
    struct Setup {
        QString dictName;        // 检定单位: the caption is "添加" in quotes + this
        QString bufferField;     // MingCheng, sName, SheBeiMingCheng
        int size = 50;
        QString label;           // 单位名称：
        QString listField;       // the name column of the list
        QString duplicateMessage;
    };
    DictionaryQuickAdd(const QString &className, const Setup &setup, const DictChoose::Table &table, DataSet *list,
                       QWidget *parent);

    // Checks before the name (the instrument names: the category). Throw SilentAbort to stop.
    virtual void checkBeforeName() {}
    // Sets the new row: the name, Operator and AddTime; members add their fields.
    virtual void fillRow(DataSet &row);
    // The buffer for the next entry: every field empty.
    virtual void prepareNext();
    void InsertDictItem();
    QString trimmedName() const;
    // Adds a labelled line editor below the name, bound to a buffer field.
    QLineEdit *addLineEditor(const QString &objectName, const QString &label, const QString &field, int row);

    Setup m_setup;
    DictChoose::Table m_table;
    DataSet *m_list;
    FieldBinder *m_binder;
};
