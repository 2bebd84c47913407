// Dates, numbers and text as a person types them into the boxes.
#include "WidgetDriver.h"
#include "core/TypedDate.h"
#include "data/ValueRange.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TextLimit.h"
#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <limits>

// QtTest runs each slot that has a _data partner once per row of that partner's table. QFETCH
// finds a column by name, so the names and types there must match those given to addColumn.
class TestTypedInput : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void typedIntoBox_data();
    void typedIntoBox();
    void keysAndCalendar();
    void declaredTypes_data();
    void declaredTypes();
    void charactersNotUnits();
};

void TestTypedInput::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("date");
    // The kinds travel as int, which QtTest can store and print without the enum being declared as
    // a metatype.
    const int blank = int(TypedDate::Kind::Blank), date = int(TypedDate::Kind::Date), bad = int(TypedDate::Kind::Invalid);
    QTest::newRow("as shown") << "2025-03-15" << date << QDate(2025, 3, 15);
    // Without separators all eight digits are needed, since nothing else marks where the month
    // starts; six digits are refused further down.
    QTest::newRow("no separators") << "20250315" << date << QDate(2025, 3, 15);
    QTest::newRow("one-digit month and day") << "2025-3-5" << date << QDate(2025, 3, 5);
    QTest::newRow("slashes") << "2025/3/5" << date << QDate(2025, 3, 5);
    QTest::newRow("points") << "2025.03.05" << date << QDate(2025, 3, 5);
    QTest::newRow("blanks around") << " 2025-03-15 " << date << QDate(2025, 3, 15);
    QTest::newRow("leap day") << "2024-02-29" << date << QDate(2024, 2, 29);
    QTest::newRow("last year") << "9999-12-31" << date << QDate(9999, 12, 31);
    QTest::newRow("empty") << "" << blank << QDate();
    // What an input mask leaves when nothing is typed: only blanks and separators, which counts as
    // empty and not as a mistake.
    QTest::newRow("mask blanks") << "    -  -  " << blank << QDate();
    QTest::newRow("impossible day") << "2025-02-30" << bad << QDate();
    QTest::newRow("impossible day, no separators") << "20250230" << bad << QDate();
    QTest::newRow("not a leap year") << "2023-02-29" << bad << QDate();
    QTest::newRow("month 13") << "2025-13-01" << bad << QDate();
    QTest::newRow("day 0") << "2025-03-00" << bad << QDate();
    // QDate has no year 0, so this cannot become a valid date.
    QTest::newRow("year 0") << "0000-01-01" << bad << QDate();
    QTest::newRow("half typed") << "2025-03" << bad << QDate();
    QTest::newRow("six digits") << "202503" << bad << QDate();
    // Either separator is fine alone, but both gaps must use the same one.
    QTest::newRow("mixed separators") << "2025-03/15" << bad << QDate();
    QTest::newRow("five-digit year") << "12025-03-15" << bad << QDate();
    // The month begins with the letter O, not a zero.
    QTest::newRow("letters") << "2025-O3-15" << bad << QDate();
}

void TestTypedInput::parse()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QDate, date);
    const TypedDate::Parsed p = TypedDate::parse(text);
    QCOMPARE(int(p.kind), kind);
    // Rows that are blank or invalid expect a null date, so parse() must not leave a half-read
    // date behind.
    QCOMPARE(p.date, date);
}

// Typed into the box (empty, or over its selected date after Ctrl+A), then Tab or Enter.
void TestTypedInput::typedIntoBox_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("refused");
    const QDate had(2020, 1, 1);
    QTest::newRow("empty: as shown") << QDate() << "2025-03-15" << false << QDate(2025, 3, 15) << false;
    QTest::newRow("empty: end of month") << QDate() << "2026-01-31" << false << QDate(2026, 1, 31) << false;
    QTest::newRow("empty: no separators") << QDate() << "20250315" << true << QDate(2025, 3, 15) << false;
    QTest::newRow("empty: one-digit month and day") << QDate() << "2025-3-5" << false << QDate(2025, 3, 5) << false;
    QTest::newRow("empty: impossible") << QDate() << "2025-02-30" << false << QDate() << true;
    QTest::newRow("empty: half typed") << QDate() << "2025-3" << true << QDate() << true;
    QTest::newRow("selected: as shown") << had << "2025-03-15" << false << QDate(2025, 3, 15) << false;
    QTest::newRow("selected: no separators") << had << "20250315" << false << QDate(2025, 3, 15) << false;
    QTest::newRow("selected: one-digit month and day") << had << "2025-3-5" << true << QDate(2025, 3, 5) << false;
    // Refusal restores the earlier date; it does not empty the box.
    QTest::newRow("selected: impossible keeps the date") << had << "2025-02-30" << false << had << true;
    // Unlike an impossible date, letters never get into the text, so there is nothing to refuse
    // and no signal is expected.
    QTest::newRow("selected: letters are not taken") << had << "abc" << false << had << false;
    // Erasing is a valid entry: the date becomes null and that counts as one change.
    QTest::newRow("selected: erased") << had << "" << false << QDate() << false;
}

