#pragma once
// A category tree kept in a self-referencing table (id, parent id, name, YeZi), shown in a
// one-column QTreeWidget below a root node that is not stored (id 0). TTreeFill loads it,
// TTreeUtils adds, renames and deletes categories, deleting with a category the rows of a
// child table that hang below it. Neither shows a message: the window owns its texts.
#include "data/Sql.h"
#include <QMetaObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// The description of a tree; CodeField and the folder and leaf images serve only the file trees
// (FileManageTreeUtils), PositionField nobody.
struct TTreeFieldPack {
    QString IdField, ParentField, NameField, CodeField, PositionField, RootCaption;
    int NodeImageIndex = 0, NodeSelectedIndex = 0, RootImageIndex = 0, RootSelectedIndex = 0,
        FolderImageIndex = 0, FolderSelectedIndex = 0, LeafImageIndex = 0, LeafSelectedIndex = 0;
};

// The child table whose rows go with a deleted category; both empty: no child table.
struct TChildTablePack {
    QString ChildTable, ChildKeyField;
};

// What each node carries: the category id (0 for the root), its stored name and the row's YeZi.
struct TNodeData {
    int Id = 0;
    QString Name;
    int YeZi = 0;
};

// Item data roles of a node. The image indexes refer to the window's image list; when the view
// has the property TreeImageListProperty (a QList<QIcon>), nodes also get those icons.
namespace TreeRole {
enum : int {
    Id = Qt::UserRole + 1,
    Name,
    YeZi,
    ImageIndex,
    SelectedIndex,
    Code,   // the file trees' code column
};
}
// The category trees of the registers (with YeZi), or the file trees (a code column, no YeZi,
// folder and leaf images).
enum class TreeVariant { Categories, Files };
inline constexpr const char *TreeImageListProperty = "imageList";

// The node data of a node; the default (id 0, no name) for none.
TNodeData NodeData(const QTreeWidgetItem *node);

// Fills the view at once: clears it, adds the root with RootCaption and below it every category
// reachable from the root, depth first, siblings in the order the database returns them. The
// whole table is read by one SELECT. Rows whose parent is not reached from the root, rows with
// id 0 and parent cycles are not loaded. Throws DbError when the table cannot be read (the view
// is then left as it was) and std::invalid_argument for unknown table or column names.
class TTreeFill {
public:
    TTreeFill(QTreeWidget *view, const TTreeFieldPack &pack, const QString &table, QSqlDatabase db = Db::main());

    int LoadedCount() const { return m_loaded; }   // categories loaded (the root not counted)
    TNodeData RootData() const { return m_rootData; }

protected:
    friend class TTreeUtils;   // fills with its own variant
    TTreeFill(QTreeWidget *view, const TTreeFieldPack &pack, const QString &table, QSqlDatabase db, TreeVariant variant);

private:
    void FillRootNode();

    QTreeWidget *m_view;
    QString m_table;
    TTreeFieldPack m_pack;
    QSqlDatabase m_db;
    TNodeData m_rootData;
    int m_loaded = 0;
    TreeVariant m_variant = TreeVariant::Categories;
};

// Adds, renames and deletes categories, keeping view and table in step. Table and column names
// are checked against the schema once, here (std::invalid_argument when unknown).
//
// Label edits: Add* select the new node and begin editing its label (QTreeWidget::editItem).
// When the user commits an edit whose text differs from the node's stored name, OnNodeEdited is
// called with the node and the new text; the window checks it and calls RenameCatalogNode. While
// OnNodeEdited is unset the text goes to RenameCatalogNode directly. Changes these classes make
// themselves never call it; the window changes captions only through RenameCatalogNode. The
// root's label cannot be edited.
class TTreeUtils {
public:
    TTreeUtils(QTreeWidget *view, const TChildTablePack &child, const TTreeFieldPack &pack, const QString &table,
               QSqlDatabase db = Db::main());
    virtual ~TTreeUtils();
    TTreeUtils(const TTreeUtils &) = delete;
    TTreeUtils &operator=(const TTreeUtils &) = delete;

