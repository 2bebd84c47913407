#pragma once
#include "common/FilesPage.h"
#include "common/StandardHistory.h"
#include "data/Db.h"
#include <QList>
#include <QString>

// The certificates register's SQL and tables, without widgets. The list selects every column of
// D_ZhengShuInfo but the picture and is read by number, the key breaking ties.
namespace CertificateQueries {

// D_ZhengShuInfo, C_ZhengShu_JiLu, C_ZhengShu_File; numbers and names unique as codes compare;
// a new certificate's category checked inside its save (J_ZhengShuType).
StandardHistory::Tables tables();

// The certificates filed under these categories (ids from the tree, never user text).
QString listSql(const QList<int> &catalogIds);
// The same rows with the key and the number only, for counting and finding rows.
QString listRowSql(const QList<int> &catalogIds);
QString listOrder();
// The history of one certificate (:ZhengShuID), without ORDER BY.
QString historySql();

// The attached files (C_ZhengShu_File: FileType holds the owner as CatalogID does; names kept
// without their extension).
FileTable filesTable();
// The register's attachments page: opened without check-out marks, the add dialog
// TAdd_ZhengShuFile_Form.
FilesPageSpec filesPage();

}
