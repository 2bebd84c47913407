#include "common/WindowOpeners.h"
#include <QHash>
#include <QtGlobal>

namespace WindowOpeners {

static QHash<QString, Opener> &table()
{
    static QHash<QString, Opener> t;
    return t;
}

void add(const QString &target, Opener open) { table().insert(target, std::move(open)); }
bool has(const QString &target) { return table().contains(target); }

bool open(const QString &target, const TParaPack &pack)
{
    const auto it = table().constFind(target);
    if (it == table().cend()) {
        qWarning("no opener registered for %s", qPrintable(target));
        return false;
    }
    // A copy: the opener may replace the table's entry while it runs.
    const Opener o = *it;
    o(pack);
    return true;
}

}
