/*
 * Checks ReportRenderer by laying out small item models and reading the result back. Most tests
 * write a PDF into a temporary folder and compare its text, page count or word positions with what
 * the Report asked for. Printing and preview go through a ScriptedPrompt, whose handler plays the
 * user and must be set before the renderer is called. The larger tests share makeModel() and
 * sampleReport(), so a change to either shifts the totals and texts expected further down.
 */
#include "PdfText.h"
#include "ScriptedPrompt.h"
#include "office/ReportRenderer.h"
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The parent owns the model. The tests pass themselves, so it outlives the local renderer that
// points to it. Row r holds r + 1 in each column's value, the last one as a number that can be
// summed: 1.5, 3.0, 4.5 and so on.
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

// Two of the variables are there for their edge cases: RiQi2 is empty, so the date range ends
// right after the "～", and ZhiDanRen holds a placeholder of its own that must come out as plain
// text. The names with "#" are not among the variables; the renderer supplies them.
Report sampleReport()
{
    Report r;
    r.documentName = "测试报表";
    r.title = {ReportLine{{ReportText{"[DanWeiName]", 0, 0, Qt::AlignHCenter, 16, true}}, 0},
               ReportLine{{ReportText{"检定记录", 0, 0, Qt::AlignHCenter, 16, true}}, 0}};
    r.pageHeader = {ReportLine{{ReportText{"日期:[RiQi1]～[RiQi2]", 0, 0, Qt::AlignLeft, 10, false},
                                ReportText{"第[#Page]页/共[#Pages]页", 0, 0, Qt::AlignRight, 10, false}},
                               0}};
    // The third column is the one with a total, shown with two decimals.
    r.columns = {ReportColumn{0, "序号", 30}, ReportColumn{1, "名称", 60},
                 ReportColumn{2, "费用", 30, Qt::AlignRight | Qt::AlignVCenter, ReportTotal::Sum, 2}};
    r.totalsLabel = "合计";
    r.summary = {ReportLine{{ReportText{"打印人:[ZhiDanRen]", 0, 0, Qt::AlignLeft, 10, false}}, 0}};
    r.pageFooter = {ReportLine{{ReportText{"打印日期:[#Year]年[#Month]月[#Day]日", 0, 0, Qt::AlignRight, 10, false}}, 0}};
    r.variables = {{"DanWeiName", "计量检测中心"}, {"RiQi1", "2024-03-01"}, {"RiQi2", ""}, {"ZhiDanRen", "[DanWeiName]"}};
    return r;
}

}

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        // The value of B is itself "[A]" and stays so, since replaced text is not scanned again.
        QTest::newRow("two") << "[A]-[B]" << "甲-[A]";
        // A name without a variable keeps its brackets, unlike one with an empty value, which
        // vanishes.
        QTest::newRow("unknown") << "[C] [A]" << "[C] 甲";
        // The inner pair is the placeholder; the outer brackets are ordinary text.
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
        // Fixes the date, so that the footer's text is known; month and day come out without
        // leading zeros.
        r.setToday(QDate(2024, 3, 5));
        const QString path = dir.filePath("report.pdf");
        QVERIFY(r.writePdf(path));
        const int pages = r.pageCount();
        // This also guards the later at(1), and three pages give a first, a middle and a last one
        // to compare.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QCOMPARE(pdfPages(path), pages);

        const QString text = pdfText(path);
        // A form feed ends each page in the extracted text, so the last piece is empty and is
        // skipped.
        const QStringList perPage = text.split('\f', Qt::SkipEmptyParts);
        QCOMPARE(perPage.size(), pages);
        for (int i = 0; i < pages; ++i) {
            QVERIFY2(perPage.at(i).contains(QString("第%1页/共%2页").arg(i + 1).arg(pages)), qPrintable(perPage.at(i)));
            QVERIFY(perPage.at(i).contains("打印日期:2024年3月5日"));
            QVERIFY(perPage.at(i).contains("序号"));   // column titles on every page
        }
        QVERIFY(perPage.first().contains("计量检测中心"));
        QVERIFY(!perPage.at(1).contains("计量检测中心"));   // the title band only on the first page
        QVERIFY(perPage.first().contains("日期:2024-03-01～"));
        // Counting, rather than just finding, catches a row that is repeated or lost at a page
        // break.
        QCOMPARE(text.count("第150行"), 1);
        QVERIFY(perPage.last().contains("合计"));
        QVERIFY(perPage.last().contains("16987.50"));      // 1.5 * (1 + ... + 150)
        QVERIFY(perPage.last().contains("打印人:[DanWeiName]"));   // a value is never expanded again
        // The characters on both sides keep this from matching rows 10 to 19 or 100 to 150.
        QCOMPARE(text.count("第1行"), 1);
        QCOMPARE(text.count("仪器150"), 1);
    }

    // A row taller than a page goes on over the next pages; nothing is cut off.
    void tallRow()
    {
        NEED_POPPLER();
        QTemporaryDir dir;
        QStandardItemModel model(2, 1);
        // 400 numbered pieces of seven characters make 2800 in a single cell, and the numbers show
        // which part of the text is lost if a check fails.
        QString memo;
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
        // Wrapping may break a piece between two lines, so all white space, page separators
        // included, goes before the search.
        const QString text = pdfText(path).remove(QRegularExpression("\\s"));
        QVERIFY(text.contains("段000内容"));
        QVERIFY(text.contains("段399内容"));
        // Samples 0, 37, 74 and so on up to 370, to find gaps between the two ends.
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
        for (int r = 0; r < 3; ++r) {
            model.setData(model.index(r, 0), names.at(r));
            // Each row has a single mark: rows 0 and 2 under 出库, row 1 under 入库. That makes the
            // three marks counted below.
            model.setData(model.index(r, 1), r == 1 ? "" : "√");
            model.setData(model.index(r, 2), r == 1 ? "√" : "");
        }
        Report rep;
        ReportColumn out{1, "出库", 15};
        out.group = "仪器状态";
        ReportColumn in{2, "入库", 15};
        in.group = "仪器状态";
        ReportColumn trimmed{0, "名称", 30};
        trimmed.trimmed = true;
        // Model column 0 is shown twice, once trimmed and once as it is, so each name appears
        // twice in the PDF and the two treatments can be compared within one row.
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
        // The shared title must reach into both columns, not sit over just one of them.
        QVERIFY(group[0].left() < outTitle[0].right() && group[0].right() > inTitle[0].left());
        // A title without a group uses both title lines, so its centre falls between theirs.
        QVERIFY(number[0].center().y() > group[0].center().y() && number[0].center().y() < outTitle[0].center().y());
        // Numbers from 1 down the first column; marks in their columns.
        for (const char *n : {"1", "2", "3"}) {
            const QList<QRectF> b = boxesOf(words, n);
            QCOMPARE(b.size(), 1);
            QVERIFY(b[0].right() < boxesOf(words, "甲").first().left());
        }
        QCOMPARE(boxesOf(words, "√").size(), 3);
        // Trimmed: 乙 starts where 甲 does; as it is, after its blanks.
        const QList<QRectF> first = boxesOf(words, "甲"), second = boxesOf(words, "乙");
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 2);
        // Box 0 is taken as the trimmed column and box 1 as the untouched one. Trimmed, the two
        // names start within 0.5 of each other; untouched, the three blanks must push the second
        // one more than 2 to the right.
        QVERIFY2(qAbs(first[0].left() - second[0].left()) < 0.5, qPrintable(QString::number(second[0].left() - first[0].left())));
        QVERIFY(second[1].left() - first[1].left() > 2);
    }

    // Without rows there is still one page, with the total as 0.00 and the summary line.
    void emptyModel()
    {
        NEED_POPPLER();
        QTemporaryDir dir;
        QStandardItemModel model(0, 3);
        ReportRenderer r(sampleReport(), &model);
        const QString path = dir.filePath("empty.pdf");
        QVERIFY(r.writePdf(path));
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
        // Not even root can create folders under /proc, so this fails whoever runs the tests.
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
            // A dialog of another kind is rejected too; print() then returns false and the
            // "printed" row fails.
            if (!pd || !accept)
                return int(QDialog::Rejected);
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);   // the chosen printer, as a file
            pd->printer()->setOutputFileName(path);
            return int(QDialog::Accepted);
        });
        QCOMPARE(r.print(), accept);
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().text, "ReportPrint");
        // The folder is new for each data row, so a file here can only come from this print.
        QCOMPARE(QFile::exists(path), accept);
        if (accept) {
            QCOMPARE(pdfPages(path), r.pageCount());
            // arg() replaces both "%1", so this looks for the last page's own line, such as
            // "第5页/共5页" for five pages.
            QVERIFY(pdfText(path).contains(QString("第%1页/共%1页").arg(r.pageCount())));
        }
    }

    // The preview runs through the prompt seam and shows the laid-out pages.
    void preview()
    {
        QStandardItemModel *model = makeModel(150, this);
        ReportRenderer r(sampleReport(), model);
        ScriptedPrompt prompt;
        // Stays -1 if the dialog has no preview widget, so the page check below fails instead of
        // passing unnoticed.
        int shownPages = -1;
        prompt.dialog([&](QDialog *d) {
            auto *w = d->findChild<QPrintPreviewWidget *>();
            if (w) {
                // Has the pages painted now; the count read next depends on it.
                w->updatePreview();
                shownPages = w->pageCount();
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
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
