#pragma once
#include "data/Sql.h"
#include <QPersistentModelIndex>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QFrame;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// A drop-down box whose list is a tree: rows of (key, parent key, text) from one query,
// assembled in memory. Every node can be chosen, parents too. A row whose parent is not in the
// list (0 or NULL for the top level, or a parent that is gone) is shown at the top; a ring of
// rows that name each other as parents is broken at the row where the walk met it again, so a
// damaged table never hangs the box or hides its rows.
class TreeLookupCombo : public QWidget {
    Q_OBJECT
public:
    struct Node {
        QVariant id;
        QVariant parentId;
        QString text;
    };
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit TreeLookupCombo(QWidget *parent = nullptr);
    ~TreeLookupCombo() override;

    // The list from a query: first column the key, second the parent key, third the text shown,
    // in the order the children are to appear. The current key is kept when it is still listed.
    void load(const QString &sql, const SqlParams &params = {}, QSqlDatabase db = Db::main());
    void setNodes(const QVector<Node> &nodes);

    int count() const;                 // nodes listed
    QVariant firstId() const;          // the key of the first row given; invalid when empty
    QVariant currentId() const;        // invalid when nothing is chosen
    QString currentText() const;
    // Chooses the node with this key; an invalid or null key, or one not listed, clears the box
    // (false for a key not listed). No activated() signal.
    bool setCurrentId(const QVariant &id);
    // The key of the node's parent in the tree as shown (invalid at the top or when not listed).
    QVariant shownParentId(const QVariant &id) const;

    void setDropDownRows(int rows) { m_rows = rows; }
    void setDropDownWidth(int width) { m_width = width; }
    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    QTreeView *popupView() const { return m_view; }
    QStandardItemModel *model() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose a node (click or Enter in the list, arrow keys on the closed box).
    void activated(const QVariant &id);
    void currentIdChanged(const QVariant &id);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QStandardItem *itemOf(const QVariant &id) const;
    void choose(const QModelIndex &index, bool byUser);
    QModelIndex step(const QModelIndex &from, int delta) const;   // tree order, as shown expanded

    QStandardItemModel *m_model;
    QFrame *m_popup;
    QTreeView *m_view;
    QPersistentModelIndex m_current;
    QVariant m_firstId;
    int m_rows = 20;
    int m_width = 300;
};
