#include "widgets/TreeLookupCombo.h"
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

// The tree drop-down assembles a damaged table without hanging or losing rows.
class TestTreeLookupCombo : public QObject {
    Q_OBJECT
private slots:
    void assembly()
    {
        TreeLookupCombo box;
        box.setNodes({
            {1, 0, "A"},          // top level (no row 0)
            {2, 1, "B"},
            {3, 2, "C"},
            {4, 5, "D"},          // D and E name each other
            {5, 4, "E"},
            {6, 6, "F"},          // its own parent
            {7, 99, "G"},         // parent gone
            {2, 0, "B again"},    // a key twice: the first row counts
            {QVariant(), 1, "H"}, // no key
        });
        QCOMPARE(box.count(), 7);
        QCOMPARE(box.firstId().toInt(), 1);
        QCOMPARE(box.shownParentId(3).toInt(), 2);
        QCOMPARE(box.shownParentId(2).toInt(), 1);
        QVERIFY(!box.shownParentId(1).isValid());
        // The ring is cut once: one of the two is at the top, the other below it.
        QCOMPARE(box.shownParentId(4).toInt(), 5);
        QVERIFY(!box.shownParentId(5).isValid());
        QVERIFY(!box.shownParentId(6).isValid());
        QVERIFY(!box.shownParentId(7).isValid());
        QCOMPARE(box.model()->rowCount(), 4);   // A, E, F, G
    }

    void choosing()
    {
        TreeLookupCombo box;
        box.setNodes({{1, 0, "电学"}, {2, 1, "万用表"}, {3, 0, "力学"}});
        QSignalSpy activated(&box, &TreeLookupCombo::activated);
        QVERIFY(box.setCurrentId(2));
        QCOMPARE(box.currentText(), QStringLiteral("万用表"));
        QVERIFY(!box.setCurrentId(42));
        QVERIFY(!box.currentId().isValid());
        QCOMPARE(activated.count(), 0);

        box.show();
        // A parent can be chosen from the list.
        box.showPopup();
        QTreeView *view = box.popupView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(box.model()->index(0, 0)).center());
        QCOMPARE(box.currentId().toInt(), 1);
        QVERIFY(!box.isPopupVisible());
        // Keyboard: down walks the expanded order, Enter in the list chooses.
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.currentId().toInt(), 2);
        QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box.isPopupVisible());
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(box.currentId().toInt(), 3);
        QCOMPARE(activated.count(), 3);

        // Reloading keeps a key that is still listed.
        box.setNodes({{3, 0, "力学"}, {1, 0, "电学"}});
        QCOMPARE(box.currentId().toInt(), 3);
    }
};

QTEST_MAIN(TestTreeLookupCombo)
#include "tst_treelookupcombo.moc"
