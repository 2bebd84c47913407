/*
 * Turns the rows of a workbook into new standards by giving SheetImport a layout and three
 * callbacks. beginGroup prepares the numbering, storeRow writes one standard with its history, and
 * progress is called once a group is committed. Keys wait in inGroup until their group is
 * committed and only then move to result.keys, so the result names stored standards only.
 */
#include "standards/StandardImport.h"
#include "common/StandardHistory.h"
#include <QDateTime>
#include <optional>

namespace StandardImport {

namespace {

using SheetImport::Type;

SheetImport::Layout makeLayout()
{
    struct Col {
        const char *name, *label;
        Type type;
    };
    // Text as it stands; StandardHistory cuts it to the columns' widths.
    static const Col cols[] = {
        {"BiaoZhunBianHao", "标准号", Type::Text},      {"BiaoZhunName", "标准名称", Type::Text},
        {"WithinNumber", "内部编号", Type::Text},        {"EnglishName", "英文名称", Type::Text},
        {"TechnicStandardState", "标准状态", Type::Text}, {"ReplaceNumber", "代替标准", Type::Text},
        {"IssuanceDate", "发布日期", Type::DateTime},    {"ActualizeDate", "实施日期", Type::DateTime},
        {"ReturnedUnits", "归口单位", Type::Text},       {"BeiAnHao", "备案号", Type::Text},
        {"FaZhengRiQi", "备案日期", Type::DateTime},     {"YouXiaoRiQi", "有效日期", Type::DateTime},
        {"FaZhengDanWei", "备案单位", Type::Text},       {"BeiZhu", "备注", Type::Text},
    };
    SheetImport::Layout l;
    l.firstRow = 4;
    // Column 2 is BiaoZhunName in the table above.
    l.endWhenEmpty = {2};
    // Sheet columns count from 1 in the order of the table, so moving an entry there changes which
    // column is read and may also affect endWhenEmpty.
    int column = 1;
    for (const Col &c : cols) {
        SheetImport::Field f;
        f.column = column++;
        f.name = QLatin1String(c.name);
        f.label = QString::fromUtf8(c.label);
        f.type = c.type;
        l.fields.push_back(f);
    }
    return l;
}

}

const SheetImport::Layout &layout()
{
    static const SheetImport::Layout l = makeLayout();
    return l;
}

Result run(const QString &path, const Options &o, QSqlDatabase db)
{
    Result result;
    const StandardHistory::Tables tables = StandardHistory::standards();
    const SheetImport::Layout &l = layout();
    // Optional because a fresh numbering object is made for each group; emplace() destroys the
    // previous one first.
    std::optional<StandardHistory::Keys> keys;
    QList<int> inGroup;   // stored in the open group, kept once it commits

    SheetImport::Job job;
    job.layout = l;
    // The numbering locks and the keys once a group; the group's transaction holds them.
    job.beginGroup = [&] {
        keys.emplace(tables, o.categoryId, db);
        inGroup.clear();
    };
    job.storeRow = [&](const SheetImport::Values &v, const SheetRow &) {
        // The right is tested per row, so the refusal comes back as an ordinary import outcome.
        if (!o.mayInsert)
            throw SheetImport::RowRefused(NoInsertRightText);
        StandardHistory::Values values;
        // The values of a row stand in the order of the layout's fields, so the index joins value
        // and column name.
        for (int i = 0; i < l.fields.size(); ++i)
            values.insert(l.fields.at(i).name, v.at(i));
        values.insert(QStringLiteral("CatalogID"), o.categoryId);
        values.insert(QStringLiteral("Operator"), o.account);
        values.insert(QStringLiteral("AddTime"), QDateTime::currentDateTime());
        const int key = keys->nextRecord();
        StandardHistory::insertRecord(tables, key, keys->nextHistory(), values, db);
        // Noted only after the insert, so a row whose insert throws leaves no key.
        inGroup << key;
    };
    job.progress = [&](int done, int total) {
        // Called after each commit: the group's standards are stored.
        result.keys += inGroup;
        inGroup.clear();
        // Without a callback the import simply goes on.
        return o.progress ? o.progress(done, total) : true;
    };
    job.groupMs = o.groupMs;
    job.limits = o.limits;
    job.db = db;
    result.outcome = SheetImport::run(path, job);
    // The last group, or the rows before a refused one, committed without a progress call.
    const int missing = result.outcome.stored - int(result.keys.size());
    if (missing > 0)
        result.keys += inGroup.mid(0, missing);
    return result;
}

}
