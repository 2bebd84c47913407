/*
 * Exercises the operation log window from the outside: rows go in through SQL, the window is
 * shown, its boxes and buttons are worked by object name, and the outcome is read back from its
 * data set, its grid or the text of a printed PDF. Dialogs are answered by a ScriptedPrompt, so an
 * answer has to be queued before the click that asks for it. The handlers run while that click is
 * still being handled and leave what they saw in local variables, which the test checks once the
 * dialog is gone.
 */
#include "PdfText.h"
#include "PreviewDriver.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "admin/Sys_OperateLog_Frm.h"
#include "app/Openers.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "widgets/DataGrid.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One operation of `user` at `at` with one changed field per sequence number (null: none given).
void addLine(const QString &key, const QString &user, const QDateTime &at, const QVariant &sequence, const QString &what)
{
    // One header row and one detail row, tied by OperateLogKeyID. The detail's own key is the
    // header key plus "-1" (key "a" gives "a-1"), so keys must differ between calls on one
    // database. An invalid QVariant as sequence is bound as NULL.
    Sql::execute("INSERT INTO Sys_OperateLog (OperateLogKeyID, UserName, OperateTime) VALUES (:k, :u, :t)",
                 {{":k", key}, {":u", user}, {":t", at}});
    Sql::execute("INSERT INTO Sys_OperateLogDetail (OperateLogDetailKeyID, OperateLogKeyID, OperateLogDetailSequence, "
                 "OperateFieldExplain, FieldOldValue, FieldNewValue) VALUES (:d, :k, :s, :e, '旧', '新')",
                 {{":d", key + "-1"}, {":k", key}, {":s", sequence}, {":e", what}});
}

QDateTime at(int day, int h, int m, int s) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }

// The rows probe the edges of the period 5 to 6 March: "a" ends one second before it, "b" is its
// first second, "c" its last, "d" the second after. "e" and "f" lie inside the period at noon but
// carry sequence 0 and NULL; no expected list names them, so they show that such lines are left
// out.
void fill()
{
    addLine("a", "张三", at(4, 23, 59, 59), 1, "前一天末");
    addLine("b", "张三", at(5, 0, 0, 0), 2, "首日零点");
    addLine("c", "李四", at(6, 23, 59, 59), 3, "末日最后一秒");
    addLine("d", "李四", at(7, 0, 0, 0), 4, "次日零点");
    addLine("e", "王五", at(5, 12, 0, 0), 0, "序号为零");
    addLine("f", "王五", at(5, 12, 0, 0), QVariant(), "无序号");
}

// Walks the rows by index in the order the query gave them, so a comparison with the joined texts
// checks the sorting as well as the filter.
QStringList listed(TSys_OperateLog_Form &w)
{
    QStringList out;
    DataSet *ds = w.query();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, "OperateFieldExplain").toString();
    return out;
}

// These names are the object names the form gives its widgets; renaming one there means renaming
// it here too.
QCheckBox *box(QWidget &w, const char *name) { return w.findChild<QCheckBox *>(name); }
QDateEdit *picker(QWidget &w, const char *name) { return w.findChild<QDateEdit *>(name); }
QPushButton *button(QWidget &w, const char *name) { return w.findChild<QPushButton *>(name); }

}

