#pragma once
#include "common/ParaPack.h"
#include <QString>
#include <functional>

// Windows that open one another (a register and its query, a reminder list and the register) do
// it by the target's name, through openers that app/ registers at start: no window includes the
// window it opens, and a folder never needs a later one.
namespace WindowOpeners {
using Opener = std::function<void(const TParaPack &pack)>;
void add(const QString &target, Opener open);
bool has(const QString &target);
// Opens the target for the pack (the default pack positions on nothing); false when nothing is
// registered under that name.
bool open(const QString &target, const TParaPack &pack = TParaPack());
}
