#pragma once
#include <QString>

// The dictionary lists of the summary windows' filter boxes.
namespace SummaryLists {
inline QString calibrationBodies() { return QStringLiteral("SELECT MingCheng FROM J_JianDingDanWei ORDER BY MingCheng"); }
inline QString instrumentNames() { return QStringLiteral("SELECT SheBeiMingCheng FROM J_SheBeiMingCheng ORDER BY SheBeiMingCheng"); }
inline QString departments() { return QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao"); }
}
