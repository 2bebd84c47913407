/*
 * Drives ReportRenderer with small made-up reports and checks what comes out, mostly by writing a
 * PDF to a temporary directory and reading its text, word boxes, page count or fonts back. Rows
 * come from a QStandardItemModel, from a row source that logs its reads, or from a database table
 * behind a paged DataSet. Printing and preview are driven by a callback handed to ScriptedPrompt
 * before the call; it plays the user's part and its return value is the dialog's result. The
 * expected totals, dates and row texts are worked out from the data the helpers build, so a change
 * to a helper has to be carried into the tests that use it.
 */
#include "PdfText.h"
#include "ScriptedPrompt.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "office/ReportPreview.h"
#include "office/ReportRenderer.h"
#include "support/TestDb.h"
#include "widgets/DataSetModel.h"
#include <QPainter>
#include <QPrintDialog>
#include <QProcess>
#include <QSet>
#include <QToolButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The model belongs to parent; callers pass the test object, so it outlives the renderer under
// test. Row numbers in the texts count from 1: row 0 holds 第1行, 仪器1 and 1.5, row 149 holds 第150行,
// 仪器150 and 225.
QStandardItemModel *makeModel(int rows, QObject *parent)
{
    auto *m = new QStandardItemModel(rows, 3, parent);
    for (int r = 0; r < rows; ++r) {
        m->setData(m->index(r, 0), QString("第%1行").arg(r + 1));
        m->setData(m->index(r, 1), QString("仪器%1").arg(r + 1));
        m->setData(m->index(r, 2), 1.5 * (r + 1));
    }
    return m;
}

Report sampleReport()
{
    Report r;
    r.documentName = "测试报表";
    r.title = {ReportLine{{ReportText{"[DanWeiName]", 0, 0, Qt::AlignHCenter, 16, true}}, 0},
               ReportLine{{ReportText{"检定记录", 0, 0, Qt::AlignHCenter, 16, true}}, 0}};
    r.pageHeader = {ReportLine{{ReportText{"日期:[RiQi1]～[RiQi2]", 0, 0, Qt::AlignLeft, 10, false},
                                ReportText{"第[#Page]页/共[#Pages]页", 0, 0, Qt::AlignRight, 10, false}},
                               0}};
    // The last column is summed with two decimals, which is why pdf() looks for 16987.50 and
    // emptyModel() for 0.00.
    r.columns = {ReportColumn{0, "序号", 30}, ReportColumn{1, "名称", 60},
                 ReportColumn{2, "费用", 30, Qt::AlignRight | Qt::AlignVCenter, ReportTotal::Sum, 2}};
    r.totalsLabel = "合计";
    r.summary = {ReportLine{{ReportText{"打印人:[ZhiDanRen]", 0, 0, Qt::AlignLeft, 10, false}}, 0}};
    r.pageFooter = {ReportLine{{ReportText{"打印日期:[#Year]年[#Month]月[#Day]日", 0, 0, Qt::AlignRight, 10, false}}, 0}};
    // RiQi2 is known but empty, so its placeholder has to vanish. The value of ZhiDanRen looks
    // like a placeholder itself, and pdf() expects it to be printed literally.
    r.variables = {{"DanWeiName", "计量检测中心"}, {"RiQi1", "2024-03-01"}, {"RiQi2", ""}, {"ZhiDanRen", "[DanWeiName]"}};
    return r;
}

// Rows made up on demand that remember which rows were read.
class CountingRows : public ReportRows {
public:
    explicit CountingRows(int rows) : m_rows(rows) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return 3; }
    QString text(int row, int column) const override
    {
        // Noted before the column is looked at, so reading one cell is enough to count the row as
        // read.
        read.insert(row);
        switch (column) {
        case 0:
            return QString("第%1行").arg(row + 1);
        case 1:
            return QString("仪器%1").arg(row + 1);
        default:
            return QString::number(row + 1);
        }
    }
    // Only logs the announced range as (first row, number of rows); nothing is loaded, and read is
    // left alone.
    void prepare(int first, int count) const override { prepared << qMakePair(first, count); }
    // Does not go through text(), so asking for a total leaves no trace in read.
    double sum(int) const override { return 0; }   // as a database totals it
    // Mutable because the overridden methods that fill the logs are const. A test clears both logs
    // to watch a single step.
    mutable QSet<int> read;
    mutable QList<QPair<int, int>> prepared;

