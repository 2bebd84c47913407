#pragma once
#include "widgets/DataSetModel.h"
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QTableView;
class QFrame;

// The data grid of the list windows: a QTableView over a DataSet (the view's current row is
// the DataSet's current row, so leaving an edited row posts it), titles of one or two lines
// ("\n" in the caption), a footer strip with counts, sums or fixed texts per column, sort
// markers on the title of whitelisted columns, and a find bar (Ctrl+F). The window names the
// grid (objectName "DBG_List") and turns sortMarkerChanged into DataSet::setSortField + requery.
// Text typed into a cell is taken into the row before anything that does not take the focus
// from the cell acts on the grid's window: closing it (Ctrl+W, the title bar), a title click,
// and the actions that call commitOpenEditors (the strips, navigation, export, print).
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class FooterKind { None, Count, Sum, Text };
    enum class SortMarker { None, Ascending, Descending };
    Q_ENUM(SortMarker)
    // Turns the computed value (row count or sum) into the footer text, e.g. "共 12 条记录".
    using FooterFormat = std::function<QString(double value)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Shows the DataSet with these columns (empty: every field).
    void setDataSet(DataSet *dataSet, const QStringList &columns = QStringList());
    DataSet *dataSet() const { return m_ds; }
    DataSetModel *model() const { return m_model; }
    QTableView *view() const;
    void setColumns(const QStringList &fields);
    void setReadOnly(bool readOnly);

    // Footer strip: shown while at least one column has a footer.
    void setFooter(const QString &field, FooterKind kind, const QString &text = QString());
    void setFooterFormat(const QString &field, FooterFormat format);
    void setFooterStyle(const QString &field, Qt::Alignment alignment, bool bold = false,
                        const QColor &color = QColor());
    void clearFooters();
    double footerValue(const QString &field) const;   // Count: rows; Sum: total of the non-null values
    QString footerText(const QString &field) const;
    QWidget *footerWidget() const;

    // A title standing over neighbouring columns (their own titles below it, the other columns'
    // titles taking both lines), as "仪器数量汇总" over 全站仪, 经纬仪, 水准仪 and 其他. The fields
    // follow one another in the grid; an empty list clears the group of that title.
    void setColumnGroup(const QString &title, const QStringList &fields);
    // The title over a field's column; empty when it stands in no group.
    QString columnGroup(const QString &field) const;

    // The text colour of a column's cells (empty field: of the whole row) from the row's own
    // values, for the DataSet shown (see DataSetModel::setColourRule).
    void setColourRule(const QString &field, DataSetModel::ColourRule rule);

    // Sort markers: a click on the title of a sortable column sets its marker (replacing any
    // other): ascending first, then switching between descending and ascending.
    void setSortableFields(const QStringList &fields);
    QStringList sortableFields() const { return m_sortable; }
    void setSortMarker(const QString &field, SortMarker marker);   // no signal
    QString sortField() const { return m_sortField; }
    SortMarker sortMarker() const { return m_sortMarker; }

    // A cell being edited gives its text to the row, as Tab does. False when the field refuses
    // it: the field's message is shown and the editor stays open with the typed text (Esc gives
    // the cell back its value). True when no cell is being edited.
    bool commitEditor();
    // The same for every grid in the window of `within` (the MDI child or window it is in), or in
    // every window when null; stops at the first refusal.
    static bool commitOpenEditors(const QWidget *within = nullptr);
    // For the grids in the windows of the grids that show this DataSet (every grid when none does).
    static bool commitOpenEditors(const DataSet *shown);

    // The cell editor of a column offers these entries: without typing a fixed list, where a
    // stored value outside it is shown and kept until an entry is chosen; with typing a list to
    // choose from or to type over, held to the field's length.
    void setChoices(const QString &field, const QStringList &items, bool typing);

    // Find: the next cell after the current one (row by row, visible columns, wrapping) whose
    // shown text contains the text, ignoring case; it becomes current. False when none.
    void showFindBar();
    bool findNext(const QString &text);
    QLineEdit *findEdit() const { return m_findEdit; }

signals:
    void sortMarkerChanged(const QString &field, DataGrid::SortMarker marker);

protected:
    void showEvent(QShowEvent *e) override;

private:
    struct Choices {
        QStringList items;
        bool typing = false;
    };
    friend class GridDelegate;
    struct Footer {
        FooterKind kind = FooterKind::None;
        QString text;
        FooterFormat format;
        Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter;
        bool bold = false;
        QColor color;
    };
    friend class DataGridFooter;
    void footerChanged();
    void computeFooters() const;
    void applySortIndicator();
    void headerClicked(int section);
    void showError(const QString &text);
    void followDataSet(int row);

    class GridView *m_view = nullptr;
    class DataGridFooter *m_footer = nullptr;
    QFrame *m_findBar = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QPointer<DataSet> m_ds;
    DataSetModel *m_model = nullptr;
    QHash<QString, Footer> m_footers;             // lower-case field
    mutable QHash<QString, double> m_footerValues;
    mutable bool m_footerDirty = true;
    QStringList m_sortable;
    QString m_sortField;
    SortMarker m_sortMarker = SortMarker::None;
    bool m_syncing = false;
    bool m_editFailed = false;   // a cell's text was refused since commitEditor began
    QHash<QString, Choices> m_choices;   // lower-case field
    QHash<QString, QString> m_groups;    // lower-case field -> the title over it
    friend class GroupHeader;
    QList<QMetaObject::Connection> m_dsConnections;
};
