// The registration windows opened from the main menu into its MDI area and used as the store
// uses them: a scanner typing where the focus is, lines typed in the grid, a second user on the
// same database, dates and long texts pasted into the boxes.
#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "equipment/LoanLines.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include "records/TaiZhang_JieYongGuiHuanJiLu_Frm.h"
#include "records/TaiZhang_ScanCodeForRuKu_Frm.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>

namespace {
const QDateTime Today(QDate::currentDate(), QTime(0, 0));
const QString Refused = QStringLiteral("“%1”不是有效的日期，请按 年-月-日 重新输入。");

// The main window's MDI area, shown, with every window the menu opened freed at the end.
struct MenuArea {
    QMdiArea area;
    MenuArea()
    {
        SetMdiArea(&area);
        area.resize(1280, 900);
        Openers::registerAll();
    }
    ~MenuArea()
    {
        for (QMdiSubWindow *sub : area.subWindowList())
            if (sub->widget())
                MdiChild::free(sub->widget());
        SetMdiArea(nullptr);
    }
    bool shown() { return activate(&area); }
    QWidget *front() const { return area.activeSubWindow() ? area.activeSubWindow()->widget() : nullptr; }
    template <class T> T *window() const
    {
        for (QMdiSubWindow *sub : area.subWindowList())
            if (auto *w = qobject_cast<T *>(sub->widget()))
                return w;
        return nullptr;
    }
};

void menu(const char *item)
{
    Openers::run(QString::fromLatin1(item), nullptr);
    QCoreApplication::processEvents();
}

TTaiZhang_ChuRuKuJiLu_Form *stockRegister()
{
    menu("OpenStockInOutRegister");
    return TaiZhang_ChuRuKuJiLu_Form();
}

// The scanner types wherever the focus is: the code, then CR LF (Return, then Enter).
void scanner(const QString &code)
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClicks(w, code);
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter);
}

// The named control with the focus, and whether it lies in the window.
QString focusIn(QWidget *window)
{
    QWidget *f = QApplication::focusWidget();
    return f && window->isAncestorOf(f) ? focusedName() : QStringLiteral("(elsewhere)");
}

int registration(const QString &number)
{
    Sql::execute("INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi, ProjectName) VALUES (:n, :d, 'P')", {{":n", number}, {":d", Today}});
    return Sql::scalar("SELECT MAX(ChuRuKuDengJiID) FROM D_ChuRuKuDengJi").toInt();
}

int line(int registrationId, int instrument, const QDateTime &takeOut, const QDateTime &returned = QDateTime())
{
    Sql::execute("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, GuiHuanRiQi, YiQiZhuangTai, InputPeople, "
                 "InputDate) VALUES (:r, :i, :l, :g, :s, 'Other', :d)",
                 {{":r", registrationId}, {":i", instrument}, {":l", takeOut},
                  {":g", returned.isValid() ? QVariant(returned) : QVariant(QMetaType(QMetaType::QDateTime))},
                  {":s", returned.isValid() ? 1 : 0}, {":d", QDateTime(QDate(2024, 1, 2), QTime(8, 30))}});
    return Sql::scalar("SELECT MAX(ChuRuKuJiLuID) FROM C_ChuRuKuJiLu").toInt();
}

int state(int lineId)
{
    return count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", lineId}});
}

void instruments()
{
    SetCurrentZhangHao("Admin");
    category(1, 0, "电学");
    instrument(1, 1, "A-001", "万用表");
    instrument(2, 1, "A-002", "示波器");
    instrument(3, 1, "A-003", "电桥");
}

QModelIndex cell(DataGrid *g, int row, const char *field)
{
    return g->model()->index(row, g->model()->columnOf(QString::fromLatin1(field)));
}

