/*
 * Finds codes that are equal after normalisation and backs this up with unique partial indexes in
 * the database. One SQL expression, built by normalisedSql(), serves the look-up, the search for
 * clashes and the index definition; they must stay identical, or the index no longer serves the
 * look-up. Constant descriptors name the table, column, key and log texts of each index, and the
 * public functions pass them to hasIndex() and ensureIndex(). violatedColumn() goes the other way,
 * from an error text that names an index back to the column.
 */
#include "data/CodeMatch.h"
#include "core/TextRules.h"
#include "data/Sql.h"
#include <QMap>
#include <QStringList>

namespace CodeMatch {

// " Ab-12 " becomes "ab-12", while blanks inside the code stay. hasIndex() goes by name alone, so
// after a change of this expression an index already built would keep the old form and still count
// as present.
QString normalisedSql(const QString &column, Dialect dialect)
{
    // SQLite's lower() folds ASCII only; PostgreSQL's follows the locale, so there translate()
    // folds A-Z alone. The blanks are those of TextRules::isCodeBlank.
    if (dialect == Dialect::Postgres)
        return QStringLiteral("translate(btrim(") + column
               + QStringLiteral(", E' \\t\\n\\x0B\\f\\r\\u3000'), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')");
    // char() supplies the same blanks as the PostgreSQL branch: 9 to 13 are tab to carriage
    // return, 12288 is U+3000.
    return QStringLiteral("lower(trim(") + column + QStringLiteral(", ' ' || char(9, 10, 11, 12, 13, 12288)))");
}

bool taken(const QString &table, const QString &column, const QString &value, const QString &keyColumn,
           const QVariant &exceptKey, QSqlDatabase db)
{
    // The value is normalised in C++ and the column in SQL, so both forms must agree. An empty
    // result ends here without a query, as any number of rows may go without a code.
    const QString norm = TextRules::normaliseCode(value);
    if (norm.isEmpty())
        return false;
    Db::requireKnown(table, column, db);
    const QString expr = normalisedSql(column, Db::dialect(db));
    // "<> ''" as the partial index says it, so that the index serves the look-up.
    QString text = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + expr + QStringLiteral(" = :code AND ")
                   + expr + QStringLiteral(" <> ''");
    SqlParams params{{QStringLiteral(":code"), norm}};
    // Without this exclusion a record saved with its code unchanged would clash with itself.
    if (!keyColumn.isEmpty() && exceptKey.isValid() && !exceptKey.isNull()) {
        Db::requireKnown(table, keyColumn, db);
        text += QStringLiteral(" AND ") + keyColumn + QStringLiteral(" <> :key");
        params.push_back({QStringLiteral(":key"), exceptKey});
    }
    return Sql::scalar(text + QStringLiteral(" LIMIT 1"), params, db).isValid();
}

namespace {

// A unique index on the normalised, non-empty code of a register.
struct CodeIndex {
    // Also the text violatedColumn() looks for in an error message. The names are read as Latin-1,
    // the log texts below as UTF-8.
    const char *index;
    const char *table;
    const char *column;
    const char *key;          // the table's key, named in the clash lines
    const char *clashText;    // the log line before the clashing codes
    // %1 takes the number of groups beyond the listed ones.
    const char *moreText;     // the log line of the clashes left unlisted
    const char *failedText;   // the log line when the index cannot be made
};

const CodeIndex InstrumentCodes{InstrumentCodeIndex, "D_YiQiSheBei", "SheBeiBianHao", "BianHao", "统一编号重复，唯一索引暂不建立：",
                                "统一编号重复的还有 %1 组", "统一编号唯一索引未能建立："};
const CodeIndex ToolCodes{ToolCodeIndex, "D_BiaoZhunWuZhi", "WuZhiBianHao", "BianHao", "工具夹具设备编码重复，唯一索引暂不建立：",
                          "工具夹具设备编码重复的还有 %1 组", "工具夹具设备编码唯一索引未能建立："};
const CodeIndex CertificateCodes{CertificateCodeIndex, "D_ZhengShuInfo", "ZhengShuBianHao", "ZhengShuID",
                                 "证书编号重复，唯一索引暂不建立：", "证书编号重复的还有 %1 组", "证书编号唯一索引未能建立："};
const CodeIndex CertificateNames{CertificateNameIndex, "D_ZhengShuInfo", "ZhengShuName", "ZhengShuID",
                                 "证书名称重复，唯一索引暂不建立：", "证书名称重复的还有 %1 组", "证书名称唯一索引未能建立："};

bool hasIndex(const CodeIndex &x, QSqlDatabase db)
{
    // PostgreSQL folds the unquoted name in CREATE INDEX to lower case, hence toLower() there;
    // SQLite's catalogue keeps the spelling, so it is compared as written.
    const QString name = QString::fromLatin1(x.index);
    if (Db::dialect(db) == Dialect::Postgres)
        return Sql::scalar(QStringLiteral("SELECT to_regclass(:n) IS NOT NULL"), {{QStringLiteral(":n"), name.toLower()}}, db)
            .toBool();
    return Sql::scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :n"),
                       {{QStringLiteral(":n"), name}}, db)
        .isValid();
}

bool ensureIndex(const CodeIndex &x, QSqlDatabase db)
{
    try {
        const QString table = QString::fromLatin1(x.table);
        // A table the schema lacks counts as done, just like an index already in place.
        if (!Db::isKnownTable(table, db) || hasIndex(x, db))
            return true;
        const QString column = QString::fromLatin1(x.column);
        const QString expr = normalisedSql(column, Db::dialect(db));
        Sql q(db);
        q.setForwardOnly(true);
        const QString key = QString::fromLatin1(x.key);
        // The inner query picks the normalised codes held by more than one row, the outer one
        // lists their rows. "AB-1" with key 3 and "ab-1" with key 7 share the code "ab-1" and end
        // up in one log line.
        q.exec(QStringLiteral("SELECT ") + key + QStringLiteral(", ") + column + QStringLiteral(", ") + expr + QStringLiteral(" AS code FROM ") + table
               + QStringLiteral(" WHERE ") + expr + QStringLiteral(" IN (SELECT ") + expr + QStringLiteral(" FROM ") + table
               + QStringLiteral(" WHERE ") + expr + QStringLiteral(" <> '' GROUP BY ") + expr
               + QStringLiteral(" HAVING COUNT(*) > 1) ORDER BY code, ") + key);
        QMap<QString, QStringList> clashes;
        while (q.next())
            clashes[q.value(2).toString()] << QStringLiteral("“%1”(%2)").arg(q.value(1).toString(), q.value(0).toString());
        if (!clashes.isEmpty()) {
            // The rows stay as they are; the save of the register refuses new clashes meanwhile.
            constexpr int MaxLines = 100;
            // Counts groups, not rows: 103 clashing codes give 100 lines and a last one that says
            // 3.
            int n = 0;
            for (auto it = clashes.cbegin(); it != clashes.cend() && n < MaxLines; ++it, ++n)
                Db::log(QString::fromUtf8(x.clashText) + it.value().join(QStringLiteral("、")));
            if (clashes.size() > MaxLines)
                Db::log(QString::fromUtf8(x.moreText).arg(clashes.size() - MaxLines));
            return false;
        }
        // An index on an expression needs its own parentheses, hence the double pair. The WHERE
        // part keeps empty and NULL codes out, so they may repeat.
        Sql::execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + QLatin1String(x.index) + QStringLiteral(" ON ") + table
                         + QStringLiteral(" ((") + expr + QStringLiteral(")) WHERE ") + expr + QStringLiteral(" <> ''"),
                     {}, db);
        return true;
    } catch (const std::exception &e) {
        // A read-only database, or a clash stored meanwhile: it opens without the index.
        Db::log(QString::fromUtf8(x.failedText) + QString::fromUtf8(e.what()));
        return false;
    }
}

}

