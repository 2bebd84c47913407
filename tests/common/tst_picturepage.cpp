/*
 * Takes one PicturePage through a record's life on both backends: load, import through the menu,
 * store, load again, delete, store, reset. Menu actions and store() are separate steps, so the
 * test calls store() with the record's key after an action and then reads the row back. The
 * helpers insert and read rows by plain SQL, so the checks do not rest on the page's own reading.
 * A second record is compared byte by byte along the way.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/PicturePage.h"
#include "core/Utf8.h"
#include "data/Sql.h"
#include "office/Jpeg.h"
#include "widgets/PictureBox.h"
#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {
using Utf8::S;

// The calls use different sizes (10x10, 64x48, 120x80), so a size is enough to tell which picture
// the page shows or the row holds.
QImage sample(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(30, 120, 200));
    p.fillRect(QRect(5, 5, w / 2, h / 2), Qt::yellow);
    return img;
}

QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// The instruments' pictures and the certificates' pictures: two tables, two keys.
PictureColumns columnsOf(int which)
{
    return which == 0 ? PictureColumns{S("D_YiQiSheBei"), S("BianHao")} : PictureColumns{S("D_ZhengShuInfo"), S("ZhengShuID")};
}

// Key 1 gets the number "YQ-1" or "ZS-1". The certificate's statement uses :c twice, for the
// number and for the name.
void insertRecord(int which, int key, const QVariant &picture, const QString &ext)
{
    if (which == 0)
        Sql::execute(S("INSERT INTO D_YiQiSheBei (BianHao, SheBeiBianHao, Picture, Ext) VALUES (:k, :c, :p, :e)"),
                     {{S(":k"), key}, {S(":c"), S("YQ-%1").arg(key)}, {S(":p"), picture}, {S(":e"), ext}});
    else
        Sql::execute(S("INSERT INTO D_ZhengShuInfo (ZhengShuID, ZhengShuBianHao, ZhengShuName, Picture, Ext) "
                       "VALUES (:k, :c, :c, :p, :e)"),
                     {{S(":k"), key}, {S(":c"), S("ZS-%1").arg(key)}, {S(":p"), picture}, {S(":e"), ext}});
}

// Table and column names cannot be bound as parameters, so they go into the text and the key alone
// is bound. The QVariant is returned as it is, so that a caller can tell NULL from an empty value.
QVariant stored(int which, const char *column, int key)
{
    const PictureColumns c = columnsOf(which);
    return Sql::scalar(S("SELECT %1 FROM %2 WHERE %3 = :k").arg(QLatin1String(column), c.table, c.key), {{S(":k"), key}});
}
}

class TestPicturePage : public QObject {
    Q_OBJECT
private slots:
    // Over two tables, through the menu: a stored bitmap shows and is kept until the picture is
    // changed; an imported bitmap is stored as JPEG with ".jpg" in the record's own row; 删除图片
    // empties both columns; the other record's picture is never touched.
    void importStoreClear_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("table");
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            QTest::addRow("%s: instruments", b ? "postgres" : "sqlite") << b << 0;
            QTest::addRow("%s: certificates", b ? "postgres" : "sqlite") << b << 1;
        }
    }
    void importStoreClear()
    {
        QFETCH(int, table);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        // The five bytes after the JPEG start with a zero, hence the explicit length. Encoding the
        // picture again or cutting the bytes at the zero would show in the comparisons below.
        const QByteArray other = encoded(sample(10, 10), "JPEG") + QByteArray("\0tail", 5);
        insertRecord(table, 1, encoded(sample(64, 48), "BMP"), S(".bmp"));
        insertRecord(table, 2, other, S(".jpg"));
        const QString file = db.baseDir() + S("/图片.BMP");
        QVERIFY(sample(120, 80).save(file, "BMP"));

        PicturePage page(columnsOf(table));
        page.setMayEdit(true);
        QCOMPARE(page.box()->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(page.load(1));
        QCOMPARE(page.box()->imageControl()->size(), QSize(64, 48));
        // Created after load(1), so the counts below cover just the import (1) and the delete (2).
        QSignalSpy changed(&page, &PicturePage::changed);

        prompt.file(file);
        page.action(S("N_ImportPicture"))->trigger();
        QCOMPARE(prompt.calls.first().title, S("导入图片"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.box()->imageControl()->size(), QSize(120, 80));
        QVERIFY(page.store(1));
        const QByteArray bytes = stored(table, "Picture", 1).toByteArray();
        QVERIFY(Jpeg::looksLikeJpeg(bytes));
        // JPEG is lossy, so the size is compared and not the pixels.
        QCOMPARE(QImage::fromData(bytes, "JPEG").size(), QSize(120, 80));
        QCOMPARE(stored(table, "Ext", 1).toString(), S(".jpg"));
        QVERIFY(!page.store(1));   // stored: nothing more to write

        // Shown again untouched: kept byte for byte; the other record is untouched throughout.
        QVERIFY(page.load(1));
        QVERIFY(page.hasPicture() && !page.needsStore());
        QCOMPARE(stored(table, "Picture", 2).toByteArray(), other);

        // The menu is not popped up here, so the signal Qt sends before showing one is emitted by
        // hand ahead of the check.
        emit page.menu()->aboutToShow();
        QVERIFY(page.action(S("N_DeletePicture"))->isEnabled());
        page.action(S("N_DeletePicture"))->trigger();
        QCOMPARE(changed.count(), 2);
        QVERIFY(page.store(1));
        QVERIFY(stored(table, "Picture", 1).isNull());
        QCOMPARE(stored(table, "Ext", 1).toString(), QString());
        QCOMPARE(stored(table, "Picture", 2).toByteArray(), other);
        QCOMPARE(stored(table, "Ext", 2).toString(), S(".jpg"));

        // Another record became current: nothing to store, nothing written.
        page.reset();
        QVERIFY(!page.needsStore());
        // The key names an existing record, so the false result comes from there being nothing to
        // store, not from a missing row.
        QVERIFY(!page.store(2));
        QCOMPARE(stored(table, "Picture", 2).toByteArray(), other);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }
};

QTEST_MAIN(TestPicturePage)
#include "tst_picturepage.moc"
