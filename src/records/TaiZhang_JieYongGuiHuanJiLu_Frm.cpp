#include "records/TaiZhang_JieYongGuiHuanJiLu_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "equipment/LoanLines.h"
#include "records/Add_ChuRuKuJiLu_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TTaiZhang_JieYongGuiHuanJiLu_Form::TTaiZhang_JieYongGuiHuanJiLu_Form(QWidget *parent) : StockRegister(Kind::Borrow, parent)
{
    setObjectName(QStringLiteral("TTaiZhang_JieYongGuiHuanJiLu_Form"));
    setWindowTitle(QStringLiteral("仪器设备借用归还登记表"));
    auto *all = new QVBoxLayout(this);
    all->addWidget(buildToolbar());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RzPC_Main"));
    all->addWidget(m_tabs, 1);
    auto *detail = new QWidget(m_tabs);
    auto *dl = new QVBoxLayout(detail);
    auto *caption = new QLabel(QStringLiteral("仪器设备借用归还登记表"), detail);
    caption->setAlignment(Qt::AlignCenter);
    dl->addWidget(caption);
    auto *head = new QGridLayout;
    m_number = headerBox(QStringLiteral("DBEd_DengJiNum"), QStringLiteral("DengJiNum"));
    auto *date = new NullableDateEdit(detail);
    date->setObjectName(QStringLiteral("DBDE_DengJiRiQi"));
    m_binder->bind(date, QStringLiteral("DengJiRiQi"));
    date->setReadOnly(!mayChange());
    head->addWidget(new QLabel(QStringLiteral("登记编号")), 0, 0);
    head->addWidget(m_number, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("登记日期")), 0, 2);
    head->addWidget(date, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("工程编号")), 1, 0);
    head->addWidget(headerBox(QStringLiteral("DBEd_ProjectNum"), QStringLiteral("ProjectNum")), 1, 1);
    head->addWidget(new QLabel(QStringLiteral("工程名称")), 1, 2);
    head->addWidget(headerBox(QStringLiteral("DBEd_ProjectName"), QStringLiteral("ProjectName")), 1, 3);
    dl->addLayout(head);
    dl->addLayout(buildLineRow(detail), 1);
    auto *foot = new QGridLayout;
    foot->addWidget(new QLabel(QStringLiteral("第一责任人")), 0, 0);
    foot->addWidget(headerBox(QStringLiteral("DBEd_ZeRenRen"), QStringLiteral("ZeRenRen")), 0, 1);
    foot->addWidget(new QLabel(QStringLiteral("经手人")), 0, 2);
    foot->addWidget(headerBox(QStringLiteral("DBEd_JingShouRen"), QStringLiteral("JingShouRen")), 0, 3);
    foot->addWidget(new QLabel(QStringLiteral("部门负责人")), 0, 4);
    foot->addWidget(headerBox(QStringLiteral("DBEd_BuMenFuZeRen"), QStringLiteral("BuMenFuZeRen")), 0, 5);
    auto *memo = new QPlainTextEdit(detail);
    memo->setObjectName(QStringLiteral("DBM_BeiZhu"));
    memo->setMaximumHeight(60);
    memo->setReadOnly(!mayChange());
    m_binder->bind(memo, QStringLiteral("BeiZhu"));
    foot->addWidget(new QLabel(QStringLiteral("备注")), 1, 0);
    foot->addWidget(memo, 1, 1, 1, 5);
    dl->addLayout(foot);
    m_tabs->addTab(detail, QStringLiteral("详细信息"));
    m_listGrid = new DataGrid(m_tabs);
    m_listGrid->setObjectName(QStringLiteral("DBG_List"));
    m_listGrid->setDataSet(m_heads);
    m_listGrid->setReadOnly(!mayChange());
    m_tabs->addTab(m_listGrid, QStringLiteral("列表信息"));

    buildLinePopup(false, [this] { chooseForLine(); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { guard(this, [this] { addLine(); }); });
    connect(m_modifyLine, &QPushButton::clicked, this, [this] { guard(this, [this] { modifyLine(); }); });
    connect(m_deleteLine, &QPushButton::clicked, this, [this] { guard(this, [this] { deleteLine(); }); });
    connect(m_export, &QPushButton::clicked, this, [this] { guard(this, [this] { exportLines(); }); });
}

