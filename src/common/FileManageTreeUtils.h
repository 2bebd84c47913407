#pragma once
// The catalogue trees of the document store and of the standards and certificates registers:
// TTreeUtils and TTreeFill with a code column beside the name, no YeZi (those tables have none),
// and folder and leaf images. Everything else (one-transaction delete with the child rows below,
// ids above the table's highest, label edits, messages) is TTreeUtils' own.
#include "common/TreeUtils.h"

// What a node of a file tree carries: the category id, its code (empty until a rename sets it)
// and its name; the root is id 0 with the root caption.
struct TFileNodeData {
    int Id = 0;
    QString Code;
    QString Name;
};
TFileNodeData FileNodeData(const QTreeWidgetItem *node);

// Fills the view at once: the root with the root images, every category with the leaf images,
// and a category that gets a child the folder images (kept until the next fill).
class TFileManageTreeFill : public TTreeFill {
public:
    TFileManageTreeFill(QTreeWidget *view, const TTreeFieldPack &pack, const QString &table, QSqlDatabase db = Db::main());
};

class TFileManageTreeUtils : public TTreeUtils {
public:
    TFileManageTreeUtils(QTreeWidget *view, const TChildTablePack &child, const TTreeFieldPack &pack,
                         const QString &table, QSqlDatabase db = Db::main());

    // The name and code go into the new row; the calls without a code write it empty.
    using TTreeUtils::AddCatalogChild;
    using TTreeUtils::AddCatalogSibling;
    bool AddCatalogSibling(const QString &name, const QString &code, QTreeWidgetItem *node = nullptr);
    bool AddCatalogChild(const QString &name, const QString &code, QTreeWidgetItem *node = nullptr);
    // Stores name and code; the caption and the node's data follow only on success. The call
    // without a code (the label edits) empties it.
    using TTreeUtils::RenameCatalogNode;
    void RenameCatalogNode(QTreeWidgetItem *node, const QString &name, const QString &code);
};
