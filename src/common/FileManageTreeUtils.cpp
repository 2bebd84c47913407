#include "common/FileManageTreeUtils.h"
#include <QTreeWidgetItem>

TFileNodeData FileNodeData(const QTreeWidgetItem *node)
{
    TFileNodeData d;
    if (!node)
        return d;
    d.Id = node->data(0, TreeRole::Id).toInt();
    d.Code = node->data(0, TreeRole::Code).toString();
    d.Name = node->data(0, TreeRole::Name).toString();
    return d;
}

TFileManageTreeFill::TFileManageTreeFill(QTreeWidget *view, const TTreeFieldPack &pack, const QString &table,
                                         QSqlDatabase db)
    : TTreeFill(view, pack, table, db, TreeVariant::Files)
{
}

TFileManageTreeUtils::TFileManageTreeUtils(QTreeWidget *view, const TChildTablePack &child, const TTreeFieldPack &pack,
                                           const QString &table, QSqlDatabase db)
    : TTreeUtils(view, child, pack, table, db, TreeVariant::Files)
{
}

bool TFileManageTreeUtils::AddCatalogSibling(const QString &name, const QString &code, QTreeWidgetItem *node)
{
    return addNode(name, code, node, false);
}

bool TFileManageTreeUtils::AddCatalogChild(const QString &name, const QString &code, QTreeWidgetItem *node)
{
    return addNode(name, code, node, true);
}

void TFileManageTreeUtils::RenameCatalogNode(QTreeWidgetItem *node, const QString &name, const QString &code)
{
    renameNode(name, code, node);
}
