#pragma once
#include <QHash>
#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The user editor's check tree over the visible part of Privilege: the root 所有权限 (id -1) and
// below it every privilege shown (IsVisible = 1) under a shown parent, by PRIVILEGE_ORDER. Ticks
// cascade: a node ticked or unticked does the same to everything below it, and a node with
// children in the tree shows ticked, partly ticked or unticked by them.
class TPrivilegeTreeUtils {
public:
    TPrivilegeTreeUtils(QTreeWidget *tree, int userId);

    // Builds the tree (TPrivilegeTreeFill) and ticks the user's privileges.
    void StartPrivilegeFill();
    // Unticks everything, then ticks each stored privilege that is a leaf of the tree as shown
    // (a shown node whose children are all invisible is a leaf); the nodes above follow.
    void LoadUserPrivileges();
    // Inside the caller's transaction: the user's rows of unticked nodes go, ticked and partly
    // ticked nodes get a row when they have none. Privileges the tree does not show are not touched.
    void SaveUserPrivileges(int userId) const;

    static int privilegeId(const QTreeWidgetItem *node);
    // Every node below the root, depth first.
    QList<QTreeWidgetItem *> nodes() const;

private:
    QTreeWidget *m_tree;
    int m_userId;
};

// Fills the tree from the visible rows of Privilege, depth first. Runs to the end before the
// editor takes input.
class TPrivilegeTreeFill {
public:
    explicit TPrivilegeTreeFill(QTreeWidget *tree) : m_tree(tree) {}
    void Execute();
    void FillPrivilegeChildren(QTreeWidgetItem *node);

private:
    struct Row {
        int id;
        QString name;
    };
    QTreeWidget *m_tree;
    QHash<int, QList<Row>> m_children;   // parent id (-1 for the top level) -> rows in order
};
