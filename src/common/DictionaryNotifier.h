#pragma once
#include <QObject>
#include <QString>

// Tells open registers that a dictionary changed, so they reopen the lookup list of that
// dictionary. Dictionary editors come before the registers in the build order, so they cannot
// call them; the registers connect here instead.
class DictionaryNotifier : public QObject {
    Q_OBJECT
public:
    enum class Register { Instrument, Tools };   // the instrument register; tools and fixtures registers
    Q_ENUM(Register)

    static DictionaryNotifier *instance();

    // Emits reloadLookup(reg, lookup) when that kind of register is open (YiQiTaiZhangOpen,
    // GongJuTaiZhangOpen), as the editors' after-post and after-delete handlers do.
    static void notify(Register reg, const QString &lookup);

signals:
    // lookup: the name of the register's lookup list, e.g. "ADOD_SBZT", "ADOD_Lookup_JDDW".
    void reloadLookup(DictionaryNotifier::Register reg, const QString &lookup);
};
