#include "admin/PrivilegeTreeUtils.h"
#include "data/Sql.h"
#include <QSet>
#include <functional>
#include <QTreeWidget>

namespace {
constexpr int IdRole = Qt::UserRole;
constexpr int RootId = -1;
}

TPrivilegeTreeUtils::TPrivilegeTreeUtils(QTreeWidget *tree, int userId) : m_tree(tree), m_userId(userId) {}

void TPrivilegeTreeUtils::StartPrivilegeFill()
{
    TPrivilegeTreeFill fill(m_tree);
    fill.Execute();
    LoadUserPrivileges();
}

int TPrivilegeTreeUtils::privilegeId(const QTreeWidgetItem *node)
{
    return node->data(0, IdRole).toInt();
}

QList<QTreeWidgetItem *> TPrivilegeTreeUtils::nodes() const
{
    QList<QTreeWidgetItem *> out;
    if (m_tree->topLevelItemCount() == 0)
        return out;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        for (int i = 0; i < n->childCount(); ++i) {
            out << n->child(i);
            walk(n->child(i));
        }
    };
    walk(m_tree->topLevelItem(0));
    return out;
}

void TPrivilegeTreeUtils::LoadUserPrivileges()
{
    if (m_tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    root->setCheckState(0, Qt::Unchecked);   // cascades to every node
    QSet<int> held;
    Sql q;
    q.exec(QStringLiteral("SELECT PRIVILEGE_ID FROM Staff_Privilege WHERE PARTY_ROLE_ID = :PARTY_ROLE_ID ORDER BY PRIVILEGE_ID"),
           {{QStringLiteral(":PARTY_ROLE_ID"), m_userId}});
    while (q.next())
        held.insert(q.value(0).toInt());
    // Leaves by the tree as shown: a node whose children are all invisible is ticked by its own
    // row, else 确定 would drop a grant nobody took away. A node with shown children follows them.
    for (QTreeWidgetItem *n : nodes())
        if (n->childCount() == 0 && held.contains(privilegeId(n)))
            n->setCheckState(0, Qt::Checked);
}

void TPrivilegeTreeUtils::SaveUserPrivileges(int userId) const
{
    QSet<int> stored;
    Sql q;
    q.exec(QStringLiteral("SELECT PRIVILEGE_ID FROM Staff_Privilege WHERE PARTY_ROLE_ID = :PARTY_ROLE_ID"),
           {{QStringLiteral(":PARTY_ROLE_ID"), userId}});
    while (q.next())
        stored.insert(q.value(0).toInt());
    for (QTreeWidgetItem *n : nodes()) {
        const int id = privilegeId(n);
        const SqlParams p = {{QStringLiteral(":PARTY_ROLE_ID"), userId}, {QStringLiteral(":PRIVILEGE_ID"), id}};
        // A partly ticked parent is granted too, so the menu above a granted item is enabled.
        const bool granted = n->checkState(0) != Qt::Unchecked;
        if (!granted && stored.contains(id))
            Sql::execute(QStringLiteral("DELETE FROM Staff_Privilege WHERE PARTY_ROLE_ID = :PARTY_ROLE_ID "
                                        "AND PRIVILEGE_ID = :PRIVILEGE_ID"),
                         p);
        else if (granted && !stored.contains(id))
            Sql::execute(QStringLiteral("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) "
                                        "VALUES (:PARTY_ROLE_ID, :PRIVILEGE_ID)"),
                         p);
    }
}

void TPrivilegeTreeFill::Execute()
{
    m_tree->clear();
    m_children.clear();
    Sql q;
    q.exec(QStringLiteral("SELECT Privilege_Id, Parent_Privilegeid, Privilege_Name FROM Privilege WHERE IsVisible = 1 "
                          "ORDER BY PRIVILEGE_ORDER, Privilege_Id"));
    while (q.next()) {
        const int parent = q.value(1).isNull() ? RootId : q.value(1).toInt();
        m_children[parent].append(Row{q.value(0).toInt(), q.value(2).toString()});
    }
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("所有权限")});
    root->setData(0, IdRole, RootId);
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    FillPrivilegeChildren(root);
    m_tree->expandAll();
}

void TPrivilegeTreeFill::FillPrivilegeChildren(QTreeWidgetItem *node)
{
    // Each privilege has one parent, so the walk from the top level meets every node once.
    for (const Row &r : m_children.value(TPrivilegeTreeUtils::privilegeId(node))) {
        auto *child = new QTreeWidgetItem(node, {r.name});
        child->setData(0, IdRole, r.id);
        child->setFlags(child->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        child->setCheckState(0, Qt::Unchecked);
        FillPrivilegeChildren(child);
    }
}
