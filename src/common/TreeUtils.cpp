/*
 * Loads a category or file table into a QTreeWidget and keeps both in step while the user adds,
 * renames and deletes nodes. TTreeFill reads the table and builds all items in its constructor;
 * TTreeUtils writes a change to the database first and adds or removes items only once that
 * succeeded. A label the user edits comes back through itemChanged, so m_settingText is raised
 * while the code changes captions itself. After an operation m_message holds the text for the user
 * and m_lastSql the statement for the log.
 */
#include "common/TreeUtils.h"
#include "common/Sys_Functions.h"
#include "data/CategoryQueries.h"
#include "data/DataSet.h"
#include "data/KeyNumbering.h"
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <stdexcept>

namespace {

const QString Succeeded = QStringLiteral("执行成功！");
const QString YeZiField = QStringLiteral("YeZi");

// Table and column names cannot be bound as parameters and are joined into the SQL as text, so
// they pass through Db::requireKnown before any statement is built. The fourth column depends on
// the variant: a file tree must name its code column, a category tree needs YeZi, which the fill
// selects.
void requirePack(const TTreeFieldPack &pack, const QString &table, QSqlDatabase db, TreeVariant variant)
{
    if (pack.IdField.isEmpty() || pack.ParentField.isEmpty() || pack.NameField.isEmpty())
        throw std::invalid_argument("tree: id, parent and name columns must be given");
    Db::requireKnown(table, pack.IdField, db);
    Db::requireKnown(table, pack.ParentField, db);
    Db::requireKnown(table, pack.NameField, db);
    if (variant == TreeVariant::Files) {
        if (pack.CodeField.isEmpty())
            throw std::invalid_argument("file tree: the code column must be given");
        Db::requireKnown(table, pack.CodeField, db);
    } else {
        Db::requireKnown(table, YeZiField, db);
    }
}

// The window's image list, when the view carries one.
QIcon treeIcon(const QTreeWidget *view, int image, int selected)
{
    const QVariant v = view->property(TreeImageListProperty);
    if (!v.isValid() || !v.canConvert<QList<QIcon>>())
        return {};
    const QList<QIcon> list = v.value<QList<QIcon>>();
    // An index outside the list, such as -1, gives a null icon, and setImages then leaves the
    // item's icon as it is.
    if (image < 0 || image >= list.size())
        return {};
    QIcon icon = list.at(image);
    // With image 2 and selected 3, picture 3 is added to a copy of icon 2 for the Selected mode,
    // so Qt swaps the pictures itself. A selected index outside the list just leaves icon 2 in
    // both states.
    if (selected != image && selected >= 0 && selected < list.size()) {
        const QIcon &s = list.at(selected);
        for (const QSize &size : s.availableSizes())
            icon.addPixmap(s.pixmap(size), QIcon::Selected);
    }
    return icon;
}

void setImages(QTreeWidgetItem *item, int image, int selected, const QIcon &icon)
{
    // The indexes are stored even when there is no icon, so the roles still tell which pictures
    // the node has in a view without an image list.
    item->setData(0, TreeRole::ImageIndex, image);
    item->setData(0, TreeRole::SelectedIndex, selected);
    if (!icon.isNull())
        item->setIcon(0, icon);
}

// A file tree's node has a code (empty until a rename sets it) and no leaf flag.
void setNode(QTreeWidgetItem *item, const TNodeData &d, int image, int selected, const QIcon &icon, bool editable,
             TreeVariant variant = TreeVariant::Categories)
{
    item->setText(0, d.Name);
    item->setData(0, TreeRole::Id, d.Id);
    // The caption is kept twice: as the visible text and in this role. onItemChanged recognises a
    // user's edit by the two being different, so both must be set together.
    item->setData(0, TreeRole::Name, d.Name);
    if (variant == TreeVariant::Files)
        item->setData(0, TreeRole::Code, QString());
    else
        item->setData(0, TreeRole::YeZi, d.YeZi);
    setImages(item, image, selected, icon);
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
}

// A file tree's category shows the folder images once it has a child; the root keeps its own.
void becomeFolder(QTreeWidgetItem *parent, const TTreeFieldPack &pack, const QIcon &folderIcon)
{
    if (parent && parent->parent())
        setImages(parent, pack.FolderImageIndex, pack.FolderSelectedIndex, folderIcon);
}

// An empty text is stored as empty text, not as NULL.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// The windows show the message: the database's own text goes to the log beside the statement.
QString errorText(const DbError &e)
{
    WriteDailyLogQuietly(e.detail());
    return e.userMessage();
}

}

