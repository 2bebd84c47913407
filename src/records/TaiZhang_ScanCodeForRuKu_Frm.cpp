/*
 * Books returns from scanned codes and lists those booked in this window. A scan goes from scan to
 * book, which finds the instrument and its open line, then either hands the code to the stock
 * register or calls bookHere. Success is an empty string all along this path, and any other text
 * is the reason shown in the status line. The key of each listed line sits in the first cell of
 * its row, where deleteReturn reads it to take the return back.
 */
#include "records/TaiZhang_ScanCodeForRuKu_Frm.h"
#include "common/Guard.h"
#include "common/ParaPack.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/TextRules.h"
#include "core/TypedDate.h"
#include "data/Sql.h"
#include "equipment/LoanLines.h"
#include "records/ScanBox.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TextLimit.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Listed columns: view column and title; the key of the line is kept in the first cell's data.
const QList<QPair<QString, QString>> &listColumns()
{
    // The order must match the SELECT in bookHere, since cells are filled by position. The field
    // name also decides the format: a name ending in RiQi is shown as a date.
    static const QList<QPair<QString, QString>> c = {
        {QStringLiteral("SheBeiBianHao"), QStringLiteral("统一编号")}, {QStringLiteral("ChuChangBianHao"), QStringLiteral("出厂编号")},
        {QStringLiteral("SheBeiMingCheng"), QStringLiteral("设备名称")}, {QStringLiteral("XingHaoGuiGe"), QStringLiteral("型号规格")},
        {QStringLiteral("LingYongRiQi"), QStringLiteral("领用日期")}, {QStringLiteral("JieYongBuMen"), QStringLiteral("使用部门")},
        {QStringLiteral("JieYongRen"), QStringLiteral("借用人")}, {QStringLiteral("GuiHuanRiQi"), QStringLiteral("归还日期")},
        {QStringLiteral("GuiHuanRen"), QStringLiteral("归还人")}};
    return c;
}
}

