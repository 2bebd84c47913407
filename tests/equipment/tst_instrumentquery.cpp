/*
 * Drives the instrument query window through its own boxes and buttons, on SQLite and on
 * PostgreSQL, and compares what it lists, sorts, exports and prints with fixed expectations. A
 * database test writes its rows first, opens the window, types criteria, clicks the query button
 * and then reads the result set, the count and total boxes or the produced file. Printed sheets
 * are turned back into text and codes by external programs, so those checks rest on the PDF
 * itself. Answers to prompts and previews are queued in a ScriptedPrompt before the click that
 * raises them, and its list of unexpected calls must stay empty. Only subtreeWalk needs neither a
 * database nor a window.
 */
#include "EquipmentFixture.h"
#include "PreviewDriver.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "data/DataSet.h"
#include "equipment/InstrumentQuery.h"
#include "equipment/YiQiSheBei_Query_Frm.h"
#include "office/XlsxBook.h"
#include "widgets/DataSetModel.h"
#include "widgets/NullableDateEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

namespace {

// Finds the window by its type among the application's widgets, since the openers hand back no
// pointer. It takes the first match, so a window left from an earlier test could be returned in
// place of the new one; cleanup() prevents that. Null means that no query window exists.
TYiQiSheBei_Query_Form *queryWindow()
{
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *w : all)
        if (auto *f = qobject_cast<TYiQiSheBei_Query_Form *>(w))
            return f;
    return nullptr;
}

// Registers the openers on each call, so registering them repeatedly within one run has to stay
// harmless. The result is null if the window did not come up.
TYiQiSheBei_Query_Form *openQuery()
{
    Openers::registerAll();
    EquipmentWindows::openInstrumentQuery();
    return queryWindow();
}

// The codes come out in the order of the result set, so comparing this list checks the sorting as
// well as the selection. Tests that care only about which instruments were found wrap it in
// sorted().
QStringList codes(DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QStringLiteral("SheBeiBianHao")).toString();
    return out;
}

