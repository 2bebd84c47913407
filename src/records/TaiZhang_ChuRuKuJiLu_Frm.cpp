/*
 * Runs the register window in which instruments are taken out of store and returned, by scanned
 * code or, for taking out, also through a chooser. The constructor describes the boxes to the
 * StockRegister base and wires the keys and buttons; init must follow, as it opens the data and
 * books a code handed over by the caller. Scans and chooser picks pass the same gates: the right
 * to change, then storing the line being edited, and for new lines a stored registration whose key
 * they carry. Loan rules and line writes go through LoanLines, and outcomes land in the status
 * label. OpenStockInOutRegister keeps one window in g_form and decides whether to reuse or replace
 * it.
 */
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/TextRules.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "equipment/LoanLines.h"
#include "records/Add_ChuRuKuJiLu_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A QPointer turns null by itself when the window is destroyed, so a closed register is not
// reached through a stale pointer.
QPointer<TTaiZhang_ChuRuKuJiLu_Form> g_form;

using RecordPage::Editor;
// Each cell gives the label, the column and, where needed, the editor. The two Custom cells name
// no data column: their second text becomes the object name of a scan box.
const QVector<RecordPage::Group> Head = {
    {"GroupBox_Head",
     {{{"登记编号", "DengJiNum"}, {"登记日期", "DengJiRiQi", Editor::Date}},
      {{"使用部门", "JieYongBuMen", Editor::Combo}, {"借用人", "JieYongRen", Editor::Combo}},
      {{"联系电话", "JieYongLinkmanTel"}},
      {{"扫描出库条码", "cxTextEd_ScanCodeForChuKu", Editor::Custom}, {"扫描入库条码", "cxTextEd_ScanCodeForRuKu", Editor::Custom}}}}};
const QVector<RecordPage::Group> Foot = {
    {"GroupBox_Foot",
     {{{"责任人", "ZeRenRen", Editor::Combo}, {"仪器管理员", "JingShouRen", Editor::Combo}},
      {{"负责人", "BuMenFuZeRen", Editor::Combo}},
      {{"备注", "BeiZhu", Editor::Memo, 3}}}}};
const QList<QPair<const char *, const char *>> ListColumns = {
    {"JieYongBuMen", "使用部门"}, {"JieYongRen", "借用人"}, {"JieYongLinkmanTel", "联系电话"}, {"DengJiNum", "登记编号"},
    {"DengJiRiQi", "登记日期"},   {"ZeRenRen", "责任人"},   {"BuMenFuZeRen", "负责人"},       {"JingShouRen", "仪器管理员"}};
const QList<QPair<const char *, const char *>> LineColumns = {
    {"TongYiBianHao", "统一编号"}, {"ChuChangBianHao", "出厂编号"}, {"SheBeiMingCheng", "设备名称"},
    {"XingHaoGuiGe", "型号规格"},  {"SheBeiZhuangTai", "仪器状态"}, {"LingYongRiQi", "领用时间"},
    {"LingYongWeiZhi", "领用时状态"}, {"GuiHuanRiQi", "归还日期"}, {"GuiHuanRen", "归还人"},
    {"GuiHuanWeiZhi", "归还时状态"}, {"Cal_YiQiZhuangTai", "状态"}};
}

TTaiZhang_ChuRuKuJiLu_Form *TaiZhang_ChuRuKuJiLu_Form()
{
    return g_form.data();
}

