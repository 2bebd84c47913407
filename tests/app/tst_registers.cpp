#include "EquipmentFixture.h"
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "ToolFixture.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "common/Base_Frm.h"
#include "common/RegisterFrame.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/WindowOpeners.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "data/Sql.h"
#include "records/TaiZhang_BaoXiuJiLu_Frm.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include "records/TaiZhang_JieYongGuiHuanJiLu_Frm.h"
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>

// The behaviour every register shares, run over each register's own description: the texts
// expected are read from the description the register was made from. A register joins by a
// row in registers().
namespace {

struct Register {
    const char *target;                        // its opener's name
    std::function<void()> seed;                // two records or more; the first with a row in each detail list
    std::function<void()> addDictionaryEntry;  // a new entry of one of its lookup lists ...
    const char *lookupBox;                     // ... shown in this box ...
    const char *entry;                         // ... under this text
    const char *window = nullptr;              // its window's class, when not the opener's name
    const char *recordField = nullptr;         // the text box of the record typed into; none: the focus box
    std::function<void()> opens{};             // as its menu item opens it; none: by its opener's name
    const char *table = nullptr;               // where the record is stored, when its set writes nothing itself
    std::function<void(RegisterFrame *)> startEditing{};   // opens a read-only record to typing
};

QString recordField(const Register &r, const RegisterFrame *w)
{
    return r.recordField ? QString::fromLatin1(r.recordField) : w->description().focus.field;
}

void seedTools(int kind)
{
    toolfixture::dictionaries();
    const int first = toolfixture::tool(kind, QStringLiteral("GJ-001"));
    toolfixture::tool(kind, QStringLiteral("GJ-002"));
    const SqlParams k{{":k", first}};
    Sql::execute(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH, JianDingDanWei) VALUES (:k, '省计量院')"), k);
    Sql::execute(QStringLiteral("INSERT INTO C_B_JieYongJiLv (SBBH, JieYongRen) VALUES (:k, '张三')"), k);
    Sql::execute(QStringLiteral("INSERT INTO C_B_BaoFeiJiLv (SBBH, ShenQingRen) VALUES (:k, '张三')"), k);
}

// Two registrations, the first with a line.
void seedStock()
{
    category(1, 0, QStringLiteral("电学"));
    instrument(1, 1, QStringLiteral("A-001"));
    for (const char *n : {"DJ-001", "DJ-002"})
        Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi, JieYongBuMen, ProjectName) "
                                    "VALUES (:n, :d, '一车间', '一号工程')"),
                     {{":n", QString::fromLatin1(n)}, {":d", QDateTime(QDate::currentDate(), QTime(0, 0))}});
    Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, YiQiZhuangTai) "
                                "SELECT MIN(ChuRuKuDengJiID), 1, :d, 0 FROM D_ChuRuKuDengJi"),
                 {{":d", QDateTime(QDate::currentDate(), QTime(0, 0))}});
}

