/*
 * Drives the report summary windows through the real main window and checks what they list, print
 * and export. A test opens its own database, inserts records by SQL, signs in through Main, then
 * opens a window from its menu action and works it by simulated keys and clicks. Results are read
 * back from the window's data set and grid, from PDF files printed out of the preview, or from the
 * exported workbook. ScriptedPrompt answers the dialogs on the way, so an answer has to be queued
 * before the click that raises its dialog. Records go in before the window that lists them opens,
 * since several tests check the rows a window shows without a search.
 */
#include "EquipmentFixture.h"
#include "Login.h"
#include "PdfText.h"
#include "PreviewDriver.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "data/DataSet.h"
#include "office/XlsxBook.h"
#include "reports/BaoBiao_GuDingZhiChanZheJiuTaiZhang_Frm.h"
#include "reports/NetValueWalk.h"
#include "reports/SummaryWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/NullableDateEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTableView>
#include <QtTest>

using xlsxbook::Book;
using xlsxbook::readBook;

namespace {

// Null values that still carry a type, date-time and double, for binding a missing date or a
// missing fee.
const QVariant NoDate(QMetaType::fromType<QDateTime>());
const QVariant NoMoney(QMetaType::fromType<double>());

// Midnight unless a time is given, so at(2024, 2, 1) is the first moment after a period that ends
// on 2024-01-31.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, min, s)); }

// The caller picks the key, which keys() later reads back as BianHao. The instrument must be the
// key of a row added with instrument(), not its code.
void calibrationRecord(int key, int instrument, const QVariant &day, const QString &body, const QVariant &fee)
{
    Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi, JianDingDanWei, JianDingFeiYong) "
                                "VALUES (:k, :s, :d, :b, :f)"),
                 {{":k", key}, {":s", instrument}, {":d", day}, {":b", body}, {":f", fee}});
}

// Repairs have a table and key sequence of their own, so a test can use keys 1 to 3 here and for
// calibrations at once.
void repairRecord(int key, int instrument, const QVariant &day, const QString &unit, const QVariant &fee)
{
    Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (BianHao, SBBH, WeiXiuRiQi, WeiXiuDanWei, WeiXiuFeiYong) "
                                "VALUES (:k, :s, :d, :u, :f)"),
                 {{":k", key}, {":s", instrument}, {":d", day}, {":u", unit}, {":f", fee}});
}

// An instrument out to a department on a registration of its own.
void outTo(int line, int instrument, const QString &department)
{
    Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (ChuRuKuDengJiID, JieYongBuMen) VALUES (:k, :d)"), {{":k", line}, {":d", department}});
    Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (ChuRuKuJiLuID, ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, YiQiZhuangTai) "
                                "VALUES (:k, :k, :i, :d, 0)"),
                 {{":k", line}, {":i", instrument}, {":d", at(2024, 3, line)}});
}

// The main window, signed in as Admin, whose menu opens the summaries.
struct Main {
    // Declared before the window so that it is destroyed after it: the window can still raise a
    // dialog while it is being torn down.
    ScriptedPrompt prompt;
    TForm_Main w;
    // Tests check this first, because a constructor cannot use QVERIFY to stop the test.
    bool ok = false;
    Main()
    {
        // Queued before the window is shown, since showing it leads to the login dialog.
        prompt.dialog(loginAdmin());
        // The spy has to be connected before show(), or the signal could pass unseen.
        QSignalSpy done(&w, &TForm_Main::firstLoginDone);
        w.show();
        // wait() counts only emissions that arrive while it runs, for at most 5 seconds. The
        // signal's first argument must also be true, so a login that ends without success leaves
        // ok false.
        ok = done.wait(5000) && done.first().first().toBool();
        prompt.clear();
    }
    ~Main()
    {
        // subWindowList() returns a copy, so freeing windows inside the loop does not disturb the
        // iteration.
        for (QMdiSubWindow *s : w.mdiArea()->subWindowList())
            MdiChild::free(s->widget());
        // Carries out pending deleteLater() calls now, while the main window and the prompt still
        // exist. Without a running event loop they would stay queued beyond this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SummaryWindow *open(const char *item)
    {
        // Triggering the action runs its slot directly, so the window is looked up right
        // afterwards without waiting.
        w.action(QString::fromLatin1(item))->trigger();
        QMdiSubWindow *s = w.mdiArea()->activeSubWindow();
        // The result is whichever subwindow is active after the trigger, be it new or brought back
        // to the front. It is null when none is active or when the active one is not a
        // SummaryWindow.
        return s ? qobject_cast<SummaryWindow *>(s->widget()) : nullptr;
    }
};

// Typed as the box shows a date, then Enter.
void typeDate(SummaryWindow *w, const char *box, const QString &text)
{
    // The keys go to the inner line edit of the date box, which is what a user types into.
    QLineEdit *e = w->findChild<NullableDateEdit *>(QString::fromLatin1(box))->dateEdit();
    e->setFocus();
    e->selectAll();
    // Backspace clears the selection by itself, so that an empty text really leaves the box empty.
    // keyClicks() with an empty string sends no key, and the old date would otherwise stay.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Enter makes the box take or refuse the text. A refusal raises a message, so the caller must
    // have queued an answer for it.
    QTest::keyClick(e, Qt::Key_Return);
}

// The dates are typed exactly as given, even when the first is later than the second. Callers
// follow with search() to apply them.
void typePeriod(SummaryWindow *w, const QString &from, const QString &to)
{
    typeDate(w, "DTP_Star", from);
    typeDate(w, "DTP_End", to);
}

// Flips whatever state the box is in, so callers need to know the state beforehand.
void toggle(SummaryWindow *w, const QString &box) { QTest::keyClick(w->findChild<QCheckBox *>(box), Qt::Key_Space); }

void typeFilter(SummaryWindow *w, const QString &box, const QString &text)
{
    // The same name may belong to a plain edit or to a list box that takes typed text. In the
    // second case no QLineEdit has that name, and the list box's own editor is used.
    QLineEdit *e = w->findChild<QLineEdit *>(box);
    if (!e)
        e = w->findChild<QComboBox *>(box)->lineEdit();
    type(e, text);
}

void search(SummaryWindow *w) { QTest::mouseClick(button(w, "RzBitBtn_Search"), Qt::LeftButton); }

// Gives the text the grid shows for each record, in row order, so formatting such as 158.33 or an
// unpadded 500 is part of what is compared.
QStringList column(const SummaryWindow *w, const char *field)
{
    QStringList out;
    const DataSet *ds = w->dataSet();
    const DataSetModel *m = w->grid()->model();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << m->displayText(r, m->columnOf(QString::fromLatin1(field)));
    return out;
}

// Reads the record keys from the data set rather than the grid. The order of the list is the order
// of the rows, so one comparison checks both the selection and the sorting.
QStringList keys(const SummaryWindow *w)
{
    QStringList out;
    for (int r = 0; r < w->dataSet()->recordCount(); ++r)
        out << w->dataSet()->valueAt(r, QStringLiteral("BianHao")).toString();
    return out;
}

// Answers the next preview by printing it to a PDF file, as its print button to a file does.
void previewToPdf(ScriptedPrompt &prompt, const QString &path)
{
    // The handler runs later, when the Print button opens the preview, so the path is captured by
    // value. The prompt is captured by reference and has to outlive the dialog.
    prompt.dialog([&prompt, path](QDialog *d) {
        auto *dlg = qobject_cast<ReportPreview *>(d);
        // Another kind of dialog is turned away and no PDF is written, which then shows up in the
        // caller's checks on the file.
        if (!dlg)
            return int(QDialog::Rejected);
        printPreviewToPdf(prompt, dlg, path);
        return int(QDialog::Accepted);
    });
}

QString exported(Main &m, SummaryWindow *w)
{
    // Queued before the click, because the export ends in a prompt that needs an answer.
    m.prompt.openResult(true);
    QTest::mouseClick(button(w, "RzBitBtn_Excel"), Qt::LeftButton);
    // The text of the last recorded prompt is the path of the workbook. Earlier prompts of the
    // same test may still be recorded before it, so this must be read straight after the click.
    // With no prompt at all the path is empty and the caller's check of the book's ok flag fails.
    return m.prompt.calls.isEmpty() ? QString() : m.prompt.calls.last().text;
}

}

