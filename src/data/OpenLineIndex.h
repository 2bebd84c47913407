#pragma once
#include "data/Db.h"

// The partial unique index that lets one instrument stand on one open registration line only
// (state 0). A database holding such pairs from before opens without it: the pairs are logged
// and the writers' own check inside their transaction guards until they are resolved.
namespace OpenLineIndex {

inline constexpr const char *Name = "ux_C_ChuRuKuJiLu_Open";
bool present(QSqlDatabase db = Db::main());
// Builds the index when it is missing and no pair stands in its way. Never throws.
bool ensure(QSqlDatabase db = Db::main());

}
