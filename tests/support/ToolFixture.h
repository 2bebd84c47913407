#pragma once
// Rows of the tools and fixtures registers for the tests that use them.
#include "data/Sql.h"
#include <QDateTime>
#include <QList>

namespace toolfixture {

// The dictionaries: names 1 扳手 and 2 卡尺; states 1 借出, 2 可控, 3 在用; departments 1 一车间,
// 2 二车间; calibration bodies 1 省计量院, 2 市计量所; borrower 张三.
inline void dictionaries()
{
    const char *rows[] = {
        "INSERT INTO J_WuZhiMingCheng (BianHao, WuZhiMingCheng) VALUES (1, '扳手'), (2, '卡尺'), (3, '50%量规')",
        "INSERT INTO J_WuZhiZhuangTai (BianHao, WuZhiZhuangTai) VALUES (1, '借出'), (2, '可控'), (3, '在用')",
        "INSERT INTO J_ShiYongBuMen (BuMenBianHao, BuMenMingCheng) VALUES (1, '一车间'), (2, '二车间')",
        "INSERT INTO J_JianDingDanWei (BianHao, MingCheng) VALUES (1, '省计量院'), (2, '市计量所')",
        "INSERT INTO J_JieYongRen (BianHao, FangZhiDiDian) VALUES (1, '张三')",
    };
    for (const char *r : rows)
        Sql::execute(QString::fromUtf8(r));
}

// A tool (kind 1) or fixture (kind 2) numbered by the database; returns its key.
inline int tool(int kind, const QString &code, int name = 1, const QList<std::pair<QString, QVariant>> &more = {})
{
    QString cols = QStringLiteral("TaiZhangType, WuZhiBianHao, WuZhiMingCheng");
    QString vals = QStringLiteral(":k, :c, :n");
    SqlParams p{{":k", kind}, {":c", code}, {":n", name}};
    for (const auto &[col, v] : more) {
        cols += QStringLiteral(", ") + col;
        vals += QStringLiteral(", :") + col;
        p.push_back({QStringLiteral(":") + col, v});
    }
    Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunWuZhi (") + cols + QStringLiteral(") VALUES (") + vals + QStringLiteral(")"), p);
    return Sql::scalar(QStringLiteral("SELECT MAX(BianHao) FROM D_BiaoZhunWuZhi")).toInt();
}

inline int rows(const QString &sql, const SqlParams &p = {}) { return Sql::scalar(sql, p).toInt(); }

}