TNodeData NodeData(const QTreeWidgetItem *node)
{
    // A null node gives a default TNodeData. A role that was never set reads as 0 or empty text,
    // so a file tree's node reports YeZi 0.
    TNodeData d;
    if (!node)
        return d;
    d.Id = node->data(0, TreeRole::Id).toInt();
    d.Name = node->data(0, TreeRole::Name).toString();
    d.YeZi = node->data(0, TreeRole::YeZi).toInt();
    return d;
}

// ---- TTreeFill

TTreeFill::TTreeFill(QTreeWidget *view, const TTreeFieldPack &pack, const QString &table, QSqlDatabase db)
    : TTreeFill(view, pack, table, db, TreeVariant::Categories)
{
}

TTreeFill::TTreeFill(QTreeWidget *view, const TTreeFieldPack &pack, const QString &table, QSqlDatabase db,
                     TreeVariant variant)
    : m_view(view), m_table(table), m_pack(pack), m_db(db), m_variant(variant)
{
    if (!m_view)
        throw std::invalid_argument("tree: no view");
    requirePack(m_pack, m_table, m_db, m_variant);
    // Id 0 stands for the root, which has no row: rows whose parent column holds 0 hang directly
    // below it, and addNode stores 0 as the parent of a top category.
    m_rootData.Id = 0;
    m_rootData.Name = m_pack.RootCaption;
    m_rootData.YeZi = 0;
    FillRootNode();
}

// Works in two passes: all rows are read into a flat list with an index by parent id, then the
// tree is walked down from the root. A row may therefore come before its parent in the result, and
// a row whose parents do not lead up to 0 is never reached and not shown.
void TTreeFill::FillRootNode()
{
    struct Row {
        int id;
        QString name;
        int yeZi;
    };
    QVector<Row> rows;
    QHash<int, QVector<int>> kids;   // parent id -> rows, in the database's order
    const bool files = m_variant == TreeVariant::Files;
    {
        Sql q(m_db);
        q.setForwardOnly(true);
        // The file trees read id and name only (their tables have no YeZi).
        q.exec(QStringLiteral("SELECT ") + m_pack.IdField + QStringLiteral(", ") + m_pack.ParentField
               + QStringLiteral(", ") + m_pack.NameField + (files ? QString() : QStringLiteral(", ") + YeZiField)
               + QStringLiteral(" FROM ") + m_table);
        while (q.next()) {
            const QVariant parent = q.value(1);
            const int id = q.value(0).toInt();
            if (parent.isNull() || id == 0)   // id 0 is the root's; a NULL parent is nobody's child
                continue;
            // The size before the append is the index the row is about to get. Rows (id 1, parent
            // 0), (id 2, parent 1), (id 3, parent 0) give kids 0 -> {0, 2} and 1 -> {1}.
            kids[parent.toInt()].append(int(rows.size()));
            rows.append({id, q.value(2).toString(), files ? 0 : q.value(3).toInt()});
        }
    }

    const QIcon rootIcon = treeIcon(m_view, m_pack.RootImageIndex, m_pack.RootSelectedIndex);
    // In a file tree nodes start with the leaf images and change to the folder images when their
    // first child is attached; in a category tree they have the same images at every depth.
    const int nodeImage = files ? m_pack.LeafImageIndex : m_pack.NodeImageIndex;
    const int nodeSelected = files ? m_pack.LeafSelectedIndex : m_pack.NodeSelectedIndex;
    const QIcon nodeIcon = treeIcon(m_view, nodeImage, nodeSelected);
    const QIcon folderIcon = files ? treeIcon(m_view, m_pack.FolderImageIndex, m_pack.FolderSelectedIndex) : QIcon();

    // Built apart from the view and added in one step: the view then sees one insertion.
    auto *root = new QTreeWidgetItem;
    setNode(root, m_rootData, m_pack.RootImageIndex, m_pack.RootSelectedIndex, rootIcon, false, m_variant);

    // Depth first without recursion: deep chains cannot exhaust the stack, and an id seen once
    // is never entered again, so cycles and duplicates end.
    struct Frame {
        // One open level of the walk: the item that receives the children, their list and the
        // position of the next one. The list pointer stays valid because kids is not changed after
        // the read.
        QTreeWidgetItem *item;
        const QVector<int> *children;
        int next;
    };
    QSet<int> seen{0};
    QVector<Frame> stack;
    m_loaded = 0;
    // An id without children opens no frame. For an empty table the loop below does not run at
    // all, and the view gets the root alone.
    auto push = [&](QTreeWidgetItem *item, int id) {
        auto it = kids.constFind(id);
        if (it != kids.constEnd())
            stack.append({item, &it.value(), 0});
    };
    push(root, 0);
    while (!stack.isEmpty()) {
        Frame &f = stack.last();
        if (f.next >= f.children->size()) {
            stack.removeLast();
            continue;
        }
        // The position moves on before the child's own level is opened, so the walk resumes at the
        // next sibling once that level is done.
        const Row &r = rows.at(f.children->at(f.next++));
        if (seen.contains(r.id))
            continue;
        seen.insert(r.id);
        auto *item = new QTreeWidgetItem;
        setNode(item, {r.id, r.name, r.yeZi}, nodeImage, nodeSelected, nodeIcon, true, m_variant);
        if (files)
            becomeFolder(f.item, m_pack, folderIcon);
        f.item->addChild(item);   // f may move when push grows the stack
        ++m_loaded;
        push(item, r.id);
    }

    // The old nodes go only now, so an exception from the query leaves the view as it was. clear()
    // deletes the items: pointers to earlier nodes are invalid after a refill.
    m_view->clear();
    m_view->addTopLevelItem(root);
}