private:
    int m_rows;
};

int maxOf(const QSet<int> &rows)
{
    // -1 stands for no rows read; max_element on an empty set would return end(), which must not
    // be dereferenced.
    return rows.isEmpty() ? -1 : *std::max_element(rows.begin(), rows.end());
}

// T_Line of n rows: ID 1..n, BuMen "部门<i>", JinE i + 0.25 (summed: n(n+1)/2 + n/4).
void createLines(const TestDb &db, int n)
{
    // Both branches produce the same rows, each with its backend's own way of counting from 1 to
    // n.
    if (db.backend() == TestDb::Postgres) {
        Sql::execute("CREATE TABLE T_Line (ID integer PRIMARY KEY, BuMen varchar(20), JinE numeric(19,4))");
        Sql::execute("INSERT INTO T_Line SELECT i, '部门' || i, i + 0.25 FROM generate_series(1, :n) i", {{":n", n}});
    } else {
        Sql::execute("CREATE TABLE T_Line (ID INTEGER PRIMARY KEY, BuMen VARCHAR(20), JinE NUMERIC)");
        // The recursion starts at 1 and adds i + 1 while i < n, so the last row is n. The starting
        // row is always there, so n has to be at least 1.
        Sql::execute("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
                     "INSERT INTO T_Line SELECT i, '部门' || i, i + 0.25 FROM s",
                     {{":n", n}});
    }
}

// Everything is configured before open(). Ordering by the primary key gives the rows one fixed
// sequence, so row r of the data set is the line with ID r + 1, which pagedSource() relies on.
void openLines(DataSet &ds)
{
    ds.setSql("SELECT ID, BuMen, JinE FROM T_Line");
    ds.setKeyField("ID");
    ds.setOrderBy("ID");
    ds.setPaging(DataSet::Paging::Always);
    ds.open();
}

Report linesReport()
{
    Report r;
    r.documentName = "费用汇总";
    r.title = {ReportLine{{ReportText{"检定费用汇总表", 0, 0, Qt::AlignHCenter, 16, true, ReportFace::Heading}}, 0}};
    r.pageFooter = {ReportLine{{ReportText{"第[#Page]页/共[#Pages]页", 0, 0, Qt::AlignRight, 10, false}}, 0}};
    // The first column is a running number rather than a model column, so the model's column 0 is
    // not printed.
    r.columns = {ReportColumn{ReportColumn::RowNumber, "序号", 15}, ReportColumn{1, "部门", 40},
                 ReportColumn{2, "金额", 30, Qt::AlignRight | Qt::AlignVCenter, ReportTotal::Sum, 2}};
    // The blanks inside the label matter to the tests: pagedSource() matches it with \s+ between
    // the characters, and faces() looks for 合 alone.
    r.totalsLabel = "合    计";
    r.totalsLabelColumn = 1;
    return r;
}

