// The instrument register typed into as a person types: dates, numbers and text through the
// record page and the detail grids, then the stored row read back, on both back ends.
#include "EquipmentFixture.h"
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "basicdata/Choose_SheBeiPinPai_Frm.h"
#include "common/Sys_Functions.h"
#include "core/TypedDate.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/NullableDateEdit.h"
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// How retype() leaves the box. NoKey keeps the focus there with the text still pending, so
// whatever the test does next has to pick it up. The data tables carry the value as int and the
// tests cast it back.
enum Key { Tab, Enter, NoKey };

// Over the box's whole text (Ctrl+A), as a person retypes a filled box.
void retype(QLineEdit *e, const QString &typed, Key key)
{
    // The focus comes first so that a later Tab really leaves this box, which is when the record
    // page checks and takes the text.
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no keys and would leave the old text selected but intact, so
    // emptying a box needs its own Backspace.
    if (typed.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, typed);
    if (key == Tab)
        QTest::keyClick(e, Qt::Key_Tab);
    else if (key == Enter)
        QTest::keyClick(e, Qt::Key_Return);
}

// Text through the input method (what keyClicks cannot send), added where the cursor is.
void commitText(QLineEdit *e, const QString &text)
{
    // Nothing is selected or cleared here. To replace the text, call retype() with an empty string
    // and NoKey first, as the text tests do.
    e->setFocus();
    QInputMethodEvent ev;
    ev.setCommitString(text);
    // sendEvent() delivers at once, so the box already holds the committed text, cut to its limit
    // if it has one, when this returns.
    QCoreApplication::sendEvent(e, &ev);
}

// Reads the row with BianHao 1, the instrument the tests edit. A column name cannot be a bound
// parameter, so it is joined into the statement; pass column names written in the tests, not typed
// text.
QVariant stored(const QString &column)
{
    return Sql::scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM D_YiQiSheBei WHERE BianHao = 1"));
}

// The cell's editor, opened as F2 opens it.
QWidget *openCell(DataGrid *g, const char *field)
{
    // The row is the data set's current record, so the caller has to select or add the wanted
    // record first. After an add that is the new row.
    DataSet *ds = g->dataSet();
    const QModelIndex idx = g->model()->index(ds->recNo(), g->model()->columnOf(QString::fromLatin1(field)));
    g->view()->setCurrentIndex(idx);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_F2);
    // Null when the view opened no editor for the cell. Callers cast the result to the editor type
    // they expect and verify it before typing.
    return g->view()->indexWidget(idx);
}

// %1 takes the text exactly as typed, so 2025-02-30 comes back in the message unchanged rather
// than as a corrected date.
const QString Invalid = QStringLiteral("“%1”不是有效的日期，请按 年-月-日 重新输入。");
}