// ---- TTreeUtils

TTreeUtils::TTreeUtils(QTreeWidget *view, const TChildTablePack &child, const TTreeFieldPack &pack,
                       const QString &table, QSqlDatabase db)
    : TTreeUtils(view, child, pack, table, db, TreeVariant::Categories)
{
}

TTreeUtils::TTreeUtils(QTreeWidget *view, const TChildTablePack &child, const TTreeFieldPack &pack,
                       const QString &table, QSqlDatabase db, TreeVariant variant)
    : m_view(view), m_db(db), m_table(table), m_idField(pack.IdField), m_parentField(pack.ParentField),
      m_nameField(pack.NameField), m_rootCaption(pack.RootCaption), m_childTable(child.ChildTable),
      m_childKeyField(child.ChildKeyField), m_pack(pack), m_variant(variant), m_query(db), m_message(Succeeded)
{
    if (!m_view)
        throw std::invalid_argument("tree: no view");
    requirePack(m_pack, m_table, m_db, m_variant);
    // The child table is optional: with both names empty, a delete removes tree rows only. One
    // name without the other is rejected.
    if (m_childTable.isEmpty() != m_childKeyField.isEmpty())
        throw std::invalid_argument("tree: child table and its key column go together");
    if (!m_childTable.isEmpty()) {
        Db::requireKnown(m_childTable, m_childKeyField, m_db);
        m_childKeyIsText = CategoryQueries::columnInfo(m_db, m_childTable, m_childKeyField).text;
    }
    // The column widths are read once; addNode and renameNode cut to them before writing and show
    // the cut text, so the tree displays what was sent to the table.
    m_nameLength = CategoryQueries::columnInfo(m_db, m_table, m_nameField).length;
    if (m_variant == TreeVariant::Files)
        m_codeLength = CategoryQueries::columnInfo(m_db, m_table, m_pack.CodeField).length;
    m_editConnection = QObject::connect(m_view, &QTreeWidget::itemChanged, m_view,
                                        [this](QTreeWidgetItem *item, int column) { onItemChanged(item, column); });
}

TTreeUtils::~TTreeUtils()
{
    // The lambda holds this object, while the connection's context is the view. If the view lives
    // longer, an edit after this point would call into a destroyed object.
    QObject::disconnect(m_editConnection);
}

void TTreeUtils::FillCatalogTree()
{
    // m_settingText is not needed here: the items get their texts before they belong to the view,
    // so no itemChanged is raised for them.
    TTreeFill fill(m_view, m_pack, m_table, m_db, m_variant);
}

void TTreeUtils::PopupMenuOnNode(QTreeWidget *view, QMenu *menu)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [view, menu](const QPoint &pos) {
        // The clicked node becomes current before the menu opens, so actions that fall back on
        // currentItem(), as addNode does, work on that node. A click on empty space keeps the
        // current one.
        if (QTreeWidgetItem *item = view->itemAt(pos))
            view->setCurrentItem(item);
        menu->popup(view->viewport()->mapToGlobal(pos));
    });
}

