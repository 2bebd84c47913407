/*
 * Builds the borrow and return register on the shared StockRegister frame: the tables below supply
 * captions and field names, and the constructor wires the line buttons through guard. Adding and
 * modifying go through dialogs that receive a key, after which the lines are loaded again.
 * Choosing an instrument works differently, putting the instrument into the line dataset of this
 * window. These actions share m_heads and m_lines and begin with mayChange, so a refused user
 * causes no write.
 */
#include "records/TaiZhang_JieYongGuiHuanJiLu_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DbError.h"
#include "data/DataSet.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "equipment/LoanLines.h"
#include "records/Add_ChuRuKuJiLu_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using RecordPage::Editor;
const QVector<RecordPage::Group> Head = {
    {"GroupBox_Head",
     {{{"登记编号", "DengJiNum"}, {"登记日期", "DengJiRiQi", Editor::Date}},
      {{"工程编号", "ProjectNum"}, {"工程名称", "ProjectName"}}}}};
const QVector<RecordPage::Group> Foot = {
    {"GroupBox_Foot",
     {{{"第一责任人", "ZeRenRen"}, {"经手人", "JingShouRen"}},
      {{"部门负责人", "BuMenFuZeRen"}},
      {{"备注", "BeiZhu", Editor::Memo, 3}}}}};
const QList<QPair<const char *, const char *>> ListColumns = {
    {"ProjectNum", "工程编号"}, {"ProjectName", "工程名称"}, {"DengJiNum", "登记编号"}, {"DengJiRiQi", "登记日期"},
    {"ZeRenRen", "第一责任人"}, {"JingShouRen", "经手人"},   {"BuMenFuZeRen", "部门负责人"}};
const QList<QPair<const char *, const char *>> LineColumns = {
    {"TongYiBianHao", "设备编号"},   {"SheBeiMingCheng", "设备名称"}, {"XingHaoGuiGe", "型号规格"},
    {"XiaCiJianDingRiQi", "末次校准时间"}, {"LingYongRiQi", "领用时间"}, {"LingYongWeiZhi", "领用位置"},
    {"GuiHuanRiQi", "返还时间"},     {"GuiHuanWeiZhi", "返还位置"},   {"Cal_YiQiZhuangTai", "状态"}};
}

// Buttons and popup are connected after buildFrame, because the frame has to create them first.
TTaiZhang_JieYongGuiHuanJiLu_Form::TTaiZhang_JieYongGuiHuanJiLu_Form(QWidget *parent) : StockRegister(Kind::Borrow, parent)
{
    Frame frame;
    frame.className = QStringLiteral("TTaiZhang_JieYongGuiHuanJiLu_Form");
    frame.caption = QStringLiteral("仪器设备借用归还登记表");
    frame.list = ListColumns;
    frame.lines = LineColumns;
    frame.head = Head;
    frame.foot = Foot;
    buildFrame(frame);

    buildLinePopup(false, [this] { chooseForLine(); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { guard(this, [this] { addLine(); }); });
    connect(m_modifyLine, &QPushButton::clicked, this, [this] { guard(this, [this] { modifyLine(); }); });
    connect(m_deleteLine, &QPushButton::clicked, this, [this] { guard(this, [this] { deleteLine(); }); });
    connect(m_export, &QPushButton::clicked, this, [this] { guard(this, [this] { exportLines(); }); });
}

void TTaiZhang_JieYongGuiHuanJiLu_Form::init()
{
    openAll();
    m_number->setFocus();
    m_addFocus = m_number;
}

// The order of the tests matters: permission first, then a registration to add to, and postLine
// last because it may write a line still being edited.
void TTaiZhang_JieYongGuiHuanJiLu_Form::addLine()
{
    if (!mayChange() || m_heads->isEmpty() || !postLine())
        return;
    // The new line needs the key of a stored registration. An invalid key means storing did not
    // succeed, and no dialog opens.
    const QVariant registration = ensureStored();
    if (!registration.isValid())
        return;
    // Refused because another user deleted the registration: the window shows what is left.
    if (ShowAddStockLine(registration, this))
        loadLines();
    else
        reread(registration);
}

void TTaiZhang_JieYongGuiHuanJiLu_Form::modifyLine()
{
    if (!mayChange() || !m_lines->isOpen() || m_lines->isEmpty() || !postLine())
        return;
    // The key is taken before the dialog because loadLines replaces the rows; locate then uses it
    // to return to the same line.
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    ShowModifyStockLine(line, this);
    loadLines();
    m_lines->locate(QStringLiteral("ChuRuKuJiLuID"), line);
}

void TTaiZhang_JieYongGuiHuanJiLu_Form::chooseForLine()
{
    if (!mayChange() || m_heads->isEmpty())
        return;
    // A registration without lines gets a new one, which needs the registration stored first.
    if (m_lines->isEmpty() && !ensureStored().isValid())
        return;
    // SilentAbort is caught ahead of the general handler and passed on, so it produces neither the
    // log entry nor the warning below.
    try {
        const int key = ChooseEquipment(this);
        if (key == 0)
            return;
        // Appended only after a choice was made: a cancelled chooser (key 0) leaves no blank line
        // behind. With lines present, the current one gets the instrument.
        if (m_lines->isEmpty())
            m_lines->append();
        setLineInstrument(key);
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowWarning(QStringLiteral("选择出错！"));
        return;
    }
    m_lineGrid->view()->setFocus();
}

void RecordWindows::openBorrowRegister()
{
    TTaiZhang_JieYongGuiHuanJiLu_Form *w = nullptr;
    ShowMDIChild<TTaiZhang_JieYongGuiHuanJiLu_Form>(w, [] {
        auto *f = new TTaiZhang_JieYongGuiHuanJiLu_Form;
        // The form has no parent yet, so if init throws it must be deleted here or it would leak;
        // the exception still reaches the caller.
        try {
            f->init();
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
}
