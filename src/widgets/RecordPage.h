#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class FieldBinder;
class QLineEdit;
class QPushButton;
class QWidget;

// A record page described as a table and built from it: groups side by side, each a grid of
// rows of cells {caption, column, editor kind, span, chooser} (mostly two to a row). Every box
// takes its width from the column stretch alone, so the box columns of a group stay equally wide.
// The boxes get objectNames by kind: DBE_<column> (line), DBCB_<column> (lists and the tree
// list), DBDE_<column> (dates), DBChk_<column>, DBM_<column> (memo), Edit_<name> (shown, read
// only), and a chooser button Bt_Choose_<column> beside its box; a window keeping names of its
// own gives them with named() and chooserNamed(). A required cell's caption is drawn blue.
// Widgets are made in reading order, so Tab walks the page as it reads.
namespace RecordPage {

enum class Editor {
    Line,     // QLineEdit
    Combo,    // editable QComboBox (texts of a lookup list)
    List,     // fixed QComboBox (keyed list)
    Tree,     // TreeLookupCombo
    Date,     // NullableDateEdit
    Checks,   // check boxes in one cell: columns and texts separated by '|'
    Memo,     // QPlainTextEdit; Tab leaves it
    Shown,    // read-only QLineEdit of values read elsewhere (column = its name)
    Button,   // QPushButton (column = its objectName, text = its text)
    Locate,   // a search box (column = its objectName) with its button (button, text)
    Custom,   // made by Builder::custom (column = its name)
};

struct Cell {
    const char *caption = nullptr;   // label text; none for a cell without a label
    const char *column = nullptr;
    Editor editor = Editor::Line;
    int span = 1;                    // box columns of the grid it covers (3: the group's width)
    bool chooser = false;
    const char *text = nullptr;      // check box or button texts
    const char *button = nullptr;    // objectName of a Locate cell's button
    const char *name = nullptr;      // the box's objectName in place of its kind's prefix and column
    bool required = false;           // the caption in blue: the box must be filled in
    const char *chooserName = nullptr;   // the chooser's objectName in place of Bt_Choose_<column>
    const char *chooserHint = nullptr;   // the chooser's tool tip

    Cell &named(const char *objectName) { name = objectName; return *this; }
    Cell &needed() { required = true; return *this; }
    Cell &chooserNamed(const char *objectName, const char *hint = nullptr)
    {
        chooser = true;
        chooserName = objectName;
        chooserHint = hint;
        return *this;
    }
};
using Row = QVector<Cell>;

struct Group {
    const char *objectName;
    QVector<Row> rows;
};

class Builder {
public:
    // Makes a Custom cell's widget.
    std::function<QWidget *(const Cell &cell, QWidget *parent)> custom;

    // The page (objectName given) with its groups side by side, half the width each.
    QWidget *build(const QString &objectName, const QVector<Group> &groups);

    // Editors by column, without regard to case (Shown boxes, buttons and custom cells not among them).
    QWidget *editor(const QString &column) const { return m_editors.value(column.toLower()); }
    const QHash<QString, QWidget *> &editors() const { return m_editors; }
    // The read-only boxes by name.
    const QHash<QString, QLineEdit *> &shown() const { return m_shown; }
    // Chooser buttons by column, in page order.
    QPushButton *chooser(const QString &column) const { return m_chooserByColumn.value(column.toLower()); }
    const QList<QPushButton *> &choosers() const { return m_choosers; }
    QPushButton *button(const QString &objectName) const { return m_buttons.value(objectName); }
    // A Locate cell's search box by its objectName.
    QLineEdit *locateBox(const QString &objectName) const { return m_locates.value(objectName); }
    // The caption each editor's column has on the page (the last one when it shows twice).
    const QHash<QString, QString> &captions() const { return m_captions; }

private:
    QWidget *make(const Cell &cell, QWidget *parent);

    QHash<QString, QWidget *> m_editors;
    QHash<QString, QLineEdit *> m_shown;
    QHash<QString, QPushButton *> m_chooserByColumn;
    QList<QPushButton *> m_choosers;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QString> m_captions;
    QHash<QString, QLineEdit *> m_locates;
};

// The column an editor of a page shows: what its objectName names after the first '_'.
QString columnOf(const QWidget *editor);
// Binds the page's line, list, date, check box and memo editors to their columns (a record
// buffer's or a dataset's, as the binder serves); other kinds are the caller's.
void bind(FieldBinder &binder, const Builder &page);

}
