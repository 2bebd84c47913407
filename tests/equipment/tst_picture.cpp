/*
 * Exercises InstrumentPicture, the picture viewer and the print placement rule with a test
 * database, scripted prompts and the clipboard. Helpers draw synthetic images, write them into
 * D_YiQiSheBei and read the columns back, so storage is judged by what the database holds and not
 * only by the object's own flags. Storage tests follow one cycle: insert a row, load its key,
 * change the picture through a named action, store, read again. Dialog answers are queued on the
 * ScriptedPrompt before the action that opens the dialog, because the dialog is answered while
 * that action is still running.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "core/Utf8.h"
#include "data/Sql.h"
#include "equipment/InstrumentPicture.h"
#include "common/PictureViewer_Frm.h"
#include "office/Jpeg.h"
#include "widgets/PictureBox.h"
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

namespace {
using Utf8::S;

// The default size, 120 x 80, and the other sizes passed in act as fingerprints: JPEG is lossy, so
// the tests recognise a picture by its dimensions and not by its pixels.
QImage sample(int w = 120, int h = 80)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(30, 120, 200));
    p.fillRect(QRect(10, 10, w / 2, h / 2), Qt::yellow);
    return img;
}

// The buffer writes straight into bytes through the pointer it was given, so the encoded data is
// complete once save() returns.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A picture passed as a null QVariant becomes SQL NULL. The instrument code is derived from the
// key, so key 3 gives YQ-3 and different keys never share a code.
void insertInstrument(int key, const QVariant &picture, const QString &ext)
{
    Sql::execute(S("INSERT INTO D_YiQiSheBei (BianHao, SheBeiBianHao, Picture, Ext) VALUES (:k, :c, :p, :e)"),
                 {{S(":k"), key}, {S(":c"), S("YQ-%1").arg(key)}, {S(":p"), picture}, {S(":e"), ext}});
}

// toByteArray() turns SQL NULL into an empty array, so a test that must tell NULL from empty bytes
// has to query the column itself.
QByteArray storedPicture(int key)
{
    return Sql::scalar(S("SELECT Picture FROM D_YiQiSheBei WHERE BianHao = :k"), {{S(":k"), key}}).toByteArray();
}

QVariant storedExt(int key)
{
    return Sql::scalar(S("SELECT Ext FROM D_YiQiSheBei WHERE BianHao = :k"), {{S(":k"), key}});
}

// Triggers the action directly, without opening the menu, so aboutToShow is not emitted and
// enabled states are not refreshed here. menuState() does that part.
void trigger(InstrumentPicture &pic, const char *name) { pic.action(QString::fromLatin1(name))->trigger(); }

// Emits aboutToShow by hand so that the menu updates its items without popping up and blocking the
// test. Looking up a caption that is not in the returned map yields false, the same as a disabled
// item, which is why the exact captions are checked separately in clipboardAndMenu().
QMap<QString, bool> menuState(InstrumentPicture &pic)
{
    emit pic.menu()->aboutToShow();
    QMap<QString, bool> m;
    for (QAction *a : pic.menu()->actions())
        if (!a->isSeparator())
            m[a->text()] = a->isEnabled();
    return m;
}

// Returns standard output only, after waiting at most 30 seconds. A program that cannot be started
// gives an empty string, which then fails the caller's checks.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
}

// QtTest runs the private slots in order. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class TestPicture : public QObject {
    Q_OBJECT
private slots:
    // A bitmap chosen through 导入图片 is stored as JPEG with Ext ".jpg".
    void bitmapStoredAsJpeg_data() { TestDb::addBackends(); }
    void bitmapStoredAsJpeg()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        // The null carries the byte array type, so the binary column is bound as a typed NULL on
        // both back ends.
        insertInstrument(1, QVariant(QMetaType::fromType<QByteArray>()), QString());
        // The upper-case extension and the Chinese file name are deliberate inputs: the import has
        // to recognise .BMP as a bitmap and open a path outside ASCII.
        const QString bmp = db.baseDir() + S("/仪器.BMP");
        QVERIFY(sample().save(bmp, "BMP"));

        InstrumentPicture pic;
        pic.setMayEdit(true);
        QVERIFY(pic.load(1));
        QVERIFY(!pic.hasPicture());
        // The spy is attached after load(), so the count of 1 below belongs to the import alone.
        QSignalSpy changed(&pic, &InstrumentPicture::changed);
        prompt.file(bmp);
        trigger(pic, "N_ImportPicture");
        QCOMPARE(prompt.calls.first().title, S("导入图片"));
        QCOMPARE(prompt.calls.first().text, S("All (*.jpg *.bmp);;JPEG Image File (*.jpg);;Bitmaps (*.bmp)"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(pic.hasPicture() && pic.needsStore());
        QCOMPARE(pic.box()->imageControl()->size(), QSize(120, 80));

        QVERIFY(pic.store(1));
        const QByteArray bytes = storedPicture(1);
        // JPEG data opens with the marker FF D8 followed by FF, so this inspects the format of the
        // bytes themselves, apart from what Ext claims.
        QVERIFY(bytes.startsWith(QByteArray::fromHex("FFD8FF")));
        QCOMPARE(storedExt(1).toString(), S(".jpg"));
        QCOMPARE(QImage::fromData(bytes, "JPEG").size(), QSize(120, 80));
        QVERIFY(!pic.needsStore());   // stored: a second save writes nothing

        // Shown again and saved untouched: the same bytes stay.
        QVERIFY(pic.load(1));
        QVERIFY(pic.hasPicture() && !pic.needsStore());
        QVERIFY(!pic.store(1));
        QCOMPARE(storedPicture(1), bytes);
    }

    // A save keeps the stored picture byte for byte unless it was loaded from a bitmap or changed.
    void untouchedPictureKept_data()
    {
        // backend has to stay the first column, because each row streams its values in column
        // order and starts with the back end.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("load");
        QTest::addColumn<bool>("error");
        struct Row { const char *name; const char *ext; bool load; bool error; };
        // Five cases on two back ends give ten rows. The first two never call load(), as when the
        // user saves without opening the picture tab.
        const Row rows[] = {{"bitmap, tab not shown", ".bmp", false, false},
                            {"jpeg, tab not shown", ".jpg", false, false},
                            {"jpeg shown", ".jpg", true, false},
                            {"gif shown: no picture", ".gif", true, false},
                            {"bytes not matching ext", ".bmp", true, true}};
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)})
            for (const Row &r : rows)
                QTest::newRow((QByteArray(b == TestDb::Sqlite ? "sqlite " : "postgres ") + r.name).constData())
                    << b << QString::fromLatin1(r.ext) << r.load << r.error;
    }
    void untouchedPictureKept()
    {
        QFETCH(QString, ext);
        QFETCH(bool, load);
        QFETCH(bool, error);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        QByteArray stored = ext == S(".bmp") ? encoded(sample(), "BMP") : ext == S(".gif") ? QByteArray("GIF89a...")
                                                                                            : encoded(sample(), "JPEG");
        if (error)
            stored = encoded(sample(), "JPEG");   // JPEG bytes filed as a bitmap
        // The explicit length is needed because the literal starts with a NUL: one NUL plus the
        // eight letters of "trailing" make 9 bytes. Without it the text would count as empty and
        // nothing would be appended.
        stored += QByteArray("\0trailing", 9);      // re-encoding would drop these
        insertInstrument(3, stored, ext);

        InstrumentPicture pic;
        if (load) {
            // load() fails only when the bytes contradict the extension. The GIF row loads
            // successfully, shows no picture and raises no message.
            QCOMPARE(pic.load(3), !error);
            QCOMPARE(prompt.calls.size(), error ? 1 : 0);
            if (error)
                QCOMPARE(prompt.calls[0].icon, Prompt::Icon::Critical);
            // Among the rows that load, a .bmp appears only with mismatched bytes, so .jpg is the
            // one extension that ends with a picture.
            QCOMPARE(pic.hasPicture(), ext == S(".jpg"));
        }
        QVERIFY(!pic.needsStore());
        // An object that was never loaded has no picture either. store() must not take that for a
        // cleared picture, or saving from another tab would wipe the column.
        QVERIFY(!pic.store(3));
        QCOMPARE(storedPicture(3), stored);
        QCOMPARE(storedExt(3).toString(), ext);
    }

    // A stored bitmap shown in the tab is stored as JPEG at the next save; a cleared picture
    // empties both columns.
    void loadedBitmapConvertedAndClear_data() { TestDb::addBackends(); }
    void loadedBitmapConvertedAndClear()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        insertInstrument(4, encoded(sample(64, 48), "BMP"), S(".bmp"));
        InstrumentPicture pic;
        pic.setMayEdit(true);
        QVERIFY(pic.load(4));
        QCOMPARE(pic.box()->imageControl()->size(), QSize(64, 48));
        // Nothing was edited here; loading a bitmap is enough to mark the picture for storing,
        // which is how old bitmaps get converted.
        QVERIFY(pic.needsStore());
        QVERIFY(pic.store(4));
        QVERIFY(Jpeg::looksLikeJpeg(storedPicture(4)));
        QCOMPARE(storedExt(4).toString(), S(".jpg"));

        QSignalSpy changed(&pic, &InstrumentPicture::changed);
        trigger(pic, "N_DeletePicture");
        QCOMPARE(changed.count(), 1);
        QVERIFY(!pic.hasPicture());
        // With no picture the image control falls back to 50 x 50, so its size also shows that the
        // 64 x 48 picture is gone.
        QCOMPARE(pic.box()->imageControl()->size(), QSize(50, 50));
        QVERIFY(pic.store(4));
        // Queried directly because storedPicture() would report NULL and empty bytes alike.
        QVERIFY(Sql::scalar(S("SELECT Picture FROM D_YiQiSheBei WHERE BianHao = 4")).isNull());
        // A null and an empty QString compare equal, so this accepts either NULL or empty text in
        // Ext.
        QCOMPARE(storedExt(4).toString(), QString());

        pic.reset();   // another instrument became current
        QVERIFY(!pic.isLoaded() && !pic.isChanged() && !pic.needsStore());
    }

    // Paste, copy and the menu: text on the clipboard pastes nothing; a picture is stored as JPEG.
    void clipboardAndMenu()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        insertInstrument(5, QVariant(QMetaType::fromType<QByteArray>()), QString());
        InstrumentPicture pic;
        QCOMPARE(pic.box()->contextMenuPolicy(), Qt::NoContextMenu);   // without the edit right
        pic.setMayEdit(true);
        QCOMPARE(pic.box()->contextMenuPolicy(), Qt::CustomContextMenu);
        QStringList items;
        for (QAction *a : pic.menu()->actions())
            items << (a->isSeparator() ? S("-") : a->text());
        // The joined string fixes the order of the items and the two separators as well as the
        // captions.
        QCOMPARE(items.join(' '), S("放大图片 - 导入图片 打印图片 复制图片 粘贴图片 - 删除图片"));

        QVERIFY(pic.load(5));
        QGuiApplication::clipboard()->setText(S("只有文字"));
        QMap<QString, bool> m = menuState(pic);
        QVERIFY(!m[S("放大图片")] && !m[S("打印图片")] && !m[S("复制图片")] && !m[S("删除图片")] && !m[S("粘贴图片")]);
        QVERIFY(m[S("导入图片")]);
        QSignalSpy changed(&pic, &InstrumentPicture::changed);
        trigger(pic, "N_PastePicture");
        // The text on the clipboard must leave no trace: no signal, no changed flag and no message
        // box.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!pic.hasPicture() && !pic.isChanged());
        QVERIFY(prompt.calls.isEmpty());

        QGuiApplication::clipboard()->setImage(sample(40, 30));
        QVERIFY(menuState(pic)[S("粘贴图片")]);
        trigger(pic, "N_PastePicture");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pic.box()->image().size(), QSize(40, 30));
        m = menuState(pic);
        QVERIFY(m[S("放大图片")] && m[S("打印图片")] && m[S("复制图片")] && m[S("删除图片")]);
        QVERIFY(pic.store(5));
        QVERIFY(Jpeg::looksLikeJpeg(storedPicture(5)));
        QCOMPARE(storedExt(5).toString(), S(".jpg"));

        // Emptied first, because the clipboard still holds the 40 x 30 image set for pasting and
        // would satisfy the next check without any copy.
        QGuiApplication::clipboard()->clear();
        trigger(pic, "N_CopyPicture");
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
    }

    // 放大图片 hands the viewer a temporary JPEG of this process, which the viewer deletes; the
    // zoom goes in steps of a tenth down to 0 and back; 等大 restores the actual size.
    void viewerZoom()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        InstrumentPicture pic;
        pic.box()->setPicture(sample(200, 100));

        // The callback only records values and the checks follow after the viewer closes: a
        // failing QCOMPARE returns without a value, which a callback returning int cannot do.
        QString title, toolbar, tempName;
        bool tempGone = false;
        QSize actual, atZero, afterIn, afterEqual;
        // -1 can be no zoom factor, so a callback that never ran fails the comparisons below.
        float zero = -1, oneStep = -1, equal = -1;
        bool picHiddenAtZero = false, picShownAfterEqual = false;
        prompt.dialog([&](QDialog *d) {
            auto *v = qobject_cast<TViewPic_Form *>(d);
            title = v->windowTitle();
            for (QAction *a : v->findChild<QToolBar *>()->actions())
                toolbar += (a->isSeparator() ? S("|") : a->text());
            // Read while the viewer is still open, so the temporary file must already be gone once
            // the picture has been loaded, not merely after closing.
            tempGone = QDir(db.baseDir() + S("/temppic")).isEmpty();
            actual = v->Image_Pic()->size();
            // Ten steps of a tenth take the factor from 1.0 to 0.
            for (int i = 0; i < 10; ++i)
                v->action(S("Bt_ZoomOut"))->trigger();
            zero = v->zoomFactor();
            atZero = v->Image_ZoonPic()->size();
            // isHidden() reports whether each control itself was hidden, whether or not the window
            // around it is on screen.
            picHiddenAtZero = v->Image_Pic()->isHidden() && !v->Image_ZoonPic()->isHidden();
            v->action(S("Bt_ZoomIn"))->trigger();
            oneStep = v->zoomFactor();
            afterIn = v->Image_ZoonPic()->size();
            v->action(S("Bt_ActualSize"))->trigger();
            equal = v->zoomFactor();
            afterEqual = v->Image_Pic()->size();
            picShownAfterEqual = !v->Image_Pic()->isHidden() && v->Image_ZoonPic()->isHidden();
            return int(QDialog::Rejected);
        });
        // The temporary file carries this process's id.
        const QString temp = pic.saveToTempJpeg();
        QVERIFY(QFileInfo(temp).fileName().startsWith(S("picture-%1-").arg(QCoreApplication::applicationPid())));
        // Removed by the test, since no viewer received this file; left behind, it would make the
        // temppic checks fail.
        QVERIFY(QFile::remove(temp));

        pic.zoomPicture();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
        QCOMPARE(title, S("预览图片"));
        QCOMPARE(toolbar, S("缩小放大等大打印|关闭"));
        QVERIFY(tempGone);
        QCOMPARE(actual, QSize(200, 100));
        QCOMPARE(zero, 0.0f);
        QCOMPARE(atZero, QSize(0, 0));
        QVERIFY(picHiddenAtZero);
        // A tenth has no exact float value, so the step is compared with a tolerance. The scaled
        // size, 200 x 100 times 0.1, is 20 x 10.
        QVERIFY(qAbs(oneStep - 0.1f) < 1e-6f);
        QCOMPARE(afterIn, QSize(20, 10));
        QCOMPARE(equal, 1.0f);
        QCOMPARE(afterEqual, QSize(200, 100));
        QVERIFY(picShownAfterEqual);
        QVERIFY(QDir(db.baseDir() + S("/temppic")).isEmpty());
    }

    // A file the viewer cannot read: the error box, no picture, the file kept; 打印 shows the
    // print dialog and then prints nothing.
    void viewerBadFile()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        const QString bad = db.baseDir() + S("/bad.jpg");
        const QString pdf = db.baseDir() + S("/none.pdf");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        bool empty = false;
        prompt.dialog([&](QDialog *d) {
            empty = qobject_cast<TViewPic_Form *>(d)->picture().isNull();
            // Queued from inside the viewer's callback, behind the answer for the error box. That
            // matches the call order checked below: viewer, error box, print dialog.
            prompt.dialog([&](QDialog *p) {
                QPrinter *printer = qobject_cast<QPrintDialog *>(p)->printer();
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(pdf);
                return int(QDialog::Accepted);
            });
            qobject_cast<TViewPic_Form *>(d)->action(S("Bt_Print"))->trigger();
            return int(QDialog::Rejected);
        });
        prompt.button(QMessageBox::Ok);   // the error box
        ShowPictureViewer(TPicInfoPack{0, bad, 2});
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
        QVERIFY(empty);
        QCOMPARE(prompt.calls.size(), 3);
        QCOMPARE(prompt.calls[1].icon, Prompt::Icon::Critical);
        QCOMPARE(prompt.calls[2].text, S("PrintDialog"));
        QVERIFY(!QFile::exists(pdf));
        // The viewer deletes the temporary file it gets from zoomPicture(), but a file it could
        // not read has to survive.
        QVERIFY(QFile::exists(bad));
    }

    void printRule_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QRect>("rect");
        // 800 x 600 doubles to 1600 x 1200 and 3200 x 2400; a third doubling would be 6400 wide on
        // a page of 4800. Centred, the corner is (4800 - 3200) / 2 = 800 and (6800 - 2400) / 2 =
        // 2200.
        QTest::newRow("doubled twice") << QSize(800, 600) << QSize(4800, 6800) << QRect(800, 2200, 3200, 2400);
        // A picture larger than the page is not shrunk. It keeps its size and stays centred, so
        // the corner goes negative: (2400 - 3000) / 2 = -300.
        QTest::newRow("larger than page") << QSize(3000, 4000) << QSize(2400, 3000) << QRect(-300, -500, 3000, 4000);
        // The width is the limit here: 100 doubles three times to 800, while the height is only
        // 80.
        QTest::newRow("wide strip") << QSize(100, 10) << QSize(1000, 1000) << QRect(100, 460, 800, 80);
        // (11 - 6) / 2 is 2.5 and is cut to 2.
        QTest::newRow("odd halves") << QSize(3, 3) << QSize(10, 11) << QRect(2, 2, 6, 6);
        // (2 - 5) / 2 is -1.5 and becomes -1, as integer division gives; rounding down would give
        // -2.
        QTest::newRow("negative halves toward zero") << QSize(5, 5) << QSize(2, 2) << QRect(-1, -1, 5, 5);
    }
    void printRule()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, page);
        QFETCH(QRect, rect);
        QCOMPARE(PicturePrint::pageRect(picture, page), rect);
    }

    // 打印图片 goes through the print dialog and puts the picture on one page, at the rule's size.
    void printToPdf()
    {
        if (QStandardPaths::findExecutable(S("pdfimages")).isEmpty())
            QSKIP("pdfimages not installed");
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        InstrumentPicture pic;
        pic.box()->setPicture(sample(800, 600));
        const QString pdf = db.baseDir() + S("/picture.pdf");
        QRect expected;
        int dpi = 0;
        prompt.dialog([&](QDialog *d) {
            QPrinter *printer = qobject_cast<QPrintDialog *>(d)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // Set before width() and height() are read, because both are in device pixels and
            // change with the resolution.
            printer->setResolution(300);
            dpi = printer->resolution();
            expected = PicturePrint::pageRect(QSize(800, 600), QSize(printer->width(), printer->height()));
            return int(QDialog::Accepted);
        });
        trigger(pic, "N_PrintPicture");   // without the edit right the action still prints
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
        QCOMPARE(prompt.calls.first().text, S("PrintDialog"));
        QVERIFY(QFile::exists(pdf));
        // The word boundary after the 1 keeps a count such as 10 from matching.
        QVERIFY(run(S("pdfinfo"), {pdf}).contains(QRegularExpression(S("Pages:\\s+1\\b"))));
        // One image of 800 x 600 pixels, drawn at the doubled size: 800 px over W/dpi inches.
        const QStringList lines = run(S("pdfimages"), {S("-list"), pdf}).split('\n', Qt::SkipEmptyParts);
        // pdfimages -list prints two heading lines and then one line per image, so three lines
        // mean exactly one image.
        QCOMPARE(lines.size(), 3);
        const QStringList cols = lines[2].simplified().split(' ');
        QCOMPARE(cols[3], S("800"));
        QCOMPARE(cols[4], S("600"));
        QVERIFY(expected.width() >= 1600);   // A4 at 300 dpi: doubled at least once
        // Pixels divided by printed inches: 800 pixels drawn 1600 wide at 300 dpi cover 5.33
        // inches, giving 150 ppi. Column 12 of the listing is the horizontal ppi, which is printed
        // rounded, hence the tolerance of 1.
        const double ppi = 800.0 * dpi / expected.width();
        QVERIFY2(qAbs(cols[12].toDouble() - ppi) <= 1.0, qPrintable(lines[2] + S(" expected ppi ") + QString::number(ppi)));
    }
};

// The class is declared in this source file, so its generated moc code has to be included below
// for the slots to be found.
QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