void TestTypedInput::typedIntoBox()
{
    QFETCH(QDate, start);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QDate, expected);
    QFETCH(bool, refused);
    QWidget form;
    auto *lay = new QVBoxLayout(&form);
    auto *box = new NullableDateEdit(&form);
    // Gives Tab somewhere to go, so that leaving the box can be seen.
    auto *next = new QLineEdit(&form);
    next->setObjectName(QStringLiteral("next"));
    lay->addWidget(box);
    lay->addWidget(next);
    // Set before the spies exist, so this change is not counted below.
    box->setDate(start);
    QVERIFY(activate(&form));
    QSignalSpy invalid(box, &NullableDateEdit::invalidInput);
    QSignalSpy changed(box, &NullableDateEdit::dateChanged);
    box->dateEdit()->setFocus();
    // Selects the whole text so that typing replaces the old date instead of adding to it.
    QTest::keyClick(box->dateEdit(), Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no keys at all, so the selection has to be erased explicitly.
    if (typed.isEmpty())
        QTest::keyClick(box->dateEdit(), Qt::Key_Backspace);
    QTest::keyClicks(box->dateEdit(), typed);
    QCOMPARE(box->date(), start);   // taken when the box is left, not while typing
    QTest::keyClick(box->dateEdit(), enter ? Qt::Key_Return : Qt::Key_Tab);
    QCOMPARE(box->date(), expected);
    QCOMPARE(box->text(), TypedDate::text(expected));
    // Both the box and its inner editor must show the standard form, even where the typed form was
    // shorter, as in 2025-3-5.
    QCOMPARE(box->dateEdit()->text(), TypedDate::text(expected));
    QCOMPARE(invalid.count(), refused ? 1 : 0);
    // The signal carries the text as it was typed, although the box has already gone back to its
    // earlier date.
    if (refused)
        QCOMPARE(invalid.first().at(0).toString(), typed);
    // A refused entry leaves the date equal to start, so it must not be announced as a change.
    QCOMPARE(changed.count(), expected == start ? 0 : 1);
    // Holds for refused dates too: a bad entry is reported but does not keep the focus in the box.
    if (!enter)
        QCOMPARE(QApplication::focusWidget(), next);
}

void TestTypedInput::keysAndCalendar()
{
    QWidget form;
    auto *lay = new QVBoxLayout(&form);
    auto *box = new NullableDateEdit(&form);
    lay->addWidget(box);
    QVERIFY(activate(&form));
    QLineEdit *e = box->dateEdit();
    e->setFocus();
    box->setDate(QDate(2024, 1, 31));
    // In 2024-01-31 the cursor positions 0 to 4 touch the year, 5 to 7 the month and 8 to 10 the
    // day; the part at the cursor is the one an arrow changes.
    e->setCursorPosition(6);   // in the month
    QTest::keyClick(e, Qt::Key_Up);
    // January 31 plus one month would be February 31, so the day is drawn back to the last of the
    // month, 29 in the leap year 2024.
    QCOMPARE(box->date(), QDate(2024, 2, 29));
    e->setCursorPosition(9);   // in the day
    QTest::keyClick(e, Qt::Key_Down);
    QCOMPARE(box->date(), QDate(2024, 2, 28));
    e->setCursorPosition(1);   // in the year
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(box->date(), QDate(2025, 2, 28));
    // Page Down goes back one month although the cursor is still in the year.
    QTest::keyClick(e, Qt::Key_PageDown);
    QCOMPARE(box->date(), QDate(2025, 1, 28));
    // Delete empties; an arrow on the empty box starts from today.
    QTest::keyClick(e, Qt::Key_Delete);
    QVERIFY(box->isNull());
    QVERIFY(e->text().isEmpty());
    QTest::keyClick(e, Qt::Key_Down);
    // The first arrow only fills in today; it does not also step, or Down would give yesterday.
    QCOMPARE(box->date(), QDate::currentDate());

    // The calendar: opened by its button on the box's date, a date chosen with Enter.
    box->setDate(QDate(2023, 7, 4));
    QTest::mouseClick(box->calendarButton(), Qt::LeftButton);
    QCalendarWidget *cal = box->calendarWidget();
    QVERIFY(QTest::qWaitFor([cal] { return cal->isVisible(); }));
    QCOMPARE(cal->selectedDate(), QDate(2023, 7, 4));
    // Selecting a day only marks it in the calendar; the Enter sent below is what hands it to the
    // box.
    cal->setSelectedDate(QDate(2023, 7, 20));
    // QCalendarWidget handles its keys in an inner table view, which has no public accessor and is
    // therefore found by type.
    auto *view = cal->findChild<QTableView *>();
    QVERIFY(view);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(box->date(), QDate(2023, 7, 20));
    QVERIFY(!cal->isVisible());

    // Read only: no key changes it and the calendar stays shut.
    box->setReadOnly(true);
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(box->date(), QDate(2023, 7, 20));
    // Asked for directly from code, the calendar must still stay shut, not just when its button is
    // used.
    box->showCalendar();
    QVERIFY(!cal->isVisible());
}

