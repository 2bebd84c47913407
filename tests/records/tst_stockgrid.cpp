#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include "records/TaiZhang_JieYongGuiHuanJiLu_Frm.h"
#include "widgets/NullableDateEdit.h"
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QtTest>

// The registration windows as a person uses their grids: lines typed in place, the list page
// sorted by its titles, searched and edited.
namespace {
const QDateTime Today(QDate::currentDate(), QTime(0, 0));
QString day(int fromToday) { return Today.date().addDays(fromToday).toString(Qt::ISODate); }

struct RegisterGuard {
    ~RegisterGuard()
    {
        if (TTaiZhang_ChuRuKuJiLu_Form *f = TaiZhang_ChuRuKuJiLu_Form())
            f->freeNow();
    }
};

int registration(const QString &number, const QString &project = QStringLiteral("P"))
{
    Sql::execute("INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi, ProjectName) VALUES (:n, :d, :p)",
                 {{":n", number}, {":d", Today}, {":p", project}});
    return Sql::scalar("SELECT MAX(ChuRuKuDengJiID) FROM D_ChuRuKuDengJi").toInt();
}

int line(int registrationId, const QVariant &instrument, const QDateTime &takeOut, const QDateTime &returned = QDateTime())
{
    Sql::execute("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, GuiHuanRiQi, YiQiZhuangTai) "
                 "VALUES (:r, :i, :l, :g, :s)",
                 {{":r", registrationId}, {":i", instrument}, {":l", takeOut},
                  {":g", returned.isValid() ? QVariant(returned) : QVariant(QMetaType(QMetaType::QDateTime))},
                  {":s", returned.isValid() ? 1 : 0}});
    return Sql::scalar("SELECT MAX(ChuRuKuJiLuID) FROM C_ChuRuKuJiLu").toInt();
}

void instruments()
{
    SetCurrentZhangHao("Admin");
    category(1, 0, "电学");
    instrument(1, 1, "A-001", "万用表");
    instrument(2, 1, "A-002", "示波器");
}

TTaiZhang_ChuRuKuJiLu_Form *openRegister()
{
    OpenStockInOutRegister(TParaPack());
    TTaiZhang_ChuRuKuJiLu_Form *w = TaiZhang_ChuRuKuJiLu_Form();
    if (w)
        activate(w);
    return w;
}

// The cell's editor, opened as F2 opens it on the row.
QWidget *openCell(DataGrid *g, int row, const char *field)
{
    const QModelIndex idx = g->model()->index(row, g->model()->columnOf(QString::fromLatin1(field)));
    g->view()->setCurrentIndex(idx);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_F2);
    return g->view()->indexWidget(idx);
}

// Types over the cell's text (empty: clears it) and leaves the cell with Enter.
void typeCell(DataGrid *g, int row, const char *field, const QString &typed)
{
    QWidget *editor = openCell(g, row, field);
    QLineEdit *e = qobject_cast<QLineEdit *>(editor);
    if (auto *d = qobject_cast<NullableDateEdit *>(editor))
        e = d->dateEdit();
    QVERIFY2(e, field);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    bool ascii = true;
    for (QChar c : typed)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(e, typed);
    } else {
        QInputMethodEvent ev;   // Chinese comes through the input method
        ev.setCommitString(typed);
        QCoreApplication::sendEvent(e, &ev);
    }
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view takes the cell once the key is handled
}

QString focusedColumn(DataGrid *g)
{
    return QApplication::focusWidget() == g->view() ? g->model()->fieldAt(g->view()->currentIndex().column()) : QString();
}

QStringList numbersShown(DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QStringLiteral("DengJiNum")).toString();
    return out;
}

void clickTitle(DataGrid *g, const char *field)
{
    QHeaderView *h = g->view()->horizontalHeader();
    const int c = g->model()->columnOf(QString::fromLatin1(field));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
}
}