// Takes its list by value and sorts that copy by character code: digits come before capitals and
// capitals before small letters, as in "120", "A12", "X-12-B", "a12x". Expected lists have to be
// written in this order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Enters a date by keystrokes rather than through a setter, so the box's own parsing takes part.
// The old text is selected and deleted first, or the new digits would mix with it, and Return
// finishes the entry. The box must be enabled, which means its check box has to be ticked
// beforehand.
void typeDate(NullableDateEdit *box, const QString &text)
{
    QLineEdit *e = box->dateEdit();
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Typed criteria take effect with this click and not before; resortKeepsResult() relies on the
// difference.
void search(TYiQiSheBei_Query_Form *w) { button(w, "RzBt_Query")->click(); }

// Runs pdftotext with "-" as the output file, so the text arrives on standard output, and with
// -layout, which keeps the columns of a table side by side. If the program does not start, runs
// over 30 seconds or reports an error, the text is empty and the caller's contains() checks fail.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Answers the next preview by printing it to a PDF file, as its print button to a file does.
void previewToPdf(ScriptedPrompt &prompt, const QString &path)
{
    // The handler runs later, when a button click brings up the dialog, so it holds its own copy
    // of the path. The prompt is held by reference and has to outlive that click. A dialog that is
    // not a report preview is rejected and no PDF is written, so the checks on the file fail.
    prompt.dialog([&prompt, path](QDialog *d) {
        auto *dlg = qobject_cast<ReportPreview *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        printPreviewToPdf(prompt, dlg, path);
        return int(QDialog::Accepted);
    });
}

// The codes zbar reads from every page of the PDF rendered at 300 dpi.
QStringList scannedCodes(const QString &pdf)
{
    // pdftoppm appends a page number and the extension to this stem: labels.pdf gives files such
    // as labels.pdf-page-1.png. The pattern further down finds them by the same stem, in the
    // folder of the PDF, so two PDFs in one folder need different names.
    const QString stem = pdf + QStringLiteral("-page");
    QProcess r;
    r.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"), pdf, stem});
    // A failed rendering returns a one-entry list with a message instead of an empty list, so the
    // comparison in the test shows the cause.
    if (!r.waitForFinished(120000) || r.exitCode() != 0)
        return {QStringLiteral("pdftoppm failed")};
    const QDir dir = QFileInfo(pdf).dir();
    QStringList out;
    for (const QString &png : dir.entryList({QFileInfo(stem).fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        QProcess z;
        // -Sdisable turns off all the symbologies and the next option turns Code 128 back on; in
        // the other order nothing would be decoded. This keeps a stray pattern from being read as
        // another kind of code. --raw leaves out the symbology prefix, so a line of output is the
        // bare code.
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                                            QStringLiteral("-Scode128.enable"), dir.filePath(png)});
        z.waitForFinished(120000);
        // A page on which nothing is read adds no lines, and its codes are then missing from the
        // comparison. Repeated codes are kept, so a label printed twice shows up too.
        for (const QString &line : QString::fromUtf8(z.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << line;
    }
    // The decoder reports codes in the order it meets them on the sheet, not in label order, so
    // both sides are compared sorted.
    out.sort();
    return out;
}

}

// The usual order in a test body is database, account, rows, prompt, window. The window already
// lists instruments when it opens, so rows written afterwards appear only after another search. Qt
// Test pairs a slot with the slot of the same name ending in _data and runs the body once for each
// data row.
class TestInstrumentQuery : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, also when the body returned early at a failed check.
    // Both windows are released here because queryWindow() and Form_EquipmentCurtain() would
    // otherwise still find them in the next row, where a new database is in use.
    void cleanup()
    {
        if (TYiQiSheBei_Query_Form *q = queryWindow())
            MdiChild::free(q);
        if (TForm_EquipmentCurtain *f = Form_EquipmentCurtain())
            MdiChild::free(f);
    }

    // The date ranges: calibration dates count the whole last day, the others end at its start.
    void dateBounds_data()
    {
        // The test body does not fetch this column itself: 0 stands for SQLite and 1 for
        // PostgreSQL, as the loop below assigns them.
        QTest::addColumn<int>("backend");
        // The common part of the widget names: "GouRuRiQi" leads to CB_GouRuRiQi,
        // DTP_GouRuRiQi_Start and DTP_GouRuRiQi_End. For the purchase and production dates it is
        // also the column that is written.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<bool>("found");
        // The stored dates sit around the range 2024-01-01 to 2024-01-31 that the body types. This
        // one separates the two rules: 18:00 on the last day is inside for a calibration date, but
        // outside for a purchase date, whose range ends at 00:00 of that day.
        const QDateTime lateLast(QDate(2024, 1, 31), QTime(18, 0));
        const QDateTime last(QDate(2024, 1, 31), QTime(0, 0));
        const QDateTime first(QDate(2024, 1, 1), QTime(0, 0));
        // One second before the range begins, so a lower bound that is a little too wide is
        // caught.
        const QDateTime before(QDate(2023, 12, 31), QTime(23, 59, 59));
        const QDateTime after(QDate(2024, 2, 1), QTime(0, 0));
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: calibration late on the last day", be) << b << "JianDingRiQi" << lateLast << true;
            QTest::addRow("%s: calibration on the first day", be) << b << "JianDingRiQi" << first << true;
            QTest::addRow("%s: calibration the day before", be) << b << "JianDingRiQi" << before << false;
            QTest::addRow("%s: calibration the day after", be) << b << "JianDingRiQi" << after << false;
            QTest::addRow("%s: purchase on the last day", be) << b << "GouRuRiQi" << last << true;
            QTest::addRow("%s: purchase late on the last day", be) << b << "GouRuRiQi" << lateLast << false;
            QTest::addRow("%s: purchase on the first day", be) << b << "GouRuRiQi" << first << true;
            QTest::addRow("%s: made on the last day", be) << b << "ShengChanRiQi" << last << true;
            QTest::addRow("%s: made the day after", be) << b << "ShengChanRiQi" << after << false;
            QTest::addRow("%s: next calibration late on the last day", be) << b << "XiaCiJianDingRiQi" << lateLast << true;
            QTest::addRow("%s: next calibration the day after", be) << b << "XiaCiJianDingRiQi" << after << false;
        }
    }
    void dateBounds()
    {
        QFETCH(QString, box);
        QFETCH(QDateTime, stored);
        QFETCH(bool, found);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        instrument(1, 1, QStringLiteral("A1"));
        instrument(2, 1, QStringLiteral("A2"));   // no dates: never found by a range
        // The stored date goes to a different place for each kind: a calibration record for the
        // calibration date, a record plus a cycle for the next date, which is derived, and a plain
        // column of the instrument for the other two.
        if (box == QLatin1String("JianDingRiQi")) {
            calibration(1, 1, stored);
        } else if (box == QLatin1String("XiaCiJianDingRiQi")) {
            // A 12-month cycle: the next date is a year on, less a day.
            Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = 12 WHERE BianHao = 1"));
            // Works back from the wanted next date. For 2024-01-31 18:00 the record gets
            // 2023-02-01 18:00; twelve months on is 2024-02-01, less a day is 2024-01-31. The time
            // of day is carried over so that the late hour on the last day is really tested.
            calibration(1, 1, QDateTime(stored.date().addYears(-1).addDays(1), stored.time()));
        } else {
            // A column name cannot be a bound parameter, so it is put into the text; it comes from
            // the fixed data rows above. The date itself is bound.
            Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET %1 = :d WHERE BianHao = 1").arg(box), {{":d", stored}});
        }
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        QVERIFY(w);
        // No criterion is set yet, so both instruments are listed, including the one without
        // dates. This shows that a later absence of A2 is the work of the range.
        QCOMPARE(w->dataSet()->recordCount(), 2);
        auto *from = child<NullableDateEdit>(w, QStringLiteral("DTP_%1_Start").arg(box));
        // The date boxes follow their check box: disabled while it is clear, enabled once it is
        // ticked. Typing below depends on this.
        QVERIFY(!from->isEnabled());
        child<QCheckBox>(w, QStringLiteral("CB_%1").arg(box))->setChecked(true);
        QVERIFY(from->isEnabled());
        typeDate(from, QStringLiteral("2024-01-01"));
        typeDate(child<NullableDateEdit>(w, QStringLiteral("DTP_%1_End").arg(box)), QStringLiteral("2024-01-31"));
        search(w);
        QCOMPARE(codes(w->dataSet()), found ? QStringList{QStringLiteral("A1")} : QStringList{});
        QCOMPARE(child<QLineEdit>(w, "Ed_Count")->text(), found ? QStringLiteral("1") : QStringLiteral("0"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A category finds its own instruments and those of every category below it; a ParentID
    // cycle ends the walk; text naming no category adds no category criterion.
    void categorySubtree_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // The categories form a chain 1, 2, 3, 4 (电学 down to 电压), a separate 5, and a pair 6 and 7
        // that are each other's parent. Starting from 环甲 the walk meets 6, then 7, then 6 again,
        // and has to stop with R1 and R2.
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: three levels down", be) << b << "电学" << QStringList{"C1", "C2", "C3", "C4"};
            QTest::addRow("%s: a leaf", be) << b << "电压" << QStringList{"C4"};
            QTest::addRow("%s: a cycle", be) << b << "环甲" << QStringList{"R1", "R2"};
            QTest::addRow("%s: no such category", be) << b << "不存在" << QStringList{"C1", "C2", "C3", "C4", "L1", "R1", "R2"};
        }
    }
    void categorySubtree()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        category(2, 1, QStringLiteral("电流"));
        category(3, 2, QStringLiteral("交流"));
        category(4, 3, QStringLiteral("电压"));
        category(5, 0, QStringLiteral("力学"));
        category(6, 7, QStringLiteral("环甲"));
        category(7, 6, QStringLiteral("环乙"));
        instrument(1, 1, QStringLiteral("C1"));
        instrument(2, 2, QStringLiteral("C2"));
        instrument(3, 3, QStringLiteral("C3"));
        instrument(4, 4, QStringLiteral("C4"));
        instrument(5, 5, QStringLiteral("L1"));
        instrument(6, 6, QStringLiteral("R1"));
        instrument(7, 7, QStringLiteral("R2"));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        auto *box = child<QComboBox>(w, "cxLCB_YQLB");
        // Text is typed into the editable part instead of picking an entry, which is the only way
        // to enter a name that no category has.
        type(box->lineEdit(), typed);
        search(w);
        QCOMPARE(sorted(codes(w->dataSet())), found);
        // An unknown category must leave the condition out altogether. An empty list in the
        // statement would be a syntax error on PostgreSQL, while SQLite accepts it and finds
        // nothing.
        QVERIFY(!w->dataSet()->sql().contains(QStringLiteral("in ()")));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // Checks the walk alone, on a map from a category to its children. The expected order 1, 2, 4,
    // 3 is depth first: the branch under 2 is finished before 3 is taken. The links from 4 to 1
    // and from 3 to itself add nothing, as those keys were already visited. A key without an
    // entry, 9, gives just itself.
    void subtreeWalk()
    {
        QHash<int, QList<int>> t;
        t[1] = {2, 3};
        t[2] = {4};
        t[4] = {1};   // back to the top
        t[3] = {3};   // its own parent
        QCOMPARE(InstrumentQuery::subtree(1, t), QVector<int>({1, 2, 4, 3}));
        QCOMPARE(InstrumentQuery::subtree(9, t), QVector<int>({9}));
    }

    // Contains-searches match anywhere, without regard to case; % and _ are plain characters.
    void containsMatching_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: anywhere", be) << b << "12" << QStringList{"120", "A12", "X-12-B", "a12x"};
            QTest::addRow("%s: either case", be) << b << "A12" << QStringList{"A12", "a12x"};
            QTest::addRow("%s: percent", be) << b << "5%" << QStringList{"5%1"};
            QTest::addRow("%s: underscore", be) << b << "5_" << QStringList{"5_1"};
            QTest::addRow("%s: escape character", be) << b << "!" << QStringList{"Q!1"};
        }
    }
    void containsMatching()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        int k = 0;
        // The codes include near misses: were % or _ a wildcard, "5%" and "5_" would each find
        // 5%1, 5_1 and 5a1 instead of one code. B3 matches none of the typed texts.
        for (const char *c : {"A12", "a12x", "120", "X-12-B", "5%1", "5_1", "5a1", "Q!1", "B3"})
            instrument(++k, 1, QString::fromLatin1(c));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        type(child<QLineEdit>(w, "Ed_SheBeiBianHao"), typed);
        search(w);
        QCOMPARE(sorted(codes(w->dataSet())), found);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A title click re-sorts the last result: criteria changed since stay out of it.
    void resortKeepsResult_data() { TestDb::addBackends(); }
    void resortKeepsResult()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        instrument(1, 1, QStringLiteral("A1"), QStringLiteral("乙"));
        instrument(2, 1, QStringLiteral("A2"), QStringLiteral("甲"));
        instrument(3, 1, QStringLiteral("B1"), QStringLiteral("丙"));
        // The names run against the keys, b for A1 and a for A2, so a sort by name can be told
        // from the order the search gives.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET SheBeiMingCheng = CASE BianHao WHEN 1 THEN 'b' WHEN 2 THEN 'a' ELSE 'c' END"));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        type(child<QLineEdit>(w, "Ed_SheBeiBianHao"), QStringLiteral("a"));
        search(w);
        QCOMPARE(codes(w->dataSet()), QStringList({"A1", "A2"}));
        // These criteria are changed without a search. If the title click built its condition from
        // the boxes again, the text "B" would bring in B1 and drop A1 and A2.
        type(child<QLineEdit>(w, "Ed_SheBeiBianHao"), QStringLiteral("B"));
        child<QCheckBox>(w, "CB_GouRuRiQi")->setChecked(true);
        QHeaderView *h = w->grid()->view()->horizontalHeader();
        const int nameCol = w->grid()->model()->columnOf(QStringLiteral("SheBeiMingCheng"));
        // Emits the header's signal directly, so no mouse position is needed. The column is looked
        // up by field name and the test does not depend on the column order. The first click sorts
        // ascending, a second one on the same title descending.
        h->sectionClicked(nameCol);
        QCOMPARE(codes(w->dataSet()), QStringList({"A2", "A1"}));
        h->sectionClicked(nameCol);
        QCOMPARE(codes(w->dataSet()), QStringList({"A1", "A2"}));
        QCOMPARE(child<QLineEdit>(w, "Ed_Count")->text(), QStringLiteral("2"));
        // 仪器类别 has no title button.
        w->dataSet()->setRecNo(1);
        h->sectionClicked(w->grid()->model()->columnOf(QStringLiteral("Lookup_YiQiType")));
        QCOMPARE(codes(w->dataSet()), QStringList({"A1", "A2"}));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A re-sort by a column of the latest calibration orders by the record the grid shows, with
    // the instruments without one first.
    void resortByCalibration_data() { TestDb::addBackends(); }
    void resortByCalibration()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        instrument(1, 1, QStringLiteral("A1"));
        instrument(2, 1, QStringLiteral("A2"));
        instrument(3, 1, QStringLiteral("A3"));
        // A1: the later record (by key) is the earlier date; that one counts.
        calibration(1, 1, QDateTime(QDate(2024, 9, 1), QTime(0, 0)));
        calibration(2, 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        calibration(3, 2, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        QHeaderView *h = w->grid()->view()->horizontalHeader();
        const int col = w->grid()->model()->columnOf(QStringLiteral("JianDingRiQi"));
        h->sectionClicked(col);
        // A1 counts with 2024-01-01, the date of its record 2, and so stands before A2 with
        // 2024-05-01. Taking the newest date instead would give A1 2024-09-01 and put it last. A3
        // has no record and leads; descending it goes to the end.
        QCOMPARE(codes(w->dataSet()), QStringList({"A3", "A1", "A2"}));
        QCOMPARE(w->grid()->model()->displayText(1, col), QStringLiteral("2024-01-01"));
        h->sectionClicked(col);
        QCOMPARE(codes(w->dataSet()), QStringList({"A2", "A1", "A3"}));
        // With a criterion of the view the order is the same.
        child<QCheckBox>(w, "CB_JianDingRiQi")->setChecked(true);
        typeDate(child<NullableDateEdit>(w, "DTP_JianDingRiQi_Start"), QStringLiteral("2023-01-01"));
        typeDate(child<NullableDateEdit>(w, "DTP_JianDingRiQi_End"), QStringLiteral("2024-12-31"));
        search(w);
        QCOMPARE(codes(w->dataSet()), QStringList({"A1", "A2"}));
        // The grid was last sorted descending, and the first click after the search sorts
        // ascending again. A3 is gone, as an instrument without a calibration date cannot lie in
        // the range.
        h->sectionClicked(col);
        QCOMPARE(codes(w->dataSet()), QStringList({"A1", "A2"}));
        h->sectionClicked(col);
        QCOMPARE(codes(w->dataSet()), QStringList({"A2", "A1"}));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // The 检定日期 order walks the kept latest dates and is the view's own order: NULLs (no
    // record, an undated latest record) first, ties by the key, the later of two records of one
    // day counting; it follows writes of records and instruments, and a database of the version
    // before gets it by the upgrade. A re-sort counts and sums nothing again.
    void calibrationOrderAsView_data() { TestDb::addBackends(); }
    void calibrationOrderAsView()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        for (int k = 1; k <= 7; ++k)
            instrument(k, 1, QStringLiteral("Q%1").arg(8 - k));   // codes run against the keys
        const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0));
        calibration(1, 1, QDateTime(QDate(2024, 9, 1), QTime(0, 0)));
        calibration(2, 1, may1);                                            // 1: the later key counts
        calibration(3, 3, may1);                                            // 3 ties with 1
        calibration(4, 4, QDateTime(QDate(2024, 5, 1), QTime(16, 30)));
        calibration(5, 4, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));       // 4: two on one day, the later key
        calibration(6, 5, QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH) VALUES (7, 5)"));   // 5: undated latest
        calibration(8, 6, QDateTime(QDate(2025, 2, 3), QTime(0, 0)));
        // 2 and 7 have no record.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET DanJia = BianHao * 10"));
        const QString view = QStringLiteral("SELECT SheBeiBianHao FROM v_YiQiSheBei ORDER BY JianDingRiQi %1, BianHao %2");
        // Reads the expected order straight from the view. The place of NULLs is spelled out
        // because the two databases differ by default: in ascending order SQLite puts them first
        // and PostgreSQL last. The key stays ascending in both directions.
        auto viewOrder = [&](bool ascending) {
            QStringList out;
            Sql q;
            q.exec(view.arg(ascending ? QStringLiteral("ASC NULLS FIRST") : QStringLiteral("DESC NULLS LAST"),
                            QStringLiteral("ASC")));
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        QHeaderView *h = w->grid()->view()->horizontalHeader();
        const int col = w->grid()->model()->columnOf(QStringLiteral("JianDingRiQi"));
        QStringList statements;
        // Clicks the title and records the statements this causes. The list is emptied first and
        // the observer removed afterwards, so statements of a search or of the view query are not
        // counted as part of the re-sort.
        auto resort = [&] {
            statements.clear();
            setSqlObserver([&](const QString &text, const SqlParams &, const QSqlDatabase &) { statements << text; });
            h->sectionClicked(col);
            setSqlObserver({});
        };
        // Compares three things: the written-out order with the view, and the window with both
        // directions. The search comes first so that the window sees rows written since the last
        // check and the next click sorts ascending.
        auto check = [&](const QStringList &ascending) {
            QCOMPARE(ascending, viewOrder(true));
            const QStringList descending = viewOrder(false);   // ties stay by the key
            search(w);
            resort();
            QCOMPARE(codes(w->dataSet()), ascending);
            // The order has to be read from the table of kept dates, so its name must appear among
            // the statements of the ascending re-sort.
            QVERIFY(!statements.filter(QStringLiteral("LatestCalibration")).isEmpty());
            // The count and the total stay from the search.
            QVERIFY2(statements.filter(QRegularExpression(QStringLiteral("COUNT\\(|SUM\\("))).isEmpty(), qPrintable(statements.join('\n')));
            QCOMPARE(child<QLineEdit>(w, "Ed_Count")->text(), QString::number(ascending.size()));
            resort();
            QCOMPARE(codes(w->dataSet()), descending);
            QVERIFY(statements.filter(QRegularExpression(QStringLiteral("COUNT\\(|SUM\\("))).isEmpty());
        };
        // The keys behind these codes are 2, 5, 7 without a date, then 1 and 3, both at May 1
        // 00:00, then 4 at 08:00 and 6 in 2025. Key 1 gives Q7 and key 3 gives Q5, so a tie broken
        // by code instead of key would swap them.
        check({"Q6", "Q3", "Q1", "Q7", "Q5", "Q4", "Q2"});
        // The unit prices are 10 to 70 in steps of ten, which sum to 280. The box still shows this
        // after two re-sorts.
        QCOMPARE(child<QLineEdit>(w, "Ed_Sum")->text(), DataSetModel::moneyText(280));
        // Records and instruments written afterwards.
        calibration(9, 2, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        // Gives the undated latest record of instrument 5 a date, which moves the instrument from
        // the leading NULLs to the very end.
        Sql::execute(QStringLiteral("UPDATE C_JianDingRiQi SET JianDingRiQi = :d WHERE BianHao = 7"),
                     {{":d", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
        Sql::execute(QStringLiteral("DELETE FROM C_JianDingRiQi WHERE BianHao = 8"));
        // Moving a record affects two instruments at once: the one that loses it and the one that
        // gains it, here 7, which had none. The kept date of both has to change.
        Sql::execute(QStringLiteral("UPDATE C_JianDingRiQi SET SBBH = 7 WHERE BianHao = 5"));   // 4 falls back to its 16:30 one
        Sql::execute(QStringLiteral("DELETE FROM D_YiQiSheBei WHERE BianHao = 3"));
        instrument(8, 1, QStringLiteral("Q0"));
        calibration(10, 8, may1);
        // Now 6 has lost its only record and leads, 2 follows with 2020, then 1 and 8 at May 1
        // 00:00, 7 at 08:00, 4 at 16:30 and 5 in 2026. Instrument 3 is deleted and absent.
        check({"Q2", "Q6", "Q7", "Q0", "Q1", "Q4", "Q3"});
        // A database of the step before: the dates are filled from the records.
        Sql::execute(QStringLiteral("DROP TABLE LatestCalibration"));
        if (Db::isPostgres())
            Sql::execute(QStringLiteral("UPDATE schema_version SET version = 6"));
        else
            Sql::execute(QStringLiteral("PRAGMA user_version = 6"));
        // With the table dropped and the version number set back to 6, the upgrade has to create
        // the table again and fill it from the existing records. The same expected order as before
        // shows that no date was lost.
        Db::upgradeSchema(db.db());
        QVERIFY(Db::schemaVersion(db.db()) >= 7);
        check({"Q2", "Q6", "Q7", "Q0", "Q1", "Q4", "Q3"});
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // The export: titles in row 3, data from row 4 as text but 原值 as a number, the count and
    // total lines below, the preparer and print time under them.
    void exportReadBack_data() { TestDb::addBackends<int>("rows", {{"two rows", 2}, {"empty", 0}}); }
    // The codes 0012 and 007 would lose their zeros if written as numbers, so the type and the
    // text format of the cell are checked along with the content. For the empty case the search
    // text matches no instrument, and the export still has to produce a complete sheet.
    void exportReadBack()
    {
        QFETCH(int, rows);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        instrument(1, 1, QStringLiteral("0012"));
        instrument(2, 1, QStringLiteral("0013"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET DanJia = 1234.5, ChuChangBianHao = '007' WHERE BianHao = 1"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET DanJia = 5 WHERE BianHao = 2"));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        if (rows == 0)
            type(child<QLineEdit>(w, "Ed_SheBeiBianHao"), QStringLiteral("none"));
        search(w);
        QCOMPARE(w->dataSet()->recordCount(), rows);
        QCOMPARE(child<QLineEdit>(w, "Ed_Sum")->text(), rows ? QStringLiteral("1,239.50") : QStringLiteral("0,000.00"));
        prompt.openResult(true);
        button(w, "RzBt_Excel")->click();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // The path of the workbook is taken from the text of the last prompt, so the export must
        // have finished and asked its question by now.
        const Book b = readBook(prompt.calls.last().text);
        QVERIFY(b.ok);
        QCOMPARE(b.text("F1"), QStringLiteral("仪器设备查询"));
        QCOMPARE(b.style("F1").size, 22.0);
        QCOMPARE(b.text("A3"), QStringLiteral("统一编号"));
        QCOMPARE(b.text("AC3"), QStringLiteral("检定人"));
        // The first row below the data: 6 with two rows, 4 with none. The count and total stand
        // there, the preparer and print date in the row after it.
        const int after = 4 + rows;
        if (rows) {
            QCOMPARE(b.cell("A4")->type, QStringLiteral("s"));
            QCOMPARE(b.text("A4"), QStringLiteral("0012"));
            QCOMPARE(b.text("E4"), QStringLiteral("007"));
            QCOMPARE(b.style("A4").numFmt, QStringLiteral("@"));
            QCOMPARE(b.cell("J4")->type, QStringLiteral("n"));
            QCOMPARE(b.cell("J4")->number, 1234.5);
            // The grid shows "#,#00.00".
            QCOMPARE(w->grid()->model()->displayText(1, w->grid()->model()->columnOf(QStringLiteral("DanJia"))), QStringLiteral("05.00"));
            QCOMPARE(w->grid()->model()->displayText(0, w->grid()->model()->columnOf(QStringLiteral("DanJia"))), QStringLiteral("1,234.50"));
        }
        QCOMPARE(b.text(Book::ref(after, 1)), QStringLiteral("仪器数量统计:%1台").arg(rows));
        QCOMPARE(b.text(Book::ref(after, 7)), rows ? QStringLiteral("仪器原值汇总:1,239.50元") : QStringLiteral("仪器原值汇总:0,000.00元"));
        QCOMPARE(b.text(Book::ref(after + 1, 1)), QStringLiteral("制单员：Admin"));
        QCOMPARE(b.text(Book::ref(after + 1, 7)), QStringLiteral("打印时间：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    // The two list prints through the preview, printed to PDF: titles, variables, page numbers.
    void prints_data() { TestDb::addBackends(); }
    // Sixty instruments make the list longer than a page, and finding Q060 shows that it was
    // printed to its end. The test is skipped where pdftotext is not installed, because the
    // printed file cannot be read without it.
    void prints()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils not installed");
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName) VALUES ('计量站')"));
        category(1, 0, QStringLiteral("电学"));
        for (int i = 1; i <= 60; ++i)
            instrument(i, 1, QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0')));
        // Without a registration the department in use is the managing one.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET PeiShuDanWei = '化验室', DanJia = 2 WHERE BianHao = 1"));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        // The print runs through the whole result; the current record is set here so that the
        // check after the click can show it is put back.
        w->dataSet()->setRecNo(5);
        const QString list = QDir(db.baseDir()).filePath(QStringLiteral("list.pdf"));
        previewToPdf(prompt, list);
        button(w, "RzBt_PrintYiQi")->click();
        QCOMPARE(w->dataSet()->recNo(), 5);
        const QString t = pdfText(list);
        QVERIFY2(t.contains(QStringLiteral("仪器设备明细表")), qPrintable(t.left(400)));
        QVERIFY(t.contains(QStringLiteral("计量站")));
        QVERIFY(t.contains(QStringLiteral("%1年度").arg(QDate::currentDate().year())));
        QVERIFY(t.contains(QStringLiteral("Q060")));
        QVERIFY(t.contains(QStringLiteral("第1页/共")));
        QVERIFY(t.contains(QStringLiteral("合计")));
        QVERIFY(t.contains(QStringLiteral("化验室")));

        const QString plan = QDir(db.baseDir()).filePath(QStringLiteral("plan.pdf"));
        previewToPdf(prompt, plan);
        button(w, "RzBt_ZhouJian")->click();
        const QString p = pdfText(plan);
        QVERIFY2(p.contains(QStringLiteral("设备周期检查计划表")), qPrintable(p.left(400)));
        QVERIFY(p.contains(QStringLiteral("综合保障部：")));
        QVERIFY(p.contains(QStringLiteral("第2页/共2页")) || p.contains(QStringLiteral("/共")));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // 打印条码: every code comes back from the printed sheets through an independent decoder; a
    // code Code 128 cannot carry is printed as text alone.
    void labels_data() { TestDb::addBackends(); }
    // Prints 31 labels and expects 30 codes back. The one whose code is in Chinese characters has
    // no bar code and is looked for in the page text only. All three external programs are needed,
    // otherwise the test is skipped.
    void labels()
    {
        for (const char *tool : {"pdftoppm", "zbarimg", "pdftotext"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("poppler-utils or zbar-tools not installed");
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        QStringList expected;
        for (int i = 1; i <= 30; ++i) {
            // The seventh code mixes small letters, capitals and punctuation, which Code 128 must
            // carry unchanged. The others are YQ and six digits: the second is 2 * 37 = 74, hence
            // YQ000074, which is looked for as text below.
            const QString code = i == 7 ? QStringLiteral("ab-12_x%/Z") : QStringLiteral("YQ%1").arg(i * 37, 6, 10, QLatin1Char('0'));
            instrument(i, 1, code, QStringLiteral("万用表%1").arg(i));
            expected << code;
        }
        instrument(31, 1, QStringLiteral("仪器甲"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET XingHaoGuiGe = 'FLK-17B' WHERE BianHao = 2"));
        expected.sort();
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        const QString pdf = QDir(db.baseDir()).filePath(QStringLiteral("labels.pdf"));
        previewToPdf(prompt, pdf);
        button(w, "RzBt_PrintBarCode")->click();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(scannedCodes(pdf), expected);
        const QString t = pdfText(pdf);
        QVERIFY(t.contains(QStringLiteral("仪器甲")));
        QVERIFY(t.contains(QStringLiteral("万用表2")));
        QVERIFY(t.contains(QStringLiteral("FLK-17B")));
        QVERIFY(t.contains(QStringLiteral("YQ000074")));
        QVERIFY(t.contains(QLatin1Char('\f')));   // 31 labels: two sheets of 24
    }

    // More than 2,000 labels ask first; No prints nothing.
    void manyLabelsAsk_data() { TestDb::addBackends(); }
    void manyLabelsAsk()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        // One recursive statement writes 2,001 instruments, just one above the limit, which is
        // much quicker than as many single inserts.
        Sql::execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2001) "
                                    "INSERT INTO D_YiQiSheBei (BianHao, CatalogID, SheBeiBianHao) SELECT i, 1, 'K' || i FROM n"));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        QCOMPARE(w->dataSet()->recordCount(), 2001);
        prompt.button(QMessageBox::No);
        button(w, "RzBt_PrintBarCode")->click();
        // Exactly one call means that the question was the last thing to appear: after No, no
        // preview is brought up.
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().text, QStringLiteral("将打印2001张条码标签，是否继续？"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // The register's 查询 button and a row of the result lead from one to the other.
    void registerRoundTrip_data() { TestDb::addBackends(); }
    void registerRoundTrip()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A1"));
        ScriptedPrompt prompt;
        // From the main menu's opener first.
        Openers::registerAll();
        QVERIFY(Openers::run(QStringLiteral("TYiQiSheBei_Query_Form"), nullptr));
        QVERIFY(queryWindow());
        // The window is released before going on, so that the one found after the click on the
        // register's button is the one this button opened.
        if (TYiQiSheBei_Query_Form *q = queryWindow())
            MdiChild::free(q);
        TForm_EquipmentCurtain *reg = open();
        QVERIFY(reg);
        QVERIFY(button(reg, "RzBt_Query")->isEnabled());
        button(reg, "RzBt_Query")->click();
        TYiQiSheBei_Query_Form *w = queryWindow();
        QVERIFY(w);
        QCOMPARE(w->dataSet()->recordCount(), 1);
        w->openRegisterAtCurrent();
        QVERIFY(Form_EquipmentCurtain());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A double-click in the result opens the register on the row under the mouse; on an empty
    // result it opens the register without positioning.
    void doubleClickOpensRegister_data() { TestDb::addBackends<bool>("empty", {{"a row", false}, {"empty result", true}}); }
    void doubleClickOpensRegister()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(bool, empty);
        oneInstrument(QStringLiteral("A1"));
        instrument(2, 1, QStringLiteral("B2"));
        ScriptedPrompt prompt;
        TYiQiSheBei_Query_Form *w = openQuery();
        QVERIFY(w);
        QVERIFY(activate(w));
        if (empty) {
            type(child<QLineEdit>(w, "Ed_SheBeiBianHao"), QStringLiteral("none"));
            search(w);
            QCOMPARE(w->dataSet()->recordCount(), 0);
        }
        QTableView *view = child<DataGrid>(w, "DBGridEh_YQ_Query")->view();
        // Row 1 counts from zero and is the second instrument, B2 with key 2, so opening on the
        // first row by default would be noticed. With no rows there is no cell to aim at, and a
        // fixed point inside the empty grid is used.
        const QPoint at = empty ? QPoint(20, 10) : view->visualRect(view->model()->index(1, 2)).center();
        // The plain click comes first, as with a real mouse, and makes the row current before the
        // double-click arrives at the same point.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        TForm_EquipmentCurtain *reg = Form_EquipmentCurtain();
        QVERIFY(reg);
        if (!empty)
            QCOMPARE(reg->ADOD_EquipmentCurtain()->value(QStringLiteral("BianHao")).toInt(), 2);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }
};

// Creates the QApplication the windows need and runs the slots. The .moc file is included at the
// end because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestInstrumentQuery)
#include "tst_instrumentquery.moc"