void TTaiZhang_JieYongGuiHuanJiLu_Form::init()
{
    openAll();
    const QList<QPair<QString, QString>> heads = {
        {QStringLiteral("ProjectNum"), QStringLiteral("工程编号")}, {QStringLiteral("ProjectName"), QStringLiteral("工程名称")},
        {QStringLiteral("DengJiNum"), QStringLiteral("登记编号")}, {QStringLiteral("DengJiRiQi"), QStringLiteral("登记日期")},
        {QStringLiteral("ZeRenRen"), QStringLiteral("第一责任人")}, {QStringLiteral("JingShouRen"), QStringLiteral("经手人")},
        {QStringLiteral("BuMenFuZeRen"), QStringLiteral("部门负责人")}};
    QStringList hf;
    for (const auto &c : heads) {
        hf << c.first;
        m_heads->setFieldCaption(c.first, c.second);
    }
    m_listGrid->setColumns(hf);
    const QList<QPair<QString, QString>> cols = {
        {QStringLiteral("TongYiBianHao"), QStringLiteral("设备编号")}, {QStringLiteral("SheBeiMingCheng"), QStringLiteral("设备名称")},
        {QStringLiteral("XingHaoGuiGe"), QStringLiteral("型号规格")}, {QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("末次校准时间")},
        {QStringLiteral("LingYongRiQi"), QStringLiteral("领用时间")}, {QStringLiteral("LingYongWeiZhi"), QStringLiteral("领用位置")},
        {QStringLiteral("GuiHuanRiQi"), QStringLiteral("返还时间")}, {QStringLiteral("GuiHuanWeiZhi"), QStringLiteral("返还位置")},
        {QStringLiteral("Cal_YiQiZhuangTai"), QStringLiteral("状态")}};
    QStringList fields;
    for (const auto &c : cols) {
        fields << c.first;
        m_lines->setFieldCaption(c.first, c.second);
    }
    m_lineGrid->setColumns(fields);
    for (const char *f : {"XiaCiJianDingRiQi", "LingYongRiQi", "GuiHuanRiQi"})
        m_lineGrid->model()->setDateFormat(QLatin1String(f), QStringLiteral("yyyy-MM-dd"));
    m_number->setFocus();
}

void TTaiZhang_JieYongGuiHuanJiLu_Form::addLine()
{
    if (!mayChange() || m_heads->isEmpty())
        return;
    const QVariant registration = ensureStored();
    if (!registration.isValid())
        return;
    ShowAddStockLine(registration, this);
    loadLines();
}

void TTaiZhang_JieYongGuiHuanJiLu_Form::modifyLine()
{
    if (!mayChange() || !m_lines->isOpen() || m_lines->isEmpty())
        return;
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    ShowModifyStockLine(line, this);
    loadLines();
    m_lines->locate(QStringLiteral("ChuRuKuJiLuID"), line);
}

void TTaiZhang_JieYongGuiHuanJiLu_Form::chooseForLine()
{
    if (!mayChange() || m_heads->isEmpty())
        return;
    if (m_lines->isEmpty()) {
        addLine();
        return;
    }
    const int key = ChooseEquipment(this);
    if (key == 0)
        return;
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    LoanLines::Line l;
    l.registration = m_lines->value(QStringLiteral("ChuRuKuDengJiID"));
    l.instrument = key;
    l.takeOut = m_lines->value(QStringLiteral("LingYongRiQi"));
    l.takeOutPlace = m_lines->value(QStringLiteral("LingYongWeiZhi"));
    l.returned = m_lines->value(QStringLiteral("GuiHuanRiQi"));
    l.returnPlace = m_lines->value(QStringLiteral("GuiHuanWeiZhi"));
    l.returner = m_lines->value(QStringLiteral("GuiHuanRen"));
    try {
        LoanLines::updateLine(line, l, CurrentZhangHao());
    } catch (const LoanLines::Refused &r) {
        ShowWarning(LoanLines::message(r.problem(), true));
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowSaveError();
    }
    loadLines();
    m_lines->locate(QStringLiteral("ChuRuKuJiLuID"), line);
}

void OpenBorrowRegister()
{
    TTaiZhang_JieYongGuiHuanJiLu_Form *w = nullptr;
    ShowMDIChild<TTaiZhang_JieYongGuiHuanJiLu_Form>(w, [] {
        auto *f = new TTaiZhang_JieYongGuiHuanJiLu_Form;
        try {
            f->init();
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
}