QTreeWidgetItem *TTreeUtils::SelectNodeById(QTreeWidget *view, int id)
{
    if (!view)
        return nullptr;
    QTreeWidgetItem *found = nullptr;
    // The validity test matters for id 0, because an item without an id also reads as 0 through
    // toInt(). The walk runs to the end, so the last of several matches is taken; without a match
    // the selection stays.
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if ((*it)->data(0, TreeRole::Id).toInt() == id && (*it)->data(0, TreeRole::Id).isValid())
            found = *it;
    if (found)
        view->setCurrentItem(found, 0, QItemSelectionModel::ClearAndSelect);
    return found;
}

// Sees loaded nodes only and gives 0 for an empty view, so it is no sufficient source of new keys
// alone; addNode combines it with NextId.
int TTreeUtils::MaxNodeId() const
{
    int top = 0;
    for (QTreeWidgetItemIterator it(m_view); *it; ++it)
        top = qMax(top, (*it)->data(0, TreeRole::Id).toInt());
    return top;
}

bool TTreeUtils::AddCatalogSibling(const QString &name, QTreeWidgetItem *node)
{
    return addNode(name, QString(), node, false);
}

bool TTreeUtils::AddCatalogChild(const QString &name, QTreeWidgetItem *node)
{
    return addNode(name, QString(), node, true);
}

bool TTreeUtils::addNode(const QString &name, const QString &code, QTreeWidgetItem *node, bool asChild)
{
    const bool files = m_variant == TreeVariant::Files;
    m_message = Succeeded;
    // Without a node the current one is used, then the root; only a view that was never filled has
    // neither.
    if (!node)
        node = m_view->currentItem();
    if (!node)
        node = m_view->topLevelItem(0);
    if (!node) {
        m_message = QStringLiteral("分类树尚未填充！");
        return false;
    }
    const bool atRoot = node->parent() == nullptr;
    // The root can have no sibling, so a sibling asked for there becomes its child. For any other
    // node a sibling goes below that node's parent.
    QTreeWidgetItem *under = asChild || atRoot ? node : node->parent();
    const int parentId = NodeData(under).Id;
    const QString stored = cutToLength(name, m_nameLength);
    const QString text = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + m_idField
                         + QStringLiteral(", ") + m_parentField + QStringLiteral(", ") + m_nameField
                         + (files ? QStringLiteral(", ") + m_pack.CodeField : QString())
                         + (files ? QStringLiteral(") VALUES (:id, :parent, :name, :code)")
                                  : QStringLiteral(") VALUES (:id, :parent, :name)"));
    SqlParams values = {{QStringLiteral(":parent"), parentId}, {QStringLiteral(":name"), textValue(stored)}};
    if (files)
        values.push_back({QStringLiteral(":code"), textValue(cutToLength(code, m_codeLength))});
    int id = 0;
    try {
        // Above the loaded nodes and above every row of the table (other users' rows, rows the
        // view did not load), read under the write lock of the insert.
        id = KeyNumbering::insertWithNumber(
            m_table, [&] { return qMax(MaxNodeId() + 1, NextId(m_idField, m_table, {}, {}, m_db)); },
            [&](int newId) {
                m_lastSql = text;
                // The copy keeps values free of :id, so a further call with another number would
                // not carry the earlier one along.
                SqlParams p = values;
                p.push_back({QStringLiteral(":id"), newId});
                m_query.exec(text, p);
                m_query.query().finish();
            },
            m_db);
    } catch (const DbError &e) {
        failed(e);
        return false;
    }

    auto *item = new QTreeWidgetItem;
    // becomeFolder changes roles of a node already in the view, which raises itemChanged; the flag
    // keeps that from being handled as an edit.
    m_settingText = true;
    const int image = files ? m_pack.LeafImageIndex : m_pack.NodeImageIndex;
    const int selected = files ? m_pack.LeafSelectedIndex : m_pack.NodeSelectedIndex;
    setNode(item, {id, stored, 0}, image, selected, treeIcon(m_view, image, selected), true, m_variant);
    if (files)
        becomeFolder(under, m_pack, treeIcon(m_view, m_pack.FolderImageIndex, m_pack.FolderSelectedIndex));
    under->addChild(item);
    under->setExpanded(true);
    m_settingText = false;
    m_view->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    // The row already exists when the editor opens. A caption typed now arrives in onItemChanged
    // as a rename, and cancelling the editor keeps the node under the name passed in.
    m_view->editItem(item, 0);
    return true;
}

void TTreeUtils::RenameCatalogNode(const QString &name, QTreeWidgetItem *node)
{
    renameNode(name, QString(), node);
}