void TestTypedInput::declaredTypes_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("kind");
    // Only the upper limit is listed; the lower one is worked out from it in declaredTypes().
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("scale");
    const int I = ValueRange::Integer, D = ValueRange::Decimal, F = ValueRange::Float, U = ValueRange::Unbounded;
    QTest::newRow("smallint") << "smallint" << I << 32767.0 << 0;
    QTest::newRow("SMALLINT") << "SMALLINT" << I << 32767.0 << 0;
    QTest::newRow("integer") << "integer" << I << 2147483647.0 << 0;
    QTest::newRow("INTEGER") << "INTEGER" << I << 2147483647.0 << 0;
    // A double cannot hold this value exactly and rounds it up to 2^63. Taking one more from the
    // negative is lost in the same rounding, which leaves -2^63, the true lower limit.
    QTest::newRow("bigint") << "bigint" << I << double(std::numeric_limits<qint64>::max()) << 0;
    // Five digits in all, two of them after the point, leave three before it: 999.99.
    QTest::newRow("numeric(5,2)") << "numeric(5,2)" << D << 999.99 << 2;
    // Nineteen digits are more than a double can hold, so the literal rounds to 1e15. QCOMPARE
    // compares doubles with a relative tolerance, so a limit computed another way still matches.
    QTest::newRow("NUMERIC(19, 4)") << "NUMERIC(19, 4)" << D << 999999999999999.9999 << 4;
    QTest::newRow("numeric(6)") << "numeric(6)" << D << 999999.0 << 0;
    QTest::newRow("bare numeric is money") << "numeric" << D << 999999999999999.9999 << 4;
    // REAL gets the range of a double, while float4 below stops at that of a float. A scale of -1
    // means no fixed number of decimals.
    QTest::newRow("REAL") << "REAL" << F << std::numeric_limits<double>::max() << -1;
    QTest::newRow("double precision") << "double precision" << F << std::numeric_limits<double>::max() << -1;
    QTest::newRow("float4") << "float4" << F << double(std::numeric_limits<float>::max()) << -1;
    QTest::newRow("varchar") << "character varying" << U << 0.0 << -1;
    QTest::newRow("timestamp") << "timestamp without time zone" << U << 0.0 << -1;
}

void TestTypedInput::declaredTypes()
{
    QFETCH(QString, declared);
    QFETCH(int, kind);
    QFETCH(double, max);
    QFETCH(int, scale);
    const ValueRange r = ValueRanges::fromDeclaredType(declared);
    QCOMPARE(int(r.kind), kind);
    // An unbounded type has no limits to compare, so the max and scale of those rows play no part.
    if (kind == ValueRange::Unbounded)
        return;
    QCOMPARE(r.max, max);
    // Integers reach one further below zero: smallint gives -32767 - 1 = -32768. The other kinds
    // are symmetric, so numeric(5,2) gives -999.99.
    QCOMPARE(r.min, kind == ValueRange::Integer ? -max - 1 : -max);
    QCOMPARE(r.scale, scale);
}

// A box of five characters takes five characters outside the basic plane (ten UTF-16 units),
// and cuts a longer paste at five characters, never in the middle of one.
void TestTypedInput::charactersNotUnits()
{
    QLineEdit box;
    // With false, text that is too long is cut, and no callback is needed. The box is the
    // validator's parent and deletes it.
    box.setValidator(new CharLimitValidator(5, false, {}, &box));
    // Six characters, each a surrogate pair, so twelve UTF-16 units: one character more than the
    // box takes.
    const QString wide = QString::fromUcs4(U"\U00020000\U00020001\U00020002\U00020003\U00020004\U00020005");
    type(&box, wide);
    QCOMPARE(charCount(box.text()), 5);
    // QString::left counts units, so the first five characters are left(10).
    QCOMPARE(box.text(), wide.left(10));
    QCOMPARE(charLimit(&box), 5);
    // Refusing (an editable combo box): the text stays as it was and the caller is told.
    QLineEdit refusing;
    int told = 0;
    // With true, an edit that would exceed three characters is turned down whole and the callback
    // runs.
    refusing.setValidator(new CharLimitValidator(3, true, [&told] { ++told; }, &refusing));
    type(&refusing, QStringLiteral("甲乙丙"));
    QCOMPARE(refusing.text(), QStringLiteral("甲乙丙"));
    // Puts the cursor at the end with nothing selected, so the next character is added and does
    // not replace any text.
    refusing.end(false);
    // Commits the character as an input method does, without a key press, so the limit must hold
    // on that path as well.
    QInputMethodEvent more;
    more.setCommitString(QStringLiteral("丁"));
    QCoreApplication::sendEvent(&refusing, &more);
    QCOMPARE(refusing.text(), QStringLiteral("甲乙丙"));
    // At least one, because a validator may be asked more than once about a single edit.
    QVERIFY(told >= 1);
}

QTEST_MAIN(TestTypedInput)
#include "tst_typedinput.moc"
