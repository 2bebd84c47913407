/*
 * Keeps the instrument repair requests: a list of them and one request in boxes that can be added,
 * changed, saved or deleted. The boxes work on a record buffer; SaveRepairReport checks it,
 * writeRecord writes it to the database, and the resulting key comes back into the buffer.
 * recordStored then just notes that key, and catchUp reads the list later, so saving and
 * refreshing are two separate steps joined by m_stored. The mode decides whether the boxes take
 * input, and leaving an edited request goes through the save question first.
 */
#include "records/TaiZhang_BaoXiuJiLu_Frm.h"
#include "common/CnDigits.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "records/RepairRequests.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TextLimit.h"
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {
// The list and the record both have to carry this column: a delete takes the key from the list, a
// save from the record.
const QString Key = QStringLiteral("BianHao");
using Cell = RecordPage::Cell;
using RecordPage::Editor;
// The columns typed into; the others show the instrument chosen and the reporter.
const char *const Typed[] = {"BaoXiuBuMen", "TianXieBaoXiuDan", "BaoXiuRiQi", "SunHuaiYuanYin"};
}

TTaiZhang_BaoXiuJiLu_Form::TTaiZhang_BaoXiuJiLu_Form(QWidget *parent) : RegisterFrame(parent)
{
    // The window's capital-digit writer with its substitutions; nothing reads it yet.
    auto *cnDigits = new TCnDigits(this);
    cnDigits->setObjectName(QStringLiteral("CnDigits1"));
    cnDigits->setAlias({QStringLiteral("捌=八"), QStringLiteral("点=点"), QStringLiteral("贰=二"), QStringLiteral("分=分"),
                        QStringLiteral("玖=九"), QStringLiteral("零=零"), QStringLiteral("陆=六"), QStringLiteral("秒=秒"),
                        QStringLiteral("柒=七"), QStringLiteral("叁=三"), QStringLiteral("时=点"), QStringLiteral("拾=十"),
                        QStringLiteral("肆=四"), QStringLiteral("伍=五"), QStringLiteral("壹=一")});
    cnDigits->setDefaultAlias(false);

    Description d;
    d.className = QStringLiteral("TTaiZhang_BaoXiuJiLu_Form");
    d.caption = QStringLiteral("仪器设备报修记录");
    d.minimumSize = QSize(900, 600);
    // isOpen() is asked first, so a list that has not been opened yet is not asked whether it is
    // empty.
    const auto listed = [this] { return list()->isOpen() && !list()->isEmpty(); };
    d.strip = {{"Bt_Add", "新增", Action::Own, [this] { addRequest(); }, 20901},
               {"Bt_Modify", "修改", Action::Own, [this] { modifyRequest(); }, 20902, Lacking::Disable, listed},
               {"Bt_Save", "保存", Action::Own, [this] {
                    // The list is read again, at the stored request, after a successful save; a
                    // refused one leaves the list and the boxes as they are.
                    if (SaveRepairReport())
                        catchUp(true);
                }, Everyone, Lacking::Disable,
                [this] { return m_mode != Mode::Browse; }},
               {"Bt_Delete", "删除", Action::Own, [this] { deleteRequest(); }, 20903, Lacking::Disable, listed},
               {"Bt_Refresh", "刷新", Action::Own, [this] { LoadRepairReports(); }},
               {"Bt_Close", "关闭", Action::Exit},
               {"Bt_First", "首条", Action::First}, {"Bt_Prior", "上条", Action::Prior},
               {"Bt_Next", "下条", Action::Next},   {"Bt_Last", "末条", Action::Last}};
    // Three equal columns; the required boxes' captions blue.
    d.page.caption = QStringLiteral("<仪器设备报修>内容");
    // needed() marks the caption; the test behind it stands in checkBoxes, so a box made required
    // here needs its check there as well.
    d.page.groups = {
        {"Panel_Content",
         {{Cell{"设备编号", "SheBeiBianHao"}.named("Ed_SheBeiBianHao").needed().chooserNamed("Bt_ChooseEquipment", "选择车号"),
           Cell{"报修部门", "BaoXiuBuMen", Editor::Combo}.named("Cb_BaoXiuBuMen").needed(),
           Cell{"报修人员", "BaoXiuRenYuan"}.named("Ed_BaoXiuRenYuan")},
          {Cell{"设备名称", "SheBeiMingCheng"}.named("Ed_SheBeiMingCheng"),
           Cell{"填写报修单", "TianXieBaoXiuDan", Editor::Combo}.named("Cb_TianXieBaoXiuDan").needed(),
           Cell{"报修日期", "BaoXiuRiQi", Editor::Date}.named("DE_BaoXiuRiQi").needed()},
          {Cell{"型号规格", "XingHaoGuiGe"}.named("Ed_XingHaoGuiGe"),
           Cell{"损坏原因", "SunHuaiYuanYin", Editor::Memo, 3}.named("Memo_SunHuaiYuanYin").needed()}}}};
    d.list.caption = QStringLiteral("<仪器设备报修>列表");
    d.list.below = true;
    d.list.columns = {{"XuHao", "序号"},          {"BaoXiuRiQi", "报修日期"},     {"SheBeiBianHao", "设备编号"},
                      {"SheBeiMingCheng", "设备名称"}, {"XingHaoGuiGe", "型号规格"},   {"BaoXiuBuMen", "报修部门"},
                      {"BaoXiuRenYuan", "报修人员"},   {"SunHuaiYuanYin", "损坏原因"}, {"TianXieBaoXiuDan", "是否填写报修单"}};
    d.list.sortable = RepairRequests::sortableFields();
    // The list writes nothing; the record is the buffer, stored by writeRecord only.
    d.link.list = {QStringLiteral("ADOQ_BaoXiuJiLu"), RepairRequests::listSql(true), RepairRequests::listOrder()};
    d.link.record = {QStringLiteral("MT_BaoXiuJiLu"), QStringLiteral("SELECT * FROM T_BaoXiuJiLu WHERE BianHao = :BianHao")};
    d.link.key = Key;
    // Filled by chooseInstrument and addRequest instead of being typed. They stay read-only in New
    // and Modify too, since setMode switches the fields in Typed and no others.
    d.link.readOnly = {QStringLiteral("SheBeiBianHao"), QStringLiteral("SheBeiMingCheng"), QStringLiteral("XingHaoGuiGe"),
                       QStringLiteral("BaoXiuRenYuan")};
    d.lookups = {{QStringLiteral("BaoXiuBuMen"), QStringLiteral("BaoXiuBuMen"), QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen")}};
    // The Yes answer. A failed save has to be thrown, because returning normally would let the
    // leaving that asked the question go on; SilentAbort adds no second message to the one already
    // shown.
    CloseQuestion unsaved{nullptr, QStringLiteral("数据没有保存，保存数据？"), Box::YesNoCancel, OnCancel::Drop, [this] {
                              if (!SaveRepairReport())
                                  throw SilentAbort();
                          }};
    unsaved.whileEditing = true;   // a date typed and not yet taken is input too
    // Asked on moving to another row too. A Yes there stores the request in the middle of the
    // list's move, the case recordShown catches up with afterwards.
    unsaved.onLeave = true;
    d.close = {unsaved};
    d.navigation.warningBox = true;
    d.focus = {QStringLiteral("SheBeiBianHao"),
               {QStringLiteral("SheBeiBianHao"), QStringLiteral("BaoXiuBuMen"), QStringLiteral("TianXieBaoXiuDan"),
                QStringLiteral("BaoXiuRiQi"), QStringLiteral("SunHuaiYuanYin")}};
    // d is moved away here. What follows finds the widgets and data sets by the names given in it,
    // so it has to come after the build.
    build(std::move(d));
    pages()->setObjectName(QStringLiteral("RzPC_Content"));

    auto *note = new QLabel(QStringLiteral("说明：灰色编辑框不可编辑，蓝色文字为必填信息。"), this);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    button(QStringLiteral("Bt_Add"))->parentWidget()->layout()->addWidget(note);

    // Row 0 shows 1. The number comes from the position in the list and does not identify a
    // request.
    list()->addCalcField(QStringLiteral("XuHao"), QStringLiteral("序号"), [](const DataSet &, int row) { return QVariant(row + 1); });
    grid()->model()->setDateFormat(QStringLiteral("BaoXiuRiQi"), QStringLiteral("yyyy-MM-dd"));
    // What the columns hold (the instrument's name cut to what a request keeps).
    for (const char *f : {"SheBeiBianHao", "XingHaoGuiGe", "BaoXiuRenYuan", "TianXieBaoXiuDan", "Operator"})
        record()->setFieldMaxLength(QLatin1String(f), RepairRequests::TextLength);
    record()->setFieldMaxLength(QStringLiteral("SheBeiMingCheng"), RepairRequests::NameLength);
    record()->setFieldMaxLength(QStringLiteral("BaoXiuBuMen"), RepairRequests::DepartmentLength);
    record()->setFieldMaxLength(QStringLiteral("SunHuaiYuanYin"), RepairRequests::CauseLength);
    for (const char *f : {"SheBeiMingCheng", "XingHaoGuiGe", "BaoXiuRenYuan"})
        page()->editor(QLatin1String(f))->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    qobject_cast<QComboBox *>(page()->editor(QStringLiteral("TianXieBaoXiuDan")))->addItems({QStringLiteral("是"), QStringLiteral("否")});
    // An impossible date is told by the field and stays in the box to be mended.
    qobject_cast<NullableDateEdit *>(page()->editor(QStringLiteral("BaoXiuRiQi")))->setKeepsRefusedText(true);
    auto *cause = qobject_cast<QPlainTextEdit *>(page()->editor(QStringLiteral("SunHuaiYuanYin")));
    cause->setMaximumHeight(80);
    // Tab puts a tab character into the cause instead of moving to the next box.
    cause->setTabChangesFocus(false);
    // QPlainTextEdit has no maximum length of its own, unlike QLineEdit, so the field's limit is
    // put on the box separately.
    limitPlainText(cause, RepairRequests::CauseLength);
    binder()->tellRefusalOnSave(cause);
    connectGuarded(this, page()->chooser(QStringLiteral("SheBeiBianHao")), [this] { chooseInstrument(); });

    // A click on the row already shown, while a request is being edited, asks and goes back to
    // browsing that row, as a click on any other row does.
    connect(grid()->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // Browsing has no input to ask about, and a click on a row other than the current one is
        // left to the list's own move.
        if (m_mode == Mode::Browse || !index.isValid() || index.row() != list()->recNo())
            return;
        guard(this, [this] {
            if (!askBeforeLeaving())
                return;
            // catchUp returns false when nothing was stored, as after a No. The record is then
            // loaded again, which replaces what was typed; after a Yes the list is read at the
            // stored request instead.
            if (!catchUp(true))
                link()->loadRecord();
            setMode(Mode::Browse);
        });
    });
    // Another account signed in: its requests and its buttons; the previous account's input goes.
    connect(LoginNotifier::instance(), &LoginNotifier::accountChanged, this, [this] {
        // The order matters: the edit is cancelled and the mode is Browse before LoadRepairReports
        // runs, because that spares the boxes while the mode is New or Modify and would leave the
        // previous account's request in them.
        guard(this, [this] {
            link()->cancel();
            m_mode = Mode::Browse;
            LoadRepairReports();
        });
    });
    setMode(Mode::Browse);
    // Replaces the 浏览 that setMode has just written; the tab reads 内容 until the mode is set again.
    pages()->setTabText(0, QStringLiteral("<仪器设备报修>内容"));
}

// addRequest posts its default values into the buffer, so a fresh request is not dirty until
// something is entered. A date still being typed is not seen here, which is why SaveRepairReport
// commits typed dates before it asks.
bool TTaiZhang_BaoXiuJiLu_Form::isDirty() const
{
    return record()->isOpen() && record()->isEditing();
}

void TTaiZhang_BaoXiuJiLu_Form::LoadRepairReports()
{
    // One flag picks both the statement and its parameters; they belong together, so a change to
    // one has to be made for the other.
    const bool all = HasPrivilege(20905);
    list()->setSql(RepairRequests::listSql(all));
    list()->setParams(RepairRequests::listParams(all, CurrentZhangHao()));
    // The first call opens the window's data through start(). Later ones, from 刷新 or a change of
    // account, take the path below, which applies the rights and reads the departments and the
    // list again.
    if (!list()->isOpen()) {
        start();
        return;
    }
    applyRights();
    reloadLookup(QStringLiteral("BaoXiuBuMen"));
    // The boxes of a request being edited are not touched.
    m_stored = false;
    // This read also brings in a request stored earlier, so nothing is left for catchUp and
    // m_stored could be cleared. The empty key asks for no particular request; the second argument
    // is true while a request is being edited.
    reread(QVariant(), m_mode != Mode::Browse);
}

// Browse locks the typed fields and the chooser; New and Modify open the same ones and differ in
// the tab's title.
void TTaiZhang_BaoXiuJiLu_Form::setMode(Mode m)
{
    m_mode = m;
    const bool edit = m != Mode::Browse;
    for (const char *f : Typed)
        record()->setFieldReadOnly(QLatin1String(f), !edit);
    page()->chooser(QStringLiteral("SheBeiBianHao"))->setEnabled(edit);
    const char *suffix = m == Mode::New ? "新增" : m == Mode::Modify ? "修改" : "浏览";
    pages()->setTabText(0, QStringLiteral("<仪器设备报修>") + QString::fromUtf8(suffix));
    pages()->tabBar()->setTabTextColor(0, edit ? QColor(Qt::blue) : palette().color(QPalette::ButtonText));
    // Comes after m_mode is set, since the condition of 保存 reads it.
    updateStrip();
}

// A record newly brought into the boxes is browsed, whatever the mode was before. The zero timer
// fires when control is back in the event loop, so after the move that led here, and it needs a
// guard of its own because no caller's guard surrounds it by then.
void TTaiZhang_BaoXiuJiLu_Form::recordShown()
{
    setMode(Mode::Browse);
    // A request stored as the list left it (the question's Yes): listed once the move is over.
    if (m_stored)
        QTimer::singleShot(0, this, [this] { guard(this, [this] { catchUp(false); }); });
}

bool TTaiZhang_BaoXiuJiLu_Form::catchUp(bool atStored)
{
    if (!m_stored)
        return false;
    // Cleared before the read: when reread shows a record, recordShown finds nothing pending and
    // queues no second read.
    m_stored = false;
    reread(atStored ? m_storedKey : QVariant());
    setMode(Mode::Browse);
    return true;
}

void TTaiZhang_BaoXiuJiLu_Form::addRequest()
{
    if (!askBeforeLeaving())
        return;
    // After a Yes to the question the previous request is stored but not yet listed. The list is
    // read now, before the buffer is emptied, because catchUp ends in Browse and would undo the
    // New set below.
    catchUp(false);
    // Keeps recordStored from taking the post below for a saved request; m_stored would otherwise
    // be set although nothing had reached the database.
    m_filling = true;
    // A null of type Int: BianHao = NULL holds for no row, so the buffer comes back empty but with
    // the columns of T_BaoXiuJiLu.
    record()->requery({{QStringLiteral(":BianHao"), QVariant(QMetaType(QMetaType::Int))}});
    record()->append();
    record()->setValue(QStringLiteral("BaoXiuRenYuan"), CurrentZhangHao());
    record()->setValue(QStringLiteral("Operator"), CurrentZhangHao());
    record()->setValue(QStringLiteral("AddTime"), QDateTime::currentDateTime());
    record()->setValue(QStringLiteral("BaoXiuRiQi"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    record()->post();   // the buffer's own row: nothing typed yet
    m_filling = false;
    setMode(Mode::New);
    showField(QStringLiteral("SheBeiBianHao"));
}

void TTaiZhang_BaoXiuJiLu_Form::modifyRequest()
{
    if (list()->isEmpty() || !askBeforeLeaving())
        return;
    catchUp(false);
    // Load first, then set the mode: recordShown puts the window into Browse, so the opposite
    // order could lock the boxes again.
    link()->loadRecord();
    setMode(Mode::Modify);
    pages()->setCurrentIndex(0);
}

void TTaiZhang_BaoXiuJiLu_Form::chooseInstrument()
{
    if (m_mode == Mode::Browse)
        return;
    // 0 means that nothing was chosen; the request keeps the instrument it had.
    const int key = ChooseEquipment(this);
    if (key == 0)
        return;
    QString code, name, model;
    // The key and the three texts are set together so that they describe the same instrument. When
    // none is found for the key, the earlier choice stays.
    if (RepairRequests::instrument(key, code, name, model)) {
        record()->setValue(QStringLiteral("SheBeiID"), key);
        record()->setValue(QStringLiteral("SheBeiBianHao"), code);
        record()->setValue(QStringLiteral("SheBeiMingCheng"), name);
        record()->setValue(QStringLiteral("XingHaoGuiGe"), model);
    }
    page()->editor(QStringLiteral("SheBeiBianHao"))->setFocus();
}

// The checks in their order, each naming its box; then what no column can keep.
void TTaiZhang_BaoXiuJiLu_Form::checkBoxes()
{
    // Ends the save by an exception, so the user is told of the first box at fault and no further
    // check runs. SaveRepairReport catches it and returns false.
    auto refuse = [this](const char *column, const QString &text) {
        ShowWarning(text);
        pages()->setCurrentIndex(0);
        QWidget *box = page()->editor(QLatin1String(column));
        // The date box wraps an inner editor, and the focus has to go to that one.
        if (auto *date = qobject_cast<NullableDateEdit *>(box))
            box = date->dateEdit();
        box->setFocus();
        throw SilentAbort();
    };
    // Blanks count as empty: three spaces are trimmed to nothing and refused.
    auto empty = [this](const char *column) { return record()->value(QLatin1String(column)).toString().trimmed().isEmpty(); };
    if (empty("SheBeiBianHao"))
        refuse("SheBeiBianHao", QStringLiteral("请选择设备信息！"));
    if (empty("BaoXiuBuMen"))
        refuse("BaoXiuBuMen", QStringLiteral("请输入报修部门！"));
    if (empty("TianXieBaoXiuDan"))
        refuse("TianXieBaoXiuDan", QStringLiteral("请选择是否填写报修单！"));
    // SaveRepairReport has committed typed dates before this, so a date just typed is already in
    // the record.
    if (record()->value(QStringLiteral("BaoXiuRiQi")).isNull())
        refuse("BaoXiuRiQi", QStringLiteral("请选择报修日期！"));
    if (empty("SunHuaiYuanYin"))
        refuse("SunHuaiYuanYin", QStringLiteral("请输入损坏原因！"));
    // Without changes there is nothing to write, so the texts need no further test. A new request
    // with nothing entered does not get this far: its missing instrument was refused above.
    if (!isDirty())
        return;
    const auto *cause = qobject_cast<QPlainTextEdit *>(page()->editor(QStringLiteral("SunHuaiYuanYin")));
    // Tried in this order, the first text with a reason stops the save. The message starts with
    // the box's caption, as in 损坏原因：followed by the reason.
    for (const auto &[column, text, label] : {std::tuple<const char *, QString, const char *>{"BaoXiuBuMen", fieldText(QStringLiteral("BaoXiuBuMen")), "报修部门"},
                                              {"SunHuaiYuanYin", cause->toPlainText(), "损坏原因"},
                                              {"TianXieBaoXiuDan", fieldText(QStringLiteral("TianXieBaoXiuDan")), "填写报修单"}})
        if (const QString why = unstorableTextReason(text); !why.isEmpty())
            refuse(column, QString::fromUtf8(label) + QStringLiteral("：") + why);
}

bool TTaiZhang_BaoXiuJiLu_Form::SaveRepairReport()
{
    // Nothing can have been typed while browsing, so this counts as saved.
    if (m_mode == Mode::Browse)
        return true;
    try {
        // A date still being typed is taken first; an impossible one has been told (by the
        // field) and stays in the box.
        if (!binder()->commitTypedDates()) {
            pages()->setCurrentIndex(0);
            qobject_cast<NullableDateEdit *>(page()->editor(QStringLiteral("BaoXiuRiQi")))->dateEdit()->setFocus();
            return false;
        }
        checkBoxes();
        // A request opened by 修改 and left unchanged passes the checks, is not written and still
        // returns true.
        if (isDirty())
            storeRecord();
    } catch (const SilentAbort &) {
        return false;
    }
    // Asks the buffer for the outcome: it stops being dirty when writeRecord has posted it.
    return !isDirty();
}

void TTaiZhang_BaoXiuJiLu_Form::writeRecord(DataSet &record)
{
    auto text = [&record](const char *f) { return record.value(QLatin1String(f)).toString(); };
    RepairRequests::Request r;
    // Empty for a request made by addRequest, which sets no key; save() returns the key to go on
    // with.
    r.key = record.value(Key);
    r.date = QDateTime(sqlDate(record.value(QStringLiteral("BaoXiuRiQi"))), QTime(0, 0));
    r.instrument = record.value(QStringLiteral("SheBeiID"));
    r.code = text("SheBeiBianHao");
    r.name = text("SheBeiMingCheng");
    r.model = text("XingHaoGuiGe");
    r.department = text("BaoXiuBuMen");
    r.reporter = text("BaoXiuRenYuan");
    r.cause = text("SunHuaiYuanYin");
    r.formFilled = text("TianXieBaoXiuDan");
    int key = 0;
    try {
        key = RepairRequests::save(r, CurrentZhangHao());
    } catch (const std::exception &e) {
        // The input stays as typed and unsaved, so 保存 can be tried again.
        WriteDailyLog(QString::fromUtf8(e.what()));
        WriteDailyLog(QStringLiteral("存盘出错！"));
        ShowInfo(QStringLiteral("存盘出错！"));
        // Skips the post below, so the buffer stays in editing and isDirty() stays true;
        // SaveRepairReport turns the exception into false.
        throw SilentAbort();
    }
    // Set before the post because recordStored reads the key from the buffer, and a new request
    // has none until here.
    record.setValue(Key, key);
    record.post();   // the buffer: nothing more is written
}

// The list is read again by whoever asked for the save, once it may be (catchUp): a save asked
// for as the list leaves a row must not read the list under the move.
void TTaiZhang_BaoXiuJiLu_Form::recordStored()
{
    if (m_filling)
        return;
    m_stored = true;
    // Copied now, since the buffer may hold another request by the time catchUp runs.
    m_storedKey = record()->value(Key);
}

void TTaiZhang_BaoXiuJiLu_Form::deleteRequest()
{
    if (list()->isEmpty() || !AskYesNo(QStringLiteral("确定要删除吗?")))
        return;
    try {
        // The key is taken from the list, so the row marked there is deleted, whatever the boxes
        // hold.
        RepairRequests::remove(list()->value(Key));
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowWarning(QStringLiteral("删除出错!"));
        return;
    }
    // A neighbouring request is shown.
    link()->cancel();
    // The edit was cancelled just before, so the read does not meet a buffer in editing. Both
    // happen after a successful delete; a failed one returns earlier and leaves the input alone.
    reread();
}

// The data is loaded before the window is handed over. If that fails, the window is deleted here,
// as nobody else holds it yet, and the exception goes on to the caller.
void RecordWindows::openRepairRequests()
{
    TTaiZhang_BaoXiuJiLu_Form *w = nullptr;
    ShowMDIChild<TTaiZhang_BaoXiuJiLu_Form>(w, [] {
        auto *f = new TTaiZhang_BaoXiuJiLu_Form;
        try {
            f->LoadRepairReports();
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
}
