/*
 * Stores the rows of an instrument workbook: run() hands SheetImport a column layout and a Writer,
 * which puts each row into D_YiQiSheBei as an insert or an update. makeLayout() fixes which sheet
 * column feeds which field, and the Writer derives both statements from that layout, so a column
 * added there reaches both. The Writer's day, next key and document numbers belong to one group of
 * rows, so beginGroup() must run before the group's first storeRow(). A new row also gets a
 * calibration record and, with a department, a registration; an update touches the instrument row
 * alone.
 */
#include "equipment/InstrumentImport.h"
#include "core/TextRules.h"
#include "data/CodeMatch.h"
#include "data/KeyNumbering.h"
#include "data/SchemaColumns.h"
#include "data/Sql.h"
#include "equipment/CalibrationRecords.h"
#include "equipment/InstrumentCodes.h"
#include "equipment/LoanLines.h"
#include <QStringList>
#include <optional>

namespace InstrumentImport {

namespace {

using SheetImport::Field;
using SheetImport::RowRefused;
using SheetImport::Type;
using SheetImport::Values;

// The import buffer in its order: what an update writes over (all but BianHao and JianDingRen),
// the sheet's columns and the ones it leaves empty.
const char *const BufferColumns[] = {
    "CatalogID", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "LiangCheng", "JingDu", "JiLiang", "ShengChanRiQi",
    "ShengChanChangJia", "ChuChangBianHao", "GouRuRiQi", "DanJia", "ShuLiang", "QiYouRiQi", "FangZhiDiDian", "YongTu",
    "YiQiLeiBie", "JiLiangLeiBie", "JianDingZhouQi", "ZeRenRen", "JiBie", "LuRuYuan", "LuRuRiQi", "GongLv", "ZhuangTai",
    "ZaiYong", "JieYongRiQi", "BianHao", "GuanLiFenLei", "SheBeiWuCha", "JianKangZhuangKuang", "BaoGuanRen",
    "SuoYongWeiZhi", "JieYongRen", "JieYongLinkmanTel", "ShiYouBuMen", "SheBeiZhuangTai", "GuZiBianHao", "SheBeiPinPai",
    "SheBeiDengJi", "CunFanWeiZi", "PeiShuDanWei", "JianDingJieGuo", "JianDingRiQi", "XiaCiJianDingRiQi",
    "JianDingFeiYong", "JianDingJieLun", "JianDingDanWei", "JianDingRen"};

// Written by the import itself rather than from the sheet.
const char *const OwnColumns[] = {"CatalogID", "BianHao", "JianDingRen", "LuRuYuan", "LuRuRiQi", "JiLiang", "XiaCiJianDingRiQi"};

// The column's length as the schema has it, the name compared without case; 0 when the table has
// no such column. For the code column the result is the limit that storeRow() enforces, so the
// names used here have to follow the schema.
int widthOf(const char *table, const QString &column)
{
    for (const Schema::Column &c : Schema::columns())
        if (QLatin1String(c.table) == QLatin1String(table) && column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.length;
    return 0;
}

// Keeps the import's own columns out of the sheet-driven parts of both statements. Without it
// LuRuYuan, for one, would stand twice in the UPDATE: once as NULL from BufferColumns and once
// with its stamp.
bool isOwn(const QString &column)
{
    for (const char *c : OwnColumns)
        if (column == QLatin1String(c))
            return true;
    return false;
}

// A field's name is more than a tag: the Writer pastes it into its SQL as the column and as the
// placeholder. Each name therefore has to be a column of D_YiQiSheBei, unless OwnColumns lists it,
// as it does JianDingRen.
SheetImport::Layout makeLayout()
{
    struct Col {
        int column;
        const char *name;
        const char *label;
        Type type;
    };
    static const Col cols[] = {
        {1, "SheBeiBianHao", "统一编号", Type::Text},     {2, "GuZiBianHao", "固资编号", Type::Text},
        {3, "SheBeiMingCheng", "仪器名称", Type::Text},   {4, "SheBeiPinPai", "仪器品牌", Type::Text},
        {5, "ChuChangBianHao", "出厂编号", Type::Text},   {6, "XingHaoGuiGe", "型号规格", Type::Text},
        {7, "JingDu", "仪器精度", Type::Text},            {8, "SheBeiDengJi", "仪器等级", Type::Text},
        {9, "ShengChanRiQi", "出厂日期", Type::Date},     {10, "DanJia", "原值(元)", Type::Number},
        {11, "GouRuRiQi", "购买日期", Type::Date},        {12, "ShengChanChangJia", "生产厂家", Type::Text},
        {14, "SheBeiZhuangTai", "仪器状态", Type::Text},  {15, "CunFanWeiZi", "存放位置", Type::Text},
        {16, "PeiShuDanWei", "管理部门", Type::Text},     {17, "ShiYouBuMen", "使用部门", Type::Text},
        {18, "JieYongRen", "借用人", Type::Text},         {19, "JieYongRiQi", "借用日期", Type::Date},
        {20, "JieYongLinkmanTel", "联系电话", Type::Text}, {21, "JianDingZhouQi", "检定周期(月)", Type::Whole},
        {22, "JianDingRiQi", "最后检定日期", Type::Date}, {23, "JianDingDanWei", "检定单位", Type::Text},
        {24, "JianDingJieGuo", "检定结果", Type::Text},   {25, "JianDingJieLun", "检定结论", Type::Text},
        {26, "JianDingRen", "检定人", Type::Text},
    };
    SheetImport::Layout l;
    l.firstRow = 4;
    l.endWhenEmpty = {1, 3};
    for (const Col &c : cols) {
        Field f;
        f.column = c.column;
        f.name = QLatin1String(c.name);
        f.label = QString::fromUtf8(c.label);
        f.type = c.type;
        // The buffer's widths are the instrument's; JianDingRen goes only to the calibration record.
        // The code is trimmed first and refused, not cut, when it is too long (see storeRow).
        if (c.type == Type::Text && f.name != QLatin1String("SheBeiBianHao"))
            f.width = f.name == QLatin1String("JianDingRen") ? widthOf("C_JianDingRiQi", f.name) : widthOf("D_YiQiSheBei", f.name);
        l.fields.push_back(f);
    }
    return l;
}


// One run's statements, prepared once and run for every row.
class Writer {
public:
    Writer(const Options &o, QSqlDatabase db)
        : m_o(o), m_db(db), m_layout(layout()), m_lookup(db), m_insert(db), m_update(db)
    {
        // The stored code is normalised in SQL, the sheet's code by TextRules::normaliseCode() in
        // storeRow(). Both must give the same text for the same code, or an instrument already
        // there is missed.
        const QString expr = CodeMatch::normalisedSql(QStringLiteral("SheBeiBianHao"), Db::dialect(db));
        // Two rows are enough to tell a unique match from an ambiguous one. The test for '' keeps
        // a code that normalises to nothing from matching instruments without a code.
        m_lookupText = QStringLiteral("SELECT BianHao FROM D_YiQiSheBei WHERE ") + expr + QStringLiteral(" = :code AND ") + expr
                       + QStringLiteral(" <> '' LIMIT 2");
        m_code = m_layout.indexOf(QStringLiteral("SheBeiBianHao"));
        m_codeWidth = widthOf("D_YiQiSheBei", QStringLiteral("SheBeiBianHao"));

        // The sheet's columns (but JianDingRen) in both statements; the update also empties the
        // buffer's other columns.
        QStringList insertCols{QStringLiteral("BianHao"), QStringLiteral("CatalogID")};
        // BianHao is left out of the SET list: an update keeps the instrument's key and uses it
        // only to find the row.
        QStringList sets{QStringLiteral("CatalogID = :CatalogID")};
        for (int i = 0; i < m_layout.fields.size(); ++i) {
            const QString &name = m_layout.fields.at(i).name;
            if (isOwn(name))
                continue;
            // params() walks these same indexes, so each placeholder made in this loop gets its
            // value.
            m_sheetFields.push_back(i);
            insertCols << name;
            sets << name + QStringLiteral(" = :") + name;
        }
        // LiangCheng is such a column: the sheet has none, so an update sets it to NULL, while an
        // insert just does not name it.
        for (const char *c : BufferColumns) {
            const QString name = QLatin1String(c);
            if (!isOwn(name) && m_layout.indexOf(name) < 0)
                sets << name + QStringLiteral(" = NULL");
        }
        const QStringList stamps{QStringLiteral("LuRuYuan"), QStringLiteral("JiLiang"), QStringLiteral("IsNoInfoCar"),
                                 QStringLiteral("IsNoCheck"), QStringLiteral("LuRuRiQi")};
        for (const QString &s : stamps)
            sets << s + QStringLiteral(" = :") + s;
        // isOwn() keeps this column out of the loop above. The import computes no next date, and
        // the old one would otherwise stand beside a new JianDingRiQi.
        sets << QStringLiteral("XiaCiJianDingRiQi = NULL");
        insertCols << stamps;
        // Columns and placeholders pair by position, so the marks are made from insertCols only
        // once it is complete.
        QStringList marks;
        for (const QString &c : insertCols)
            marks << QLatin1Char(':') + c;
        // A new code is the common case: the insert tests itself that no instrument holds it.
        m_insertText = QStringLiteral("INSERT INTO D_YiQiSheBei (") + insertCols.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
                       + marks.join(QStringLiteral(", ")) + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM D_YiQiSheBei WHERE ") + expr
                       + QStringLiteral(" = :code AND ") + expr + QStringLiteral(" <> '')");
        m_updateText = QStringLiteral("UPDATE D_YiQiSheBei SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE BianHao = :BianHao");
    }

    // A group's start, in its transaction: the numbering writers and the writers of codes wait
    // for this group, so each row's look-up of its code below is the check of a new code too.
    void beginGroup()
    {
        InstrumentCodes::lockWriters(m_db);
        KeyNumbering::lockTable(QStringLiteral("D_YiQiSheBei"), m_db);
        KeyNumbering::lockTable(QStringLiteral("D_ChuRuKuDengJi"), m_db);
        // One day for the whole group: LuRuRiQi and the registrations agree even when the group
        // runs past midnight.
        m_day = QDate::currentDate();
        // Read after the locks; read before them, the same key could be taken by another writer
        // before this group inserts.
        m_nextKey = KeyNumbering::nextInstrumentId(m_db);
        // Other writers may have used numbers since the last group, so its sequence is dropped;
        // insert() starts a new one at the group's first registration.
        m_numbers.reset();
    }

    // Tries the insert first and looks the code up only when an instrument holds it. One holder is
    // updated, several refuse the row, and none at all leads to a second insert.
    void storeRow(const Values &v)
    {
        // The stored form is what gets measured and written; the normalised form below serves only
        // for comparing.
        const QString code = InstrumentCodes::stored(v.at(m_code).toString());
        if (code.size() > m_codeWidth)
            throw RowRefused(QStringLiteral("统一编号超过 %1 个字符").arg(m_codeWidth));
        const QString normalised = TextRules::normaliseCode(code);
        if (insert(code, normalised, v))
            return;
        m_lookup.exec(m_lookupText, {{QStringLiteral(":code"), normalised}});
        QList<int> found;
        while (m_lookup.next())
            found << m_lookup.value(0).toInt();
        if (found.size() > 1)
            throw RowRefused(QStringLiteral("统一编号“%1”有不止一台仪器使用，无法确定更新哪一台").arg(code));
        if (!found.isEmpty())
            update(found.first(), code, v);
        else if (!insert(code, normalised, v))   // deleted meanwhile, and taken again
            throw RowRefused(QStringLiteral("统一编号“%1”已被其他仪器使用").arg(code));
    }

private:
    // The values that both statements share. The caller adds the rest: :BianHao for an update,
    // :BianHao and :code for an insert.
    SqlParams params(const QString &code, const Values &v) const
    {
        SqlParams p{{QStringLiteral(":CatalogID"), m_o.categoryId}};
        for (int i : m_sheetFields) {
            const QString &name = m_layout.fields.at(i).name;
            // The code goes in as storeRow() prepared it, not as the cell had it; the other fields
            // go in as read.
            p.push_back({QLatin1Char(':') + name, i == m_code ? QVariant(code) : v.at(i)});
        }
        p.push_back({QStringLiteral(":LuRuYuan"), m_o.account});
        p.push_back({QStringLiteral(":JiLiang"), true});
        p.push_back({QStringLiteral(":IsNoInfoCar"), false});
        p.push_back({QStringLiteral(":IsNoCheck"), false});
        p.push_back({QStringLiteral(":LuRuRiQi"), QDateTime(m_day, QTime(0, 0))});
        return p;
    }

    // Only for names in the layout: any other has no index there, and at() needs a valid one.
    QVariant value(const Values &v, const char *name) const { return v.at(m_layout.indexOf(QLatin1String(name))); }

    // An existing code: the instrument found, by its key, wherever it is filed. No calibration
    // record and no registration.
    void update(int key, const QString &code, const Values &v)
    {
        // The sheet's JianDingRen is not stored on this path, since only the calibration record
        // takes it; the other calibration fields go into the instrument row.
        SqlParams p = params(code, v);
        p.push_back({QStringLiteral(":BianHao"), key});
        m_update.exec(m_updateText, p);
    }

    // A new instrument unless one holds the code already (false: nothing written). The test runs
    // under the group's lock of the code writers; the unique index still refuses a clash.
    bool insert(const QString &code, const QString &normalised, const Values &v)
    {
        // Kept aside because m_nextKey moves on below, while the calibration record and the loan
        // line still need this row's key.
        const int key = m_nextKey;
        SqlParams p = params(code, v);
        p.push_back({QStringLiteral(":BianHao"), key});
        p.push_back({QStringLiteral(":code"), normalised});
        try {
            m_insert.exec(m_insertText, p);
        } catch (const DbError &e) {
            // Only a clash of codes becomes a refusal of the row; any other database error goes on
            // unchanged.
            if (InstrumentCodes::isClash(e))
                throw RowRefused(QStringLiteral("统一编号“%1”已被其他仪器使用").arg(code));
            throw;
        }
        // No row written means that NOT EXISTS found a holder of the code; storeRow() then decides
        // between update and refusal.
        if (m_insert.numRowsAffected() == 0)
            return false;
        // Moves only after a row went in. With 120 as the next key, a new row takes 120, a row
        // that only updates takes none, and the next new row takes 121.
        ++m_nextKey;

        CalibrationRecords::Record cal;
        cal.instrument = key;
        cal.date = value(v, "JianDingRiQi").toDateTime();
        cal.body = value(v, "JianDingDanWei");
        cal.result = value(v, "JianDingJieGuo");
        cal.conclusion = value(v, "JianDingJieLun");
        cal.person = value(v, "JianDingRen");
        // The instrument row is already written here. The refusal has to leave as RowRefused, the
        // type that refuses a sheet row, so that the row is not kept by halves.
        try {
            CalibrationRecords::insert(cal, m_db);
        } catch (const CalibrationRecords::Refused &r) {
            throw RowRefused(r.text());
        }

        // A department of blanks counts as none. A borrower or date without a department then
        // stays in the instrument row only, with no registration.
        if (value(v, "ShiYouBuMen").toString().trimmed().isEmpty())
            return true;
        // Numbering starts only when a row needs it, so a group without departments never sets it
        // up.
        if (!m_numbers) {
            TDanJuBianHaoPara np{QString(), QStringLiteral("DengJiNum"), QStringLiteral("ChuRuKuDengJiID"),
                                 QStringLiteral("D_ChuRuKuDengJi"), QStringLiteral("DengJiRiQi"), QDateTime(m_day, QTime(0, 0))};
            m_numbers.emplace(np, m_db);
        }
        LoanLines::Registration header;
        header.number = m_numbers->next();
        header.date = QDateTime(m_day, QTime(0, 0));
        header.department = value(v, "ShiYouBuMen");
        header.borrower = value(v, "JieYongRen");
        header.phone = value(v, "JieYongLinkmanTel");
        LoanLines::Line line;
        // The line points at the instrument by its key, not by its code.
        line.instrument = key;
        line.takeOut = value(v, "JieYongRiQi");
        try {
            LoanLines::insertWithRegistration(header, line, m_o.account, m_db);
        } catch (const LoanLines::Refused &r) {
            throw RowRefused(r.text());
        }
        return true;
    }

    // A reference: the options must outlive the Writer, as they do within run().
    const Options &m_o;
    QSqlDatabase m_db;
    SheetImport::Layout m_layout;
    Sql m_lookup, m_insert, m_update;
    QString m_lookupText, m_insertText, m_updateText;
    // Indexes into m_layout.fields, which are also the positions in a row's Values; they are not
    // sheet column numbers.
    QVector<int> m_sheetFields;
    int m_code = 0;
    int m_codeWidth = 50;
    QDate m_day;
    int m_nextKey = 1;
    std::optional<DocumentNumbers> m_numbers;
};

}

// Built on the first call and then shared; the Writer and the job each take a copy.
const SheetImport::Layout &layout()
{
    static const SheetImport::Layout l = makeLayout();
    return l;
}

SheetImport::Outcome run(const QString &path, const Options &options, QSqlDatabase db)
{
    // The job's callbacks hold this Writer by reference, so the job must not be kept beyond this
    // call.
    Writer writer(options, db);
    SheetImport::Job job;
    job.layout = layout();
    job.beginGroup = [&] { writer.beginGroup(); };
    job.storeRow = [&](const Values &v, const SheetRow &) { writer.storeRow(v); };
    job.progress = options.progress;
    job.groupMs = options.groupMs;
    job.limits = options.limits;
    job.db = db;
    return SheetImport::run(path, job);
}

}
