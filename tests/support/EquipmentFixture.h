#pragma once
// Rows and windows of the instrument register for the tests that drive it.
#include "WidgetDriver.h"
#include "common/Base_Frm.h"
#include "common/ParaPack.h"
#include "common/Sys_Privilege.h"
#include "data/Sql.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include <QDateTime>
#include <QList>

// Frees the register before the database goes.
struct WindowGuard {
    ~WindowGuard()
    {
        if (TForm_EquipmentCurtain *f = Form_EquipmentCurtain())
            MdiChild::free(f);
    }
};

inline void category(int id, int parent, const QString &name)
{
    Sql::execute(QStringLiteral("INSERT INTO J_YiQiType (ID, ParentID, Name, YeZi) VALUES (:id, :p, :n, 0)"),
                 {{":id", id}, {":p", parent}, {":n", name}});
}

// A null catalog stores NULL: the row is in no category.
inline void instrument(int key, const QVariant &catalog, const QString &code, const QString &name = QStringLiteral("万用表"))
{
    Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, CatalogID, SheBeiBianHao, SheBeiMingCheng) "
                                "VALUES (:k, :c, :code, :n)"),
                 {{":k", key}, {":c", catalog.isNull() ? QVariant(QMetaType::fromType<int>()) : catalog}, {":code", code}, {":n", name}});
}

// Admin signed in; category 1 电学 holds instrument 1 with the given code.
inline void oneInstrument(const QString &code)
{
    SetCurrentZhangHao(QStringLiteral("Admin"));
    category(1, 0, QStringLiteral("电学"));
    instrument(1, 1, code);
}

inline void calibration(int key, int instrumentKey, const QDateTime &day)
{
    Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi) VALUES (:b, :s, :d)"),
                 {{":b", key}, {":s", instrumentKey}, {":d", day}});
}

// A calibration numbered by the database, as the register numbers its records; returns its key.
inline int calibration(int instrumentKey, const QDateTime &day)
{
    Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (SBBH, JianDingRiQi) VALUES (:s, :d)"),
                 {{":s", instrumentKey}, {":d", day}});
    return Sql::scalar(QStringLiteral("SELECT MAX(BianHao) FROM C_JianDingRiQi")).toInt();
}

// A user holding only the given privileges.
inline void user(int id, const QString &account, const QList<int> &privileges)
{
    Sql::execute(QStringLiteral("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) "
                                "VALUES (:id, :a, :a2, '', 0, :f)"),
                 {{":id", id}, {":a", account}, {":a2", account}, {":f", false}});
    for (int p : privileges)
        Sql::execute(QStringLiteral("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (:u, :p)"), {{":u", id}, {":p", p}});
}

inline int count(const QString &sql, const SqlParams &p = {}) { return Sql::scalar(sql, p).toInt(); }

// The first column of every row of a query.
inline QList<int> ints(const QString &sql, const SqlParams &p = {})
{
    QList<int> out;
    Sql q;
    q.exec(sql, p);
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// The register as the openers open it: on a record, a category node and a detail page.
inline TForm_EquipmentCurtain *open(int key = -1, int catalog = 0, int page = 0)
{
    TParaPack p;
    p.recordKey = key;
    p.categoryId = catalog;
    p.pageIndex = page;
    OpenEquipmentRegister(p);
    return Form_EquipmentCurtain();
}