void seedInstruments()
{
    oneInstrument(QStringLiteral("YQ-001"));
    instrument(2, 1, QStringLiteral("YQ-002"));
    calibration(1, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

// Two requests with everything their checks ask for.
void seedRepairRequests()
{
    instrument(1, QVariant(), QStringLiteral("A-1"));
    for (int k : {1, 2})
        Sql::execute(QStringLiteral("INSERT INTO T_BaoXiuJiLu (BianHao, Sequence, SheBeiID, SheBeiBianHao, BaoXiuBuMen, "
                                    "TianXieBaoXiuDan, SunHuaiYuanYin, BaoXiuRiQi, Operator) "
                                    "VALUES (:k, :k, 1, 'A-1', '一车间', '是', '摔坏', :d, 'Admin')"),
                     {{":k", k}, {":d", QDateTime(QDate(2025, 1, 2), QTime(0, 0))}});
}

const QList<Register> &registers()
{
    static const QList<Register> r = {
        {"TForm_StandardGoodsCurtain", [] { seedTools(1); },
         [] { Sql::execute(QStringLiteral("INSERT INTO J_WuZhiZhuangTai (BianHao, WuZhiZhuangTai) VALUES (9, '送检')")); },
         "DBCB_ZhuangTai", "送检"},
        {"TTaiZhang_JiaJu_Form", [] { seedTools(2); },
         [] { Sql::execute(QStringLiteral("INSERT INTO J_ShiYongBuMen (BuMenBianHao, BuMenMingCheng) VALUES (9, '三车间')")); },
         "DBCB_ShiYongBuMen", "三车间"},
        {"OpenStockInOutRegister", seedStock,
         [] { Sql::execute(QStringLiteral("INSERT INTO J_ShiYongBuMen (BuMenBianHao, BuMenMingCheng) VALUES (9, '三车间')")); },
         "DBCB_JieYongBuMen", "三车间", "TTaiZhang_ChuRuKuJiLu_Form", "DengJiNum", [] {
             TParaPack pack;
             pack.recordKey = -1;
             OpenStockInOutRegister(pack);
         }},
        {"TTaiZhang_JieYongGuiHuanJiLu_Form", seedStock, {}, nullptr, nullptr, nullptr, "DengJiNum", [] { RecordWindows::openBorrowRegister(); }},
        {"OpenEquipmentRegister", seedInstruments,
         [] { Sql::execute(QStringLiteral("INSERT INTO J_SheBeiZhuangTai (SheBeiZhuangTai) VALUES ('封存')")); },
         "DBCB_SheBeiZhuangTai", "封存", "TForm_EquipmentCurtain"},
        {"TTaiZhang_BaoXiuJiLu_Form", seedRepairRequests,
         [] { Sql::execute(QStringLiteral("INSERT INTO J_ShiYongBuMen (BuMenBianHao, BuMenMingCheng) VALUES (9, '三车间')")); },
         "Cb_BaoXiuBuMen", "三车间", nullptr, "BaoXiuBuMen", [] { RecordWindows::openRepairRequests(); }, "T_BaoXiuJiLu",
         [](RegisterFrame *w) { click(w, "Bt_Modify"); }},
    };
    return r;
}

void addRegisterRows()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("reg");
    for (int b : {TestDb::Sqlite, TestDb::Postgres})
        for (int i = 0; i < registers().size(); ++i)
            QTest::addRow("%s: %s", b == TestDb::Postgres ? "postgres" : "sqlite", registers().at(i).target) << b << i;
}

// Opened as the menu opens it.
RegisterFrame *open(const Register &r);

// A register seeded and opened in a shown MDI area, its prompts answered from a script.
struct Opened {
    ScriptedPrompt prompt;
    ShownMdiArea mdi;
    RegisterFrame *w = nullptr;
    explicit Opened(const Register &r)
    {
        r.seed();
        w = open(r);
    }
};

RegisterFrame *open(const Register &r)
{
    if (r.opens)
        r.opens();
    else if (!WindowOpeners::open(QString::fromLatin1(r.target)))
        return nullptr;
    for (QMdiSubWindow *s : MdiArea()->subWindowList())
        if (s->widget()->objectName() == QLatin1String(r.window ? r.window : r.target)) {
            activate(MdiArea());
            return qobject_cast<RegisterFrame *>(s->widget());
        }
    return nullptr;
}

// Types over the text of a record page's box as a person does.
void typeInto(QWidget *box, const QString &text)
{
    if (auto *c = qobject_cast<QComboBox *>(box))
        box = c->lineEdit();
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        type(e, text);
        return;
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(box, &e);
}

const RegisterFrame::StripRow *row(const RegisterFrame *w, RegisterFrame::Action a)
{
    for (const RegisterFrame::StripRow &r : w->description().strip)
        if (r.action == a)
            return &r;
    return nullptr;
}

void clickRow(RegisterFrame *w, const RegisterFrame::StripRow *r) { button(w, r->objectName)->click(); }

void clickTab(QTabWidget *tabs, int i) { QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center()); }

// Gives or takes a right from the account, as the user manager does, and tells the windows.
void setRight(int right, bool on)
{
    if (right == RegisterFrame::LoginEdit) {
        AllowEdit = on;
    } else if (right > 0) {
        const SqlParams p{{":p", right}};
        Sql::execute(QStringLiteral("DELETE FROM Staff_Privilege WHERE PARTY_ROLE_ID = 1 AND PRIVILEGE_ID = :p"), p);
        if (on)
            Sql::execute(QStringLiteral("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (1, :p)"), p);
    }
    SetCurrentZhangHao(QStringLiteral("Admin"));
}

