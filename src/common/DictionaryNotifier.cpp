/*
 * Sends dictionary changes through one shared object, and only while the flag for that kind of
 * register is set.
 */
#include "common/DictionaryNotifier.h"
#include "common/Sys_Functions.h"

DictionaryNotifier *DictionaryNotifier::instance()
{
    static DictionaryNotifier n;
    return &n;
}

void DictionaryNotifier::notify(Register reg, const QString &lookup)
{
    const bool open = reg == Register::Instrument ? YiQiTaiZhangOpen : GongJuTaiZhangOpen;
    if (open)
        emit instance()->reloadLookup(reg, lookup);
}