TTaiZhang_ScanCodeForRuKu_Form::TTaiZhang_ScanCodeForRuKu_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TTaiZhang_ScanCodeForRuKu_Form"));
    setWindowTitle(QStringLiteral("仪器设备扫描条码入库"));
    setProperty(MdiMaximizedProperty, true);
    setMinimumSize(800, 600);
    auto *all = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("仪器设备扫描条码入库"), this);
    caption->setAlignment(Qt::AlignCenter);
    all->addWidget(caption);
    auto *top = new QHBoxLayout;
    m_date = new NullableDateEdit(this);
    m_date->setObjectName(QStringLiteral("DTP_GuiHuanRiQi"));
    m_date->setDate(QDate::currentDate());
    // A date that is no date stays to be mended, and no return is booked with it.
    m_date->setKeepsRefusedText(true);
    connect(m_date, &NullableDateEdit::invalidInput, this,
            [](const QString &typed) { ShowWarning(NullableDateEdit::refusalText(QStringLiteral("归还日期"), typed)); });
    m_returner = new QComboBox(this);
    m_returner->setObjectName(QStringLiteral("CB_GuiHuanRen"));
    m_returner->setEditable(true);
    m_returner->setMaxVisibleItems(20);
    Sql q;
    q.exec(QStringLiteral("SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao"));
    while (q.next())
        m_returner->addItem(q.value(0).toString());
    // An editable combo box takes over the first item added to it, so the text is cleared;
    // otherwise returns would be booked under the first name of the list.
    m_returner->setCurrentText(QString());
    // Held to the 50 characters of GuiHuanRen: typing stops there, a paste keeps what fits.
    {
        // The form is the context of the queued call, so a message still waiting when the form is
        // destroyed is dropped with it.
        QPointer<TTaiZhang_ScanCodeForRuKu_Form> self(this);
        m_returner->lineEdit()->setValidator(new CharLimitValidator(50, true, [self] {
            // Told once the box has taken the text.
            QMetaObject::invokeMethod(self, [] {
                ShowWarning(QStringLiteral("归还人：最多可输入 50 个字符，多出的文字没有输入。"));
            }, Qt::QueuedConnection);
        }, m_returner->lineEdit()));
    }
    m_scan = new ScanBox(this);
    m_scan->setObjectName(QStringLiteral("cxTextEd_ScanCodeForRuKu"));
    m_whole = new QCheckBox(QStringLiteral("整批归还"), this);
    m_whole->setObjectName(QStringLiteral("CB_ZhengPiGuiHuan"));
    m_whole->setChecked(true);
    top->addWidget(new QLabel(QStringLiteral("归还日期"), this));
    top->addWidget(m_date);
    top->addWidget(new QLabel(QStringLiteral("归 还 人"), this));
    top->addWidget(m_returner);
    top->addWidget(new QLabel(QStringLiteral("扫描入库条码"), this));
    top->addWidget(m_scan, 1);
    top->addWidget(m_whole);
    all->addLayout(top);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Lb_ScanStatus"));
    all->addWidget(m_status);
    m_list = new QTableWidget(0, listColumns().size(), this);
    m_list->setObjectName(QStringLiteral("DBG_RuKu"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList titles;
    for (const auto &c : listColumns())
        titles << c.second;
    m_list->setHorizontalHeaderLabels(titles);
    all->addWidget(m_list, 1);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PM_RuKu"));
    QAction *del = menu->addAction(QStringLiteral("删除入库记录"));
    del->setObjectName(QStringLiteral("N_DeleteRuKu"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu position arrives in viewport coordinates, so it is the viewport that maps it to the
    // screen.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(m_list->viewport()->mapToGlobal(p)); });
    connect(del, &QAction::triggered, this, [this] { guard(this, [this] { deleteReturn(); }); });
    connect(m_scan, &ScanBox::scanned, this, [this] { guard(this, [this] { scan(); }); });
    m_scan->setFocus();
}

void TTaiZhang_ScanCodeForRuKu_Form::status(const QString &text)
{
    m_status->setText(text);
}

QString TTaiZhang_ScanCodeForRuKu_Form::statusText() const
{
    return m_status->text();
}

// Runs one scan to its end and leaves the box ready for the next. For example, an unknown code X
// gives "X 未入库：未找到此统一编号的仪器设备" in the status line, and the box keeps X.
void TTaiZhang_ScanCodeForRuKu_Form::scan()
{
    const QString code = m_scan->code();
    // Enter in an empty box is no error: it resets the box and wipes the status of the previous
    // scan.
    if (code.isEmpty()) {
        m_scan->booked();
        status(QString());
        return;
    }
    const bool whole = m_whole->isChecked();
    const QString reason = book(code);
    if (reason.isEmpty()) {
        status(QStringLiteral("已入库：") + code);
        // With 整批归还 the register is in front now, its return box ready for the next code.
        if (whole)
            m_scan->clear();
        else
            m_scan->booked();
        return;
    }
    status(code + QStringLiteral(" 未入库：") + reason);
    // Back in front when the register came up and could not book it.
    TTaiZhang_ScanCodeForRuKu_Form *self = this;
    // The window is brought forward before refused() is called, so the box is marked for
    // correction in the window the user is looking at.
    if (whole)
        ShowMDIChild<TTaiZhang_ScanCodeForRuKu_Form>(self);
    m_scan->refused();
}

// Returns the reason for not booking, empty when booked. Exceptions end here as text too, so scan
// can always settle the box and the status: a Refused supplies its own wording, while other errors
// are logged and reported as 存盘出错！.
QString TTaiZhang_ScanCodeForRuKu_Form::book(const QString &code)
{
    try {
        const int key = LoanLines::instrumentByCode(code);
        if (key == 0)
            return QStringLiteral("未找到此统一编号的仪器设备");
        const QVariant line = LoanLines::openLineOf(key);
        if (!line.isValid())
            return QStringLiteral("此仪器设备没有未归还的出库记录");
        // The register changes registrations: only with its privilege; without it the one
        // line is returned here.
        if (m_whole->isChecked() && HasPrivilege(204)) {
            // The register gets the registration that owns the open line, together with the code,
            // not the line key. The date and returner entered in this window are not handed over;
            // they apply only to returns booked by bookHere.
            TParaPack pack;
            pack.recordKey = Sql::scalar(QStringLiteral("SELECT ChuRuKuDengJiID FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id"),
                                         {{QStringLiteral(":id"), line}})
                                 .toInt();
            pack.scannedCode = code;
            return OpenStockInOutRegister(pack);
        }
        return bookHere(line);
    } catch (const LoanLines::Refused &r) {
        return r.text();
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        return QStringLiteral("存盘出错！");
    }
}

// Returns one line with the date and returner of this window. The checks come before bookReturn,
// so a refused date or name leaves the database untouched.
QString TTaiZhang_ScanCodeForRuKu_Form::bookHere(const QVariant &line)
{
    // The editor may hold text the date box has not taken over yet. Differing text that parses as
    // Invalid is refused here, before commit; other text becomes the date through commit.
    const QString typed = m_date->dateEdit()->text();
    if (typed != m_date->text() && TypedDate::parse(typed).kind == TypedDate::Kind::Invalid)
        return NullableDateEdit::refusalText(QStringLiteral("归还日期"), typed);
    m_date->commit();
    // An emptied date box means today. The return is stored with midnight as its time.
    const QDate day = m_date->isNull() ? QDate::currentDate() : m_date->date();
    // A character no column can keep is refused by its box's name, before anything is written.
    if (const QString why = unstorableTextReason(m_returner->currentText()); !why.isEmpty())
        return QStringLiteral("归还人：") + why;
    // False means the line is no longer in the state found by the lookup, so nothing is listed and
    // the scan counts as not booked.
    if (!LoanLines::bookReturn(line, QDateTime(day, QTime(0, 0)), m_returner->currentText()))
        return LoanLines::ChangedMeanwhileText;
    // The row is read back from the view, so the list shows what was stored and not what was
    // typed. If the view yields no row, the return still counts as booked and just is not listed.
    Sql v;
    v.exec(QStringLiteral("SELECT SheBeiBianHao, ChuChangBianHao, SheBeiMingCheng, XingHaoGuiGe, LingYongRiQi, JieYongBuMen, "
                          "JieYongRen, GuiHuanRiQi, GuiHuanRen FROM v_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id"),
           {{QStringLiteral(":id"), line}});
    if (v.next()) {
        // A line already listed is refreshed in its row, for instance when its return was undone
        // elsewhere and it is scanned again. Without this search the same key would stand in two
        // rows.
        int row = -1;
        for (int r = 0; r < m_list->rowCount(); ++r)
            if (m_list->item(r, 0)->data(Qt::UserRole) == line)
                row = r;
        if (row < 0) {
            row = m_list->rowCount();
            m_list->insertRow(row);
        }
        for (int c = 0; c < listColumns().size(); ++c) {
            const QString field = listColumns().at(c).first;
            const bool isDate = field.endsWith(QLatin1String("RiQi"));
            // Empty or unreadable dates become an empty cell. The time of day is not shown.
            const QDate d = isDate ? sqlDate(v.value(c)) : QDate();
            auto *item = new QTableWidgetItem(isDate ? (d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString())
                                                     : v.value(c).toString());
            // setItem replaces the old item of a refreshed row together with its data, so the key
            // has to be set on the new item each time.
            if (c == 0)
                item->setData(Qt::UserRole, line);
            m_list->setItem(row, c, item);
        }
        // The latest return becomes the current row, which is the one deleteReturn works on.
        m_list->setCurrentCell(row, 0);
    }
    return QString();
}

// Takes back the return of the current row. The database goes first and the row is removed only
// after undoReturn succeeded, so a refusal or an error leaves the list as it was.
void TTaiZhang_ScanCodeForRuKu_Form::deleteReturn()
{
    // currentRow is -1 when no cell is current, so the menu entry then does nothing.
    const int row = m_list->currentRow();
    if (m_list->rowCount() == 0 || row < 0)
        return;
    if (!ConfirmBox(QStringLiteral("确定要删除当前入库记录吗？")))
        return;
    const QVariant line = m_list->item(row, 0)->data(Qt::UserRole);
    try {
        if (!LoanLines::undoReturn(line)) {
            // Another user returned it anew, changed or deleted it: the listed row stays as it is.
            ShowMessageForm(1, m_list->item(row, 0)->text() + QStringLiteral("：") + LoanLines::ChangedMeanwhileText);
            return;
        }
    } catch (const LoanLines::Refused &r) {
        ShowMessageForm(1, r.text());
        return;
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowMessageForm(1, QStringLiteral("删除出错！"));
        return;
    }
    m_list->removeRow(row);
}

// No factory is passed, because the constructor does the whole set-up and there is no separate
// init to call.
void RecordWindows::openScanIn()
{
    TTaiZhang_ScanCodeForRuKu_Form *w = nullptr;
    ShowMDIChild<TTaiZhang_ScanCodeForRuKu_Form>(w);
}
