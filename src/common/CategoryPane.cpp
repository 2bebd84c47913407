/*
 * Shows a catalogue tree with its popup menu and carries out the adding, deleting and renaming of
 * categories. fill() takes the setup, creates the tree helper that does the work on the table,
 * fills the tree and chooses the first node. From then on a change of node is offered to the host
 * through the selected callback, and a refusal puts the old node back. The host announces its
 * rights through setRights(), and the commands test them again themselves. Successful changes are
 * passed on through categoriesChanged.
 */
#include "common/CategoryPane.h"
#include "common/FileManageTreeUtils.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

CategoryPane::CategoryPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_Catalog"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("RzTv_Catalog"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // Clicks and keys do not open the name editor by themselves; renameCategory() opens it
    // explicitly after checking the right and the node.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(m_tree);

    m_menu = new QMenu(m_tree);
    m_menu->setObjectName(QStringLiteral("PopupMenu_Catalog"));
    // The objectName is the key by which action() finds an entry later. fill() and updateMenu()
    // use the result without a null test, so the names must agree.
    auto add = [this](const char *name, const QString &text) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction *sibling = add("N_AddCatalog", QStringLiteral("添加分类(&A)"));
    QAction *child = add("N_AddSubCatalog", QStringLiteral("添加子分类(&S)"));
    add("N_InsertCatalog", QString())->setVisible(false);
    m_menu->addSeparator();
    QAction *del = add("N_DeleteCatalog", QStringLiteral("删除分类(&D)"));
    QAction *rename = add("N_RenameCatalog", QStringLiteral("重命名分类"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    // Together with adding the action to the tree, this lets F2 work while the tree or a child of
    // it has the focus, even with the menu closed, and keeps it from acting elsewhere in the
    // window.
    rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_tree->addAction(rename);
    connect(sibling, &QAction::triggered, this, [this] { guard(this, [&] { addCategory(false); }); });
    connect(child, &QAction::triggered, this, [this] { guard(this, [&] { addCategory(true); }); });
    connect(del, &QAction::triggered, this, [this] { guard(this, [&] { deleteCategory(); }); });
    connect(rename, &QAction::triggered, this, [this] { guard(this, [&] { renameCategory(); }); });
    // Refreshed each time the menu opens, because mayDeleteCurrent can change its answer while the
    // same node stays current.
    connect(m_menu, &QMenu::aboutToShow, this, &CategoryPane::updateMenu);
    TTreeUtils::PopupMenuOnNode(m_tree, m_menu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CategoryPane::onCurrentChanged);
    updateMenu();   // nothing may change before the right is given
}

// The tree is a child widget and is destroyed by the QWidget base, after the members of this
// class. A late currentItemChanged would otherwise reach callbacks and a helper that no longer
// exist.
CategoryPane::~CategoryPane()
{
    // The tree goes after this part of the pane: what it says on the way out reaches nobody.
    m_tree->disconnect(this);
}

QAction *CategoryPane::action(const QString &objectName) const
{
    for (QAction *a : m_menu->actions())
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

QTreeWidgetItem *CategoryPane::currentNode() const
{
    return m_tree->currentItem();
}

// Can be called again with another setup: the helper is replaced and the tree filled anew. The
// helper must exist before the edit callback is set and the tree is filled.
void CategoryPane::fill(const Setup &setup, int selectId)
{
    m_setup = setup;
    const QPair<const char *, QString> texts[] = {{"N_AddCatalog", setup.addText}, {"N_AddSubCatalog", setup.addChildText},
                                                   {"N_DeleteCatalog", setup.deleteText}, {"N_RenameCatalog", setup.renameText},
                                                   {"N_InsertCatalog", setup.insertText}};
    for (const auto &[name, text] : texts) {
        QAction *a = action(QString::fromLatin1(name));
        a->setText(text);
        // An empty text in the setup removes the entry from the menu; whether a visible entry is
        // enabled is decided in updateMenu().
        a->setVisible(!text.isEmpty());
    }
    if (setup.fileTree)
        m_utils = std::make_unique<TFileManageTreeUtils>(m_tree, setup.child, setup.fields, setup.table);
    else
        m_utils = std::make_unique<TTreeUtils>(m_tree, setup.child, setup.fields, setup.table);
    m_utils->SetKeepFiled(!setup.filedText.isEmpty());
    m_utils->OnNodeEdited = [this](QTreeWidgetItem *node, const QString &text) { onNodeEdited(node, text); };
    {
        // The host hears once, of the node finally chosen.
        QSignalBlocker block(m_tree);
        m_utils->FillCatalogTree();
        m_tree->expandAll();
        QTreeWidgetItem *target = selectId >= 0 ? TTreeUtils::SelectNodeById(m_tree, selectId) : nullptr;
        if (!target) {
            QTreeWidgetItem *root = m_tree->topLevelItem(0);
            // Without a wanted node, or when it is not found, the first category below the root is
            // taken, else the root itself. In an empty tree the target is null and there is no
            // current node.
            target = root && root->childCount() > 0 ? root->child(0) : root;
            m_tree->setCurrentItem(target);
        }
    }
    // The signals were blocked above, so the host is told here by hand. Its answer is ignored, as
    // there is no earlier node to go back to; a null node is not reported.
    report(m_tree->currentItem());
    updateMenu();
}

// Gives the node's own id first and then its descendants, depth first. For category 3 with
// children 5 and 6, where 5 holds 8, the result is 3, 5, 8, 6. A null node gives an empty list.
QList<int> CategoryPane::collectIds(const QTreeWidgetItem *node)
{
    QList<int> ids;
    if (!node)
        return ids;
    std::function<void(const QTreeWidgetItem *)> walk = [&](const QTreeWidgetItem *n) {
        ids << NodeData(n).Id;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    walk(node);
    return ids;
}

bool CategoryPane::selectCategoryForNewRecord()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (node && node->parent())
        return true;
    // A current node that gets this far has no parent, so it is itself a root. With no current
    // node the first top-level one is used.
    QTreeWidgetItem *root = node ? node : m_tree->topLevelItem(0);
    if (!root || root->childCount() == 0) {
        tell(m_setup.noCategoryMessage, m_setup.noCategoryText);
        return false;
    }
    // The change of node runs onCurrentChanged() before this call returns, so the host has already
    // accepted or refused when the next line looks.
    m_tree->setCurrentItem(root->child(0));
    return m_tree->currentItem() == root->child(0);   // a refused selection stays on the root
}

void CategoryPane::tell(Setup::Message kind, const QString &text)
{
    if (kind == Setup::Message::Info)
        ShowInfo(text);
    else
        ShowMessageForm(1, text);
}

void CategoryPane::setRights(const Rights &rights)
{
    m_rights = rights;
    updateMenu();
}

void CategoryPane::report(QTreeWidgetItem *node)
{
    if (node && selected)
        selected(node);
}

void CategoryPane::onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // There is no node when the tree is emptied and no helper before the first fill(); in neither
    // case is the host asked.
    if (!current || !m_utils)
        return;
    // A host that has set no callback counts as having accepted.
    const bool taken = !selected || selected(current);
    if (!taken && previous) {
        // The host could not follow (unsaved input refused): the selection stays too.
        QSignalBlocker block(m_tree);
        // The signals are blocked so that going back does not offer the previous node to the host
        // as a new choice.
        m_tree->setCurrentItem(previous);
    }
    updateMenu();
}

void CategoryPane::updateMenu()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    const bool belowRoot = node && node->parent();
    action(QStringLiteral("N_AddCatalog"))->setEnabled(m_rights.add);
    action(QStringLiteral("N_AddSubCatalog"))->setEnabled(m_rights.addChild);
    // Deleting needs the right, a node below the root and the host's consent; a host without
    // mayDeleteCurrent consents. deleteCategory() repeats these tests, since the state may have
    // changed since the menu was refreshed.
    action(QStringLiteral("N_DeleteCatalog"))->setEnabled(m_rights.remove && belowRoot && (!mayDeleteCurrent || mayDeleteCurrent()));
    action(QStringLiteral("N_RenameCatalog"))->setEnabled(m_rights.rename && belowRoot);
    action(QStringLiteral("N_InsertCatalog"))->setEnabled(m_rights.insert && belowRoot);
}