bool hasInstrumentCodeIndex(QSqlDatabase db) { return hasIndex(InstrumentCodes, db); }
bool ensureInstrumentCodeIndex(QSqlDatabase db) { return ensureIndex(InstrumentCodes, db); }
bool hasToolCodeIndex(QSqlDatabase db) { return hasIndex(ToolCodes, db); }
bool ensureToolCodeIndex(QSqlDatabase db) { return ensureIndex(ToolCodes, db); }
bool hasCertificateIndexes(QSqlDatabase db) { return hasIndex(CertificateCodes, db) && hasIndex(CertificateNames, db); }
bool ensureCertificateIndexes(QSqlDatabase db)
{
    // Both calls run whatever the first returns; clashing numbers must not keep the index on the
    // names from being built.
    const bool codes = ensureIndex(CertificateCodes, db);
    return ensureIndex(CertificateNames, db) && codes;
}

QString violatedColumn(const QString &table, const QString &errorText)
{
    // The table narrows the choice and the index name decides, since two descriptors share the
    // certificate table. Case is ignored because PostgreSQL reports the folded name.
    for (const CodeIndex *x : {&InstrumentCodes, &ToolCodes, &CertificateCodes, &CertificateNames})
        if (table.compare(QLatin1String(x->table), Qt::CaseInsensitive) == 0
            && errorText.contains(QLatin1String(x->index), Qt::CaseInsensitive))
            return QString::fromLatin1(x->column);
    return QString();
}

}
