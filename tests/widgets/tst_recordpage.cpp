/*
 * Builds one small two-group page from a table of cells and checks what comes out: the boxes and
 * their object names, the order Tab visits them, and the widths the layout gives them. The tests
 * share the constant table but make their own Builder and page, so no state passes from one to the
 * next. Within a test, build() has to run first, because the lookups by name are then answered
 * from the boxes it made. The tab and width tests also show the page before they measure.
 */
#include "widgets/NullableDateEdit.h"
#include "widgets/RecordPage.h"
#include "widgets/TreeLookupCombo.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using RecordPage::Editor;

namespace {
// One page with a cell of each kind the tests look at. The static local is filled on the first
// call and lives until exit, so the returned reference stays valid. A Checks cell holds several
// boxes in one: "A|B" is paired with "甲|乙" by position, giving DBChk_A the text 甲 and DBChk_B the
// text 乙.
const QVector<RecordPage::Group> &sample()
{
    static const QVector<RecordPage::Group> page = {
        {"GroupBox_Left",
         {{{"编号", "Code", Editor::Line}, {"名称", "Name", Editor::Combo, 1, true}},
          {{"类别", "Kind", Editor::List}, {"日期", "RiQi", Editor::Date}},
          {{"分类", "CatalogID", Editor::Tree}},
          {{nullptr, "A|B", Editor::Checks, 1, false, "甲|乙"}, {"附件", "RzBt_Files", Editor::Button, 1, false, "打开"}}}},
        {"GroupBox_Right",
         {{{"最近", "Latest", Editor::Shown}, {"其他", "Own", Editor::Custom}},
          {{"定位", "Edit_Find", Editor::Locate, 1, false, "查找", "RzBt_Find"}},
          {{"备注", "BeiZhu", Editor::Memo, 3}}}},
    };
    return page;
}
}

class TestRecordPage : public QObject {
    Q_OBJECT
private slots:
    // Each kind of cell makes its box under its objectName; choosers sit beside their box.
    void boxesByKind()
    {
        RecordPage::Builder b;
        QString customName;
        // Called by build() for the Own cell. The new box gets the given parent, so it is deleted
        // with the page, and it keeps the name set here rather than one derived from the column.
        b.custom = [&](const RecordPage::Cell &c, QWidget *parent) {
            customName = QLatin1String(c.column);
            auto *w = new QLineEdit(parent);
            w->setObjectName(QStringLiteral("Own_Box"));
            return w;
        };
        // The page comes back without a parent, so the test owns it; deleting it deletes the boxes
        // found below.
        std::unique_ptr<QWidget> page(b.build(QStringLiteral("Panel_Input"), sample()));
        QCOMPARE(page->objectName(), QStringLiteral("Panel_Input"));
        QVERIFY(page->findChild<QGroupBox *>(QStringLiteral("GroupBox_Left")));
        QVERIFY(page->findChild<QGroupBox *>(QStringLiteral("GroupBox_Right")));
        QVERIFY(qobject_cast<QLineEdit *>(page->findChild<QWidget *>(QStringLiteral("DBE_Code"))));
        auto *name = page->findChild<QComboBox *>(QStringLiteral("DBCB_Name"));
        // Combo and List both give a QComboBox; they differ in that only the Combo accepts typed
        // text.
        QVERIFY(name && name->isEditable());
        auto *kind = page->findChild<QComboBox *>(QStringLiteral("DBCB_Kind"));
        QVERIFY(kind && !kind->isEditable());
        QVERIFY(page->findChild<NullableDateEdit *>(QStringLiteral("DBDE_RiQi")));
        QVERIFY(page->findChild<TreeLookupCombo *>(QStringLiteral("DBCB_CatalogID")));
        QCOMPARE(page->findChild<QCheckBox *>(QStringLiteral("DBChk_A"))->text(), QStringLiteral("甲"));
        QCOMPARE(page->findChild<QCheckBox *>(QStringLiteral("DBChk_B"))->text(), QStringLiteral("乙"));
        QCOMPARE(b.button(QStringLiteral("RzBt_Files"))->text(), QStringLiteral("打开"));
        QVERIFY(b.shown().value(QStringLiteral("Latest"))->isReadOnly());
        QCOMPARE(b.shown().value(QStringLiteral("Latest"))->objectName(), QStringLiteral("Edit_Latest"));
        QVERIFY(page->findChild<QPlainTextEdit *>(QStringLiteral("DBM_BeiZhu"))->tabChangesFocus());
        QCOMPARE(customName, QStringLiteral("Own"));
        QCOMPARE(b.locateBox(QStringLiteral("Edit_Find")), page->findChild<QLineEdit *>(QStringLiteral("Edit_Find")));
        QCOMPARE(b.button(QStringLiteral("RzBt_Find"))->text(), QStringLiteral("查找"));
        // The locate box and its button come from a single cell, so they must share a parent.
        QCOMPARE(b.button(QStringLiteral("RzBt_Find"))->parentWidget(), b.locateBox(QStringLiteral("Edit_Find"))->parentWidget());
        QVERIFY(page->findChild<QLineEdit *>(QStringLiteral("Own_Box")));
        // Editors by column, without regard to case; read-only boxes, buttons and custom cells are not editors.
        QCOMPARE(b.editor(QStringLiteral("code")), page->findChild<QWidget *>(QStringLiteral("DBE_Code")));
        QCOMPARE(b.editor(QStringLiteral("a")), page->findChild<QWidget *>(QStringLiteral("DBChk_A")));
        QVERIFY(!b.editor(QStringLiteral("Latest")));
        QVERIFY(!b.editor(QStringLiteral("Own")));
        // Code, Name, Kind, RiQi, CatalogID, A, B and BeiZhu: the Checks cell counts twice, once
        // per box.
        QCOMPARE(b.editors().size(), 8);
        // Name is the one cell in the table with the chooser flag set.
        QCOMPARE(b.choosers().size(), 1);
        QPushButton *chooser = b.chooser(QStringLiteral("Name"));
        QCOMPARE(chooser->objectName(), QStringLiteral("Bt_Choose_Name"));
        QCOMPARE(chooser->parentWidget(), name->parentWidget());
    }