    // Fills the whole view anew (TTreeFill over the same view, pack, table and connection).
    void FillCatalogTree();
    // Selects the node with the id (root included) and returns it; nullptr when no node has it,
    // the selection then stays as it was.
    static QTreeWidgetItem *SelectNodeById(QTreeWidget *view, int id);
    // The view's context menu: the node under the mouse is selected (and listed) before the
    // menu opens over it.
    static void PopupMenuOnNode(QTreeWidget *view, QMenu *menu);
    // Insert a category beside / below the node (the selected node when none, the root when
    // nothing is selected). The id is one above the highest of the loaded nodes and of the table,
    // taken inside the inserting transaction; the parent is 0 below the root. On success the new
    // node is selected and its label editing begins; on failure the view is unchanged, the
    // statement goes to the daily log and Message() holds the error.
    bool AddCatalogSibling(const QString &name, QTreeWidgetItem *node = nullptr);
    bool AddCatalogChild(const QString &name, QTreeWidgetItem *node = nullptr);
    // Stores the name (cut to the column's length); the caption follows only on success, after
    // a failure (the category deleted meanwhile included) the caption shows the stored name again
    // and Message() tells why.
    void RenameCatalogNode(const QString &name, QTreeWidgetItem *node);
    // Deletes the category, every category below it in the table (shown or not), deepest first,
    // and their child-table rows, in one transaction: all or nothing. On success the node leaves
    // the view; on failure nothing is deleted, the view is unchanged, the failed statement goes to
    // the daily log and Message() holds the error. Throws std::runtime_error("禁止删除根节点！")
    // for the root.
    bool DeleteCatalogNode(QTreeWidgetItem *node);
    // Whether a delete keeps a category that still holds child-table rows (itself or below it):
    // checked inside the delete's transaction, so a row filed meanwhile stops it. Off by default.
    void SetKeepFiled(bool on) { m_keepFiled = on; }
    // The last delete was stopped because rows are filed under the category.
    bool RefusedFiled() const { return m_refusedFiled; }
    // The highest id among the view's nodes (0 with the root alone).
    int MaxNodeId() const;
    // "执行成功！" or the text of the last error.
    QString Message() const { return m_message; }
    QTreeWidget *TreeView() const { return m_view; }
    // The text of the last statement built (without values).
    QString LastSql() const { return m_lastSql; }

    std::function<void(QTreeWidgetItem *node, const QString &text)> OnNodeEdited;

protected:
    TTreeUtils(QTreeWidget *view, const TChildTablePack &child, const TTreeFieldPack &pack, const QString &table,
               QSqlDatabase db, TreeVariant variant);
    // The steps of the file trees: the code column written beside the name.
    bool addNode(const QString &name, const QString &code, QTreeWidgetItem *node, bool asChild);
    void renameNode(const QString &name, const QString &code, QTreeWidgetItem *node);
    // Runs one statement with bound values; false (logged, message set) when the database refuses.
    bool ExecTreeSql(const QString &text, const SqlParams &params, QString *message);
    // Steps of a delete; they run inside the transaction of DeleteCatalogSubtree.
    bool DeleteCatalogSubtree(int id);
    bool DeleteCatalogRows(int id);

private:
    void failed(const DbError &e);
    void lockTable();
    void onItemChanged(QTreeWidgetItem *item, int column);
    QVariant childKey(int id) const;

    QTreeWidget *m_view;
    QSqlDatabase m_db;
    QString m_table, m_idField, m_parentField, m_nameField, m_rootCaption;
    QString m_childTable, m_childKeyField;
    TTreeFieldPack m_pack;
    TreeVariant m_variant = TreeVariant::Categories;
    int m_codeLength = 0;
    // Runs every data-changing statement. Kept, not made per statement: a statement that failed
    // inside a transaction is freed only after the rollback.
    Sql m_query;
    QString m_lastSql;
    QString m_message;
    int m_rowsAffected = -1;       // of the last statement ExecTreeSql ran
    int m_nameLength = 0;          // characters, 0 = unlimited
    bool m_childKeyIsText = false;
    bool m_settingText = false;
    bool m_keepFiled = false;
    bool m_refusedFiled = false;
    QMetaObject::Connection m_editConnection;
};