class TestStockGrid : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetCurrentZhangHao(QString()); }

    // A date typed into a line's cell, stored by 保 存: a return date books the return, a cleared
    // one re-opens the line (refused while the instrument is out on another line), and the checks
    // stop the save with their warning, the focus on the column they name and the input kept.
    void typedDates_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("returned");   // the line starts returned
        QTest::addColumn<bool>("outElsewhere");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("state");       // stored afterwards
        QTest::addColumn<QString>("focus");
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            auto row = [b](const char *name) {
                return &(QTest::newRow(qPrintable(QString(b == TestDb::Postgres ? "postgres: " : "sqlite: ") + QLatin1String(name))) << b);
            };
            *row("return typed") << false << false << "GuiHuanRiQi" << day(0) << "" << 1 << "";
            *row("return on the take-out day") << false << false << "GuiHuanRiQi" << day(-5) << "" << 1 << "";
            *row("return cleared") << true << false << "GuiHuanRiQi" << "" << "" << 0 << "";
            *row("return cleared, out elsewhere") << true << true << "GuiHuanRiQi" << "" << S("该仪器设备已出库！") << 1 << "GuiHuanRiQi";
            *row("return before take-out") << false << false << "GuiHuanRiQi" << day(-6) << S("返还时间不能小于领用时间！") << 0 << "GuiHuanRiQi";
            *row("take-out cleared") << false << false << "LingYongRiQi" << "" << S("请选择领用时间！") << 0 << "LingYongRiQi";
            *row("take-out after the return") << true << false << "LingYongRiQi" << day(1) << S("返还时间不能小于领用时间！") << 1
                                              << "GuiHuanRiQi";
        }
    }
    void typedDates()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(bool, returned);
        QFETCH(bool, outElsewhere);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QFETCH(int, state);
        QFETCH(QString, focus);
        RegisterGuard guard;
        instruments();
        const int reg = registration("R-1");
        const int id = line(reg, 1, Today.addDays(-5), returned ? Today : QDateTime());
        if (outElsewhere)
            line(registration("R-2"), 1, Today);
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        QVERIFY(w);
        auto *g = child<DataGrid>(w, "DBG_ChuRuKuJiLu");
        typeCell(g, 0, field.toLatin1().constData(), typed);
        // The state follows the typed dates at once (-1 without a take-out date).
        const int typedState = LoanLines::stateOf(w->lines()->value("LingYongRiQi"), w->lines()->value("GuiHuanRiQi"));
        QCOMPARE(typedState, field == "LingYongRiQi" && typed.isEmpty() ? -1 : typed.isEmpty() ? 0 : 1);
        QCOMPARE(w->lines()->value("YiQiZhuangTai").toInt(), typedState);
        QCOMPARE(w->lines()->value("Cal_YiQiZhuangTai").toString(), LoanLines::stateText(typedState));
        if (!warning.isEmpty())
            prompt.button(QMessageBox::Ok);
        click(w, "Tb_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.lastText(), warning);
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}}), state);
        if (warning.isEmpty()) {
            QCOMPARE(w->lines()->state(), DataSet::Browse);
            const QDate stored = sqlDate(Sql::scalar("SELECT " + field + " FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}}));
            QCOMPARE(stored, typed.isEmpty() ? QDate() : QDate::fromString(typed, Qt::ISODate));
            QCOMPARE(w->lines()->value("YiQiZhuangTai").toInt(), state);
        } else {
            QCOMPARE(w->lines()->state(), DataSet::Edit);   // the input is kept
            QCOMPARE(sqlDate(w->lines()->value(field)), typed.isEmpty() ? QDate() : QDate::fromString(typed, Qt::ISODate));
            QTRY_COMPARE(focusedColumn(g), focus);
        }
    }

    // A line without its instrument (left by an old write) cannot be stored from the grid.
    void noInstrument_data() { TestDb::addBackends(); }
    void noInstrument()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        const int id = line(registration("R-1"), QVariant(QMetaType(QMetaType::Int)), Today.addDays(-1));
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        auto *g = child<DataGrid>(w, "DBG_ChuRuKuJiLu");
        typeCell(g, 0, "GuiHuanRiQi", day(0));
        prompt.button(QMessageBox::Ok);
        click(w, "Tb_Save");
        QCOMPARE(prompt.lastText(), S("请双击选择设备编号！"));
        QTRY_COMPARE(focusedColumn(g), QString("TongYiBianHao"));
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}}), 0);
    }

    // 归还人 and the conditions typed in the grid are stored when 下 条 moves on; a line the
    // rule refuses keeps the register on its registration.
    void navigationPosts_data() { TestDb::addBackends(); }
    void navigationPosts()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        const int id = line(registration("R-1"), 1, Today.addDays(-2));
        line(registration("R-2"), 2, Today.addDays(-2));
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        auto *g = child<DataGrid>(w, "DBG_ChuRuKuJiLu");
        typeCell(g, 0, "GuiHuanRen", S("张三"));
        typeCell(g, 0, "GuiHuanWeiZhi", S("完好"));
        typeCell(g, 0, "GuiHuanRiQi", day(-3));
        prompt.button(QMessageBox::Ok);
        click(w, "Tb_Next");
        QCoreApplication::processEvents();
        QCOMPARE(prompt.lastText(), S("返还时间不能小于领用时间！"));
        QCOMPARE(child<QLineEdit>(w, "DBEd_DengJiNum")->text(), QString("R-1"));
        typeCell(g, 0, "GuiHuanRiQi", day(0));
        click(w, "Tb_Next");
        QCOMPARE(child<QLineEdit>(w, "DBEd_DengJiNum")->text(), QString("R-2"));
        Sql q;
        q.exec("SELECT GuiHuanRen, GuiHuanWeiZhi, YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), S("张三"));
        QCOMPARE(q.value(1).toString(), S("完好"));
        QCOMPARE(q.value(2).toInt(), 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // A scan while a line is being typed stores that line first; when the line is refused the
    // scan is not lost: it stays in its box, all selected, with the focus, the status line says
    // why (no box in the middle of scans) and the line keeps its input. Once the line is mended,
    // Return in the box books the waiting code.
    void scanWhileEditing_data() { TestDb::addBackends(); }
    void scanWhileEditing()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        const int id = line(registration("R-1"), 1, Today.addDays(-2));
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        auto *g = child<DataGrid>(w, "DBG_ChuRuKuJiLu");
        QLineEdit *box = child<QLineEdit>(w, "cxTextEd_ScanCodeForChuKu");
        typeCell(g, 0, "GuiHuanRiQi", day(-3));
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, "A-002");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QCOMPARE(w->statusText(), S("A-002 未出库：返还时间不能小于领用时间！"));
        QCOMPARE(box->text(), QString("A-002"));
        QCOMPARE(box->selectedText(), QString("A-002"));
        QCOMPARE(focusedName(), QString("cxTextEd_ScanCodeForChuKu"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 1);
        QCOMPARE(w->lines()->state(), DataSet::Edit);
        QCOMPARE(sqlDate(w->lines()->value("GuiHuanRiQi")), Today.date().addDays(-3));
        QVERIFY(prompt.calls.isEmpty());
        typeCell(g, 0, "GuiHuanRiQi", day(0));
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w->statusText(), S("已出库：A-002"));
        QCOMPARE(box->text(), QString());
        QCOMPARE(focusedName(), QString("cxTextEd_ScanCodeForChuKu"));
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}}), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 2 AND YiQiZhuangTai = 0"), 1);
        QVERIFY(prompt.calls.isEmpty());
    }

    // Closing with a line being edited asks; OK stores it, Cancel drops it, and OK on a line the
    // checks refuse keeps the window open with the input.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("state");
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            const char *be = b == TestDb::Postgres ? "postgres: " : "sqlite: ";
            QTest::newRow(qPrintable(QString(be) + "OK")) << b << true << day(0) << true << 1;
            QTest::newRow(qPrintable(QString(be) + "Cancel")) << b << false << day(0) << true << 0;
            QTest::newRow(qPrintable(QString(be) + "OK, refused")) << b << true << day(-9) << false << 0;
        }
    }
    void closeQuestion()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(bool, ok);
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(int, state);
        RegisterGuard guard;
        instruments();
        line(registration("R-1"), 1, Today.addDays(-2));
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        QPointer<TTaiZhang_ChuRuKuJiLu_Form> alive(w);
        typeCell(child<DataGrid>(w, "DBG_ChuRuKuJiLu"), 0, "GuiHuanRiQi", typed);
        prompt.form(ok);
        if (!closes)
            prompt.button(QMessageBox::Ok);
        click(w, "Tb_Exit");
        QCOMPARE(prompt.calls.first().text, S("出入库记录数据已更改，是/否保存？"));
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu"), state);
        if (closes) {
            QTRY_VERIFY(!alive);
        } else {
            QVERIFY(alive);
            QCOMPARE(prompt.lastText(), S("返还时间不能小于领用时间！"));
            QCOMPARE(w->lines()->state(), DataSet::Edit);
        }
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The borrow register: a double click on the first columns of a registration without lines
    // starts a line with the chosen instrument, stored by 保 存; the ellipsis of the current
    // line replaces its instrument, stored when the register moves on.
    void borrowChooser_data() { TestDb::addBackends(); }
    void borrowChooser()
    {
        TESSALY_OPEN_DB(db);
        instruments();
        registration("JY-1");
        const int other = registration("JY-2");
        ScriptedPrompt prompt;
        TTaiZhang_JieYongGuiHuanJiLu_Form w;
        w.init();
        QVERIFY(activate(&w));
        auto *g = child<DataGrid>(&w, "DBG_ChuRuKuJiLu");
        auto choose = [&prompt](int row) {
            prompt.dialog([row](QDialog *c) {
                selectRow(child<DataGrid>(c, "DBG_Choose"), row);
                click(c, "RzBitB_Choose");
                return c->result();
            });
        };
        choose(0);
        QHeaderView *h = g->view()->horizontalHeader();
        // No line yet: under the title of the first column.
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 10, 10));
        QTRY_COMPARE(w.lines()->state(), DataSet::Insert);
        QCOMPARE(w.lines()->value("TongYiBianHao").toString(), QString("A-001"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu"), 0);
        QVERIFY(!button(&w, "Bt_ModifyLine")->isEnabled());   // the new line has no key yet
        click(&w, "Tb_Save");
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1 AND YiQiZhuangTai = 0"), 1);
        QCOMPARE(w.lines()->state(), DataSet::Browse);
        QVERIFY(button(&w, "Bt_ModifyLine")->isEnabled());

        choose(0);   // A-001 is out now
        selectRow(g, 0);
        const QRect r = g->view()->visualRect(g->model()->index(0, 0));
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 8, r.center().y()));
        QTRY_COMPARE(w.lines()->state(), DataSet::Edit);
        QCOMPARE(w.lines()->value("TongYiBianHao").toString(), QString("A-002"));
        // A double click on the ellipsis opens the chooser once.
        auto choosers = [&prompt] { return std::count_if(prompt.calls.cbegin(), prompt.calls.cend(), [](const auto &c) { return c.kind == "dialog"; }); };
        const auto before = choosers();
        choose(0);
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 8, r.center().y()));
        QTRY_COMPARE(choosers(), before + 1);
        QCoreApplication::processEvents();   // nothing else queued
        QCOMPARE(choosers(), before + 1);
        click(&w, "Tb_Next");
        QCOMPARE(w.registrations()->value("ChuRuKuDengJiID").toInt(), other);
        QCOMPARE(ints("SELECT SheBeiBianHao FROM C_ChuRuKuJiLu"), QList<int>({2}));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // The list page: a title orders the registrations in the database, a second click reverses
    // them, the shown registration stays current; the find bar makes the found one current; a
    // number typed in the list passes the save checks when the row is left.
    void listPage_data() { TestDb::addBackends(); }
    void listPage()
    {
        TESSALY_OPEN_DB(db);
        RegisterGuard guard;
        instruments();
        registration("B-2");
        const int c = registration("C-3");
        registration("A-1");
        line(c, 1, Today);
        ScriptedPrompt prompt;
        TTaiZhang_ChuRuKuJiLu_Form *w = openRegister();
        DataSet *heads = w->registrations();
        QCOMPARE(numbersShown(heads), (QStringList{"B-2", "C-3", "A-1"}));
        auto *list = child<DataGrid>(w, "DBG_List");
        child<QTabWidget>(w, "RzPageControl")->setCurrentIndex(1);
        click(w, "Tb_Next");   // C-3
        clickTitle(list, "DengJiNum");
        QCOMPARE(numbersShown(heads), (QStringList{"A-1", "B-2", "C-3"}));
        QCOMPARE(list->sortMarker(), DataGrid::SortMarker::Ascending);
        QCOMPARE(heads->value("DengJiNum").toString(), QString("C-3"));
        QCOMPARE(w->lines()->recordCount(), 1);
        clickTitle(list, "DengJiNum");
        QCOMPARE(numbersShown(heads), (QStringList{"C-3", "B-2", "A-1"}));
        QCOMPARE(list->sortMarker(), DataGrid::SortMarker::Descending);
        QCOMPARE(heads->recNo(), 0);

        // Find: Ctrl+F in the list, the text, Enter.
        list->view()->setFocus();
        QTest::keyClick(list->view(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(list->findEdit()->isVisible());
        QTest::keyClicks(list->findEdit(), "a-1");
        QTest::keyClick(list->findEdit(), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(w, "DBEd_DengJiNum")->text(), QString("A-1"));
        QCOMPARE(w->lines()->recordCount(), 0);

        // A number typed in the list: taken, blank, then a new one.
        child<QTabWidget>(w, "RzPageControl")->setCurrentIndex(1);
        const int row = heads->recNo();
        typeCell(list, row, "DengJiNum", "B-2");
        prompt.form(true);
        selectRow(list, 0);
        QCOMPARE(prompt.lastText(), S("该登记编号已存在,请重新输入!"));
        QCOMPARE(heads->recNo(), row);
        child<QTabWidget>(w, "RzPageControl")->setCurrentIndex(1);
        typeCell(list, row, "DengJiNum", " ");
        prompt.form(true);
        selectRow(list, 0);
        QCOMPARE(prompt.lastText(), S("登记编号不能为空，请输入！"));
        child<QTabWidget>(w, "RzPageControl")->setCurrentIndex(1);
        typeCell(list, row, "DengJiNum", "A-9");
        selectRow(list, 0);
        QCOMPARE(heads->recNo(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi WHERE DengJiNum IN ('A-9', 'B-2', 'C-3')"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM D_ChuRuKuDengJi WHERE DengJiNum = 'A-1'"), 0);
        QVERIFY(prompt.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestStockGrid)
#include "tst_stockgrid.moc"
