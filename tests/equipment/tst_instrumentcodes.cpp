#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/Sys_Functions.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "widgets/DataGrid.h"
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QChar Ideographic(0x3000);

// Types into a box key by key; what the keyboard has no key for (the ideographic blank of the
// Chinese input method) comes as the input method commits it.
void typeKeys(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(box, QString(c));
        } else {
            QInputMethodEvent e;
            e.setCommitString(QString(c));
            QCoreApplication::sendEvent(box, &e);
        }
    }
}

QStringList listedCodes(TForm_EquipmentCurtain *w)
{
    QStringList out;
    DataSet *ds = w->ADOD_EquipmentCurtain();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QStringLiteral("BianHao")).toString() + QLatin1Char(':')
                   + ds->valueAt(r, QStringLiteral("SheBeiBianHao")).toString();
    return out;
}
}

class TestInstrumentCodes : public QObject {
    Q_OBJECT
private slots:
    void init() { YiQiTaiZhangOpen = false; }

    // A code typed into 统一编号 of instrument 1 beside instrument 2 "X-1": the same code with
    // blanks or in other ASCII case is refused with the message and kept in the box; another
    // code is stored without its surrounding blanks; the row's own code passes in any case.
    void typedCode_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // empty: refused
        const QList<std::pair<const char *, std::pair<QString, QString>>> cases = {
            {"same", {"X-1", ""}},
            {"trailing blank", {"X-1 ", ""}},
            {"leading blank", {" X-1", ""}},
            {"ideographic blank", {QString("X-1") + Ideographic, ""}},
            {"lower case", {"x-1", ""}},
            {"lower case and blanks", {QString(Ideographic) + "x-1 ", ""}},
            {"new code trimmed", {QString(" X-2") + Ideographic, "X-2"}},
            {"full-width letter is another code", {QString::fromUtf8("Ｘ-1"), QString::fromUtf8("Ｘ-1")}},
            {"own code in other case", {"m-1 ", "m-1"}},
        };
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)})
            for (const auto &[name, c] : cases)
                QTest::newRow(qPrintable(QString::fromLatin1(b ? "postgres: " : "sqlite: ") + QLatin1String(name)))
                    << b << c.first << c.second;
    }
    void typedCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("M-1"));
        instrument(2, 1, QStringLiteral("X-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QCOMPARE(w->currentInstrumentKey(), 1);
        auto *box = child<QLineEdit>(w, "DBE_SheBeiBianHao");
        typeKeys(box, typed);
        QCOMPARE(box->text(), typed);
        if (stored.isEmpty())
            prompt.form(true);
        click(w, "RzBt_Save");
        const QString code1 = Sql::scalar(QStringLiteral("SELECT SheBeiBianHao FROM D_YiQiSheBei WHERE BianHao = 1")).toString();
        if (stored.isEmpty()) {
            QCOMPARE(prompt.texts(), QStringList({QStringLiteral("该统一编号已存在,请重新输入!")}));
            QVERIFY(w->recordEditing());
            QCOMPARE(box->text(), typed);
            QCOMPARE(code1, QStringLiteral("M-1"));
        } else {
            QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
            QVERIFY(!w->recordEditing());
            QCOMPARE(code1, stored);
            QCOMPARE(box->text(), stored);
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")), 2);
    }

    // 增加 twice stores two rows without a code; a code is needed only once a row is edited.
    void emptyCodesRepeat_data() { TestDb::addBackends(); }
    void emptyCodesRepeat()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("M-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        click(w, "RzBt_Add");
        click(w, "RzBt_Add");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE COALESCE(SheBeiBianHao, '') = ''")), 2);
    }

    // A save that skipped the look-up before the write (as the import's rows do) is still refused
    // in the writing transaction, with the same message and the input kept.
    void refusedInTheWrite_data() { TestDb::addBackends<bool>("index", {{"unique index", true}, {"older database", false}}); }
    void refusedInTheWrite()
    {
        QFETCH(bool, index);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("M-1"));
        instrument(2, 1, QStringLiteral("X-1"));
        if (!index)
            Sql::execute(QStringLiteral("DROP INDEX ux_D_YiQiSheBei_Code"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        w->setImportRunning(true);
        auto *box = child<QLineEdit>(w, "DBE_SheBeiBianHao");
        typeKeys(box, QStringLiteral("x-1 "));
        prompt.form(true);
        click(w, "RzBt_Save");
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("该统一编号已存在,请重新输入!")}));
        QVERIFY(w->recordEditing());
        QCOMPARE(box->text(), QStringLiteral("x-1"));   // stored codes lose their blanks first
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SheBeiBianHao FROM D_YiQiSheBei WHERE BianHao = 1")).toString(),
                 QStringLiteral("M-1"));
        w->setImportRunning(false);
    }

    // Rows with equal values in the sorted column list by unified code, then by key, on both back
    // ends alike (codes in byte order: capitals before small letters, digits before both).
    void tiesInSort_data() { TestDb::addBackends(); }
    void tiesInSort()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        instrument(1, 1, QStringLiteral("b-1"), QStringLiteral("万用表"));
        instrument(2, 1, QStringLiteral("B-2"), QStringLiteral("万用表"));
        instrument(3, 1, QStringLiteral("a-3"), QStringLiteral("万用表"));
        instrument(4, 1, QStringLiteral("10"), QStringLiteral("万用表"));
        instrument(5, 1, QString(), QStringLiteral("万用表"));
        instrument(6, 1, QString(), QStringLiteral("万用表"));
        instrument(7, 1, QStringLiteral("Z-7"), QStringLiteral("游标卡尺"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET SheBeiBianHao = NULL WHERE BianHao IN (5, 6)"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        TTreeUtils::SelectNodeById(w->RzTv_Catalog(), 1);
        QHeaderView *h = w->DBG_List()->view()->horizontalHeader();
        const int name = w->DBG_List()->model()->columnOf(QStringLiteral("SheBeiMingCheng"));
        emit h->sectionClicked(name);
        QCOMPARE(w->DBG_List()->sortField(), QStringLiteral("SheBeiMingCheng"));
        const QStringList ties = {"5:", "6:", "4:10", "2:B-2", "3:a-3", "1:b-1"};
        QCOMPARE(listedCodes(w), ties + QStringList{"7:Z-7"});
        emit h->sectionClicked(name);   // descending: the name turns, the ties keep their order
        QCOMPARE(listedCodes(w), QStringList{"7:Z-7"} + ties);
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
    }
};

QTEST_MAIN(TestInstrumentCodes)
#include "tst_instrumentcodes.moc"