class TestOperateLog : public QObject {
    Q_OBJECT
private slots:
    // The period boxes and the lines they list, newest sequence first; whole days on both ends.
    void periods_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("useStart");
        QTest::addColumn<bool>("useEnd");
        QTest::addColumn<QString>("expected");
        // Two backends by four combinations of the boxes give 8 rows; the prefix keeps their names
        // distinct.
        for (int b = 0; b < 2; ++b) {
            const QString be = b ? "postgres: " : "sqlite: ";
            QTest::newRow(qPrintable(be + "no period")) << b << false << false << "次日零点|末日最后一秒|首日零点|前一天末";
            // Whole days at both ends: of sequences 4, 3, 2, 1 the period from the 5th to the 6th
            // keeps 3 (23:59:59 on the 6th) and 2 (00:00:00 on the 5th).
            QTest::newRow(qPrintable(be + "both days")) << b << true << true << "末日最后一秒|首日零点";
            QTest::newRow(qPrintable(be + "from")) << b << true << false << "次日零点|末日最后一秒|首日零点";
            QTest::newRow(qPrintable(be + "until")) << b << false << true << "末日最后一秒|首日零点|前一天末";
        }
    }
    void periods()
    {
        QFETCH(bool, useStart);
        QFETCH(bool, useEnd);
        QFETCH(QString, expected);
        TESSALY_OPEN_DB(db);
        // The rows must be in place before show(), because the window runs its first query then
        // and the count of 4 is taken from that query.
        fill();
        ScriptedPrompt prompt;
        TSys_OperateLog_Form w;
        w.show();
        QCOMPARE(w.findChild<QLabel *>("RzLab_Title")->text(), "操作日志");
        QCOMPARE(picker(w, "DTP_StartTime")->date(), QDate::currentDate());
        QVERIFY(!picker(w, "DTP_StartTime")->isEnabled());
        QVERIFY(!picker(w, "DTP_EndTime")->isEnabled());
        QCOMPARE(listed(w).size(), 4);   // opened at show, neither box ticked

        box(w, "CB_StartTime")->setChecked(useStart);
        box(w, "CB_EndTime")->setChecked(useEnd);
        QCOMPARE(picker(w, "DTP_StartTime")->isEnabled(), useStart);
        QCOMPARE(picker(w, "DTP_EndTime")->isEnabled(), useEnd);
        // Both dates are set in all four cases, also where the box is not ticked. The "until" case
        // therefore has a start date of 5 March and still expects the line of the 4th: the date of
        // an unticked box must not count.
        picker(w, "DTP_StartTime")->setDate(QDate(2024, 3, 5));
        picker(w, "DTP_EndTime")->setDate(QDate(2024, 3, 6));
        button(w, "RzBt_Query")->click();
        QCOMPARE(listed(w).join('|'), expected);
        QVERIFY(prompt.calls.isEmpty());

        const DataGrid *grid = w.findChild<DataGrid *>("DBG_List");
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.join('|'), "操作人|操作内容|操作前|操作后|操作时间");
        // Column 4 is 操作时间, and a text such as "2024-03-07 00:00:00" has 19 characters. The
        // condition is for a data row that expects an empty list, where row 0 would not exist.
        if (!expected.isEmpty())
            QCOMPARE(grid->model()->displayText(0, 4).size(), 19);   // date and time
    }

    // 打印预览: the preview through the prompt seam; what it prints carries the company, the
    // period with an empty end, the page count and the logged-in account.
    void preview_data() { TestDb::addBackends(); }
    void preview()
    {
        TESSALY_OPEN_DB(db);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils not installed");
        fill();
        // The company name and the account are looked for in the PDF further down, so both are set
        // before the window is built.
        Sql::execute("INSERT INTO S_UIConfigure (CompanyName) VALUES ('计量检测中心')");
        CurCaoZuoYuan.UserZhangHao = "Admin";
        ScriptedPrompt prompt;
        TSys_OperateLog_Form w;
        w.show();
        box(w, "CB_StartTime")->setChecked(true);
        picker(w, "DTP_StartTime")->setDate(QDate(2024, 3, 1));
        // Moves off the first row on purpose. The start box was ticked without a click on the
        // query button, and finding record 0 after the preview shows that the preview ran the
        // query again.
        w.query()->setRecNo(2);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("log.pdf");
        int pages = 0;
        // The handler returns an int, and QVERIFY leaves its function with a bare return, so
        // nothing can be checked in here; the page count is carried out by reference. A dialog of
        // another type is rejected, which leaves pages at 0 and fails the checks below.
        prompt.dialog([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreview *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            // What the preview's print button sends, into a file.
            printPreviewToPdf(prompt, preview, pdf);
            pages = preview->pageCount();
            return int(QDialog::Rejected);
        });
        button(w, "RzBt_PrintPreview")->click();
        QVERIFY(prompt.unexpected.isEmpty());
        // Two dialogs in this order: the preview itself, then the print dialog opened from within
        // it by printPreviewToPdf().
        QCOMPARE(prompt.calls.size(), 2);
        QCOMPARE(prompt.calls.first().text, "ReportPreview");
        QCOMPARE(prompt.calls.last().text, "ReportPrint");
        QCOMPARE(pages, 1);
        QCOMPARE(w.query()->recNo(), 0);   // queried again, first row

        QProcess p;
        // The -layout option keeps the columns of the page side by side, and the final "-" sends
        // the text to standard output, where it is read as UTF-8.
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("计量检测中心"), qPrintable(text));
        QVERIFY(text.contains("操作日志"));
        // The end box was not ticked, so nothing stands after the wave sign.
        QVERIFY(text.contains("日期:2024-03-01～"));
        QVERIFY(text.contains("第1页/共1页"));
        QVERIFY(text.contains("打印人:Admin"));
        QVERIFY(text.contains("末日最后一秒"));
        QVERIFY(text.contains("2024-03-06 23:59:59"));
        QVERIFY(!text.contains("序号为零"));
        // arg() with a plain int adds no leading zeros, so 5 March 2024 is expected as 2024年3月5日,
        // unlike the 2024-03-01 of the period line.
        QVERIFY(text.contains(QString("打印日期:%1年%2月%3日").arg(QDate::currentDate().year()).arg(QDate::currentDate().month()).arg(QDate::currentDate().day())));
    }

    // A log over several pages printed from the preview: the PDF has the preview's pages, each
    // with its page number of the total, the column titles and the printer line; every line once.
    void longReport_data() { TestDb::addBackends(); }
    void longReport()
    {
        TESSALY_OPEN_DB(db);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("poppler-utils not installed");
        {
            Transaction t;
            // The label is padded to three digits (7 gives 修改记录007号). The seconds are i % 60, so 1
            // and 61 share a time and the sequence alone tells their order.
            for (int i = 1; i <= 120; ++i)
                addLine(QString("k%1").arg(i), "张三", at(5, 8, 0, i % 60), i, QString("修改记录%1号").arg(i, 3, 10, QLatin1Char('0')));
            t.commit();
        }
        CurCaoZuoYuan.UserZhangHao = "Admin";
        ScriptedPrompt prompt;
        TSys_OperateLog_Form w;
        w.show();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("log.pdf");
        int pages = 0;
        prompt.dialog([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreview *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            printPreviewToPdf(prompt, preview, pdf);
            pages = preview->pageCount();
            return int(QDialog::Rejected);
        });
        button(w, "RzBt_PrintPreview")->click();
        QVERIFY(prompt.unexpected.isEmpty());
        // With a single page the checks of the first and the last page below would look at the
        // same sheet and prove nothing about page breaks.
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));

        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(30000));
        // The line break in the pattern ends the number, so a count of 3 does not match a line
        // that says 30.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))));
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext closes a page with a form feed; skipping empty parts drops the piece after the
        // last one, so the parts equal the pages.
        const QStringList perPage = text.split('\f', Qt::SkipEmptyParts);
        QCOMPARE(perPage.size(), pages);
        for (int i = 0; i < pages; ++i) {
            QVERIFY2(perPage.at(i).contains(QString("第%1页/共%2页").arg(i + 1).arg(pages)), qPrintable(perPage.at(i)));
            QVERIFY(perPage.at(i).contains("操作内容"));
            QVERIFY(perPage.at(i).contains("打印人:Admin"));
            QVERIFY(perPage.at(i).contains("日期:～"));
        }
        // A count of exactly 1 catches a row lost at a page break as well as one printed on both
        // sides of it.
        for (int i = 1; i <= 120; ++i)
            QCOMPARE(text.count(QString("修改记录%1号").arg(i, 3, 10, QLatin1Char('0'))), 1);
        QVERIFY(perPage.first().indexOf("修改记录120号") >= 0);   // newest first
        QVERIFY(perPage.last().contains("修改记录001号"));
    }

    // The preview as a person pages and searches it: next, last, first, a page typed; find from
    // the page shown on (the same text again goes on after the row found), then nothing more;
    // the PDF of the page found alone; a page setup in landscape counts the pages again.
    void previewPaging_data() { TestDb::addBackends(); }
    void previewPaging()
    {
        TESSALY_OPEN_DB(db);
        NEED_POPPLER();
        {
            Transaction t;
            for (int i = 1; i <= 120; ++i)
                addLine(QString("k%1").arg(i), "张三", at(5, 8, 0, i % 60), i, QString("修改记录%1号").arg(i, 3, 10, QLatin1Char('0')));
            t.commit();
        }
        ScriptedPrompt prompt;
        TSys_OperateLog_Form w;
        w.show();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("found.pdf");
        // Page numbers in the order of the visits: 0 opened, 1 next, 2 last, 3 first, 4 and 5 the
        // page typed and its box, 6 the first find, 7 and 8 the tenth find and the box, 9 after
        // the page setup. A new step in the handler shifts the indexes used below.
        QList<int> shown;
        int pages = 0, landscapePages = 0;
        bool counted = false;
        QString notFound;
        prompt.dialog([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreview *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            auto *page = preview->findChild<QSpinBox *>("pageBox");
            auto *find = preview->findChild<QLineEdit *>("findBox");
            if (!page || !find)
                return int(QDialog::Rejected);
            preview->show();
            shown << preview->currentPage();
            clickPreviewTool(preview, "nextPage");
            shown << preview->currentPage();
            clickPreviewTool(preview, "lastPage");
            pages = preview->pageCount();
            counted = preview->isCounted();
            shown << preview->currentPage();
            clickPreviewTool(preview, "firstPage");
            shown << preview->currentPage();
            // Selecting the old number first makes the typed 2 replace it instead of joining it.
            QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(page, "2");
            QTest::keyClick(page, Qt::Key_Return);
            shown << preview->currentPage() << page->value();
            // The newest first: 修改记录059号 to 050 stand after page 1, one found a time.
            clickPreviewTool(preview, "firstPage");
            // Thanks to the three digits this text matches the ten labels 050 to 059 and no other:
            // 005 reads 记录005 and 105 reads 记录105.
            type(find, "记录05");
            QTest::keyClick(find, Qt::Key_Return);
            shown << preview->currentPage();
            for (int i = 0; i < 9; ++i)   // 059 down to 050
                QTest::keyClick(find, Qt::Key_Return);
            shown << preview->currentPage() << page->value();
            // The page shown alone as a PDF.
            auto *from = preview->findChild<QSpinBox *>("fromPage");
            auto *to = preview->findChild<QSpinBox *>("toPage");
            // The same page in both boxes limits the PDF to one page.
            for (QSpinBox *box : {from, to}) {
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QString::number(preview->currentPage()));
                QTest::keyClick(box, Qt::Key_Return);
            }
            prompt.file(pdf);
            clickPreviewTool(preview, "pdfButton");
            // Nothing after 050.
            prompt.button(QMessageBox::Ok);
            // The eleventh Enter, after the ten hits. Its message is copied at once, before the
            // next dialog is scripted.
            QTest::keyClick(find, Qt::Key_Return);
            notFound = prompt.lastText();
            // Landscape: fewer rows a page.
            prompt.dialog([](QDialog *setup) {
                // Runs while the outer handler is still at work. The orientation is set on the
                // dialog's own printer, and Accepted hands it to the preview.
                auto *s = qobject_cast<QPageSetupDialog *>(setup);
                if (!s)
                    return int(QDialog::Rejected);
                s->printer()->setPageOrientation(QPageLayout::Landscape);
                return int(QDialog::Accepted);
            });
            clickPreviewTool(preview, "pageSetup");
            shown << preview->currentPage();
            clickPreviewTool(preview, "lastPage");
            landscapePages = preview->pageCount();
            return int(QDialog::Rejected);
        });
        button(w, "RzBt_PrintPreview")->click();
        QVERIFY(prompt.unexpected.isEmpty());
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QVERIFY(counted);
        QCOMPARE(shown.size(), 10);
        QCOMPARE(shown.mid(0, 6), (QList<int>{1, 2, pages, 1, 2, 2}));
        const int found = shown.at(7);
        // Where a row falls depends on how many fit a page, so bounds are checked: 059 is past
        // page 1, and 050 is not before 059.
        QVERIFY(shown.at(6) >= 2 && found >= shown.at(6));
        QCOMPARE(shown.at(8), found);
        QCOMPARE(shown.at(9), 1);
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("修改记录050号"), qPrintable(text));
        // The page exported alone keeps its number within the whole report and does not become
        // page 1 of 1.
        QVERIFY(text.contains(QString("第%1页/共%2页").arg(found).arg(pages)));
        QCOMPARE(notFound, QString("从第%1页起未找到“记录05”。").arg(found));
        QVERIFY2(landscapePages > pages, qPrintable(QString("%1 -> %2").arg(pages).arg(landscapePages)));
    }

    // A missing view: the default error box, the window open with an empty list.
    void missingView()
    {
        TestDb db;
        // Dropped before the window exists, so the query at show() is the one that fails.
        Sql::execute("DROP VIEW view_OperateLog");
        ScriptedPrompt prompt;
        prompt.button(QMessageBox::Ok);
        TSys_OperateLog_Form w;
        w.show();
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().title, "Tessaly");
        QCOMPARE(prompt.calls.first().icon, Prompt::Icon::Critical);
        QVERIFY(w.isVisible());
        QCOMPARE(w.findChild<DataGrid *>("DBG_List")->model()->rowCount(), 0);
    }

    // The main menu's item opens one maximized child; 退 出 closes it.
    void opener()
    {
        TestDb db;
        ScriptedPrompt prompt;
        Openers::registerAll();
        QMdiArea area;
        SetMdiArea(&area);
        QVERIFY(Openers::run("TSys_OperateLog_Form", nullptr));
        // The second run must find the child already open, so one sub window is counted.
        QVERIFY(Openers::run("TSys_OperateLog_Form", nullptr));
        QCOMPARE(area.subWindowList().size(), 1);
        QMdiSubWindow *sub = area.subWindowList().first();
        QVERIFY(sub->isMaximized());
        auto *w = qobject_cast<TSys_OperateLog_Form *>(sub->widget());
        QVERIFY(w);
        QPointer<QMdiSubWindow> guard = sub;
        button(*w, "RzBt_Exit")->click();
        // Waits in the event loop until the sub window is deleted, which clears the guard; sub and
        // w must not be used from here on.
        QTRY_VERIFY(guard.isNull());
        // The area is a local object, so the global pointer to it is cleared before it goes out of
        // scope.
        SetMdiArea(nullptr);
    }
};

QTEST_MAIN(TestOperateLog)
#include "tst_operatelog.moc"