// After an edit the view already shows the typed text, so success and failure both end in
// showStored: it sets the stored caption or puts the old one back. The reason for a failure is
// left in m_message.
void TTreeUtils::renameNode(const QString &name, const QString &code, QTreeWidgetItem *node)
{
    if (!node)
        return;
    const bool files = m_variant == TreeVariant::Files;
    const TNodeData d = NodeData(node);
    const auto showStored = [&](const QString &caption) {
        // When the typed text was cut, role and label differ until both are set. Without the flag
        // that moment would be taken for another edit and start a second rename.
        m_settingText = true;
        node->setData(0, TreeRole::Name, caption);
        node->setText(0, caption);
        m_settingText = false;
    };
    // The root is no row: its caption stays the program's.
    if (node->parent() == nullptr || d.Id == 0) {
        showStored(d.Name);
        return;
    }
    const QString stored = cutToLength(name, m_nameLength);
    const QString storedCode = cutToLength(code, m_codeLength);
    SqlParams values = {{QStringLiteral(":name"), textValue(stored)}, {QStringLiteral(":id"), d.Id}};
    if (files)
        values.push_back({QStringLiteral(":code"), textValue(storedCode)});
    bool ok = ExecTreeSql(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + m_nameField
                              + (files ? QStringLiteral(" = :name, ") + m_pack.CodeField + QStringLiteral(" = :code")
                                       : QStringLiteral(" = :name"))
                              + QStringLiteral(" WHERE ") + m_idField + QStringLiteral(" = :id"),
                          values, &m_message);
    // Only an exact 0 means that the row is gone. A count of -1 is Qt's value for an unknown
    // number of rows, and the rename then counts as done.
    if (ok && m_rowsAffected == 0) {
        // Another user deleted the category meanwhile: nothing was renamed.
        WriteDailyLogQuietly(m_lastSql);
        m_message = QStringLiteral("要更新的记录已不存在");
        ok = false;
    }
    showStored(ok ? stored : d.Name);
    if (ok && files)
        node->setData(0, TreeRole::Code, storedCode);
}

bool TTreeUtils::DeleteCatalogNode(QTreeWidgetItem *node)
{
    if (!node)
        return false;
    // The root is refused with an exception, unlike database failures and refusals, which return
    // false with the reason in m_message.
    if (node->parent() == nullptr || NodeData(node).Id == 0)
        throw std::runtime_error("禁止删除根节点！");
    m_message = Succeeded;
    m_refusedFiled = false;
    // The items are deleted only after the commit, so a failed or refused delete leaves the tree
    // unchanged.
    if (!DeleteCatalogSubtree(NodeData(node).Id))
        return false;
    delete node;   // takes its subtree with it
    return true;
}

// Works on the table's rows, not on the items, and in one transaction: lock, collect the
// descendants, refuse if records must be kept, delete. Any return before the commit undoes all of
// it.
bool TTreeUtils::DeleteCatalogSubtree(int id)
{
    try {
        Transaction t(m_db);
        // Taken before the read: otherwise a category inserted in between would be missing from
        // the list and stay behind below a deleted parent.
        lockTable();
        // The descendants as the table holds them now, shown or not.
        QHash<int, QVector<int>> kids;
        {
            Sql q(m_db);
            q.setForwardOnly(true);
            m_lastSql = QStringLiteral("SELECT ") + m_idField + QStringLiteral(", ") + m_parentField
                        + QStringLiteral(" FROM ") + m_table;
            q.exec(m_lastSql);
            while (q.next()) {
                const int child = q.value(0).toInt();
                if (!q.value(1).isNull() && child != 0)
                    kids[q.value(1).toInt()].append(child);
            }
        }
        // Deepest first, siblings in the table's order; an id is visited once, so cycles end.
        QVector<int> order;
        QSet<int> seen{id};
        struct Frame {
            int id;
            int next;
        };
        // If 5 has the children 6 and 7, and 6 has the child 8, deleting 5 gives the order 8, 6,
        // 7, 5.
        QVector<Frame> stack{{id, 0}};
        while (!stack.isEmpty()) {
            Frame &f = stack.last();
            const QVector<int> children = kids.value(f.id);
            if (f.next < children.size()) {
                const int c = children.at(f.next++);
                if (!seen.contains(c)) {
                    seen.insert(c);
                    // The append may move the stack's storage, so f must not be used after it; c
                    // and the advanced position were taken before.
                    stack.append({c, 0});
                }
                continue;
            }
            order.append(f.id);
            stack.removeLast();
        }
        // With m_keepFiled set, a single record filed anywhere in the subtree blocks the whole
        // delete. Otherwise DeleteCatalogRows removes the records together with their categories.
        if (m_keepFiled && !m_childTable.isEmpty()) {
            // Writers of the child table wait for this delete, and one that came first is seen.
            KeyNumbering::lockTable(m_childTable, m_db);
            QStringList ids;
            // The keys are written in the column's type: ids 8 and 6 become IN ('8','6') for a
            // text column and IN (8,6) for a numeric one.
            for (int x : std::as_const(order))
                ids << (m_childKeyIsText ? QStringLiteral("'%1'").arg(x) : QString::number(x));
            m_lastSql = QStringLiteral("SELECT 1 FROM ") + m_childTable + QStringLiteral(" WHERE ") + m_childKeyField
                        + QStringLiteral(" IN (") + ids.join(QLatin1Char(',')) + QStringLiteral(") LIMIT 1");
            if (Sql::scalar(m_lastSql, {}, m_db).isValid()) {
                // Lets the caller tell this refusal from a database failure, since both return
                // false.
                m_refusedFiled = true;
                m_message = QStringLiteral("该分类下已有记录，不能删除！");
                return false;   // the transaction rolls back
            }
        }
        for (int x : order)
            if (!DeleteCatalogRows(x))
                return false;   // the transaction rolls back
        t.commit();
        return true;
    } catch (const DbError &e) {
        failed(e);
        return false;
    }
}