// QVERIFY2 returns from this helper only. A missing button is recorded as a failure and not
// clicked, but the caller carries on with its next statement.
void clickTool(QWidget *w, const char *name)
{
    auto *b = w->findChild<QToolButton *>(name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

}

// Qt Test runs each private slot as a test; one whose name ends in _data only supplies the rows
// for the slot it is named after.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        // B's value is the text [A]. It stays as it is in the result, which shows that inserted
        // values are not searched for placeholders again.
        QTest::newRow("two") << "[A]-[B]" << "甲-[A]";
        // An unknown name keeps its brackets, while a known name with an empty value, as in "empty
        // value" below, disappears entirely.
        QTest::newRow("unknown") << "[C] [A]" << "[C] 甲";
        // Only the inner [A] is a placeholder; the outer brackets are ordinary text and remain
        // around its value.
        QTest::newRow("nested") << "[[A]]" << "[甲]";
        QTest::newRow("open") << "[A" << "[A";
        QTest::newRow("empty value") << "x[E]y" << "xy";
        QTest::newRow("quotes stay") << "'[Q]'" << "'\"a\"'";
    }
    void expand()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        const QHash<QString, QString> vars = {{"A", "甲"}, {"B", "[A]"}, {"E", ""}, {"Q", "\"a\""}};
        QCOMPARE(ReportRenderer::expand(text, vars), expanded);
    }

    // Pages, their numbers, the variables as plain text, the totals and the last row.
    void pdf()
    {
        NEED_POPPLER();
        QTemporaryDir dir;
        QStandardItemModel *model = makeModel(150, this);
        ReportRenderer r(sampleReport(), model);
        // Fixes the date before the pages are written so that the footer is predictable. Month and
        // day come out without leading zeros, as 3月5日.
        r.setToday(QDate(2024, 3, 5));
        const QString path = dir.filePath("report.pdf");
        QVERIFY(r.writePdf(path));
        const int pages = r.pageCount();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QCOMPARE(pdfPages(path), pages);

        const QString text = pdfText(path);
        // A form feed separates the pages in the extracted text; skipping empty parts drops the
        // empty piece after a closing one, which would otherwise count as a page.
        const QStringList perPage = text.split('\f', Qt::SkipEmptyParts);
        QCOMPARE(perPage.size(), pages);
        for (int i = 0; i < pages; ++i) {
            QVERIFY2(perPage.at(i).contains(QString("第%1页/共%2页").arg(i + 1).arg(pages)), qPrintable(perPage.at(i)));
            QVERIFY(perPage.at(i).contains("打印日期:2024年3月5日"));
            QVERIFY(perPage.at(i).contains("序号"));   // column titles on every page
        }
        QVERIFY(perPage.first().contains("计量检测中心"));
        QVERIFY(!perPage.at(1).contains("计量检测中心"));   // the title band only on the first page
        // The end date is empty, so nothing follows the ～ in this line.
        QVERIFY(perPage.first().contains("日期:2024-03-01～"));
        // Exactly one hit means the last row was neither lost nor repeated at a page break.
        QCOMPARE(text.count("第150行"), 1);
        QVERIFY(perPage.last().contains("合计"));
        QVERIFY(perPage.last().contains("16987.50"));      // 1.5 * (1 + ... + 150)
        QVERIFY(perPage.last().contains("打印人:[DanWeiName]"));   // a value is never expanded again
        // The closing 行 keeps this from also matching 第11行 or 第100行.
        QCOMPARE(text.count("第1行"), 1);
        QCOMPARE(text.count("仪器150"), 1);
    }

    // A row taller than a page goes on over the next pages; nothing is cut off.
    void tallRow()
    {
        NEED_POPPLER();
        QTemporaryDir dir;
        QStandardItemModel model(2, 1);
        QString memo;
        // The numbers are padded to three digits (段000 to 段399), so no piece's text can be found
        // inside another's.
        for (int i = 0; i < 400; ++i)
            memo += QString("段%1内容。").arg(i, 3, 10, QLatin1Char('0'));
        model.setData(model.index(0, 0), "开头");
        model.setData(model.index(1, 0), memo);
        Report rep;
        rep.columns = {ReportColumn{0, "说明", 40}};
        rep.pageFooter = {ReportLine{{ReportText{"第[#Page]页/共[#Pages]页", 0, 0, Qt::AlignRight, 10, false}}, 0}};
        ReportRenderer r(rep, &model);
        const QString path = dir.filePath("tall.pdf");
        QVERIFY(r.writePdf(path));
        QVERIFY(r.pageCount() >= 2);
        // The narrow column wraps the memo at arbitrary characters, so line breaks can fall inside
        // a piece; with all whitespace removed the pieces can be searched as whole strings.
        const QString text = pdfText(path).remove(QRegularExpression("\\s"));
        QVERIFY(text.contains("段000内容"));
        QVERIFY(text.contains("段399内容"));
        // Samples every 37th piece, 0, 37, 74 up to 370; the last one, 399, is checked on its own
        // above.
        for (int i = 0; i < 400; i += 37)
            QVERIFY2(text.contains(QString("段%1内容").arg(i, 3, 10, QLatin1Char('0'))), qPrintable(QString::number(i)));
    }

    // A running number, a trimmed column, and one title over two columns with theirs below it.
    void groupedTitles()
    {
        NEED_POPPLER();
        QTemporaryDir dir;
        QStandardItemModel model(3, 3);
        const QStringList names = {"甲", "   乙", "丙"};
        // Rows 0 and 2 are ticked in column 1 and row 1 in column 2, which makes the three marks
        // counted below.
        for (int r = 0; r < 3; ++r) {
            model.setData(model.index(r, 0), names.at(r));
            model.setData(model.index(r, 1), r == 1 ? "" : "√");
            model.setData(model.index(r, 2), r == 1 ? "√" : "");
        }
        Report rep;
        ReportColumn out{1, "出库", 15};
        // Neighbouring columns with the same group text share one title above their own, so 仪器状态
        // must appear once, not twice.
        out.group = "仪器状态";
        ReportColumn in{2, "入库", 15};
        in.group = "仪器状态";
        ReportColumn trimmed{0, "名称", 30};
        trimmed.trimmed = true;
        // Model column 0 is shown twice, first trimmed and then as it is. Each name therefore has
        // two boxes, and the checks below take index 0 as the trimmed column and index 1 as the
        // untrimmed one.
        rep.columns = {ReportColumn{ReportColumn::RowNumber, "序号", 15}, trimmed, ReportColumn{0, "原样", 30}, out, in};
        ReportRenderer r(rep, &model);
        const QString path = dir.filePath("grouped.pdf");
        QVERIFY(r.writePdf(path));
        const QList<PdfWord> words = pdfWords(path);
        QVERIFY(!words.isEmpty());
        const QList<QRectF> group = boxesOf(words, "仪器状态"), outTitle = boxesOf(words, "出库"),
                            inTitle = boxesOf(words, "入库"), number = boxesOf(words, "序号");
        QCOMPARE(group.size(), 1);
        QCOMPARE(outTitle.size(), 1);
        QCOMPARE(inTitle.size(), 1);
        QCOMPARE(number.size(), 1);
        // Over its two columns, centred; the ungrouped title centred on the whole height.
        QVERIFY(group[0].bottom() <= outTitle[0].top());
        QVERIFY(qAbs(group[0].center().y() - inTitle[0].center().y()) > 3);
        // The group title has to reach across the border between its two columns: it starts before
        // 出库 ends and ends after 入库 starts.
        QVERIFY(group[0].left() < outTitle[0].right() && group[0].right() > inTitle[0].left());
        // y grows downwards here, so the ungrouped title's centre lies below the group title's and
        // above that of the column titles.
        QVERIFY(number[0].center().y() > group[0].center().y() && number[0].center().y() < outTitle[0].center().y());
        // Numbers from 1 down the first column; marks in their columns.
        for (const char *n : {"1", "2", "3"}) {
            const QList<QRectF> b = boxesOf(words, n);
            // One box per digit works because this report has no page footer, whose page numbers
            // would add more.
            QCOMPARE(b.size(), 1);
            QVERIFY(b[0].right() < boxesOf(words, "甲").first().left());
        }
        QCOMPARE(boxesOf(words, "√").size(), 3);
        // Trimmed: 乙 starts where 甲 does; as it is, after its blanks.
        const QList<QRectF> first = boxesOf(words, "甲"), second = boxesOf(words, "乙");
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 2);
        QVERIFY2(qAbs(first[0].left() - second[0].left()) < 0.5, qPrintable(QString::number(second[0].left() - first[0].left())));
        // The three leading blanks of 乙 are kept in the untrimmed column and push it to the right
        // of 甲.
        QVERIFY(second[1].left() - first[1].left() > 2);
    }

    void emptyModel()
    {
        NEED_POPPLER();
        QTemporaryDir dir;
        QStandardItemModel model(0, 3);
        ReportRenderer r(sampleReport(), &model);
        const QString path = dir.filePath("empty.pdf");
        QVERIFY(r.writePdf(path));
        // A report without rows still gets one page, with its header, a zero total and the summary
        // line.
        QCOMPARE(r.pageCount(), 1);
        const QString text = pdfText(path);
        QVERIFY(text.contains("第1页/共1页"));
        QVERIFY(text.contains("0.00"));
        QVERIFY(text.contains("打印人:"));
    }

    void unwritable()
    {
        QStandardItemModel model(1, 1);
        ReportRenderer r(sampleReport(), &model);
        // Nothing can be created under /proc at such a path, not even by root, so writePdf() has
        // to report the failure.
        QVERIFY(!r.writePdf("/proc/no/such/report.pdf"));
    }

    // 打印 asks for the printer through the prompt seam; cancelled, nothing is printed.
    void print_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void print()
    {
        QFETCH(bool, accept);
        NEED_POPPLER();
        QTemporaryDir dir;
        const QString path = dir.filePath("printed.pdf");
        QStandardItemModel *model = makeModel(150, this);
        ReportRenderer r(sampleReport(), model);
        ScriptedPrompt prompt;
        prompt.dialog([&](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            // A dialog of another type is rejected too; in the "printed" case print() then returns
            // false and the comparison below fails.
            if (!pd || !accept)
                return int(QDialog::Rejected);
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);   // the chosen printer, as a file
            pd->printer()->setOutputFileName(path);
            return int(QDialog::Accepted);
        });
        QCOMPARE(r.print(), accept);
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().text, "ReportPrint");
        // Cancelling must leave no file behind, not even an empty one.
        QCOMPARE(QFile::exists(path), accept);
        if (accept) {
            QCOMPARE(pdfPages(path), r.pageCount());
            // One arg() call replaces both %1, so this looks for the last page's footer: with 5
            // pages, 第5页/共5页.
            QVERIFY(pdfText(path).contains(QString("第%1页/共%1页").arg(r.pageCount())));
        }
    }

    // The preview runs through the prompt seam and shows the laid-out pages.
    void preview()
    {
        QStandardItemModel *model = makeModel(150, this);
        ReportRenderer r(sampleReport(), model);
        ScriptedPrompt prompt;
        // -1 survives if the callback is never run or gets another dialog, so the checks after
        // preview() cannot pass by accident.
        int shownPages = -1, shownPage = -1;
        prompt.dialog([&](QDialog *d) {
            auto *w = qobject_cast<ReportPreview *>(d);
            if (w) {
                w->show();
                clickTool(w, "lastPage");
                shownPages = w->pageCount();
                shownPage = w->currentPage();
            }
            return int(QDialog::Rejected);
        });
        r.preview();
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().kind, "dialog");
        QCOMPARE(prompt.calls.first().text, "ReportPreview");
        QCOMPARE(prompt.calls.first().title, "测试报表");
        QVERIFY(shownPages >= 3);
        QCOMPARE(shownPages, r.pageCount());
        // currentPage() counts from 1, so on the last page it equals the page count.
        QCOMPARE(shownPage, shownPages);
    }

    // Page 1 is measured and painted from its own rows (and the first row after it, which
    // ends it); the rest are not read until counted.
    void firstPageOnly()
    {
        // The test shares ownership with the renderer so that it can still look into the read
        // logs.
        auto rows = std::make_shared<CountingRows>(5000);
        ReportRenderer r(sampleReport(), rows);
        QPrinter printer(QPrinter::HighResolution);
        r.setUpPrinter(&printer);
        r.beginPaginate(&printer);
        // False means that rows remain to be measured; pageCount() is then the number of pages
        // found so far, here 1.
        QVERIFY(!r.measureUntil(1));
        QCOMPARE(r.pageCount(), 1);
        QImage page(400, 560, QImage::Format_RGB32);
        QPainter p(&page);
        // Both axes use the factor taken from the width, so the page keeps its proportions.
        p.scale(400 / r.paperRect().width(), 400 / r.paperRect().width());
        r.paintPage(p, 0);
        p.end();
        // endRow() is exclusive: it is the index of the first row that belongs to the next page.
        const int end = r.endRow(0);
        QVERIFY(end > 10);
        QCOMPARE(maxOf(rows->read), end);
        // With the highest row being end, a size of end + 1 leaves no gaps: if end is 30, rows 0
        // to 30 were read, 31 in all.
        QCOMPARE(rows->read.size(), end + 1);
        QVERIFY(!rows->prepared.isEmpty());
        QCOMPARE(rows->prepared.first().first, 0);
        // Painting page 3 of the counted report reads its rows only.
        while (!r.measure(1000)) {
        }
        // Counting has read every row by now; the logs must be emptied or they would hide what
        // painting page 3 reads.
        rows->read.clear();
        rows->prepared.clear();
        QPainter p3(&page);
        r.paintPage(p3, 2);
        p3.end();
        // Pages are indexed from 0 here, so 2 is page 3. Its rows must be announced in a single
        // range: a page of rows 60 to 89 has firstRow 60 and endRow 90, giving the pair (60, 30).
        QCOMPARE(rows->prepared, (QList<QPair<int, int>>{{r.firstRow(2), r.endRow(2) - r.firstRow(2)}}));
        QCOMPARE(*std::min_element(rows->read.begin(), rows->read.end()), r.firstRow(2));
        QCOMPARE(maxOf(rows->read), r.endRow(2) - 1);
    }

    // A paged DataSet of 5,000 rows: the preview's page 1 reads only its rows (and the next);
    // pages 3 to 4 as a PDF are two pages; the database's total is the whole PDF's.
    void pagedSource_data() { TestDb::addBackends(); }
    void pagedSource()
    {
        TESSALY_OPEN_DB(db);
        NEED_POPPLER();
        createLines(db, 5000);
        DataSet ds;
        openLines(ds);
        QVERIFY(ds.isPaged());
        DataSetModel model(&ds);
        model.setColumns({"ID", "BuMen", "JinE"});
        model.setMoneyFormat("JinE", false);
        ReportRenderer r(linesReport(), &model);
        ScriptedPrompt prompt;
        int held = -1, end = -1, painted = 0;
        bool counted = true;
        prompt.dialog([&](QDialog *d) {
            auto *w = qobject_cast<ReportPreview *>(d);
            if (!w)
                return int(QDialog::Rejected);
            w->show();
            w->grab();   // painted as it shows, before any event runs the count
            // These values are taken while the dialog is open and before its event loop has run;
            // later the background count could have read further rows and finished.
            painted = w->pagesPainted();
            counted = w->isCounted();
            held = ds.rowsHeld();
            end = r.endRow(0);
            return int(QDialog::Rejected);
        });
        r.preview();
        QVERIFY(prompt.unexpected.isEmpty());
        QVERIFY(painted >= 1);
        QVERIFY(!counted);
        QVERIFY(end > 10);
        // Rows 0 to end - 1 are on page 1 and row end is the one that did not fit, so at most end
        // + 1 rows may be held.
        QVERIFY2(held <= end + 1, qPrintable(QString("%1 rows held, page 1 ends at %2").arg(held).arg(end)));

        QTemporaryDir dir;
        const QString range = dir.filePath("range.pdf");
        // Page numbers count from 1 and both ends are included, so this writes two pages.
        // pageCount() still gives the whole report's count, which the footers show.
        QVERIFY(r.writePdf(range, 3, 4));
        const int pages = r.pageCount();
        QVERIFY(pages > 4);
        QCOMPARE(pdfPages(range), 2);
        const QStringList two = pdfText(range).split('\f', Qt::SkipEmptyParts);
        QCOMPARE(two.size(), 2);
        QVERIFY(two.at(0).contains(QString("第3页/共%1页").arg(pages)));
        QVERIFY(two.at(1).contains(QString("第4页/共%1页").arg(pages)));
        // firstRow() counts from 0 and the IDs from 1: if page 3 starts at row 60, it must show
        // 部门61. The blank after the number keeps 部门6 from matching 部门61.
        QVERIFY(two.at(0).contains(QString("部门%1 ").arg(r.firstRow(2) + 1)));
        QVERIFY(!two.at(0).contains("部门1 "));
        QVERIFY(!two.join("").contains("检定费用汇总表"));

        const QString whole = dir.filePath("whole.pdf");
        QVERIFY(r.writePdf(whole));
        const QString text = pdfText(whole);
        QCOMPARE(pdfPages(whole), pages);
        double printed = 0;
        int rowsPrinted = 0;
        // The column title 部门 has no digits after it and the totals line has no 部门, so only data
        // rows match.
        static const QRegularExpression row("部门\\d+\\s+(\\d+\\.\\d+)");
        for (auto it = row.globalMatch(text); it.hasNext(); ++rowsPrinted)
            printed += it.next().captured(1).toDouble();
        QCOMPARE(rowsPrinted, 5000);
        const QRegularExpressionMatch total = QRegularExpression("合\\s+计\\s+(\\d+\\.\\d\\d)").match(text);
        QVERIFY2(total.hasMatch(), qPrintable(text.right(400)));
        // Adding the printed amounts as doubles is exact, because each ends in .25, so the sum can
        // be compared as text.
        QCOMPARE(total.captured(1), QString::number(printed, 'f', 2));
        QCOMPARE(total.captured(1), QString("12503750.00"));   // 5000 * 5001 / 2 + 5000 / 4
    }

    // The faces read back as printed (title and headings 黑体, cells 宋体), the totals label
    // under the department, a given total, today as yyyy-MM-dd.
    void faces()
    {
        NEED_POPPLER();
        if (QStandardPaths::findExecutable("pdffonts").isEmpty())
            QSKIP("pdffonts not installed");
        QStandardItemModel model(2, 3);
        model.setData(model.index(0, 1), "计量检测室");
        // With the 80 in the next row this gives the 200.50 looked for below.
        model.setData(model.index(0, 2), 120.5);
        model.setData(model.index(1, 1), "设备管理科");
        model.setData(model.index(1, 2), 80);
        Report rep = linesReport();
        rep.headerFace = ReportFace::Heading;
        // A total computed elsewhere stands as given.
        rep.columns << ReportColumn{-1, "资产净值", 25, Qt::AlignRight | Qt::AlignVCenter, ReportTotal::Given};
        // The text is printed unchanged: 9499.8 gets no second decimal, unlike the summed column's
        // 200.50.
        rep.columns.last().totalText = "9499.8";
        rep.summary = {ReportLine{{ReportText{"编制：甲  复核：乙  日期：[#Date]", 0, 0, Qt::AlignLeft, 10, false}}, 0}};
        ReportRenderer r(rep, &model);
        r.setToday(QDate(2024, 3, 5));
        QTemporaryDir dir;
        const QString path = dir.filePath("faces.pdf");
        QVERIFY(r.writePdf(path));
        const QString text = pdfText(path);
        for (const char *t : {"检定费用汇总表", "序号", "部门", "金额", "计量检测室", "设备管理科", "200.50", "9499.8", "日期：2024-03-05"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        QProcess fonts;
        fonts.start("pdffonts", {path});
        QVERIFY(fonts.waitForFinished(30000));
        const QString used = QString::fromUtf8(fonts.readAllStandardOutput());
        // Each face may come from either of two fonts, depending on what is installed: this line
        // accepts those for headings, the next those for cells.
        QVERIFY2(used.contains("WenQuanYi") || used.contains("SimHei"), qPrintable(used));
        QVERIFY2(used.contains("UMing") || used.contains("SimSun"), qPrintable(used));
        // A single character drawn in a Noto font would put that font in the list, so this also
        // catches a fallback for part of the text.
        QVERIFY2(!used.contains("Noto"), qPrintable(used));
        const QList<PdfWord> words = pdfWords(path);
        // The wide blanks split the totals label into separate words, so its first character is
        // searched for on its own.
        const QList<QRectF> he = boxesOf(words, "合"), number = boxesOf(words, "序号"), dept = boxesOf(words, "部门");
        QCOMPARE(he.size(), 1);
        // The label must start to the right of the 序号 title and before the 部门 title ends, which
        // places it in the second column.
        QVERIFY(he[0].left() > number[0].right());
        QVERIFY(he[0].left() < dept[0].right());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it;
// without that include its meta-object code would be undefined at link time.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