// The grid that shows the set, with its tab brought to the front by a click on the tab bar.
DataGrid *showGridOf(RegisterFrame *w, DataSet *set)
{
    for (DataGrid *g : w->findChildren<DataGrid *>()) {
        if (g->dataSet() != set)
            continue;
        QTabWidget *tabs = w->detailTabs();
        const int i = tabs->indexOf(g) >= 0 ? tabs->indexOf(g) : tabs->indexOf(g->parentWidget());
        if (i >= 0)
            clickTab(tabs, i);
        return g;
    }
    return nullptr;
}

// The first text column a user may type into.
QString textColumn(DataGrid *g)
{
    const DataSetModel *m = g->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        const int f = g->dataSet()->fieldIndex(m->fieldAt(c));
        if (f >= 0 && g->dataSet()->field(f).type == FieldType::String && (m->flags(m->index(0, c)) & Qt::ItemIsEditable))
            return m->fieldAt(c);
    }
    return QString();
}

void closeByTitleBar(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QVariant stored(const QString &table, const QString &key, const QVariant &id, const QString &column)
{
    return Sql::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(column, table, key), {{":k", id}});
}

}

class TestRegisters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }
    void init()
    {
        SetCurrentZhangHao(QStringLiteral("Admin"));
        AllowEdit = true;
    }

    // 首条 / 上条 at the start and 下条 / 末条 at the end say so in the description's words and
    // kind of form, and nothing moves; otherwise they move.
    void navigation_data() { addRegisterRows(); }
    void navigation()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, reg);
        const Register &r = registers().at(reg);
        Opened o(r);
        QVERIFY(o.w);
        RegisterFrame *w = o.w;
        ScriptedPrompt &prompt = o.prompt;
        const RegisterFrame::Navigation &n = w->description().navigation;
        DataSet *list = w->list();
        QVERIFY(list->recordCount() >= 2);
        using A = RegisterFrame::Action;
        for (int i = 0; i < 4; ++i)
            n.warningBox ? prompt.button(QMessageBox::Ok) : prompt.form(true);
        clickRow(w, row(w, A::Prior));
        clickRow(w, row(w, A::First));
        QCOMPARE(list->recNo(), 0);
        clickRow(w, row(w, A::Next));
        QCOMPARE(list->recNo(), 1);
        clickRow(w, row(w, A::Prior));
        QCOMPARE(list->recNo(), 0);
        clickRow(w, row(w, A::Last));
        QCOMPARE(list->recNo(), list->recordCount() - 1);
        clickRow(w, row(w, A::Next));
        clickRow(w, row(w, A::Last));
        QCOMPARE(list->recNo(), list->recordCount() - 1);
        QCOMPARE(prompt.texts(), QStringList({n.atStart, n.atStart, n.atEnd, n.atEnd}));
        for (const ScriptedPrompt::Call &c : prompt.calls) {
            if (n.warningBox)
                QCOMPARE(c.icon, Prompt::Icon::Warning);
            else
                QCOMPARE(c.formKind, n.formKind);
        }
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Each close question of the description is asked when its set holds input, the input of a
    // detail list typed into a grid cell still open: No drops it and the window goes; OK stores it.
    void closeQuestions_data() { addRegisterRows(); }
    void closeQuestions()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, reg);
        const Register &r = registers().at(reg);
        r.seed();
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        int questions = 0;
        QVariant first;   // the record with the detail rows
        {
            RegisterFrame *w = open(r);
            QVERIFY(w);
            questions = int(w->description().close.size());
            first = w->link()->currentKey();
            closeByTitleBar(w);   // nothing to ask
        }
        QVERIFY(questions > 0);
        QVERIFY(prompt.calls.isEmpty());
        for (int q = 0; q < questions; ++q) {
            for (bool ok : {false, true}) {
                QPointer<RegisterFrame> w = open(r);
                QVERIFY(w);
                QVERIFY(w->locateRecord(first));
                const RegisterFrame::CloseQuestion question = w->description().close.at(q);
                if (question.ask)
                    continue;   // the register's own questions, tested with it
                const QString typed = QStringLiteral("Z-%1%2").arg(q).arg(ok);
                QString table, key, column;
                QVariant id;
                if (question.set && question.set->updateTable().isEmpty()) {
                    closeByTitleBar(w);   // lines its register writes itself: its own tests store them
                    break;
                }
                if (!question.set) {
                    // The record: its focus box on the record page.
                    column = recordField(r, w);
                    table = r.table ? QString::fromLatin1(r.table) : w->record()->updateTable();
                    key = r.table ? w->link()->keyField() : w->record()->keyField();
                    id = w->link()->currentKey();
                    if (r.startEditing)
                        r.startEditing(w);
                    typeInto(w->page()->editor(column), typed);
                } else {
                    DataGrid *g = showGridOf(w, question.set);
                    QVERIFY(g);
                    QVERIFY2(question.set->recordCount() > 0, qPrintable(question.text));
                    column = textColumn(g);
                    QVERIFY2(!column.isEmpty(), qPrintable(question.text));
                    table = question.set->updateTable();
                    key = question.set->keyField();
                    id = question.set->valueAt(0, key);
                    doubleClickCell(g, 0, column.toLatin1().constData());
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(QApplication::focusWidget(), typed);
                    QVERIFY(!question.set->isEditing());   // still in the cell's editor
                }
                const QVariant before = stored(table, key, id, column);
                prompt.clear();
                question.box == RegisterFrame::Box::Confirm ? prompt.form(ok)
                                                            : prompt.button(ok ? QMessageBox::Yes : QMessageBox::No);
                if (question.box == RegisterFrame::Box::YesNoCancel && !ok) {
                    // Cancel, the third answer, keeps the window and the input.
                    prompt.clear();
                    prompt.button(QMessageBox::Cancel);
                    closeByTitleBar(w);
                    QVERIFY2(!w.isNull(), qPrintable(question.text));
                    QVERIFY(w->link()->isEditing());
                    prompt.clear();
                    prompt.button(QMessageBox::No);
                }
                closeByTitleBar(w);
                QCOMPARE(prompt.texts(), QStringList{question.text});
                QVERIFY2(w.isNull(), qPrintable(question.text));
                QCOMPARE(stored(table, key, id, column).toString(), ok ? typed : before.toString());
                QVERIFY(prompt.unexpected.isEmpty());
            }
        }
    }

    // A row governed by a right is off, or does nothing, for a user without it, and works again
    // when the right is given back (at a re-login); the record page follows the edit right.
    void rights_data() { addRegisterRows(); }
    void rights()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, reg);
        const Register &r = registers().at(reg);
        Opened o(r);
        QVERIFY(o.w);
        RegisterFrame *w = o.w;
        ScriptedPrompt &prompt = o.prompt;
        DataSet *list = w->list();
        int checked = 0;
        for (const RegisterFrame::StripRow &s : w->description().strip) {
            if (s.right == RegisterFrame::Everyone)
                continue;
            ++checked;
            QPushButton *b = button(w, s.objectName);
            const int rows = list->recordCount();
            const QVariant at = w->link()->currentKey();
            setRight(s.right, false);
            if (s.lacking == RegisterFrame::Lacking::Disable) {
                QVERIFY2(!b->isEnabled(), s.objectName);
            } else {
                QVERIFY2(b->isEnabled(), s.objectName);
                b->click();
                QVERIFY2(prompt.calls.isEmpty(), s.objectName);
                QCOMPARE(list->state(), DataSet::Browse);
                QCOMPARE(list->recordCount(), rows);
                QCOMPARE(w->link()->currentKey(), at);
            }
            setRight(s.right, true);
            QVERIFY2(b->isEnabled(), s.objectName);
            if (s.action == RegisterFrame::Action::Save || s.action == RegisterFrame::Action::Cancel)
                continue;   // nothing typed: nothing to store or drop
            // With the right it acts: a question, a new record or another row.
            prompt.form(false).button(QMessageBox::No);
            b->click();
            QVERIFY2(!prompt.calls.isEmpty() || list->state() != DataSet::Browse || list->recordCount() != rows
                         || w->link()->currentKey() != at,
                     s.objectName);
            w->link()->cancel();
            prompt.clear();
        }
        const int edit = w->description().editRight;
        if (edit != RegisterFrame::Everyone) {
            ++checked;
            auto *box = qobject_cast<QLineEdit *>(w->page()->editor(recordField(r, w)));
            setRight(edit, false);
            QVERIFY(box->isReadOnly());
            setRight(edit, true);
            QVERIFY(!box->isReadOnly());
        }
        QVERIFY(checked > 0);
    }

    // The locate box finds the row whose column equals the typed text; other text moves nothing.
    void locate_data() { addRegisterRows(); }
    void locate()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, reg);
        const Register &r = registers().at(reg);
        Opened o(r);
        QVERIFY(o.w);
        RegisterFrame *w = o.w;
        ScriptedPrompt &prompt = o.prompt;
        const RegisterFrame::Locate &l = w->description().page.locate;
        if (l.box.isEmpty())
            QSKIP("the register has no locate box");
        DataSet *list = w->list();
        const int last = list->recordCount() - 1;
        const QString wanted = list->valueAt(last, l.field).toString();
        auto *box = child<QLineEdit>(w, l.box);
        type(box, wanted);
        click(w, l.button.toLatin1().constData());
        QCOMPARE(list->recNo(), last);
        type(box, list->valueAt(0, l.field).toString());
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(list->recNo(), 0);
        type(box, wanted + QStringLiteral("-none"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(list->recNo(), 0);
        QVERIFY(prompt.calls.isEmpty());
    }

    // 增加 puts the focus into the description's focus box on the record page.
    void focusBox_data() { addRegisterRows(); }
    void focusBox()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, reg);
        const Register &r = registers().at(reg);
        Opened o(r);
        QVERIFY(o.w);
        RegisterFrame *w = o.w;
        ScriptedPrompt &prompt = o.prompt;
        const RegisterFrame::StripRow *add = row(w, RegisterFrame::Action::Add);
        if (!add)
            QSKIP("the register adds records its own way");
        clickTab(w->pages(), 1);   // the list page in front
        QCOMPARE(w->pages()->currentIndex(), 1);
        clickRow(w, add);
        QCOMPARE(w->pages()->currentIndex(), 0);
        QCOMPARE(focusedName(), w->page()->editor(w->description().focus.field)->objectName());
        QCOMPARE(w->record()->state(), DataSet::Insert);
        QVERIFY(prompt.calls.isEmpty());
    }

    // Entries added to a dictionary meanwhile appear when the register comes back to the front.
    // The list's rows are as high as the window's own font asks.
    void listRowHeight_data() { addRegisterRows(); }
    void listRowHeight()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, reg);
        Opened o(registers().at(reg));
        QVERIFY(o.w);
        QTableView *view = o.w->grid()->view();
        QCOMPARE(view->font().pixelSize(), o.w->description().fontPixels);
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), view->fontMetrics().height() + 8);
    }

    void lookupsOnComingToFront_data() { addRegisterRows(); }
    void lookupsOnComingToFront()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, reg);
        const Register &r = registers().at(reg);
        Opened o(r);
        QVERIFY(o.w);
        RegisterFrame *w = o.w;
        ScriptedPrompt &prompt = o.prompt;
        if (!r.lookupBox)
            QSKIP("the register has no lookup list");
        auto *box = child<QComboBox>(w, r.lookupBox);
        const QString entry = QString::fromUtf8(r.entry);
        r.addDictionaryEntry();
        QCOMPARE(box->findText(entry), -1);
        auto *other = new QWidget;
        QMdiSubWindow *sub = o.mdi.area.addSubWindow(other);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        o.mdi.area.setActiveSubWindow(sub);
        QCOMPARE(box->findText(entry), -1);   // read at the return, not on leaving
        o.mdi.area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        QVERIFY(box->findText(entry) >= 0);
        QVERIFY(prompt.calls.isEmpty());
    }
};

QTEST_MAIN(TestRegisters)
#include "tst_registers.moc"
