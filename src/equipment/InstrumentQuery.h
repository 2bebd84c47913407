#pragma once
#include "data/Sql.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The instrument query without its window: the criteria as typed, turned into a WHERE clause of
// fixed text over v_YiQiSheBei and its bound values. No typed text ever enters the SQL text.
namespace InstrumentQuery {

enum DateKind { GouRu, LingYong, ShengChan, JianDing, XiaCiJianDing, DateKindCount };

struct DateRange {
    bool on = false;
    QDate from, to;
};

struct Criteria {
    // Contains-searches by view column, as typed (an empty or blank text is no criterion).
    QHash<QString, QString> texts;
    int categoryId = 0;   // the chosen category; 0 = none
    DateRange dates[DateKindCount];
};

// The view columns of the text criteria, in the order their lines are added.
const QStringList &textColumns();
// The view column of a date range.
QString dateColumn(DateKind kind);

// The category and every category below it, depth first in the order of `children`; a ParentID
// cycle is walked once (each category is visited at most once).
QVector<int> subtree(int root, const QHash<int, QList<int>> &children);
// J_YiQiType read once as parent -> children (by ID).
QHash<int, QList<int>> loadCategoryTree();

struct Where {
    QString sql;         // "WHERE (BianHao >= 1)" and a line per criterion
    SqlParams params;
    bool plain = true;   // every criterion is a column of D_YiQiSheBei itself
};
// The clause for the criteria; the category criterion uses the tree given (loadCategoryTree()).
Where build(const Criteria &c, const QHash<int, QList<int>> &tree);

// The lists of the lookup boxes: the view column a box searches and the SELECT of its names.
struct LookupList {
    QString column;
    QString sql;
};
const QList<LookupList> &lookupLists();
QString lookupSql(const QString &column);
// The categories (ID, Name) for the category box and the result's category names.
QString categoryListSql();

// The columns the window's grid, prints and export read from the view.
const QStringList &selectColumns();
// "SELECT <columns> FROM v_YiQiSheBei " + the clause.
QString selectText(const Where &w);
// The same rows with the key, 统一编号, 原值 and the order column alone, for the paged list to
// count, total and place rows without computing what only the grid shows: from D_YiQiSheBei
// when the criteria and the order need nothing else, else from the view (whose joins and
// computed columns the database then leaves out where nothing asks for them).
QString rowSelectText(const Where &w, const QString &orderColumn = QStringLiteral("SheBeiBianHao"));

}