void CategoryPane::addCategory(bool asChild)
{
    if (!(asChild ? m_rights.addChild : m_rights.add) || !m_utils)
        return;
    QTreeWidgetItem *node = m_tree->currentItem();
    const QString name = m_setup.newName;
    const bool ok = asChild ? m_utils->AddCatalogChild(name, node) : m_utils->AddCatalogSibling(name, node);
    // On failure the helper's message is shown and the host hears nothing, so categoriesChanged
    // stands only for a category that was really added.
    if (!ok) {
        ShowError(m_utils->Message());
        return;
    }
    if (categoriesChanged)
        categoriesChanged();
}

void CategoryPane::deleteCategory()
{
    if (!m_rights.remove || !m_utils)
        return;
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    if (!node->parent()) {
        ShowWarning(QStringLiteral("不能删除根目录！"));
        return;
    }
    // Only a category that lists nothing goes (what is filed under it would go with it).
    if (mayDeleteCurrent && !mayDeleteCurrent())
        return;
    if (!AskOkCancel(QStringLiteral("警告：") + node->text(0) + QStringLiteral(" 目录下的所有记录将被删除！")))
        return;
    // Two kinds of failure are told apart: records found in a category that must be kept give the
    // setup's warning and a new report to the host, and the rest show the helper's message. In
    // both cases categoriesChanged is not called.
    if (!m_utils->DeleteCatalogNode(node)) {
        if (m_utils->RefusedFiled()) {
            // Filed meanwhile: the list shows what holds the category now.
            ShowWarning(m_setup.filedText);
            report(node);
            updateMenu();
            return;
        }
        ShowError(m_utils->Message());
        return;
    }
    if (categoriesChanged)
        categoriesChanged();
    updateMenu();
}

void CategoryPane::renameCategory()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!m_rights.rename || !node || !node->parent())
        return;
    // Only opens the editor. The name typed comes back through OnNodeEdited to onNodeEdited(),
    // which does the checking and storing.
    m_tree->editItem(node, 0);
}

void CategoryPane::onNodeEdited(QTreeWidgetItem *node, const QString &text)
{
    // Puts the stored name back into the caption, which may already show the text that was typed.
    const auto refuse = [node] { node->setText(0, NodeData(node).Name); };
    if (!m_rights.rename || !node->parent()) {
        refuse();
        return;
    }
    // A name of blanks only counts as empty, unless the setup permits empty names. The caption is
    // restored before the message, so the old name is visible behind it.
    if (text.trimmed().isEmpty() && !m_setup.emptyNames) {
        refuse();
        tell(m_setup.emptyNameMessage, QStringLiteral("不能为空、请重新输入！"));
        return;
    }
    guard(this, [&] {
        m_utils->RenameCatalogNode(text, node);
        if (categoriesChanged)
            categoriesChanged();
        // Success is recognised only by this exact text from the helper, so a change of its
        // wording would make successful renames appear as errors. The host has been told by then,
        // whatever the result.
        if (m_utils->Message() != QStringLiteral("执行成功！"))
            ShowError(m_utils->Message());   // the caption shows the stored name again
    });
}
