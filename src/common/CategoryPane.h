#pragma once
#include "common/TreeUtils.h"
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// A register's category tree as one widget: the tree RzTv_Catalog over a category table with its
// TTreeUtils, the context menu PopupMenu_Catalog ("添加分类(&A)" N_AddCatalog, "添加子分类(&S)"
// N_AddSubCatalog, "删除分类(&D)" N_DeleteCatalog, "重命名分类" N_RenameCatalog on F2), a right
// click selecting the node first, and its rules: the root is never deleted or renamed, each change
// needs its right, a deleted category must list nothing (the host's rule), an empty name is
// refused unless the setup allows it. The setup may give the items other texts or leave some out.
// The host hears of selections (and may refuse them) and of changed categories.
class CategoryPane : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        TTreeFieldPack fields;
        TChildTablePack child;
        QString table;
        QString noCategoryText;   // a new record asked for while the root has no child
        // The menu's texts; an empty text leaves the item out.
        QString addText = QStringLiteral("添加分类(&A)");
        QString addChildText = QStringLiteral("添加子分类(&S)");
        QString deleteText = QStringLiteral("删除分类(&D)");
        QString renameText = QStringLiteral("重命名分类");
        QString insertText;       // "插入分类(&I)" N_InsertCatalog, which changes nothing; empty: none
        // How the two refusals are told: the message form "信息：" or the information box.
        enum class Message { Form, Info };
        Message emptyNameMessage = Message::Form, noCategoryMessage = Message::Form;
        QString newName = QStringLiteral("新添分类");
        bool emptyNames = false;  // a category may be renamed to nothing
        bool fileTree = false;    // a catalogue of files: TFileManageTreeUtils (code column, no YeZi)
        // A category holding child rows (itself or below) is kept, checked again inside the
        // delete: when one was filed meanwhile this warning is shown and the node listed again.
        // Empty: a category goes with what is filed under it.
        QString filedText;
    };
    // What the user may change, item by item.
    struct Rights {
        bool add = false, addChild = false, remove = false, rename = false;
        bool insert = false;   // the inert item, below the root
    };

    explicit CategoryPane(QWidget *parent = nullptr);
    ~CategoryPane() override;

    // Fills the tree, fully expanded, and selects the node with `selectId` when it is not
    // negative and exists, otherwise the root's first child (the root when it has none). The
    // selection is reported once, for the node finally chosen.
    void fill(const Setup &setup, int selectId = -1);

    QTreeWidget *tree() const { return m_tree; }
    TTreeUtils *treeUtils() const { return m_utils.get(); }
    QAction *action(const QString &objectName) const;
    QTreeWidgetItem *currentNode() const;

    // The node's id followed by the ids of all nodes below it, depth first.
    static QList<int> collectIds(const QTreeWidgetItem *node);

    // On the root, selects its first child for a new record; false (with the message when the
    // root has no child) when no category can take it.
    bool selectCategoryForNewRecord();

    void setMayEdit(bool on) { setRights({on, on, on, on}); }
    void setRights(const Rights &rights);
    bool mayEdit() const { return m_rights.add || m_rights.addChild || m_rights.remove || m_rights.rename; }

    // The host's side. selected: the list follows the node; false keeps the previous node.
    std::function<bool(QTreeWidgetItem *node)> selected;
    // May the current category go (nothing filed under it is listed)?
    std::function<bool()> mayDeleteCurrent;
    // Categories were added, deleted or renamed.
    std::function<void()> categoriesChanged;

    void addCategory(bool asChild);
    void deleteCategory();
    void renameCategory();
    void updateMenu();

private:
    void onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onNodeEdited(QTreeWidgetItem *node, const QString &text);
    void report(QTreeWidgetItem *node);
    static void tell(Setup::Message kind, const QString &text);

    QTreeWidget *m_tree = nullptr;
    QMenu *m_menu = nullptr;
    std::unique_ptr<TTreeUtils> m_utils;
    Setup m_setup;
    Rights m_rights;
};
