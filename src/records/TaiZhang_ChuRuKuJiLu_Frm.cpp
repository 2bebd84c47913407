/*
 * Books instruments out of and back into store on a registration, by scanned code or through a
 * chooser. The scan routines return a reason, empty for success; it goes to the status label and
 * decides whether the scan box is told booked or refused. A line being typed is stored before a
 * booking, and taking out also stores the registration, whose key the new line needs. g_form holds
 * the window in use: opening another registration first settles its pending edits, then frees it
 * and builds a new one.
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
#include "records/ScanBox.h"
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
// A QPointer becomes null by itself when the window is destroyed, so closing it needs no reset
// here.
QPointer<TTaiZhang_ChuRuKuJiLu_Form> g_form;

const QString NotFound = QStringLiteral("未找到此统一编号的仪器设备");
const QString NoOpenLine = QStringLiteral("本登记表中没有此仪器设备的未归还记录");
const QString SaveFailed = QStringLiteral("存盘出错！");

using RecordPage::Editor;
// The two Custom cells carry widget names where the others carry columns; frame.custom in the
// constructor makes a ScanBox for each.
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
// The order counts: the grid's double click, which opens the chooser, works on the first four
// columns.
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
    Frame frame;
    frame.className = QStringLiteral("TTaiZhang_ChuRuKuJiLu_Form");
    frame.caption = QStringLiteral("仪器设备出入库登记表");
    frame.list = ListColumns;
    frame.lines = LineColumns;
    frame.head = Head;
    frame.foot = Foot;
    frame.custom = [this](const RecordPage::Cell &cell, QWidget *parent) {
        auto *scan = new ScanBox(parent);
        // The name is set before it is read below, where its ending tells the boxes apart:
        // cxTextEd_ScanCodeForChuKu becomes m_scanOut, the other one m_scanIn.
        scan->setObjectName(QLatin1String(cell.column));
        (scan->objectName().endsWith(QLatin1String("ChuKu")) ? m_scanOut : m_scanIn) = scan;
        return scan;
    };
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("Lb_ScanStatus"));
    frame.betweenHeadAndLines = m_status;
    const QString persons = QStringLiteral("SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao");
    frame.names = {{{QStringLiteral("JieYongBuMen")}, QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao")},
                   {{QStringLiteral("JieYongRen"), QStringLiteral("ZeRenRen"), QStringLiteral("JingShouRen"), QStringLiteral("BuMenFuZeRen")},
                    persons}};
    buildFrame(frame);
    // box(), the scan boxes and the line buttons exist once buildFrame has run, so the pointers
    // are taken and the signals connected after it.
    m_department = qobject_cast<QComboBox *>(box(QStringLiteral("JieYongBuMen")));
    m_addFocus = m_scanOut;

    buildLinePopup(true, [this] { addLinesByChooser(); });
    connect(m_scanOut, &ScanBox::scanned, this, [this] { guard(this, [this] { scanOut(); }); });
    connect(m_scanIn, &ScanBox::scanned, this, [this] { guard(this, [this] { scanIn(); }); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { guard(this, [this] { addLinesByChooser(); }); });
    connect(m_modifyLine, &QPushButton::clicked, this, [this] { guard(this, [this] { modifyLine(); }); });
    connect(m_deleteLine, &QPushButton::clicked, this, [this] { guard(this, [this] { deleteLine(); }); });
    connect(m_export, &QPushButton::clicked, this, [this] { guard(this, [this] { exportLines(); }); });
}

void TTaiZhang_ChuRuKuJiLu_Form::init(const TParaPack &pack)
{
    m_pack = pack;
    openAll();
    // A key of 0, or one that is not found, leaves the registration openAll has arrived at.
    if (pack.recordKey > 0 && m_heads->locate(QStringLiteral("ChuRuKuDengJiID"), pack.recordKey))
        loadLines();
    // The box the window is shown with; a scanned code is booked once it is shown.
    m_tabs->setCurrentIndex(0);
    (pack.scannedCode.isEmpty() ? m_scanOut : m_scanIn)->setFocus();
}

void TTaiZhang_ChuRuKuJiLu_Form::status(const QString &text)
{
    m_status->setText(text);
}

QString TTaiZhang_ChuRuKuJiLu_Form::statusText() const
{
    return m_status->text();
}

void TTaiZhang_ChuRuKuJiLu_Form::scanOut()
{
    const QString code = m_scanOut->code();
    // An empty scan is no error: it clears the message of the previous one and is acknowledged
    // like a booked code.
    if (code.isEmpty()) {
        m_scanOut->booked();
        status(QString());
        return;
    }
    const QString reason = takeOut(code);
    if (reason.isEmpty()) {
        status(QStringLiteral("已出库：") + code);
        m_scanOut->booked();
    } else {
        status(code + QStringLiteral(" 未出库：") + reason);
        m_scanOut->refused();
    }
}

// Returns why the instrument was not taken out, or an empty text when it was. No box is opened on
// the way, because the next scan may already be coming in.
QString TTaiZhang_ChuRuKuJiLu_Form::takeOut(const QString &code)
{
    if (!mayChange())
        return QStringLiteral("无权限登记出库");
    // Declared outside the try so that the handlers can go back to a registration that was stored
    // just before the failure; it is invalid until then.
    QVariant registration;
    try {
        // A line being typed in the grid is stored first (quietly: no box in the middle of scans).
        if (!postLine(true))
            return lastRefusal();
        // The instrument is looked up and tested before the registration is stored, so an unknown
        // code or one already out does not create a registration.
        const int key = LoanLines::instrumentByCode(code);
        if (key == 0)
            return NotFound;
        if (LoanLines::isOut(key))
            return LoanLines::AlreadyOutText;
        registration = ensureStored(true);
        if (!registration.isValid())
            return lastRefusal();
        LoanLines::Line l;
        l.registration = registration;
        l.instrument = key;
        l.takeOut = QDateTime(QDate::currentDate(), QTime(0, 0));
        LoanLines::insertLine(l, CurrentZhangHao());
        loadLines();
        return QString();
    } catch (const LoanLines::Refused &r) {
        reread(registration);
        return r.text();
    } catch (const FieldValueError &e) {
        // No reread here, unlike in the other two handlers: the input the message is about stays
        // to be mended.
        return e.message();
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        reread(registration);
        return SaveFailed;
    }
}

void TTaiZhang_ChuRuKuJiLu_Form::scanIn()
{
    const QString code = m_scanIn->code();
    if (code.isEmpty()) {
        m_scanIn->booked();
        status(QString());
        return;
    }
    // BookReturnByScan writes the status itself, so the box alone is told the outcome here.
    if (BookReturnByScan(code).isEmpty())
        m_scanIn->booked();
    else
        m_scanIn->refused();
}

// Books a code that came with the opening of the window as if it had been scanned here: the code
// is put into the box, where a refused one can be seen, and the reason also goes back to the
// opener.
QString TTaiZhang_ChuRuKuJiLu_Form::returnScanned(const QString &code)
{
    m_tabs->setCurrentIndex(0);
    m_scanIn->setText(code);
    const QString reason = BookReturnByScan(code);
    if (reason.isEmpty())
        m_scanIn->booked();
    else
        m_scanIn->refused();
    return reason;
}

QString TTaiZhang_ChuRuKuJiLu_Form::BookReturnByScan(const QString &scanned)
{
    // Trimmed here because a code may also arrive through returnScanned. One made up of blanks
    // returns an empty reason and leaves the status as it was.
    const QString code = TextRules::trimCode(scanned);
    if (code.isEmpty())
        return QString();
    // The lambda gathers the many ways out into one reason, so the status is written in a single
    // place below.
    const QString reason = [&]() -> QString {
        if (!mayChange())
            return QStringLiteral("无权限登记入库");
        try {
            if (!postLine(true))
                return lastRefusal();
            // A registration without a key has not been stored and so has no line that could be
            // returned. Unlike taking out, a return does not store it.
            if (m_heads->isEmpty() || m_heads->value(QStringLiteral("ChuRuKuDengJiID")).isNull())
                return NoOpenLine;
            const int key = LoanLines::instrumentByCode(code);
            if (key == 0)
                return NotFound;
            // Only an open line of this registration is returned; a returned one stays as it is.
            const QVariant line = LoanLines::openLineOf(key, m_heads->value(QStringLiteral("ChuRuKuDengJiID")));
            if (!line.isValid())
                return NoOpenLine;
            // The date and the state only: a returner typed into the grid stays.
            const bool booked = LoanLines::bookReturn(line, QDateTime(QDate::currentDate(), QTime(0, 0)), std::nullopt);
            // Read again even when bookReturn gave false, so that the grid shows the state that
            // stood in the way.
            loadLines();
            return booked ? QString() : LoanLines::ChangedMeanwhileText;
        } catch (const LoanLines::Refused &r) {
            return r.text();
        } catch (const FieldValueError &e) {
            return e.message();
        } catch (const std::exception &e) {
            WriteDailyLog(QString::fromUtf8(e.what()));
            loadLines();
            return SaveFailed;
        }
    }();
    // For code 1001 this reads 已入库：1001, or 1001 未入库：未找到此统一编号的仪器设备 when no instrument has that
    // code.
    status(reason.isEmpty() ? QStringLiteral("已入库：") + code : code + QStringLiteral(" 未入库：") + reason);
    return reason;
}

void TTaiZhang_ChuRuKuJiLu_Form::addLinesByChooser()
{
    if (!mayChange() || m_heads->isEmpty() || !postLine())
        return;
    // The registration is stored (its checks) before anything is chosen: refused, no chooser.
    const QVariant registration = ensureStored();
    if (!registration.isValid())
        return;
    // The chooser returns keys joined by commas: "12, 15," gives 12 and 15, as the empty end is
    // dropped and each piece is trimmed. A piece that is no number is passed over.
    const QStringList pieces = ChooseEquipments(this).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return;
    // Read once, so the whole batch is entered under the same department.
    const QString department = m_department->currentText();
    QStringList refused;
    for (const QString &piece : pieces) {
        bool ok = false;
        const int key = piece.trimmed().toInt(&ok);
        if (!ok)
            continue;
        QString reason;
        try {
            // One transaction for each instrument: its line and its C_JieYongJiLv row are
            // committed together, and a refusal does not touch the others. Of three chosen with
            // the second refused, the first and third are stored.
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
        } catch (const LoanLines::Refused &r) {
            reason = r.text();
        } catch (const std::exception &e) {
            WriteDailyLog(QString::fromUtf8(e.what()));
            reason = SaveFailed;
        }
        if (reason.isEmpty())
            continue;
        // Named as the user knows it: by its unified code, not by its key.
        QString code;
        // Looking up the code serves the message alone, so a failure here is swallowed: the
        // placeholder is shown and the batch goes on.
        try {
            code = Sql::scalar(QStringLiteral("SELECT SheBeiBianHao FROM D_YiQiSheBei WHERE BianHao = :b"), {{QStringLiteral(":b"), key}})
                       .toString();
        } catch (const std::exception &) {
        }
        refused << (code.isEmpty() ? QStringLiteral("（无统一编号）") : code) + QStringLiteral(" 未出库：") + reason;
    }
    // With nothing refused the joined text is empty, which clears an older message.
    status(refused.join(QStringLiteral("；")));
    reread(registration);
}

void TTaiZhang_ChuRuKuJiLu_Form::modifyLine()
{
    if (!mayChange() || !m_lines->isOpen() || m_lines->isEmpty() || !postLine())
        return;
    // Kept before the dialog opens, because loadLines reads the lines anew and the cursor has to
    // be put back on this one. The line was posted above, so the dialog starts from what was typed
    // in the grid.
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    ShowModifyStockLine(line, this);
    loadLines();
    m_lines->locate(QStringLiteral("ChuRuKuJiLuID"), line);
}

void TTaiZhang_ChuRuKuJiLu_Form::freeNow()
{
    MdiChild::free(this);
}

// Returns why a scanned code was not booked. The result is empty without a scan too, also when the
// user chose to stay with the registration already open.
QString OpenStockInOutRegister(TParaPack pack)
{
    const bool scanned = !pack.scannedCode.isEmpty();
    // Asked for the key it was opened with, the window is kept along with its edits and just
    // brought to the front.
    if (g_form && g_form->openedWith() != pack.recordKey) {
        if (scanned) {
            // The operator is scanning: no question. The edits are stored when they pass their
            // checks; when they do not, nothing is booked and the register stays as it is.
            QString reason;
            if (!g_form->storePendingQuietly(reason))
                return reason;
        } else if (!g_form->askSaveChanges()) {
            // Another registration is asked for: its save question first, then a new window.
            TTaiZhang_ChuRuKuJiLu_Form *open = g_form.data();
            // The open window is shown again with its input, and the registration asked for is not
            // opened.
            ShowMDIChild<TTaiZhang_ChuRuKuJiLu_Form>(open);
            return QString();
        }
        // What follows relies on g_form being null after this: w then starts out null and a new
        // window is made for pack.
        g_form->freeNow();
    }
    TTaiZhang_ChuRuKuJiLu_Form *w = g_form.data();
    // pack is captured by reference, which holds as long as the lambda runs within this call. A
    // window whose init fails is deleted before the exception goes on, so it does not reach
    // g_form.
    ShowMDIChild<TTaiZhang_ChuRuKuJiLu_Form>(w, [&pack]() {
        auto *f = new TTaiZhang_ChuRuKuJiLu_Form;
        try {
            f->init(pack);
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
    g_form = w;
    // Booked where it is shown, also when it was only brought to the front on its registration.
    return scanned && w ? w->returnScanned(pack.scannedCode) : QString();
}