// Relies on the caller's transaction to keep both deletes together. Deleting no rows is no error,
// so a category without records passes.
bool TTreeUtils::DeleteCatalogRows(int id)
{
    if (!m_childTable.isEmpty()
        && !ExecTreeSql(QStringLiteral("DELETE FROM ") + m_childTable + QStringLiteral(" WHERE ") + m_childKeyField
                            + QStringLiteral(" = :id"),
                        {{QStringLiteral(":id"), childKey(id)}}, &m_message))
        return false;
    return ExecTreeSql(QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") + m_idField
                           + QStringLiteral(" = :id"),
                       {{QStringLiteral(":id"), id}}, &m_message);
}

// Turns a DbError into false: the user's text goes to message, if one is given, and the statement
// and the database's detail go to the daily log.
bool TTreeUtils::ExecTreeSql(const QString &text, const SqlParams &params, QString *message)
{
    if (message)
        *message = Succeeded;
    m_lastSql = text;
    // Reset first, so a failed statement does not leave the count of an earlier one for renameNode
    // to read.
    m_rowsAffected = -1;
    try {
        m_query.exec(text, params);
        // Read before finish(), which makes the query inactive and its count unavailable.
        m_rowsAffected = m_query.numRowsAffected();
        m_query.query().finish();
        return true;
    } catch (const DbError &e) {
        WriteDailyLogQuietly(text);
        const QString why = errorText(e);
        if (message)
            *message = why;
        return false;
    }
}

void TTreeUtils::failed(const DbError &e)
{
    // The error may come from a helper's statement, such as the numbering or the lock, so the
    // statement it carries is preferred to m_lastSql.
    WriteDailyLogQuietly(e.sql().isEmpty() ? m_lastSql : e.sql());
    m_message = errorText(e);
}

void TTreeUtils::lockTable()
{
    // The same lock as the numbering of inserts: nobody adds below a category while it goes.
    KeyNumbering::lockTable(m_table, m_db);
}

QVariant TTreeUtils::childKey(int id) const
{
    // Bound as the column's type, so PostgreSQL never compares text with integer.
    return m_childKeyIsText ? QVariant(QString::number(id)) : QVariant(id);
}

void TTreeUtils::onItemChanged(QTreeWidgetItem *item, int column)
{
    if (m_settingText || column != 0 || !item || !item->data(0, TreeRole::Id).isValid())
        return;
    const QString text = item->text(0);
    // Typing "Gauges" over "Tools" leaves the text "Gauges" and the Name role "Tools", so the edit
    // goes on; after showStored both are equal again.
    if (text == NodeData(item).Name)
        return;   // an icon or role changed, not the label
    // A handler replaces the rename entirely: storing the text and bringing label and Name role
    // back together are then its task.
    if (OnNodeEdited)
        OnNodeEdited(item, text);
    else
        RenameCatalogNode(text, item);
}
