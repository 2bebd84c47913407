#pragma once
#include "data/Db.h"
#include <QList>
#include <QString>
#include <functional>

// 批量删除 of the instrument register, without widgets: the listed instruments, each with
// everything filed under it (EquipmentCascade::deleteInstrument), in row groups with a savepoint
// per instrument: a failed instrument is left whole and the ones before it stay deleted. Use
// lines and repair requests stay, as with the single delete.
namespace InstrumentBatchDelete {

// A group ends once it has run this long (it holds the write lock on SQLite).
inline constexpr int GroupMs = 250;

// The keys of the instruments filed under the categories, in the order of the list's ORDER BY
// terms over alias d (the register's own whitelisted order; empty: by key).
QList<int> listedKeys(const QList<int> &catalogIds, const QString &orderBy, QSqlDatabase db = Db::main());

struct Outcome {
    enum class End { Finished, Failed, Cancelled };
    End end = End::Finished;
    int deleted = 0;
    int failedKey = 0;   // Failed: the instrument left as it was
    QString error;       // Failed: for the daily log
};

struct Options {
    // Outside any transaction, before the first group and after each: done of total; false cancels.
    std::function<bool(int done, int total)> progress{};
    int groupMs = GroupMs;
};

Outcome run(const QList<int> &keys, const Options &options = {}, QSqlDatabase db = Db::main());

}