    // Tab walks the page as it reads: row by row, left cell before right, then the other group.
    void tabInReadingOrder()
    {
        RecordPage::Builder b;
        std::unique_ptr<QWidget> page(b.build(QStringLiteral("Panel_Input"), sample()));
        page->resize(800, 400);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const QStringList order = {QStringLiteral("DBE_Code"), QStringLiteral("DBCB_Name"), QStringLiteral("Bt_Choose_Name"),
                                   QStringLiteral("DBCB_Kind"), QStringLiteral("DBDE_RiQi")};
        QWidget *w = page->findChild<QWidget *>(order.first());
        w->setFocus();
        // Starts at 1 because the first box was focused by hand. Each Tab goes to whatever has the
        // focus now, which may be an inner editor, so the walk carries on from there.
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QWidget *box = page->findChild<QWidget *>(order[i]);
            QVERIFY2(f && (f == box || box->isAncestorOf(f)), qPrintable(order[i]));   // or a box's inner editor
        }
    }

    // The boxes take the width from the column stretch alone: both box columns of a group are
    // equally wide, whatever the boxes would like.
    void equalBoxColumns()
    {
        RecordPage::Builder b;
        std::unique_ptr<QWidget> page(b.build(QStringLiteral("Panel_Input"), sample()));
        page->resize(700, 400);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const int code = page->findChild<QWidget *>(QStringLiteral("DBE_Code"))->width();
        const int date = page->findChild<QWidget *>(QStringLiteral("DBDE_RiQi"))->width();
        // Kind is below Code and to the left of the date, so it is compared once down a column and
        // once across. Name is left out because it shares its cell with the chooser button.
        const int kind = page->findChild<QWidget *>(QStringLiteral("DBCB_Kind"))->width();
        // Two pixels of slack allow for widths that do not divide evenly.
        QVERIFY(qAbs(kind - code) <= 2);
        QVERIFY(qAbs(kind - date) <= 2);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("DBM_BeiZhu"))->width() > 2 * b.shown().value(QStringLiteral("Latest"))->width());
    }
};

QTEST_MAIN(TestRecordPage)
#include "tst_recordpage.moc"