// Each test slot has a partner ending in _data that supplies its rows, so the whole body runs once
// per database back end, with a new database and a new Main each time. Nothing carries over from
// one run to the next.
class TestSummaries : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the openers are registered before any Main
    // triggers a menu action.
    void initTestCase() { Openers::registerAll(); }

    // The period is whole days; unticked it filters nothing, undated records included; the
    // order is the instrument's code, then the date (undated first), then the record.
    void period_data() { TestDb::addBackends(); }
    void period()
    {
        TESSALY_OPEN_DB(db);
        instrument(1, 1, QStringLiteral("A1"));
        instrument(2, 1, QStringLiteral("A0"));
        // The four dated records of A1 sit on the edges of January 2024: its last second, the
        // first moment after it, its first moment and the last second before it.
        calibrationRecord(1, 1, at(2024, 1, 31, 23, 59, 59), QStringLiteral("计量所"), 1);
        calibrationRecord(2, 1, at(2024, 2, 1), QStringLiteral("计量所"), 1);
        calibrationRecord(3, 1, at(2024, 1, 1), QStringLiteral("计量所"), 1);
        calibrationRecord(4, 1, at(2023, 12, 31, 23, 59, 59), QStringLiteral("计量所"), 1);
        calibrationRecord(5, 1, NoDate, QStringLiteral("计量所"), 1);
        calibrationRecord(6, 2, at(2024, 1, 15), QStringLiteral("计量所"), 1);
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open("N_JianDingJiLu");
        QVERIFY(w);
        // The menu item and the window have unrelated names, so this makes sure that the item led
        // to the right one.
        QCOMPARE(w->objectName(), QStringLiteral("TBaoBiao_JianDingJiLuHuiZong_Form"));
        // It opens on this year, ticked.
        auto *check = w->findChild<QCheckBox *>(QStringLiteral("CheckBox_JDRQ"));
        QVERIFY(check->isChecked());
        // Taken from the clock, as the window does, so the expected defaults move with the year.
        const int year = QDate::currentDate().year();
        QCOMPARE(w->dateBox(QStringLiteral("DTP_Star"))->date(), QDate(year, 1, 1));
        QCOMPARE(w->dateBox(QStringLiteral("DTP_End"))->date(), QDate(year, 12, 31));

        typePeriod(w, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
        search(w);
        // Record 6 comes first because its instrument's code A0 sorts before A1. Then come 3
        // (January 1, 00:00) and 1 (January 31, 23:59:59). Records 2 and 4 miss the period by a
        // moment on either side, and 5 has no date.
        QCOMPARE(keys(w), (QStringList{"6", "3", "1"}));
        typePeriod(w, QStringLiteral("2024-01-31"), QStringLiteral("2024-01-01"));
        search(w);
        // A period whose end lies before its start finds nothing; the two dates are not swapped.
        QCOMPARE(keys(w), QStringList());
        typePeriod(w, QStringLiteral("2000-01-01"), QStringLiteral("2030-12-31"));
        search(w);
        // Even a period wide enough for every dated record leaves out record 5, because a missing
        // date lies in no period.
        QCOMPARE(keys(w), (QStringList{"6", "4", "3", "1", "2"}));
        // Unticked: the boxes are off with their dates, and undated records come too.
        toggle(w, QStringLiteral("CheckBox_JDRQ"));
        QVERIFY(!w->dateBox(QStringLiteral("DTP_Star"))->isEnabled());
        QVERIFY(!w->dateBox(QStringLiteral("DTP_End"))->isEnabled());
        QCOMPARE(w->dateBox(QStringLiteral("DTP_Star"))->date(), QDate(2000, 1, 1));
        search(w);
        // Record 5 joins between 6 and 4: within A1 the missing date sorts ahead of all real ones,
        // on both back ends alike.
        QCOMPARE(keys(w), (QStringList{"6", "5", "4", "3", "1", "2"}));
        QCOMPARE(w->grid()->footerText(QStringLiteral("SheBeiMingCheng")), QStringLiteral("共 6 条记录"));
        toggle(w, QStringLiteral("CheckBox_JDRQ"));
        QVERIFY(w->dateBox(QStringLiteral("DTP_End"))->isEnabled());

        // An emptied or impossible date is refused; the box keeps its date.
        m.prompt.button(QMessageBox::Ok).button(QMessageBox::Ok);
        typeDate(w, "DTP_End", QString());
        typeDate(w, "DTP_End", QStringLiteral("2024-02-30"));
        // 2030-12-31 is the date typed for the wide search above. Neither the empty text nor
        // February 30 has replaced it.
        QCOMPARE(w->dateBox(QStringLiteral("DTP_End"))->date(), QDate(2030, 12, 31));
        // One message for each refusal, with nothing else asked since the login.
        QCOMPARE(m.prompt.calls.size(), 2);
        QVERIFY(m.prompt.calls.at(1).text.contains(QStringLiteral("不是有效的日期")));
        QVERIFY2(m.prompt.unexpected.isEmpty(), qPrintable(m.prompt.unexpected.join('|')));
    }

    // The filter is a contains search on the text as typed: blanks count, except a filter of
    // blanks alone, and % is a character like any other.
    void filter_data() { TestDb::addBackends(); }
    void filter()
    {
        TESSALY_OPEN_DB(db);
        instrument(1, 1, QStringLiteral("A1"));
        // Dated in the current year, so the records fall inside the period the window opens with
        // and only the filter decides.
        const QDateTime day = at(QDate::currentDate().year(), 6, 1);
        repairRecord(1, 1, day, QStringLiteral("计量所"), 5);
        // Differs from record 1 only by its leading blank, which a filter trimmed before the
        // search could not tell apart.
        repairRecord(2, 1, day, QStringLiteral(" 计量所"), 5);
        repairRecord(3, 1, day, QStringLiteral("100%合格所"), 5);
        repairRecord(4, 1, day, QStringLiteral("100合格所"), 5);
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open("N_WeiXiuJiLv");
        QVERIFY(w);
        // As a wildcard, % alone would find all four records, and 0%合 would find record 4 (100合格所)
        // along with record 3 (100%合格所). Finding only record 3 shows that the character is matched
        // literally. The three blanks find everything, though only record 2 contains a blank.
        const struct {
            const char *typed;
            QStringList found;
        } cases[] = {{"   ", {"1", "2", "3", "4"}}, {" 计量", {"2"}}, {"计量", {"1", "2"}}, {"%", {"3"}}, {"0%合", {"3"}}};
        for (const auto &c : cases) {
            typeFilter(w, QStringLiteral("RzEd_WeiXiuDanWei"), QString::fromUtf8(c.typed));
            search(w);
            QCOMPARE(keys(w), c.found);
        }
        // The same through a list box that takes typed text.
        calibrationRecord(1, 1, day, QStringLiteral("省计量院"), 5);
        calibrationRecord(2, 1, day, QStringLiteral("市站"), 5);
        SummaryWindow *f = m.open("N_JianDingFeiYong");
        QCOMPARE(f->findChild<QComboBox *>(QStringLiteral("cxLCB_JianDingDanWei"))->maxVisibleItems(), 20);
        typeFilter(f, QStringLiteral("cxLCB_JianDingDanWei"), QStringLiteral("计量"));
        search(f);
        // 省计量院 contains the typed text in the middle; 市站 does not contain it.
        QCOMPARE(keys(f), QStringList{"1"});
    }

    // The fee summaries leave out records without a fee; the ledgers over the same views list
    // them. Only the ledgers count their rows below the grid.
    void feeSummaries_data() { TestDb::addBackends(); }
    void feeSummaries()
    {
        TESSALY_OPEN_DB(db);
        instrument(1, 1, QStringLiteral("A1"));
        const QDateTime day = at(QDate::currentDate().year(), 6, 1);
        calibrationRecord(1, 1, day, QStringLiteral("所"), 12.5);
        // A fee of zero counts as no fee in the fee summary, just like the null one below, yet
        // both are listed in the ledger.
        calibrationRecord(2, 1, day, QStringLiteral("所"), 0);
        calibrationRecord(3, 1, day, QStringLiteral("所"), NoMoney);
        repairRecord(1, 1, day, QStringLiteral("厂"), NoMoney);
        repairRecord(2, 1, day, QStringLiteral("厂"), 30);
        repairRecord(3, 1, day, QStringLiteral("厂"), 0);
        Main m;
        QVERIFY(m.ok);
        // The counted flag covers two traits that go together: the windows that count their rows
        // in a footer are also the ones with an Excel button.
        const struct {
            const char *item;
            QStringList found;
            bool counted;
        } cases[] = {{"N_JianDingFeiYong", {"1"}, false}, {"N_JianDingJiLu", {"1", "2", "3"}, true},
                     {"N_WeiXiuFeiYong", {"2"}, false}, {"N_WeiXiuJiLv", {"1", "2", "3"}, true}};
        for (const auto &c : cases) {
            SummaryWindow *w = m.open(c.item);
            QVERIFY(w);
            QCOMPARE(keys(w), c.found);
            // isHidden() tells whether the footer was hidden on purpose, whereas isVisible() would
            // also be false when only a parent is hidden.
            QCOMPARE(!w->grid()->footerWidget()->isHidden(), c.counted);
            QVERIFY(!button(w, "RzBitBtn_Print")->text().isEmpty());
            QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("RzBitBtn_Excel")) != nullptr, c.counted);
        }
        SummaryWindow *fees = m.open("N_JianDingFeiYong");
        // Only record 1 contributes, so the sum equals its fee.
        QCOMPARE(fees->dataSet()->sum(fees->dataSet()->fieldIndex(QStringLiteral("JianDingFeiYong"))), 12.5);
    }

    // The usage summary lists the departments with instruments out, by kind under one title;
    // its dates give only the printed year.
    void usageFees_data() { TestDb::addBackends(); }
    void usageFees()
    {
        TESSALY_OPEN_DB(db);
        instrument(1, 1, QStringLiteral("A1"), QStringLiteral("全站仪"));
        instrument(2, 1, QStringLiteral("A2"), QStringLiteral("电子水准仪"));
        instrument(3, 1, QStringLiteral("A3"), QStringLiteral("万用表"));
        instrument(4, 1, QStringLiteral("A4"), QStringLiteral("经纬仪"));
        outTo(1, 1, QStringLiteral("二队"));
        outTo(2, 2, QStringLiteral("二队"));
        outTo(3, 3, QStringLiteral("一队"));
        // An instrument out without a department adds no row, which is why two departments are
        // expected from four registrations.
        outTo(4, 4, QString());
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open("N_ShiYongFeiYong");
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("TBaoBiao_ShiYongFeiYongHuiZong_Form"));
        const QStringList departments{"一队", "二队"};
        QCOMPARE(column(w, "JieYongBuMen"), departments);
        // The lists run parallel to the departments. 二队 holds one 全站仪 and one 电子水准仪, so it reads
        // 1, 1, 0 in QZY, SZY and QT; 一队 holds only the 万用表, counted under QT.
        QCOMPARE(column(w, "QZY"), (QStringList{"0", "1"}));
        QCOMPARE(column(w, "SZY"), (QStringList{"0", "1"}));
        QCOMPARE(column(w, "QT"), (QStringList{"1", "0"}));
        for (const char *f : {"QZY", "JWY", "SZY", "QT"})
            QCOMPARE(w->grid()->columnGroup(QString::fromLatin1(f)), QStringLiteral("仪器数量汇总"));
        QCOMPARE(w->grid()->columnGroup(QStringLiteral("JieYongBuMen")), QString());
        QVERIFY(w->grid()->footerWidget()->isHidden());

        // The registrations date from March 2024, outside this period, yet the same departments
        // must remain after the search.
        typePeriod(w, QStringLiteral("2019-05-01"), QStringLiteral("2019-05-02"));
        search(w);
        QCOMPARE(column(w, "JieYongBuMen"), departments);
        QCOMPARE(w->yearText(), QStringLiteral("2019年度"));
        QCOMPARE(w->printVariables().value(QStringLiteral("StrYear")), QStringLiteral("2019年度"));
    }

    // A title click marks the column and reads nothing again; 序号 is the row's position.
    void titleClicks_data() { TestDb::addBackends(); }
    void titleClicks()
    {
        TESSALY_OPEN_DB(db);
        instrument(1, 1, QStringLiteral("A1"));
        // The dates run against the keys: record 1 is dated April 3, record 2 April 2 and record 3
        // April 1. The order by date is therefore 3, 2, 1 and cannot be mistaken for the order by
        // key.
        for (int k = 1; k <= 3; ++k)
            Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (BianHao, SBBH, BaoYangRiQi) VALUES (:k, 1, :d)"),
                         {{":k", k}, {":d", at(QDate::currentDate().year(), 4, 4 - k)}});
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open("N_BaoYangJiLu");
        QVERIFY(w);
        QCOMPARE(keys(w), (QStringList{"3", "2", "1"}));
        QVERIFY(w->grid()->view()->isColumnHidden(w->grid()->model()->columnOf(QStringLiteral("CalXuHao"))));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(w->dataSet()->valueAt(r, QStringLiteral("CalXuHao")).toInt(), r + 1);
        // Attached after the window's first read, so it counts only resets caused by the clicks
        // below.
        QSignalSpy reads(w->dataSet(), &DataSet::reset);
        QHeaderView *h = w->grid()->view()->horizontalHeader();
        const int code = w->grid()->model()->columnOf(QStringLiteral("SheBeiBianHao"));
        // The position is taken from the header at the moment of the click, 5 pixels inside the
        // section, and the click goes to the viewport because that is where a header receives its
        // mouse events.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(code) + 5, h->height() / 2));
        QCOMPARE(w->grid()->sortMarker(), DataGrid::SortMarker::Ascending);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(code) + 5, h->height() / 2));
        QCOMPARE(w->grid()->sortMarker(), DataGrid::SortMarker::Descending);
        QCOMPARE(reads.count(), 0);
        // The rows keep their order although the marker now says descending; with one instrument
        // code in all rows, the reset count above is the stronger check.
        QCOMPARE(keys(w), (QStringList{"3", "2", "1"}));
    }

    // A second menu request brings the open window to the front as it was.
    void secondRequest_data() { TestDb::addBackends(); }
    void secondRequest()
    {
        TESSALY_OPEN_DB(db);
        instrument(1, 1, QStringLiteral("A1"));
        calibrationRecord(1, 1, at(2022, 5, 5), QStringLiteral("市站"), 5);
        calibrationRecord(2, 1, at(2022, 5, 6), QStringLiteral("省院"), 5);
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open("N_JianDingJiLu");
        typePeriod(w, QStringLiteral("2022-01-01"), QStringLiteral("2022-12-31"));
        // Leaves only 市站, so the later comparisons can tell the kept window from a newly opened
        // one, which would show this year and no filter.
        typeFilter(w, QStringLiteral("cxLCB_JianDingDanWei"), QStringLiteral("市"));
        search(w);
        QCOMPARE(keys(w), QStringList{"1"});
        SummaryWindow *other = m.open("N_JianDingFeiYong");
        QVERIFY(other != w);
        QCOMPARE(m.open("N_JianDingJiLu"), w);
        // Three requests, two windows: the repeated one added no subwindow.
        QCOMPARE(m.w.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(w->dateBox(QStringLiteral("DTP_Star"))->date(), QDate(2022, 1, 1));
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cxLCB_JianDingDanWei"))->currentText(), QStringLiteral("市"));
        QCOMPARE(keys(w), QStringList{"1"});
    }

    // The prints' variables and fixed texts, read back from the PDF: the year of the first
    // date in the title band and right above the headings, the company name as stored (the
    // usage summary heads with it too), the totals label where each layout puts it, the faces,
    // today's date.
    void prints_data() { TestDb::addBackends(); }
    void prints()
    {
        NEED_POPPLER();
        TESSALY_OPEN_DB(db);
        // The quote and the brackets would show any place where the name is treated as part of an
        // expression instead of plain text.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName) VALUES (:n)"), {{":n", QStringLiteral("计量站'[x]")}});
        instrument(1, 1, QStringLiteral("A1"), QStringLiteral("全站仪"));
        calibrationRecord(1, 1, at(2023, 8, 1), QStringLiteral("市站"), 12.5);
        calibrationRecord(2, 1, at(2024, 3, 1), QStringLiteral("市站"), 30);
        outTo(1, 1, QStringLiteral("二队"));
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open("N_JianDingFeiYong");
        // The period spans two years on purpose. The heading has to take its year from the first
        // date, so 2024年度 must appear nowhere, although the second record and the end date lie in
        // 2024.
        typePeriod(w, QStringLiteral("2023-07-01"), QStringLiteral("2024-06-30"));
        search(w);
        const QString fees = QDir(db.baseDir()).filePath(QStringLiteral("fees.pdf"));
        // The preview's answer is queued first, because the click on Print opens the dialog and
        // comes back only after it has closed.
        previewToPdf(m.prompt, fees);
        QTest::mouseClick(button(w, "RzBitBtn_Print"), Qt::LeftButton);
        QString t = pdfText(fees);
        const QString today = QStringLiteral("日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // 42.50 is the total of the two fees, 12.5 + 30, printed with two decimals.
        for (const QString &s : {QStringLiteral("计量站'[x]"), QStringLiteral("测量仪器检定费用汇总表"), QStringLiteral("2023年度"),
                                 QStringLiteral("序号"), QStringLiteral("统一编号"), QStringLiteral("检定费(元)"), QStringLiteral("合计"),
                                 QStringLiteral("42.50"), QStringLiteral("编制："), QStringLiteral("复核："), today})
            QVERIFY2(t.contains(s), qPrintable(s + QStringLiteral(" in ") + t.left(600)));
        QVERIFY(!t.contains(QStringLiteral("2024年度")));
        // Portrait A4: the year centred under the title, and at the right edge right above the
        // headings; 合计 under 序号.
        QList<PdfWord> words = pdfWords(fees);
        const QList<QRectF> title = boxesOf(words, QStringLiteral("测量仪器检定费用汇总表"));
        const QList<QRectF> number = boxesOf(words, QStringLiteral("序号")), code = boxesOf(words, QStringLiteral("统一编号"));
        QList<QRectF> year = boxesOf(words, QStringLiteral("2023年度"));
        QCOMPARE(year.size(), 2);
        QVERIFY(title.size() == 1 && number.size() == 1 && code.size() == 1);
        // Sorted from the top of the page down, so year[0] is the one in the title band and
        // year[1] the one above the headings.
        std::sort(year.begin(), year.end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
        QVERIFY(year[0].top() >= title[0].bottom());
        // Boxes are in points, and portrait A4 is 595.3 points wide. The year's middle may be up
        // to 15 points off the page's middle at 297.65.
        QVERIFY2(qAbs(year[0].center().x() - 595.3 / 2) < 15, qPrintable(QString::number(year[0].center().x())));
        // 28.35 points are 10 mm, so the text must end no more than 10 points short of a 10 mm
        // right margin, that is beyond 556.95.
        QVERIFY2(year[1].right() > 595.3 - 28.35 - 10, qPrintable(QString::number(year[1].right())));
        // Tops and bottoms grow downwards, so the second year ends above the headings with a gap
        // of less than 20 points.
        QVERIFY(year[1].bottom() <= number[0].top() && number[0].top() - year[1].bottom() < 20);
        const QList<QRectF> total = boxesOf(words, QStringLiteral("合计"));
        QCOMPARE(total.size(), 1);
        QVERIFY(total[0].top() > number[0].bottom());
        // Up to 10 points of overhang to the left are allowed, but the label must end before the
        // next column's heading starts.
        QVERIFY(total[0].left() >= number[0].left() - 10 && total[0].right() < code[0].left());
        // Title and headings in the heading face (黑体 or its stand-in), the rest in the body's.
        if (!QStandardPaths::findExecutable("pdffonts").isEmpty()) {
            const QString used = pdfFonts(fees);
            QVERIFY2(used.contains(QStringLiteral("WenQuanYi")) || used.contains(QStringLiteral("SimHei")), qPrintable(used));
            QVERIFY2(used.contains(QStringLiteral("UMing")) || used.contains(QStringLiteral("SimSun")), qPrintable(used));
            QVERIFY2(!used.contains(QStringLiteral("Noto")), qPrintable(used));
        }

        SummaryWindow *u = m.open("N_ShiYongFeiYong");
        const QString usage = QDir(db.baseDir()).filePath(QStringLiteral("usage.pdf"));
        previewToPdf(m.prompt, usage);
        QTest::mouseClick(button(u, "RzBitBtn_Print"), Qt::LeftButton);
        t = pdfText(usage);
        for (const char *s : {"计量站'[x]", "测量仪器使用费汇总表", "仪器数量汇总", "全站仪", "本年累计", "二队"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QStringLiteral(" in ") + t.left(600)));
        // "合    计" on one line under the department, between 序号 and 全站仪.
        words = pdfWords(usage);
        // The blanks inside the label make it two words in the PDF. 本年累计 and the company name
        // contain 计 as well, so the single match required below depends on comparing whole words.
        const QList<QRectF> he = boxesOf(words, QStringLiteral("合")), ji = boxesOf(words, QStringLiteral("计"));
        const QList<QRectF> no = boxesOf(words, QStringLiteral("序号")), station = boxesOf(words, QStringLiteral("全站仪"));
        QVERIFY2(he.size() == 1 && ji.size() == 1 && no.size() == 1 && station.size() == 1, qPrintable(t));
        QVERIFY(qAbs(he[0].top() - ji[0].top()) < 1);
        QVERIFY(ji[0].left() - he[0].right() > he[0].width());   // the blanks between them
        QVERIFY(he[0].left() > no[0].right() && ji[0].right() < station[0].left());
        QVERIFY2(m.prompt.unexpected.isEmpty(), qPrintable(m.prompt.unexpected.join('|')));
    }

    // A ledger of 5,000 records through its window: the preview shows page 1 before the pages
    // are counted, reading no rows beyond those the grid holds; pages 3 to 4 saved from the
    // preview are those two pages of the whole print, and the database's total is the sum of
    // every fee printed.
    void lazyPages_data() { TestDb::addBackends(); }
    void lazyPages()
    {
        NEED_POPPLER();
        TESSALY_OPEN_DB(db);
        instrument(1, 1, QStringLiteral("A1"));
        {
            // One transaction around the 5,000 inserts, committed and closed before Main opens and
            // reads them.
            Transaction tx;
            // Records lie ten minutes apart, so their dates are distinct, run in the order of
            // their keys and end early in February 2024, well inside the period typed below. A
            // fraction of 0.25 is exact in binary, so adding up the fees brings no rounding error.
            for (int k = 1; k <= 5000; ++k)
                calibrationRecord(k, 1, at(2024, 1, 1).addSecs(600 * k), QStringLiteral("所"), k + 0.25);
            tx.commit();
        }
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open("N_JianDingJiLu");
        QVERIFY(w);
        typePeriod(w, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
        search(w);
        DataSet *ds = w->dataSet();
        QCOMPARE(ds->recordCount(), 5000);
        const QString range = QDir(db.baseDir()).filePath(QStringLiteral("range.pdf"));
        const QString whole = QDir(db.baseDir()).filePath(QStringLiteral("whole.pdf"));
        // Filled in by the dialog handler and checked after the click, because QVERIFY contains a
        // plain return and does not compile in a function that returns an int. painted, selects,
        // pages and counted start at values that fail their checks, so a handler that never ran
        // cannot pass.
        int painted = 0, heldBefore = -1, heldShown = -1, selects = -1, pages = 0;
        bool counted = true;
        m.prompt.dialog([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreview *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            int n = 0;
            // Taken before the preview is shown, so any rows fetched for page 1 would appear as a
            // difference to heldShown.
            heldBefore = ds->rowsHeld();   // the grid's page
            // Counts the SELECT statements sent while page 1 is painted.
            setSqlObserver([&n](const QString &text, const SqlParams &, const QSqlDatabase &) {
                if (text.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
                    ++n;
            });
            preview->show();
            preview->grab();   // painted as it shows, before any event runs the count
            // Removed before events run again, so the queries of the page count are not included,
            // and before n goes out of scope, since the observer refers to it.
            setSqlObserver({});
            painted = preview->pagesPainted();
            counted = preview->isCounted();
            heldShown = ds->rowsHeld();
            selects = n;
            // The range boxes go up to the pages counted, as the count runs between events.
            if (!QTest::qWaitFor([preview] { return preview->isCounted(); }, 20000))
                return int(QDialog::Rejected);
            for (const char *name : {"fromPage", "toPage"}) {
                auto *box = preview->findChild<QSpinBox *>(QString::fromLatin1(name));
                // Selects the old number so that the typed digit replaces it instead of being
                // added to it.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QString::fromLatin1(name) == QStringLiteral("fromPage") ? QStringLiteral("3") : QStringLiteral("4"));
                QTest::keyClick(box, Qt::Key_Return);
            }
            // The answer for the file dialog, queued before the tool button that opens it is
            // clicked.
            m.prompt.file(range);
            clickPreviewTool(preview, "pdfButton");
            pages = preview->pageCount();
            // Printed from the same preview after the range was saved. The result must still have
            // every page, so the range boxes do not limit this way of printing.
            printPreviewToPdf(m.prompt, preview, whole);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(button(w, "RzBitBtn_Print"), Qt::LeftButton);
        QVERIFY2(m.prompt.unexpected.isEmpty(), qPrintable(m.prompt.unexpected.join('|')));
        QVERIFY(painted >= 1);
        QVERIFY(!counted);
        QVERIFY2(heldBefore < 5000, qPrintable(QString::number(heldBefore)));
        // Painting page 1 used only rows the grid already had.
        QCOMPARE(heldShown, heldBefore);
        QCOMPARE(selects, 0);

        // Makes pages 3 and 4 a true part from the middle, with pages both before and after them.
        QVERIFY(pages > 4);
        QCOMPARE(pdfPages(range), 2);
        QCOMPARE(pdfPages(whole), pages);
        // The extracted text ends each page with a form feed. Empty parts are skipped so that the
        // last one does not produce an extra page.
        const QStringList two = pdfText(range).split('\f', Qt::SkipEmptyParts);
        const QStringList all = pdfText(whole).split('\f', Qt::SkipEmptyParts);
        QCOMPARE(two.size(), 2);
        QCOMPARE(all.size(), pages);
        // The lists count from zero, so index 2 is page 3 and index 3 is page 4.
        QCOMPARE(two.at(0), all.at(2));
        QCOMPARE(two.at(1), all.at(3));
        // The title does not recur on the later pages, in a saved range either.
        QVERIFY(!two.join(QString()).contains(QStringLiteral("检测仪器检定记录汇总表")));

        double printed = 0;
        int rowsPrinted = 0;
        // Matches one printed record per line: its position, the code A1, anything, and a decimal
        // number at the end, which is the fee. Headings and the total line have no A1 after a
        // leading number and so are not counted.
        static const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+A1\\s.*\\s(\\d+\\.\\d+)\\s*$"),
                                            QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(all.join(QString())); it.hasNext(); ++rowsPrinted)
            printed += it.next().captured(1).toDouble();
        QCOMPARE(rowsPrinted, 5000);
        const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("合计\\s+(\\d+\\.\\d\\d)")).match(all.last());
        QVERIFY2(total.hasMatch(), qPrintable(all.last().right(400)));
        // Compares two independent sums: the total on the last page and the fees added up from the
        // printed text.
        QCOMPARE(total.captured(1), QString::number(printed, 'f', 2));
        QCOMPARE(total.captured(1), QStringLiteral("12503750.00"));   // 5000 * 5001 / 2 + 5000 / 4
    }

    // Each ledger's export: its title in its cell, every grid column in row 3 (the hidden 序号
    // first), text cells, borders to its last column and the preparer's line; an empty result
    // keeps the title, the headings and the lines.
    void exports_data()
    {
        // Sixteen rows: two back ends, each with and without records, for four ledgers. The test
        // fetches every column by name except this one.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("titleCell");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("empty");
        for (int b : {TestDb::Sqlite, TestDb::Postgres}) {
            const char *be = b == TestDb::Postgres ? "postgres" : "sqlite";
            for (bool empty : {false, true}) {
                const char *e = empty ? "empty" : "rows";
                // Titles are compared exactly, and they are not spelled alike: this one ends in
                // 台账, the other three in 台帐.
                QTest::addRow("%s: calibrations, %s", be, e) << b << "N_JianDingJiLu" << "D1" << "仪器设备检定汇总台账" << 12 << "统一编号" << empty;
                QTest::addRow("%s: usage, %s", be, e) << b << "N_JieYongJiLv" << "D1" << "仪器设备使用汇总台帐" << 12 << "统一编号" << empty;
                QTest::addRow("%s: repairs, %s", be, e) << b << "N_WeiXiuJiLv" << "D1" << "仪器设备维修汇总台帐" << 14 << "统一编号" << empty;
                QTest::addRow("%s: maintenance, %s", be, e) << b << "N_BaoYangJiLu" << "C1" << "仪器设备保养汇总台帐" << 10 << "序号" << empty;
            }
        }
    }
    void exports()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(QString, item);
        QFETCH(QString, titleCell);
        QFETCH(QString, title);
        QFETCH(int, columns);
        QFETCH(QString, first);
        QFETCH(bool, empty);
        // The leading zeros would be lost if the export wrote the code as a number.
        instrument(1, 1, QStringLiteral("007"));
        if (!empty) {
            const QDateTime day = at(QDate::currentDate().year(), 6, 1);
            calibrationRecord(1, 1, day, QStringLiteral("市站"), 12.5);
            repairRecord(1, 1, day, QStringLiteral("厂"), 30);
            outTo(1, 1, QStringLiteral("二队"));
            // outTo() dates its record in March 2024. The window is exported as it opens, without
            // a search, so the record is moved into the current year to be listed.
            Sql::execute(QStringLiteral("UPDATE C_ChuRuKuJiLu SET LingYongRiQi = :d"), {{":d", day}});
            Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (BianHao, SBBH, BaoYangRiQi) VALUES (1, 1, :d)"), {{":d", day}});
        }
        Main m;
        QVERIFY(m.ok);
        SummaryWindow *w = m.open(item.toLatin1().constData());
        QVERIFY(w);
        QCOMPARE(w->dataSet()->recordCount(), empty ? 0 : 1);
        const Book b = readBook(exported(m, w));
        QVERIFY2(m.prompt.unexpected.isEmpty(), qPrintable(m.prompt.unexpected.join('|')));
        QVERIFY(b.ok);
        QCOMPARE(b.text(titleCell), title);
        QCOMPARE(b.style(titleCell).size, 22.0);
        QVERIFY(b.style(titleCell).bold);
        QCOMPARE(b.text(QStringLiteral("A3")), first);
        QVERIFY(b.style(QStringLiteral("A3")).bold);
        QVERIFY(!b.text(Book::ref(3, columns)).isEmpty());
        QVERIFY(b.text(Book::ref(3, columns + 1)).isEmpty());
        // Headings stand in row 3 and the single record in row 4, so the table ends at row 3 when
        // there are no records.
        const int last = empty ? 3 : 4;
        // Gives the cells without a border in that block, so an empty text means the frame is
        // complete. The next two checks make sure that it stops below the last row and after the
        // last column.
        QCOMPARE(b.unbordered(3, last, columns), QString());
        QVERIFY(!b.style(Book::ref(last + 1, 1)).border);
        QVERIFY(!b.style(Book::ref(3, columns + 1)).border);
        if (!empty) {
            // The maintenance ledger starts with 序号, which moves the code to column B and puts the
            // row's position in A4.
            const int code = first == QStringLiteral("序号") ? 2 : 1;
            QCOMPARE(b.text(Book::ref(4, code)), QStringLiteral("007"));
            // The cell type s is a string in the workbook format, and @ is the number format for
            // text. Together they keep 007 as typed, even when the cell is edited later.
            QCOMPARE(b.cell(Book::ref(4, code))->type, QStringLiteral("s"));
            QCOMPARE(b.style(Book::ref(4, code)).numFmt, QStringLiteral("@"));
            if (code == 2)
                QCOMPARE(b.text(QStringLiteral("A4")), QStringLiteral("1"));
        }
        // One blank row separates the table from this line: row 6 with a record, row 5 without.
        // The print date sits in the same row, in column G.
        QCOMPARE(b.text(Book::ref(last + 2, 1)), QStringLiteral("制单员：Admin"));
        QCOMPARE(b.text(Book::ref(last + 2, 7)), QStringLiteral("打印时间：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    // The depreciation ledger: each row's figures as of the typed calculation date, money as its
    // shortest text, the net total of all rows by the walk; its export adds the calculation date
    // and keeps the purchase value a number.
    void depreciation_data() { TestDb::addBackends(); }
    void depreciation()
    {
        TESSALY_OPEN_DB(db);
        // The code is Z followed by the key, so the rows can be told apart without relying on
        // their order. Value, years and purchase date may each be null.
        auto add = [](int key, const QString &name, const QVariant &value, const QVariant &years, const QVariant &bought) {
            Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiBianHao, SheBeiMingCheng, DanJia, ZheJiuNianXian, GouRuRiQi) "
                                        "VALUES (:k, :c, :n, :d, :y, :p)"),
                         {{":k", key}, {":c", QStringLiteral("Z%1").arg(key)}, {":n", name}, {":d", value}, {":y", years}, {":p", bought}});
        };
        // The four cases as of 2024-12-20: in the middle of its five years, past their end, bought
        // after the calculation date, and without years or purchase date.
        add(1, QStringLiteral("甲"), 10000.0, 5, at(2020, 3, 15));
        add(2, QStringLiteral("乙"), 10000.0, 5, at(2015, 1, 10));
        add(3, QStringLiteral("丙"), 10000.0, 5, at(2025, 3, 1));
        add(4, QStringLiteral("丁"), 5000.0, 0, NoDate);
        // Only 乙 is entered in the name table, which gives the list box its single entry further
        // down.
        Sql::execute(QStringLiteral("INSERT INTO J_SheBeiMingCheng (SheBeiMingCheng) VALUES ('乙')"));
        Main m;
        QVERIFY(m.ok);
        auto *w = qobject_cast<TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form *>(m.open("N_GuDingZhiChan"));
        QVERIFY(w);
        // Unticked at the start, so the record without a purchase date is listed as well.
        QVERIFY(!w->findChild<QCheckBox *>(QStringLiteral("CheckBox_GouRuRiQi"))->isChecked());
        QCOMPARE(w->calculationDate(), QDate::currentDate());
        typeDate(w, "DTP_Calc", QStringLiteral("2024-12-20"));
        // The net total comes from a separate walk over the rows, which is awaited before anything
        // is compared.
        w->netValueWalk()->wait();
        // By name: 丁, 丙, 乙, 甲 in the collation of each back end; compared by code.
        QHash<QString, QStringList> rows;
        const QStringList codes = column(w, "SheBeiBianHao");
        for (const char *f : {"DanJia", "CalCanZhi", "CalYueZheJiu", "CalLeiJiZheJiu", "CalJinZhi"}) {
            const QStringList values = column(w, f);
            for (int i = 0; i < codes.size(); ++i)
                rows[codes.at(i)] << values.at(i);
        }
        // The residual is 5% of 10000 = 500, and a month is (10000 - 500) / 60, rounded to 158.33.
        // March 2020 to December 2024 makes 57 months: 57 * 158.33 = 9024.81, leaving 975.19. The
        // rounded month is what gets multiplied.
        QCOMPARE(rows.value("Z1"), (QStringList{"10000", "500", "158.33", "9024.81", "975.19"}));
        // The months stop at 60: 60 * 158.33 = 9499.8. The rounding of the month leaves 500.2, not
        // exactly the residual of 500.
        QCOMPARE(rows.value("Z2"), (QStringList{"10000", "500", "158.33", "9499.8", "500.2"}));
        // December 2024 is three calendar months before the purchase in March 2025, so the count
        // is -3: the accumulated figure is -474.99 and the net value exceeds the price.
        QCOMPARE(rows.value("Z3"), (QStringList{"10000", "500", "158.33", "-474.99", "10474.99"}));
        // Zero years give a monthly figure of 0 instead of a division by zero, so the net value
        // stays at the full price.
        QCOMPARE(rows.value("Z4"), (QStringList{"5000", "250", "0", "0", "5000"}));
        DataGrid *g = w->grid();
        // 975.19 + 500.2 + 10474.99 + 5000 = 16950.38. The comparison is retried because the
        // footer may receive the total only once events run.
        QTRY_COMPARE(g->footerText(QStringLiteral("CalJinZhi")), QStringLiteral("16950.38"));
        QCOMPARE(g->footerText(QStringLiteral("CalXuHao")), QStringLiteral("合计"));
        QCOMPARE(g->footerText(QStringLiteral("SheBeiMingCheng")), QStringLiteral("共 4 条记录"));

        // A later date: every period has ended. A print at once waits for the walk's total.
        typeDate(w, "DTP_Calc", QStringLiteral("2031-06-01"));
        if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            const QString pdf = QDir(db.baseDir()).filePath(QStringLiteral("ledger.pdf"));
            previewToPdf(m.prompt, pdf);
            // Clicked without waiting for the walk. The total printed must be the one for the new
            // date, 3 * 500.2 + 5000 = 6500.6, and not the earlier 16950.38.
            QTest::mouseClick(button(w, "RzBitBtn_Print"), Qt::LeftButton);
            const QString t = pdfText(pdf);
            for (const char *s : {"固定资产折旧台帐", "资产净值(元)", "合计", "共 4 条记录", "35000.00", "6500.6"})
                QVERIFY2(t.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QStringLiteral(" in ") + t));
            const QList<PdfWord> words = pdfWords(pdf);
            const QList<QRectF> net = boxesOf(words, QStringLiteral("6500.6")), before = boxesOf(words, QStringLiteral("累计折旧(元)"));
            QVERIFY(net.size() == 1 && before.size() == 1);
            // The total must stand to the right of the heading for accumulated depreciation, which
            // puts it under the net value.
            QVERIFY(net[0].left() > before[0].right());
        }
        QTRY_COMPARE(g->footerText(QStringLiteral("CalJinZhi")), QStringLiteral("6500.6"));
        QCOMPARE(column(w, "CalLeiJiZheJiu").count(QStringLiteral("9499.8")), 3);

        // A name chosen in the list searches at once.
        auto *names = w->findChild<QComboBox *>(QStringLiteral("cxLCB_SheBeiMingCheng"));
        QCOMPARE(names->count(), 1);
        names->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand.
        emit names->activated(0);
        QCOMPARE(column(w, "SheBeiBianHao"), QStringList{"Z2"});
        // The total follows the filter and now covers Z2 alone.
        QTRY_COMPARE(g->footerText(QStringLiteral("CalJinZhi")), QStringLiteral("500.2"));

        const Book b = readBook(exported(m, w));
        QVERIFY(b.ok);
        QCOMPARE(b.text(QStringLiteral("C1")), QStringLiteral("固定资产折旧台帐"));
        QCOMPARE(b.text(QStringLiteral("A2")), QStringLiteral("计算日期：2031-06-01"));
        QCOMPARE(b.row(3, 10), (QStringList{"序号", "统一编号", "设备名称", "购置日期", "资产原值(元)", "折旧年限(年)", "残值(元)",
                                            "月折旧(元)", "累计折旧(元)", "资产净值(元)"}));
        // The purchase value is written as a number, the net value as text that keeps the same
        // short form as the grid.
        QCOMPARE(b.cell(QStringLiteral("E4"))->type, QStringLiteral("n"));
        QCOMPARE(b.cell(QStringLiteral("J4"))->type, QStringLiteral("s"));
        QCOMPARE(b.text(QStringLiteral("J4")), QStringLiteral("500.2"));
        QCOMPARE(b.unbordered(3, 4, 10), QString());
        QVERIFY2(m.prompt.unexpected.isEmpty(), qPrintable(m.prompt.unexpected.join('|')));
    }
};

// Supplies main() with the application object that the windows need. Because the test class is
// declared in a .cpp file, its generated meta-object code has to be included after it.
QTEST_MAIN(TestSummaries)
#include "tst_summaries.moc"