// The window tests share one shape: prepare the row by SQL, open the window, queue the expected
// answers, type, save. They then compare three things: prompts nobody queued, the message texts in
// order, and the stored value read back by SQL. Queue the answers before the keystroke that causes
// a message, since the message is answered during that keystroke.
class TestRegisterInput : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row. The MDI area and the open
    // flag are global and outlive a test, so a leftover from one row could change how the next
    // window opens.
    void init()
    {
        SetMdiArea(nullptr);
        YiQiTaiZhangOpen = false;
    }

    // A record page date box (购买日期): typed into the empty box or over its date, left with
    // Tab or Enter or saved straight away, the stored date is the typed one; an impossible date
    // is refused with a word and the box keeps its date.
    void recordDate_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("refused");
        // The old date differs from all the typed ones, so a row that expects it back proves that
        // the refusal kept it.
        const QDate had(2020, 1, 1);
        for (int b : {0, 1}) {
            // Starts a row with the back end already streamed in and returns its address, so each
            // line below adds just the remaining columns. The values must follow the order of the
            // addColumn calls, because QtTest matches them by position and type.
            auto row = [b](const char *name) {
                return &(QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + QLatin1String(name))) << b);
            };
            *row("empty, as shown") << QDate() << "2025-03-15" << int(Tab) << QDate(2025, 3, 15) << false;
            *row("empty, month end") << QDate() << "2026-01-31" << int(Enter) << QDate(2026, 1, 31) << false;
            *row("empty, no separators") << QDate() << "20250315" << int(Tab) << QDate(2025, 3, 15) << false;
            *row("empty, one-digit month and day") << QDate() << "2025-3-5" << int(Tab) << QDate(2025, 3, 5) << false;
            *row("empty, saved without leaving") << QDate() << "2025-3-5" << int(NoKey) << QDate(2025, 3, 5) << false;
            *row("empty, impossible") << QDate() << "2025-02-30" << int(Tab) << QDate() << true;
            *row("selected, as shown") << had << "2025-03-15" << int(Tab) << QDate(2025, 3, 15) << false;
            *row("selected, no separators") << had << "20250315" << int(Enter) << QDate(2025, 3, 15) << false;
            *row("selected, one-digit month and day") << had << "2025-3-5" << int(Tab) << QDate(2025, 3, 5) << false;
            *row("selected, impossible") << had << "2025-02-30" << int(Tab) << had << true;
            *row("selected, impossible saved without leaving") << had << "2025-02-30" << int(NoKey) << had << true;
            *row("selected, emptied") << had << "" << int(Tab) << QDate() << false;
        }
    }
    void recordDate()
    {
        QFETCH(QDate, start);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QDate, expected);
        QFETCH(bool, refused);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // The rows called "empty" carry an invalid date, which skips the update and leaves the
        // column as oneInstrument() made it.
        if (start.isValid())
            Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET GouRuRiQi = :d WHERE BianHao = 1"), {{":d", start}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(&mdi.area));
        auto *box = child<NullableDateEdit>(w, "DBDE_GouRuRiQi");
        // Confirms the starting state before anything is typed; otherwise a box that never showed
        // the old date could still pass the refused rows.
        QCOMPARE(box->text(), TypedDate::text(start));
        if (refused)
            prompt.button(QMessageBox::Ok);
        // In the NoKey rows the box still has the focus and unconfirmed text when 保存 is clicked,
        // so the save itself has to bring the typed date in.
        retype(box->dateEdit(), typed, Key(key));
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // A refused date gives one message, even when it is left with Tab and then saved: the box
        // has gone back to its old date by then, so the save finds nothing wrong.
        QCOMPARE(prompt.texts(), refused ? QStringList({S("购买日期：") + Invalid.arg(typed)}) : QStringList());
        QCOMPARE(box->dateEdit()->text(), TypedDate::text(expected));
        // An invalid expected date stands for an empty column, both for the emptied box and for an
        // impossible date typed into an empty one.
        QCOMPARE(sqlDate(stored(QStringLiteral("GouRuRiQi"))), expected);
    }

    // The last calibration date box, which tells an impossible date with "无效日期,请重新输入！",
    // takes the same forms; a cycle that puts the next date past 9999 is refused in words.
    void calibrationDate_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("next");
        QTest::addColumn<QStringList>("messages");
        // The next date is the last date plus the cycle in months, less one day: 2023-05-15 plus
        // 12 months is 2024-05-15, less a day 2024-05-14. In the longest-cycle row 9899-12-31 plus
        // 1200 months gives 9999-12-31, less a day 9999-12-30, just inside the range.
        const QDate had(2023, 5, 15), hadNext(2024, 5, 14);
        // The message names the next date although the last date was typed, because the derived
        // value is the one out of range. 9999-06-15 by itself could be stored.
        const QString past = S("下次检定日期：日期超出可保存的范围（0001-01-01 至 9999-12-31），请重新输入。");
        for (int b : {0, 1}) {
            auto row = [b](const char *name) {
                return &(QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + QLatin1String(name))) << b);
            };
            *row("as shown") << "2025-03-15" << 12 << QDate(2025, 3, 15) << QDate(2026, 3, 14) << QStringList();
            *row("one-digit month and day") << "2025-3-5" << 12 << QDate(2025, 3, 5) << QDate(2026, 3, 4) << QStringList();
            *row("slashes") << "2025/03/05" << 1 << QDate(2025, 3, 5) << QDate(2025, 4, 4) << QStringList();
            *row("impossible") << "2025-02-30" << 12 << had << hadNext << QStringList({S("无效日期,请重新输入！")});
            *row("longest cycle") << "9899-12-31" << 1200 << QDate(9899, 12, 31) << QDate(9999, 12, 30) << QStringList();
            *row("next date past 9999") << "9999-06-15" << 1200 << had << hadNext << QStringList({past, past});
        }
    }
    void calibrationDate()
    {
        QFETCH(QString, typed);
        QFETCH(int, cycle);
        QFETCH(QDate, last);
        QFETCH(QDate, next);
        QFETCH(QStringList, messages);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // Cycle, last date and next date are written together as a consistent set. The two dates
        // have to equal had and hadNext in the data table, since the refused rows expect both
        // back.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = :c, JianDingRiQi = :d, XiaCiJianDingRiQi = :n "
                                    "WHERE BianHao = 1"),
                     {{":c", cycle}, {":d", QDate(2023, 5, 15)}, {":n", QDate(2024, 5, 14)}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(&mdi.area));
        // The single message in the table, for an impossible date, is answered as a form. The
        // out-of-range messages are message boxes that need an Ok each, and a row without messages
        // queues nothing.
        if (messages.size() == 1) {
            prompt.form(true);
        } else {
            for (int i = 0; i < messages.size(); ++i)
                prompt.button(QMessageBox::Ok);
        }
        retype(child<NullableDateEdit>(w, "DBE_JianDingRiQi")->dateEdit(), typed, Enter);
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.texts(), messages);
        // In the past-9999 row the last date stays at 2023-05-15 too: refusing the next date
        // refuses the pair, so the two columns never disagree.
        QCOMPARE(sqlDate(stored(QStringLiteral("JianDingRiQi"))), last);
        QCOMPARE(sqlDate(stored(QStringLiteral("XiaCiJianDingRiQi"))), next);
    }

    // Number boxes of the record page take what their columns hold; anything else is told by the
    // field's caption, the typed text stays in the box and the stored value stays as it was.
    void recordNumber_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("message");
        // Two sizes of too large. Twenty digits exceed a signed 64-bit integer but still fit a
        // double; four hundred exceed a double as well, so a conversion gives infinity or fails.
        // Each must end in a message and not in a wrapped or cut number.
        const QString d20 = QStringLiteral("12345678901234567890"), d400 = QString(400, QLatin1Char('9'));
        const QString quantity = S("仪器数量：只能输入 -32768 到 32767 之间的整数，请重新输入。");
        // The caption is left out because three cycle fields share the rule; each row puts its own
        // caption in front.
        const QString cycle = S("：只能输入 0 到 1200 之间的整数，请重新输入。");
        // The limits are those of a number with 19 digits, 4 of them decimals: 15 digits remain
        // before the point.
        const QString fee = S("检定费用：数值超出范围，只能输入 -999999999999999.9999 到 999999999999999.9999 之间的数，请重新输入。");
        // Expected for the 400-digit value only. Twenty digits are within the range of a double
        // but beyond its 15 dependable digits, so that row expects the message about significant
        // digits instead.
        const QString value = S("原值(元)：数值超出可保存的范围，请重新输入。");
        // Rows with a message expect 7, the value recordNumber() puts in the column beforehand.
        // The fee 1.23456 is stored as 1.2345: the fifth decimal is cut off, where rounding would
        // give 1.2346.
        for (int b : {0, 1}) {
            auto row = [b](const QString &name) {
                return &(QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + name)) << b);
            };
            *row("quantity 12") << "ShuLiang" << "12" << 12.0 << QString();
            *row("quantity 32767") << "ShuLiang" << "32767" << 32767.0 << QString();
            *row("quantity 12.5") << "ShuLiang" << "12.5" << 7.0 << quantity;
            *row("quantity 99999") << "ShuLiang" << "99999" << 7.0 << quantity;
            *row("quantity 20 digits") << "ShuLiang" << d20 << 7.0 << quantity;
            *row("quantity 400 digits") << "ShuLiang" << d400 << 7.0 << quantity;
            *row("calibration cycle 1200") << "JianDingZhouQi" << "1200" << 1200.0 << QString();
            *row("calibration cycle 0") << "JianDingZhouQi" << "0" << 0.0 << QString();
            *row("calibration cycle 1201") << "JianDingZhouQi" << "1201" << 7.0 << S("检定周期(月)") + cycle;
            *row("calibration cycle -1") << "JianDingZhouQi" << "-1" << 7.0 << S("检定周期(月)") + cycle;
            *row("calibration cycle 12.5") << "JianDingZhouQi" << "12.5" << 7.0 << S("检定周期(月)") + cycle;
            *row("calibration cycle 400 digits") << "JianDingZhouQi" << d400 << 7.0 << S("检定周期(月)") + cycle;
            *row("maintenance cycle 1201") << "BaoYangZhouQi" << "1201" << 7.0 << S("保养周期(月)") + cycle;
            *row("check cycle 20 digits") << "HeChaZhouQi" << d20 << 7.0 << S("核查周期(月)") + cycle;
            *row("depreciation years past integer") << "ZheJiuNianXian" << "3000000000" << 7.0
                                                   << S("折旧年限(年)：只能输入 -2147483648 到 2147483647 之间的整数，请重新输入。");
            *row("depreciation years 12.5") << "ZheJiuNianXian" << "12.5" << 7.0
                                            << S("折旧年限(年)：只能输入 -2147483648 到 2147483647 之间的整数，请重新输入。");
            *row("value 1234.5") << "DanJia" << "1234.5" << 1234.5 << QString();
            *row("value 15 digits") << "DanJia" << "123456789012345" << 123456789012345.0 << QString();
            *row("value 20 digits") << "DanJia" << d20 << 7.0 << S("原值(元)：数字最多 15 位有效数字，请重新输入。");
            *row("value 400 digits") << "DanJia" << d400 << 7.0 << value;
            *row("fee 1234.56") << "JianDingFeiYong" << "1234.56" << 1234.56 << QString();
            *row("fee typed past four decimals") << "JianDingFeiYong" << "1.23456" << 1.2345 << QString();
            *row("fee 20 digits") << "JianDingFeiYong" << d20 << 7.0 << fee;
            *row("fee 400 digits") << "JianDingFeiYong" << d400 << 7.0 << fee;
        }
    }
    void recordNumber()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QFETCH(QString, message);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // No row types a 7, so finding it afterwards shows that the refused text never reached the
        // column.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET ") + column + QStringLiteral(" = 7 WHERE BianHao = 1"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(&mdi.area));
        // Two answers are queued because the message comes once on leaving the box and once more
        // on saving with the text still in it.
        if (!message.isEmpty())
            prompt.button(QMessageBox::Ok).button(QMessageBox::Ok);
        // The number boxes are named after their columns, so a row needs just the column name.
        auto *box = child<QLineEdit>(w, QStringLiteral("DBE_") + column);
        retype(box, typed, Tab);
        // Checked before the save as well, to pin the first message to leaving the box; the longer
        // list after the save would not show when each one came.
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // Told when the box is left, and again when the record would be saved with it.
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList({message, message}));
        if (!message.isEmpty())
            QCOMPARE(box->text(), typed);
        QCOMPARE(stored(column).toDouble(), expected);
        // Correcting the box lets the record be saved.
        if (!message.isEmpty()) {
            // Still two calls afterwards: once the text is valid, neither Tab nor the save raises
            // a third message, so an earlier refusal leaves nothing behind that blocks the record.
            retype(box, QStringLiteral("3"), Tab);
            click(w, "RzBt_Save");
            QCOMPARE(prompt.calls.size(), 2);
            QCOMPARE(stored(column).toDouble(), 3.0);
        }
    }

    // Text: a box takes as many characters as its column, also characters outside the basic
    // plane; an editable combo box says when its text is too long; a NUL is told, not sent.
    void recordText_data() { TestDb::addBackends(); }
    void recordText()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(&mdi.area));

        // 固资编号 holds 50 characters: fifty four-byte characters fit, the 51st is cut.
        const QString wide = QString::fromUcs4(U"\U00020000").repeated(51);
        auto *asset = child<QLineEdit>(w, "DBE_GuZiBianHao");
        // Clears the box and keeps the focus there, so the committed text starts from an empty
        // box.
        retype(asset, QString(), NoKey);
        commitText(asset, wide);
        // U+20000 takes two QChars, a surrogate pair, so fifty such characters are 100 code units.
        // A limit counted in QChars would stop after twenty-five characters, and a cut at an odd
        // position would split a pair.
        QCOMPARE(asset->text(), wide.left(100));
        // 仪器状态 holds 50: typing a 51st character is refused with a word.
        auto *state = child<QComboBox>(w, "DBCB_SheBeiZhuangTai");
        prompt.button(QMessageBox::Ok);
        QLineEdit *stateEdit = state->lineEdit();
        // Exactly fifty characters go in without a message; the single answer queued above is
        // meant for the y that follows.
        retype(stateEdit, QString(50, QLatin1Char('x')), NoKey);
        QTest::keyClicks(stateEdit, QStringLiteral("y"));
        // The message may arrive from the event loop after the keystroke has returned, so the test
        // waits for it instead of checking at once.
        QVERIFY(QTest::qWaitFor([&] { return prompt.calls.size() == 1; }));
        QCOMPARE(prompt.lastText(), S("仪器状态：最多可输入 50 个字符，多出的文字没有输入。"));
        QCOMPARE(state->currentText(), QString(50, QLatin1Char('x')));
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // Both boxes are written by the same save, so the cut text and the refused character must
        // leave the rest of the record storable.
        QCOMPARE(stored(QStringLiteral("GuZiBianHao")).toString(), wide.left(100));
        QCOMPARE(stored(QStringLiteral("SheBeiZhuangTai")).toString(), QString(50, QLatin1Char('x')));

        // A NUL in 型号规格: told when the box is left and when saving; nothing is written.
        prompt.button(QMessageBox::Ok).button(QMessageBox::Ok);
        auto *model = child<QLineEdit>(w, "DBE_XingHaoGuiGe");
        retype(model, QString(), NoKey);
        // The NUL sits between letters, so text that was cut at the NUL would show up as a stored
        // AB instead of a refusal.
        commitText(model, QStringLiteral("AB") + QChar(0) + QStringLiteral("C"));
        QTest::keyClick(model, Qt::Key_Tab);
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        const QString nul = S("型号规格：文字中含有空字符（NUL），不能保存，请删去后重新输入。");
        // mid(1) skips the message about 仪器状态 from earlier in this test.
        QCOMPARE(prompt.texts().mid(1), QStringList({nul, nul}));
        // The fixture leaves this column NULL, so anything found here would have been written by
        // the refused save.
        QVERIFY(stored(QStringLiteral("XingHaoGuiGe")).isNull());
    }

    // A list cell typed into and not left gives its text before a title click sorts the list
    // (the click takes no focus from the cell): the typed text is stored and the list re-sorted.
    // A value the cell refuses is told, the cell stays open with it, and order and marker stay.
    void typedCellBeforeSort_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // Also serves as the switch in the test: an empty refusal means that the value is taken
        // and the list sorted, any other text that both must be held back.
        const QString cycle = S("检定周期(月)：只能输入 0 到 1200 之间的整数，请重新输入。");
        for (int b : {0, 1}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: text", be) << b << "XingHaoGuiGe" << "XH-9" << QString();
            QTest::addRow("%s: cycle", be) << b << "JianDingZhouQi" << "24" << QString();
            QTest::addRow("%s: cycle past 1200", be) << b << "JianDingZhouQi" << "5000" << cycle;
            QTest::addRow("%s: cycle 12.5", be) << b << "JianDingZhouQi" << "12.5" << cycle;
        }
    }
    void typedCellBeforeSort()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // Two rows are needed for the order to be visible: ascending puts A-1 first, descending
        // B-2.
        instrument(2, 1, QStringLiteral("B-2"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(&mdi.area));
        QTabBar *pages = child<QTabWidget>(w, "RzPageControl")->tabBar();
        // Switches to the list page with a real click on the second tab, so the page change takes
        // the route a user's click takes.
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(1).center());
        DataGrid *g = child<DataGrid>(w, "DBG_List");
        // Row 0 is A-1, because the list opens in ascending order of the code. That is also the
        // row with BianHao 1, which is read back later.
        const QModelIndex cell = g->model()->index(0, g->model()->columnOf(field));
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->view()->visualRect(cell).center());
        QTest::keyClick(g->view(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(g->view()->indexWidget(cell));
        QVERIFY(editor);
        // NoKey leaves the editor open with text that has not been handed to the data set yet, the
        // situation this test is about.
        retype(editor, typed, NoKey);
        if (!refusal.isEmpty())
            prompt.button(QMessageBox::Ok);
        QHeaderView *h = g->view()->horizontalHeader();
        const int code = g->model()->columnOf(QStringLiteral("SheBeiBianHao"));
        // The click goes to the header's viewport, at the middle of the code column.
        // sectionViewportPosition() allows for horizontal scrolling, and the middle keeps clear of
        // the section edges, where a press would start a resize.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(code) + h->sectionSize(code) / 2, h->height() / 2));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // This variable hides the stored() helper for the rest of the function, so the query is
        // written out here.
        const QVariant stored = Sql::scalar(QStringLiteral("SELECT ") + field + QStringLiteral(" FROM D_YiQiSheBei WHERE BianHao = 1"));
        DataSet *ds = w->ADOD_EquipmentCurtain();
        const QString first = ds->valueAt(0, QStringLiteral("SheBeiBianHao")).toString();
        if (refusal.isEmpty()) {
            QVERIFY(prompt.calls.isEmpty());
            // The list was already ascending by code, so one title click turns it to descending
            // and B-2 comes first.
            QCOMPARE(g->sortMarker(), DataGrid::SortMarker::Descending);
            QCOMPARE(first, QStringLiteral("B-2"));
            QCOMPARE(stored.toString(), typed);
            return;
        }
        QCOMPARE(prompt.texts(), QStringList{refusal});
        QCOMPARE(g->sortMarker(), DataGrid::SortMarker::Ascending);
        QCOMPARE(first, QStringLiteral("A-1"));
        // The same widget, not merely some editor: the cell was never closed and reopened, so the
        // user's text and cursor are still there.
        QCOMPARE(g->view()->indexWidget(cell), editor);
        QCOMPARE(editor->text(), typed);
        // Neither tested column is set when the instrument is created, so NULL means that the
        // refused value was not written.
        QVERIFY(stored.isNull());
    }

    // A date cell of a detail list (the calibration list): typed as in the record page, Tab,
    // then 保存; the stored calibration date is the typed one, an impossible one is refused.
    void gridDate_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("refused");
        // Has to equal the date of the calibration record that gridDate() creates for the existing
        // rows.
        const QDate had(2020, 1, 1);
        for (int b : {0, 1}) {
            auto row = [b](const char *name) {
                return &(QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + QLatin1String(name))) << b);
            };
            *row("new, as shown") << false << "2025-03-15" << QDate(2025, 3, 15) << false;
            *row("new, no separators") << false << "20250315" << QDate(2025, 3, 15) << false;
            *row("new, one-digit month and day") << false << "2025-3-5" << QDate(2025, 3, 5) << false;
            *row("new, impossible") << false << "2025-02-30" << QDate() << true;
            *row("over the date, as shown") << true << "2026-01-31" << QDate(2026, 1, 31) << false;
            *row("over the date, one-digit month and day") << true << "2025-3-5" << QDate(2025, 3, 5) << false;
            *row("over the date, impossible") << true << "2025-02-30" << had << true;
        }
    }
    void gridDate()
    {
        QFETCH(bool, existing);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        QFETCH(bool, refused);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        if (existing)
            calibration(1, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageJianDing);
        QVERIFY(activate(&mdi.area));
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
        // An existing record must be selected before it is edited. A new one becomes the current
        // record by itself, and openCell() then finds it through recNo().
        if (existing) {
            selectRow(g, 0);
            click(w, "RzBt_DetailEdit");
        } else {
            click(w, "RzBt_DetailAdd");
        }
        auto *editor = qobject_cast<NullableDateEdit *>(openCell(g, "JianDingRiQi"));
        QVERIFY(editor);
        // The answers are queued in the order in which the messages come: first the refused date
        // on Tab. For a new record the save then complains that the date is missing, since the
        // cell went back to empty; an existing record still has its old date and saves.
        if (refused)
            prompt.button(QMessageBox::Ok);
        if (refused && !existing)
            prompt.form(true);   // saved without a date
        retype(editor->dateEdit(), typed, Tab);
        click(w, "RzBt_DetailSave");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QStringList messages;
        if (refused)
            messages << S("检定日期：") + Invalid.arg(typed);
        if (refused && !existing)
            messages << S("检定日期不能为空！");
        QCOMPARE(prompt.texts(), messages);
        // Reads every calibration row of the instrument, so a second row or a stray empty one is
        // caught as well as a wrong date.
        const QList<QVariant> dates = [] {
            QList<QVariant> out;
            Sql q;
            q.exec(QStringLiteral("SELECT JianDingRiQi FROM C_JianDingRiQi WHERE SBBH = 1"));
            while (q.next())
                out << q.value(0);
            return out;
        }();
        // Without a valid date the new record must not be stored at all, not even as a row with an
        // empty date.
        if (!expected.isValid()) {
            QVERIFY(dates.isEmpty());
        } else {
            QCOMPARE(dates.size(), 1);
            QCOMPARE(sqlDate(dates.first()), expected);
        }
    }

    // Number cells of the detail lists: a fee past numeric(19,4) and an accessory cycle past
    // 1200 months are told by the column's title and not stored.
    void gridNumber_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accessory");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("message");
        // The refused rows expect 0, which stands for a column still NULL: the comparison at the
        // end of gridNumber() reads NULL as 0.
        for (int b : {0, 1}) {
            auto row = [b](const char *name) {
                return &(QTest::newRow(qPrintable(QString(b ? "postgres: " : "sqlite: ") + QLatin1String(name))) << b);
            };
            *row("fee 99.5") << "99.5" << false << 99.5 << QString();
            *row("fee 20 digits") << "12345678901234567890" << false << 0.0
                                  << S("检定费(元)：数值超出范围，只能输入 -999999999999999.9999 到 999999999999999.9999 之间的数，请重新输入。");
            *row("accessory cycle 1200") << "1200" << true << 1200.0 << QString();
            *row("accessory cycle 1201") << "1201" << true << 0.0 << S("检定周期(月)：只能输入 0 到 1200 之间的整数，请重新输入。");
        }
    }
    void gridNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accessory);
        QFETCH(double, expected);
        QFETCH(QString, message);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // The accessory list keeps its rows in C_FuJian and the calibration list in
        // C_JianDingRiQi, so the flag selects the prepared row, the page, the grid, the column and
        // the final query together.
        if (accessory)
            Sql::execute(QStringLiteral("INSERT INTO C_FuJian (SBBH, XuHao, sName) VALUES (1, 1, 'probe')"));
        else
            calibration(1, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, accessory ? InstrumentDetailLists::PageFuJian : InstrumentDetailLists::PageJianDing);
        QVERIFY(activate(&mdi.area));
        DataGrid *g = child<DataGrid>(w, accessory ? QStringLiteral("DBG_FuJian") : QStringLiteral("DBG_JianDingJiLv"));
        selectRow(g, 0);
        click(w, "RzBt_DetailEdit");
        // One answer is enough here, unlike on the record page: Esc drops the refused text before
        // the save, so it is not told a second time.
        if (!message.isEmpty())
            prompt.button(QMessageBox::Ok);
        const char *column = accessory ? "JianDingZhouQi" : "JianDingFeiYong";
        auto *editor = qobject_cast<QLineEdit *>(openCell(g, column));
        QVERIFY(editor);
        retype(editor, typed, Tab);
        if (!message.isEmpty()) {
            // The cell stays open with the typed text; Esc gives it back its value.
            const QModelIndex idx = g->model()->index(g->dataSet()->recNo(), g->model()->columnOf(QString::fromLatin1(column)));
            // Looked up again by position and compared with the editor opened earlier, which shows
            // that Tab did not move on from the refused cell.
            QCOMPARE(g->view()->indexWidget(idx), editor);
            QCOMPARE(editor->text(), typed);
            QTest::keyClick(editor, Qt::Key_Escape);
            // Esc has to close the editor too; if it stayed open, the save would meet the refused
            // text again.
            QVERIFY(!g->view()->indexWidget(idx));
        }
        click(w, "RzBt_DetailSave");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
        const QVariant v = Sql::scalar(accessory ? QStringLiteral("SELECT JianDingZhouQi FROM C_FuJian WHERE SBBH = 1")
                                                 : QStringLiteral("SELECT JianDingFeiYong FROM C_JianDingRiQi WHERE SBBH = 1"));
        QCOMPARE(v.isNull() ? 0.0 : v.toDouble(), expected);
    }

    // A date the back ends cannot keep as a date (before year 1, after 9999) is refused by the
    // record whatever sets it, named by the field's caption; one in range is taken.
    void datesOutOfRange_data() { TestDb::addBackends(); }
    void datesOutOfRange()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // The value is set on the data set itself, past the boxes and their own checks, so the
        // refusal has to come from the record.
        auto *rec = w->findChild<DataSet *>(QStringLiteral("ADOD_EquipmentRecord"));
        QVERIFY(rec);
        // The first two lie one day outside either end. Year 0 does not exist in QDate, so the day
        // before 0001-01-01 is the last day of year -1.
        for (const QDate &d : {QDate(10000, 1, 1), QDate(-1, 12, 31), QDate(-5, 1, 1)}) {
            try {
                rec->setValue(QStringLiteral("GouRuRiQi"), QDateTime(d, QTime(0, 0)));
                // Reached when setValue() throws nothing; without this line a date that was taken
                // would pass unnoticed.
                QFAIL("a date past the range was taken");
            } catch (const FieldValueError &e) {
                QCOMPARE(e.message(), S("购买日期：日期超出可保存的范围（0001-01-01 至 9999-12-31），请重新输入。"));
            }
        }
        // The last day of the range is still allowed and must survive the save, so the limit is
        // inclusive.
        rec->setValue(QStringLiteral("GouRuRiQi"), QDateTime(QDate(9999, 12, 31), QTime(0, 0)));
        click(w, "RzBt_Save");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(sqlDate(stored(QStringLiteral("GouRuRiQi"))), QDate(9999, 12, 31));
    }

    // A NUL inside text is refused in words on both back ends, whatever writes it.
    void nulThroughSql_data() { TestDb::addBackends(); }
    void nulThroughSql()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        try {
            // Goes through a bound parameter with no form involved, so the check must sit in the
            // SQL layer. QString stores its length, so the NUL between a and b reaches that layer
            // intact.
            Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET BeiZhu = :b WHERE BianHao = 1"),
                         {{":b", QStringLiteral("a") + QChar(0) + QStringLiteral("b")}});
            QFAIL("a NUL was sent");
        } catch (const DbError &e) {
            QCOMPARE(e.driverText(), S("文字中含有空字符（NUL），不能保存或查询，请删去后重试。"));
        }
        // The column is read back as NULL, so the refusal came before any part of the text, such
        // as the a in front of the NUL, was written.
        QVERIFY(stored(QStringLiteral("BeiZhu")).isNull());
    }

    // A chooser's search box takes a bounded text: a 50,000-byte search neither fails nor sends
    // the whole text to the database.
    void longSearch_data() { TestDb::addBackends(); }
    void longSearch()
    {
        TESSALY_OPEN_DB(db);
        // The row has to exist before the chooser is built, and it is the only brand the later
        // search can find.
        Sql::execute(QStringLiteral("INSERT INTO J_SheBeiPinPai (SheBeiPinPai, JianMa) VALUES ('Fluke', 'FLK')"));
        ScriptedPrompt prompt;
        TChoose_SheBeiPinPai_Form chooser;
        auto *search = child<QLineEdit>(&chooser, "RzEd_DingWei");
        // Committed as one piece, as a paste from an input method would be; typing 50,000 keys
        // would take far longer and put a search behind each of them.
        commitText(search, QString(50000, QLatin1Char('F')));
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        // The box cuts the text to 255 characters, so the search works with at most that much. No
        // brand contains 255 F's, hence no rows and no error.
        QCOMPARE(search->text().size(), 255);
        QCOMPARE(chooser.findChild<DataGrid *>()->dataSet()->recordCount(), 0);
        // The box is full at this point and commitText() adds at the cursor, so without clearing
        // it the short text would find no room.
        search->clear();
        commitText(search, QStringLiteral("Fl"));
        // Fl finds Fluke again, which shows that the oversized search left the chooser working.
        QCOMPARE(chooser.findChild<DataGrid *>()->dataSet()->recordCount(), 1);
    }
};

// Defines main() for this class alone, so each test source has to be built as its own program.
QTEST_MAIN(TestRegisterInput)
#include "tst_registerinput.moc"