TTaiZhang_ChuRuKuJiLu_Form::TTaiZhang_ChuRuKuJiLu_Form(QWidget *parent) : StockRegister(Kind::StockInOut, parent)
{
    setObjectName(QStringLiteral("TTaiZhang_ChuRuKuJiLu_Form"));
    setWindowTitle(QStringLiteral("仪器设备出入库登记表"));
    Frame frame;
    frame.caption = QStringLiteral("仪器设备出入库登记表");
    frame.head = Head;
    frame.foot = Foot;
    // Called for the Custom cells while buildFrame runs. The end of the cell's column text decides
    // which member receives the box: "cxTextEd_ScanCodeForChuKu" ends in ChuKu and becomes
    // m_scanOut, any other becomes m_scanIn. Renaming these cells in Head, or adding a third,
    // affects this choice.
    frame.custom = [this](const RecordPage::Cell &cell, QWidget *parent) {
        auto *scan = new QLineEdit(parent);
        scan->setObjectName(QLatin1String(cell.column));
        // A scanner types Latin keys fast: no input method in between.
        scan->setAttribute(Qt::WA_InputMethodEnabled, false);
        scan->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        scan->setMaxLength(100);
        (scan->objectName().endsWith(QLatin1String("ChuKu")) ? m_scanOut : m_scanIn) = scan;
        return scan;
    };
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("Lb_ScanStatus"));
    frame.betweenHeadAndLines = m_status;
    const QString persons = QStringLiteral("SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao");
    // One query fills the department list; the four person boxes share another.
    frame.names = {{{QStringLiteral("JieYongBuMen")}, QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao")},
                   {{QStringLiteral("JieYongRen"), QStringLiteral("ZeRenRen"), QStringLiteral("JingShouRen"), QStringLiteral("BuMenFuZeRen")},
                    persons}};
    buildFrame(frame);
    // The box can be looked up only once buildFrame has made it. The same holds for the scan boxes
    // connected below, which are null until then.
    m_department = qobject_cast<QComboBox *>(box(QStringLiteral("JieYongBuMen")));

    buildLinePopup(true, [this] { addLinesByChooser(); });
    connect(m_scanOut, &QLineEdit::returnPressed, this, [this] { guard(this, [this] { scanOut(); }); });
    connect(m_scanIn, &QLineEdit::returnPressed, this, [this] { guard(this, [this] { scanIn(); }); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { guard(this, [this] { addLinesByChooser(); }); });
    connect(m_modifyLine, &QPushButton::clicked, this, [this] { guard(this, [this] { modifyLine(); }); });
    connect(m_deleteLine, &QPushButton::clicked, this, [this] { guard(this, [this] { deleteLine(); }); });
    connect(m_export, &QPushButton::clicked, this, [this] { guard(this, [this] { exportLines(); }); });
}

// The order matters: openAll must come before locate can search the registrations, and the wanted
// one must be current before a scanned code is booked, because the return goes to the current
// registration. A recordKey of 0 or less leaves the position that openAll gave.
void TTaiZhang_ChuRuKuJiLu_Form::init(const TParaPack &pack)
{
    m_pack = pack;
    openAll();
    showColumns(ListColumns, LineColumns);
    if (pack.recordKey > 0 && m_heads->locate(QStringLiteral("ChuRuKuDengJiID"), pack.recordKey))
        loadLines();
    if (!pack.scannedCode.isEmpty()) {
        m_scanIn->setText(pack.scannedCode);
        BookReturnByScan(pack.scannedCode);
        m_scanIn->clear();
        m_scanIn->setFocus();
    } else {
        m_tabs->setCurrentIndex(0);
        m_scanOut->setFocus();
    }
}

void TTaiZhang_ChuRuKuJiLu_Form::status(const QString &text)
{
    m_status->setText(text);
}

QString TTaiZhang_ChuRuKuJiLu_Form::statusText() const
{
    return m_status->text();
}

// The box is emptied before any check of the code, so the next scan starts in an empty box even
// when this one is refused.
QString TTaiZhang_ChuRuKuJiLu_Form::takeScan(QLineEdit *box)
{
    // The scanner's suffix (CR, LF) and blanks go; the code compares as codes do.
    const QString code = TextRules::trimCode(box->text().remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
    box->clear();
    box->setFocus();
    return code;
}

void TTaiZhang_ChuRuKuJiLu_Form::scanOut()
{
    const QString code = takeScan(m_scanOut);
    if (code.isEmpty())
        return;
    if (!mayChange()) {
        status(QStringLiteral("无权限登记出库：") + code);
        return;
    }
    // A line being typed in the grid is stored first (quietly: no box in the middle of scans).
    if (!postLine(true))
        return;
    // Declared outside the try so that the handlers can still pass it to reread; it stays invalid
    // if the failure came before ensureStored.
    QVariant registration;
    try {
        const int key = LoanLines::instrumentByCode(code);
        if (key == 0) {
            status(QStringLiteral("未找到统一编号为 %1 的仪器设备").arg(code));
            return;
        }
        // Tested before ensureStored, so scanning an unknown or already lent instrument does not
        // cause a new registration to be stored.
        if (LoanLines::isOut(key)) {
            status(QStringLiteral("%1：").arg(code) + LoanLines::AlreadyOutText);
            return;
        }
        registration = ensureStored(true);
        if (!registration.isValid())
            return;
        LoanLines::Line l;
        l.registration = registration;
        l.instrument = key;
        // Only the day counts: a scan at 14:20 is written with the time 00:00.
        l.takeOut = QDateTime(QDate::currentDate(), QTime(0, 0));
        LoanLines::insertLine(l, CurrentZhangHao());
        status(QStringLiteral("已出库：") + code);
        loadLines();
    } catch (const LoanLines::Refused &r) {
        // A refusal by the loan rules is an expected answer and is only shown; other exceptions
        // are also written to the daily log.
        status(QStringLiteral("%1：").arg(code) + r.text());
        reread(registration);
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        status(QStringLiteral("%1 出库失败：").arg(code) + QString::fromUtf8(e.what()));
        reread(registration);
    }
    m_scanOut->setFocus();
}

void TTaiZhang_ChuRuKuJiLu_Form::scanIn()
{
    const QString code = takeScan(m_scanIn);
    if (code.isEmpty())
        return;
    BookReturnByScan(code);
    m_scanIn->setFocus();
}

// Trims the code itself because callers such as init pass it without going through takeScan. The
// instrument is looked up first, then its open line within the current registration, and that line
// is marked as returned.
void TTaiZhang_ChuRuKuJiLu_Form::BookReturnByScan(const QString &scanned)
{
    const QString code = TextRules::trimCode(scanned);
    if (code.isEmpty())
        return;
    if (!mayChange()) {
        status(QStringLiteral("无权限登记入库：") + code);
        return;
    }
    if (!postLine(true))
        return;
    // A registration without a key has no lines to return, so the search ends before the database
    // is asked.
    if (m_heads->isEmpty() || m_heads->value(QStringLiteral("ChuRuKuDengJiID")).isNull()) {
        status(QStringLiteral("本登记表中没有统一编号为 %1 的出库记录").arg(code));
        return;
    }
    try {
        const int key = LoanLines::instrumentByCode(code);
        if (key == 0) {
            status(QStringLiteral("未找到统一编号为 %1 的仪器设备").arg(code));
            return;
        }
        // Only an open line of this registration is returned; a returned one stays as it is.
        const QVariant line = LoanLines::openLineOf(key, m_heads->value(QStringLiteral("ChuRuKuDengJiID")));
        if (!line.isValid()) {
            status(QStringLiteral("本登记表中没有统一编号为 %1 的未归还记录").arg(code));
            return;
        }
        LoanLines::bookReturn(line, QDateTime(QDate::currentDate(), QTime(0, 0)), QVariant());
        status(QStringLiteral("已入库：") + code);
    } catch (const LoanLines::Refused &r) {
        status(QStringLiteral("%1：").arg(code) + r.text());
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        status(QStringLiteral("%1 入库失败：").arg(code) + QString::fromUtf8(e.what()));
    }
    // Reached after a booking and after an exception alike, so the grid shows what is really
    // stored; the early returns changed nothing and skip it.
    loadLines();
}

// Asks for the instruments before ensureStored, so closing the chooser without a choice stores
// nothing.
void TTaiZhang_ChuRuKuJiLu_Form::addLinesByChooser()
{
    if (!mayChange() || m_heads->isEmpty() || !postLine())
        return;
    // The chooser answers with keys joined by commas. "12,,x, 15" gives the pieces 12, x and 15:
    // the empty one is dropped here, and x is passed over below because it is no number.
    const QStringList pieces = ChooseEquipments(this).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return;
    const QVariant registration = ensureStored();
    if (!registration.isValid())
        return;
    const QString department = m_department->currentText();
    QStringList refused;
    for (const QString &piece : pieces) {
        bool ok = false;
        const int key = piece.trimmed().toInt(&ok);
        if (!ok)
            continue;
        // The loan line and its use record share one transaction, so neither is kept without the
        // other. A failure ends only its own round: if 15 fails among 12, 15 and 18, the other two
        // stay committed and the status names 15.
        try {
            Transaction t;
            LoanLines::Line l;
            l.registration = registration;
            l.instrument = key;
            l.takeOut = QDateTime(QDate::currentDate(), QTime(0, 0));
            LoanLines::insertLine(l, CurrentZhangHao());
            Sql::execute(QStringLiteral("INSERT INTO C_JieYongJiLv (SBBH, JieYongRiQi, JiLvType, JieYongBuMen) "
                                        "VALUES (:s, :d, 1, :b)"),
                         {{QStringLiteral(":s"), key}, {QStringLiteral(":d"), QDateTime(QDate::currentDate(), QTime(0, 0))},
                          {QStringLiteral(":b"), department}});
            t.commit();
        } catch (const std::exception &e) {
            WriteDailyLog(QString::fromUtf8(e.what()));
            refused << piece.trimmed();
        }
    }
    // With no refusals the text is empty, which also clears the message of an earlier action.
    status(refused.isEmpty() ? QString() : QStringLiteral("未能出库的仪器设备（编号）：") + refused.join(QStringLiteral("、")));
    reread(registration);
}

void TTaiZhang_ChuRuKuJiLu_Form::modifyLine()
{
    if (!mayChange() || !m_lines->isOpen() || m_lines->isEmpty() || !postLine())
        return;
    // The key is kept because loadLines reads the lines anew; locate then returns to the edited
    // line.
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    ShowModifyStockLine(line, this);
    loadLines();
    m_lines->locate(QStringLiteral("ChuRuKuJiLuID"), line);
}

void TTaiZhang_ChuRuKuJiLu_Form::freeNow()
{
    MdiChild::free(this);
}

// With a window opened on 7, a pack for 7 brings it to the front, while a pack for 9 first asks
// about unsaved changes. If that question is not passed, the old window comes forward and the
// scanned code is not booked.
void OpenStockInOutRegister(TParaPack pack)
{
    if (g_form && g_form->openedWith() != pack.recordKey) {
        // Another registration is asked for: its save question first, then a new window.
        if (!g_form->askSaveChanges()) {
            TTaiZhang_ChuRuKuJiLu_Form *open = g_form.data();
            ShowMDIChild<TTaiZhang_ChuRuKuJiLu_Form>(open);
            return;
        }
        g_form->freeNow();
    }
    // Read only after a possible freeNow, so that a replaced window is not taken for the current
    // one.
    TTaiZhang_ChuRuKuJiLu_Form *w = g_form.data();
    const bool made = ShowMDIChild<TTaiZhang_ChuRuKuJiLu_Form>(w, [&pack]() {
        auto *f = new TTaiZhang_ChuRuKuJiLu_Form;
        try {
            // If init throws, the half-made window is deleted here and g_form is not assigned, as
            // the exception leaves before that line.
            f->init(pack);
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
    // A newly made window has already booked the scanned code in init; testing made keeps the code
    // from being booked a second time.
    g_form = w;
    // Brought to the front on its registration: the scanned return is booked there too.
    if (!made && w && !pack.scannedCode.isEmpty())
        w->BookReturnByScan(pack.scannedCode);
}