// The cell's editor as F2 opens it, its text selected.
QLineEdit *openCell(DataGrid *g, int row, const char *field)
{
    g->view()->setCurrentIndex(cell(g, row, field));
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_F2);
    QWidget *editor = g->view()->indexWidget(cell(g, row, field));
    QLineEdit *e = qobject_cast<QLineEdit *>(editor);
    if (auto *d = qobject_cast<NullableDateEdit *>(editor))
        e = d->dateEdit();
    if (e) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    }
    return e;
}

// Types over the cell's text and leaves it with Enter (Chinese through the input method).
void typeCell(DataGrid *g, int row, const char *field, const QString &typed)
{
    QLineEdit *e = openCell(g, row, field);
    QVERIFY2(e, field);
    QTest::keyClick(e, Qt::Key_Backspace);
    if (typed.toLatin1() == typed.toUtf8()) {
        QTest::keyClicks(e, typed);
    } else {
        QInputMethodEvent ev;
        ev.setCommitString(typed);
        QCoreApplication::sendEvent(e, &ev);
    }
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void paste(QLineEdit *e, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
}

void chooseFirst(ScriptedPrompt &prompt)
{
    prompt.dialog([](QDialog *c) {
        selectRow(child<DataGrid>(c, "DBG_Choose"), 0);
        click(c, "RzBitB_Choose");
        return c->result();
    });
}
}

class TestScanning : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetCurrentZhangHao(QString()); }

    // Each window takes the focus where it put it: the register from the menu in 扫描出库条码
    // (so the first code scanned is booked), scan-in in its scan box, each again when brought to
    // the front, the register opened by a scan-in in 扫描入库条码, 增 加 in the number box of the
    // borrow register and in 扫描出库条码 of the other.
    void focus_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("sqlite") << int(TestDb::Sqlite);
    }
    void focus()
    {
        TESSALY_OPEN_DB(db);
        instruments();
        const int reg = registration("R-1");
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());

        TTaiZhang_ChuRuKuJiLu_Form *w = stockRegister();
        QVERIFY(w);
        QCOMPARE(focusIn(w), QString("cxTextEd_ScanCodeForChuKu"));
        scanner("A-001");
        QCOMPARE(w->statusText(), S("已出库：A-001"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :r AND SheBeiBianHao = 1", {{":r", reg}}), 1);

        menu("TTaiZhang_ScanCodeForRuKu_Form");
        auto *scanIn = mdi.window<TTaiZhang_ScanCodeForRuKu_Form>();
        QVERIFY(scanIn);
        QCOMPARE(mdi.front(), scanIn);
        QCOMPARE(focusIn(scanIn), QString("cxTextEd_ScanCodeForRuKu"));
        QCOMPARE(stockRegister(), w);   // brought to the front
        QCOMPARE(mdi.front(), w);
        QCOMPARE(focusIn(w), QString("cxTextEd_ScanCodeForChuKu"));
        menu("TTaiZhang_ScanCodeForRuKu_Form");
        QCOMPARE(mdi.front(), scanIn);
        QCOMPARE(focusIn(scanIn), QString("cxTextEd_ScanCodeForRuKu"));
        // 整批归还: the register on the line's registration, its return box ready for the next.
        scanner("A-001");
        TTaiZhang_ChuRuKuJiLu_Form *onLine = TaiZhang_ChuRuKuJiLu_Form();
        QCOMPARE(mdi.front(), onLine);
        QCOMPARE(focusIn(onLine), QString("cxTextEd_ScanCodeForRuKu"));
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1"), 1);

        // 增 加, clicked with the mouse after the focus went elsewhere.
        QTest::mouseClick(child<QLineEdit>(onLine, "DBEd_JieYongLinkmanTel"), Qt::LeftButton);
        QTest::mouseClick(button(onLine, "Tb_Add"), Qt::LeftButton);
        QCOMPARE(onLine->registrations()->state(), DataSet::Insert);
        QCOMPARE(focusIn(onLine), QString("cxTextEd_ScanCodeForChuKu"));
        onLine->cancelRegistration();

        menu("TTaiZhang_JieYongGuiHuanJiLu_Form");
        auto *borrow = mdi.window<TTaiZhang_JieYongGuiHuanJiLu_Form>();
        QVERIFY(borrow);
        QCOMPARE(focusIn(borrow), QString("DBEd_DengJiNum"));
        QTest::mouseClick(child<QLineEdit>(borrow, "DBEd_ZeRenRen"), Qt::LeftButton);
        QCOMPARE(focusIn(borrow), QString("DBEd_ZeRenRen"));
        QTest::mouseClick(button(borrow, "Tb_Add"), Qt::LeftButton);
        QCOMPARE(borrow->registrations()->state(), DataSet::Insert);
        QCOMPARE(focusIn(borrow), QString("DBEd_DengJiNum"));
        borrow->cancelRegistration();
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // 整批归还 while the register holds a line typed on another registration: a line that passes
    // its checks is stored without a question and the scan booked; one that does not keeps
    // everything as it is, with scan-in in front, the code selected in its box and the reason in
    // its status line. A blank Return clears the status line.
    void wholeBatch_data() { TestDb::addBackends<bool>("valid", {{"valid edit", true}, {"invalid edit", false}}); }
    void wholeBatch()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(bool, valid);
        instruments();
        const int first = line(registration("R-1"), 1, Today.addDays(-2));
        const int second = line(registration("R-2"), 2, Today.addDays(-2));
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());
        QPointer<TTaiZhang_ChuRuKuJiLu_Form> w = stockRegister();
        QVERIFY(w);
        typeCell(child<DataGrid>(w, "DBG_ChuRuKuJiLu"), 0, "GuiHuanRiQi", Today.date().addDays(valid ? 0 : -3).toString(Qt::ISODate));
        QCOMPARE(w->lines()->state(), DataSet::Edit);

        menu("TTaiZhang_ScanCodeForRuKu_Form");
        auto *scanIn = mdi.window<TTaiZhang_ScanCodeForRuKu_Form>();
        QVERIFY(child<QCheckBox>(scanIn, "CB_ZhengPiGuiHuan")->isChecked());
        scanner("A-002");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        QLineEdit *box = child<QLineEdit>(scanIn, "cxTextEd_ScanCodeForRuKu");
        if (valid) {
            QCOMPARE(state(first), 1);
            QCOMPARE(state(second), 1);
            TTaiZhang_ChuRuKuJiLu_Form *now = TaiZhang_ChuRuKuJiLu_Form();
            QCOMPARE(now->registrations()->value("DengJiNum").toString(), QString("R-2"));
            QCOMPARE(mdi.front(), now);
            QCOMPARE(focusIn(now), QString("cxTextEd_ScanCodeForRuKu"));
            QCOMPARE(scanIn->statusText(), S("已入库：A-002"));
            QCOMPARE(box->text(), QString());
        } else {
            QCOMPARE(state(first), 0);
            QCOMPARE(state(second), 0);
            QVERIFY(w);
            QCOMPARE(TaiZhang_ChuRuKuJiLu_Form(), w.data());
            QCOMPARE(w->lines()->state(), DataSet::Edit);
            QCOMPARE(sqlDate(w->lines()->value("GuiHuanRiQi")), Today.date().addDays(-3));
            QCOMPARE(mdi.front(), scanIn);
            QCOMPARE(focusIn(scanIn), QString("cxTextEd_ScanCodeForRuKu"));
            QCOMPARE(box->selectedText(), QString("A-002"));
            QCOMPARE(scanIn->statusText(), S("A-002 未入库：返还时间不能小于领用时间！"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(scanIn->statusText(), QString());
        }
    }

    // A second user deletes the registration on screen: a line scanned onto it is refused in
    // words, the register re-reads, and the instrument can be taken out at once on what is shown;
    // an edit of a line deleted meanwhile fails in words and keeps its input; scan-in's undo of
    // a return deleted meanwhile says so and keeps the listed row.
    void anotherUser_data() { TestDb::addBackends(); }
    void anotherUser()
    {
        TESSALY_OPEN_DB(db);
        instruments();
        const int gone = registration("R-1");
        const int kept = registration("R-2");
        const int other = line(kept, 3, Today.addDays(-2));
        QSqlDatabase second = db.openSecond("second_user");
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());
        TTaiZhang_ChuRuKuJiLu_Form *w = stockRegister();
        QCOMPARE(w->registrations()->value("ChuRuKuDengJiID").toInt(), gone);
        QVERIFY(LoanLines::deleteRegistration(gone, second));

        scanner("A-001");
        QCOMPARE(w->statusText(), S("A-001 未出库：该登记表已被其他用户删除！"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1"), 0);
        QCOMPARE(w->registrations()->recordCount(), 1);
        QCOMPARE(w->registrations()->value("ChuRuKuDengJiID").toInt(), kept);
        QCOMPARE(child<QLineEdit>(w, "cxTextEd_ScanCodeForChuKu")->selectedText(), QString("A-001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w->statusText(), S("已出库：A-001"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1 AND ChuRuKuDengJiID = :r", {{":r", kept}}), 1);

        auto *g = child<DataGrid>(w, "DBG_ChuRuKuJiLu");
        typeCell(g, 0, "GuiHuanRen", S("张三"));
        Sql::execute("DELETE FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", other}}, second);
        prompt.button(QMessageBox::Ok);
        click(w, "Tb_Save");
        QCOMPARE(prompt.lastText(), S("要更新的记录已不存在"));
        QCOMPARE(w->lines()->state(), DataSet::Edit);
        QCOMPARE(w->lines()->value("GuiHuanRen").toString(), S("张三"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", other}}), 0);
        w->cancelRegistration();

        menu("TTaiZhang_ScanCodeForRuKu_Form");
        auto *scanIn = mdi.window<TTaiZhang_ScanCodeForRuKu_Form>();
        QTest::mouseClick(child<QCheckBox>(scanIn, "CB_ZhengPiGuiHuan"), Qt::LeftButton);
        QVERIFY(!child<QCheckBox>(scanIn, "CB_ZhengPiGuiHuan")->isChecked());
        QTest::mouseClick(child<QLineEdit>(scanIn, "cxTextEd_ScanCodeForRuKu"), Qt::LeftButton);
        scanner("A-001");
        auto *list = child<QTableWidget>(scanIn, "DBG_RuKu");
        QCOMPARE(list->rowCount(), 1);
        Sql::execute("DELETE FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1", {}, second);
        prompt.form(true).form(true);
        child<QAction>(scanIn, "N_DeleteRuKu")->trigger();
        QCOMPARE(prompt.texts(), QStringList({S("要更新的记录已不存在"), S("确定要删除当前入库记录吗？"),
                                              S("A-001：该记录已被其他用户修改或删除")}));
        QCOMPARE(list->rowCount(), 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Who entered a line stays as stored: a 归还人 typed in the grid and the register's return
    // scan keep InputPeople and InputDate (and the scan keeps the 归还人); the scan-out stamps
    // its line; a line made in the borrow register's grid stores them empty.
    void entered_data() { TestDb::addBackends(); }
    void entered()
    {
        TESSALY_OPEN_DB(db);
        instruments();
        const int id = line(registration("R-1"), 1, Today.addDays(-2));
        const int empty = registration("R-2");
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());
        TTaiZhang_ChuRuKuJiLu_Form *w = stockRegister();
        typeCell(child<DataGrid>(w, "DBG_ChuRuKuJiLu"), 0, "GuiHuanRen", S("张三"));
        click(w, "Tb_Save");
        QTest::mouseClick(child<QLineEdit>(w, "cxTextEd_ScanCodeForRuKu"), Qt::LeftButton);
        scanner("A-001");
        QCOMPARE(w->statusText(), S("已入库：A-001"));
        Sql q;
        q.exec("SELECT GuiHuanRen, InputPeople, InputDate, YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), S("张三"));
        QCOMPARE(q.value(1).toString(), QString("Other"));
        QCOMPARE(sqlDateTime(q.value(2)), QDateTime(QDate(2024, 1, 2), QTime(8, 30)));
        QCOMPARE(q.value(3).toInt(), 1);

        QTest::mouseClick(child<QLineEdit>(w, "cxTextEd_ScanCodeForChuKu"), Qt::LeftButton);
        scanner("A-002");
        q.exec("SELECT InputPeople, InputDate FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 2");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Admin"));
        QCOMPARE(sqlDateTime(q.value(1)).date(), QDate::currentDate());

        menu("TTaiZhang_JieYongGuiHuanJiLu_Form");
        auto *borrow = mdi.window<TTaiZhang_JieYongGuiHuanJiLu_Form>();
        click(borrow, "Tb_Next");   // R-2, without lines
        auto *g = child<DataGrid>(borrow, "DBG_ChuRuKuJiLu");
        chooseFirst(prompt);
        QHeaderView *h = g->view()->horizontalHeader();
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 10, 10));
        QTRY_COMPARE(borrow->lines()->state(), DataSet::Insert);
        click(borrow, "Tb_Save");
        q.exec("SELECT InputPeople, InputDate FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :r", {{":r", empty}});
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull());
        QVERIFY(q.value(1).isNull());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // An impossible date typed into a line's date cell, the line dialog's 领用时间 or the 登记日期
    // box is refused naming the field; the typed text stays to be mended and nothing is stored
    // until it is.
    void impossibleDates_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("typed");
        for (const char *where : {"LingYongRiQi", "GuiHuanRiQi", "dialog", "DengJiRiQi"})
            for (const char *typed : {"2025-02-30", "2023-02-29", "2025-13-01", "2025-3"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(where, typed))) << int(TestDb::Sqlite) << QString(where) << QString(typed);
    }
    void impossibleDates()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(QString, where);
        QFETCH(QString, typed);
        instruments();
        const int reg = registration("R-1");
        const int id = line(reg, 1, Today.addDays(-2));
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());
        const QDate mended(2025, 3, 15);
        if (where == "DengJiRiQi") {
            TTaiZhang_ChuRuKuJiLu_Form *w = stockRegister();
            QLineEdit *e = child<NullableDateEdit>(w, "DBDE_DengJiRiQi")->dateEdit();
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, typed);
            prompt.button(QMessageBox::Ok).button(QMessageBox::Ok);
            QTest::keyClick(e, Qt::Key_Tab);
            click(w, "Tb_Save");
            // Told when the box is left and when the registration would be saved with it.
            QCOMPARE(prompt.texts(), QStringList(2, S("登记日期：") + Refused.arg(typed)));
            QCOMPARE(e->text(), typed);
            QCOMPARE(sqlDate(Sql::scalar("SELECT DengJiRiQi FROM D_ChuRuKuDengJi")), Today.date());
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, mended.toString(Qt::ISODate));
            click(w, "Tb_Save");
            QCOMPARE(sqlDate(Sql::scalar("SELECT DengJiRiQi FROM D_ChuRuKuDengJi")), mended);
            QCOMPARE(prompt.calls.size(), 2);
        } else if (where == "dialog") {
            menu("TTaiZhang_JieYongGuiHuanJiLu_Form");
            auto *borrow = mdi.window<TTaiZhang_JieYongGuiHuanJiLu_Form>();
            QString kept;
            bool stayed = false;
            prompt.dialog([&](QDialog *d) {
                chooseFirst(prompt);
                click(d, "Bt_Choose");
                QLineEdit *e = child<NullableDateEdit>(d, "DE_LingYongRiQi")->dateEdit();
                QTest::keyClicks(e, typed);
                prompt.button(QMessageBox::Ok);
                click(d, "Bt_Save");
                stayed = d->result() == 0;
                kept = e->text();
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(e, mended.toString(Qt::ISODate));
                click(d, "Bt_Save");
                return d->result();
            });
            click(borrow, "Bt_AddLine");
            QCOMPARE(prompt.texts(), QStringList({S("领用时间：") + Refused.arg(typed)}));
            QVERIFY(stayed);
            QCOMPARE(kept, typed);
            QCOMPARE(sqlDate(Sql::scalar("SELECT LingYongRiQi FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 2")), mended);
        } else {
            TTaiZhang_ChuRuKuJiLu_Form *w = stockRegister();
            auto *g = child<DataGrid>(w, "DBG_ChuRuKuJiLu");
            const QByteArray field = where.toLatin1();
            const QVariant before = Sql::scalar("SELECT " + where + " FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}});
            prompt.button(QMessageBox::Ok);
            typeCell(g, 0, field.constData(), typed);
            QCOMPARE(prompt.texts(), QStringList({(where == "LingYongRiQi" ? S("领用时间：") : S("归还日期：")) + Refused.arg(typed)}));
            auto *editor = qobject_cast<NullableDateEdit *>(g->view()->indexWidget(cell(g, 0, field.constData())));
            QVERIFY(editor);
            QCOMPARE(editor->dateEdit()->text(), typed);
            // 保存 takes the open cell first: told again, nothing saved, the cell stays open.
            prompt.button(QMessageBox::Ok);
            click(w, "Tb_Save");
            QCOMPARE(prompt.texts().size(), 2);
            QCOMPARE(prompt.texts().last(), prompt.texts().first());
            QCOMPARE(g->view()->indexWidget(cell(g, 0, field.constData())), editor);
            QCOMPARE(Sql::scalar("SELECT " + where + " FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}}), before);
            QCOMPARE(state(id), 0);
            // Mended in the open cell: taken and stored.
            QLineEdit *e = editor->dateEdit();
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, Today.date().addDays(-1).toString(Qt::ISODate));
            QTest::keyClick(e, Qt::Key_Return);
            QCoreApplication::processEvents();   // the view takes the cell once the key is handled
            click(w, "Tb_Save");
            QCOMPARE(sqlDate(Sql::scalar("SELECT " + where + " FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}})),
                     Today.date().addDays(-1));
            QCOMPARE(state(id), where == "GuiHuanRiQi" ? 1 : 0);
            QCOMPARE(prompt.calls.size(), 2);
        }
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A paste the date cell cannot take, into a returned line's 归还日期 emptied first or over
    // its date: shown as pasted, refused in words, never taken as an empty date (the line stays
    // returned).
    void pastedDate_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("emptied");
        for (bool emptied : {true, false}) {
            const char *how = emptied ? "into the emptied cell" : "over the date";
            QTest::newRow(qPrintable(QString("full-width, %1").arg(how))) << int(TestDb::Sqlite) << S("２０２５－０３－１５") << emptied;
            QTest::newRow(qPrintable(QString("garbage, %1").arg(how))) << int(TestDb::Sqlite) << S("见附件") << emptied;
        }
    }
    void pastedDate()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(QString, pasted);
        QFETCH(bool, emptied);
        instruments();
        const int id = line(registration("R-1"), 1, Today.addDays(-5), Today.addDays(-1));
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());
        TTaiZhang_ChuRuKuJiLu_Form *w = stockRegister();
        auto *g = child<DataGrid>(w, "DBG_ChuRuKuJiLu");
        QLineEdit *e = openCell(g, 0, "GuiHuanRiQi");
        QVERIFY(e);
        if (emptied)
            QTest::keyClick(e, Qt::Key_Backspace);
        paste(e, pasted);
        QCOMPARE(e->text(), pasted);
        prompt.button(QMessageBox::Ok);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(prompt.texts(), QStringList({S("归还日期：") + Refused.arg(pasted)}));
        QCOMPARE(e->text(), pasted);
        QTest::keyClick(e, Qt::Key_Escape);
        click(w, "Tb_Save");
        QCOMPARE(state(id), 1);
        QCOMPARE(sqlDate(Sql::scalar("SELECT GuiHuanRiQi FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}})), Today.date().addDays(-1));
        QCOMPARE(w->lines()->state(), DataSet::Browse);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A long paste is held to the column: scan-in's 归还人 and a register's 借用人 keep their first
    // 50 characters with a word, and those are stored.
    void longPaste_data() { TestDb::addBackends(); }
    void longPaste()
    {
        TESSALY_OPEN_DB(db);
        instruments();
        line(registration("R-1"), 1, Today.addDays(-2));
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());
        const QString longText = S("张").repeated(60);
        const QString fits = S("张").repeated(50);

        TTaiZhang_ChuRuKuJiLu_Form *w = stockRegister();
        QLineEdit *borrower = child<QComboBox>(w, "DBCB_JieYongRen")->lineEdit();
        QTest::mouseClick(borrower, Qt::LeftButton);
        prompt.button(QMessageBox::Ok);
        paste(borrower, longText);
        QCOMPARE(borrower->text(), fits);
        QTRY_COMPARE(prompt.texts(), QStringList({S("借用人：最多可输入 50 个字符，多出的文字没有输入。")}));
        click(w, "Tb_Save");
        QCOMPARE(Sql::scalar("SELECT JieYongRen FROM D_ChuRuKuDengJi").toString(), fits);

        menu("TTaiZhang_ScanCodeForRuKu_Form");
        auto *scanIn = mdi.window<TTaiZhang_ScanCodeForRuKu_Form>();
        QTest::mouseClick(child<QCheckBox>(scanIn, "CB_ZhengPiGuiHuan"), Qt::LeftButton);
        QLineEdit *returner = child<QComboBox>(scanIn, "CB_GuiHuanRen")->lineEdit();
        QTest::mouseClick(returner, Qt::LeftButton);
        prompt.button(QMessageBox::Ok);
        paste(returner, longText);
        QCOMPARE(returner->text(), fits);
        QTRY_COMPARE(prompt.texts().size(), 2);
        QCOMPARE(prompt.lastText(), S("归还人：最多可输入 50 个字符，多出的文字没有输入。"));
        QTest::mouseClick(child<QLineEdit>(scanIn, "cxTextEd_ScanCodeForRuKu"), Qt::LeftButton);
        scanner("A-001");
        QCOMPARE(scanIn->statusText(), S("已入库：A-001"));
        QCOMPARE(Sql::scalar("SELECT GuiHuanRen FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1").toString(), fits);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A character no column can keep, pasted into scan-in's 归还人, is refused by the box's name
    // and nothing is booked; the code waits in its box.
    void unstorableReturner_data() { TestDb::addBackends(); }
    void unstorableReturner()
    {
        TESSALY_OPEN_DB(db);
        instruments();
        line(registration("R-1"), 1, Today.addDays(-2));
        ScriptedPrompt prompt;
        MenuArea mdi;
        QVERIFY(mdi.shown());
        menu("TTaiZhang_ScanCodeForRuKu_Form");
        auto *scanIn = mdi.window<TTaiZhang_ScanCodeForRuKu_Form>();
        QTest::mouseClick(child<QCheckBox>(scanIn, "CB_ZhengPiGuiHuan"), Qt::LeftButton);   // booked here, with its 归还人
        QLineEdit *returner = child<QComboBox>(scanIn, "CB_GuiHuanRen")->lineEdit();
        QTest::mouseClick(returner, Qt::LeftButton);
        const QString half = S("张") + QChar(0xD800) + S("三");
        paste(returner, half);
        QCOMPARE(returner->text(), half);
        QTest::mouseClick(child<QLineEdit>(scanIn, "cxTextEd_ScanCodeForRuKu"), Qt::LeftButton);
        scanner("A-001");
        QCOMPARE(scanIn->statusText(), S("A-001 未入库：归还人：文字中含有无法识别的字符，不能保存，请删去后重新输入。"));
        QVERIFY(Sql::scalar("SELECT GuiHuanRiQi FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1").isNull());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }
};

QTEST_MAIN(TestScanning)
#include "tst_scanning.moc"
