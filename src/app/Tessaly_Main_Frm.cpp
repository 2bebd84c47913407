/*
 * Builds the application's main MDI window and drives it from start-up to exit. Two static tables
 * describe the menus, and the constructor turns them into actions and toolbar buttons that lead
 * through openItem to a built-in command or the Openers table. startUp connects the database; the
 * first show then starts a timer that runs the login, and a successful login sets the shared login
 * state before the menus are enabled again from it. Backup and restore run on a worker thread
 * behind a modal progress dialog, and a finished restore closes the window.
 */
#include "app/Tessaly_Main_Frm.h"
#include "admin/Login_Frm.h"
#include "app/Openers.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/DateRules.h"
#include "core/Utf8.h"
#include "data/ConnectionConfig.h"
#include "data/DbOperation.h"
#include "data/KeyNumbering.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "core/FileModes.h"
#include "core/LogFile.h"
#include "platform/HostInfo.h"
#include "platform/Prompt.h"
#include "platform/SafeFile.h"
#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <memory>

namespace {
// Set by the constructor and cleared by the destructor, so instance() returns null outside the
// window's lifetime.
TForm_Main *g_main = nullptr;

using Utf8::S;

// The built-in 800 x 476 background.
QPixmap builtInBackground()
{
    QPixmap pm(800, 476);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 476);
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0xb8, 0xd0, 0xee));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 40));
    // Starts 476 pixels left of the picture because each line climbs to the right at 45 degrees:
    // the one begun at x = -236 enters at the left edge halfway up. Starting at 0 would leave the
    // upper left corner without lines.
    for (int x = -476; x < 800; x += 24)
        p.drawLine(x, 476, x + 476, 0);
    return pm;
}
}

// The rows stand in menu bar order, and their names are the keys that itemTable rows refer to. A
// menu's privilege also gates its items: 备份数据 carries 404, but it sits under an AdminOnly menu, so
// holding 404 alone does not enable it.
const QList<TForm_Main::MenuDef> &TForm_Main::menuTable()
{
    static const QList<MenuDef> t = {
        {S("N_DengLu"), S("登录"), NoPrivilege},
        {S("N_JiChuXinXi"), S("基础信息"), 1},
        {S("N_YeWuTaiZhang"), S("业务台帐"), 2},
        {S("N_ZongHeChaXun"), S("综合查询"), 3},
        {S("N_ZhengShuGuanLi"), S("证书管理"), NoPrivilege},
        {S("N_BiaoZhunGuanLi"), S("标准管理"), NoPrivilege},
        {S("N_XiTongGuanLi"), S("系统管理"), AdminOnly},
        {S("N_BangZhu"), S("帮助"), NoPrivilege},
    };
    return t;
}

// The first field must name a row of menuTable, since buildMenus uses the menu it finds without a
// null check. The opener is either one of the names in builtInTarget or a key registered with
// Openers::add; otherwise the item stays disabled. Row order is the order within the menu. The
// toolbar caption is read just for the names in the toolbar list of buildMenus.
const QList<TForm_Main::MenuItem> &TForm_Main::itemTable()
{
    // menu, item, caption, privilege, group start, opener, toolbar caption
    static const QList<MenuItem> t = {
        {S("N_DengLu"), S("N_ReLogin"), S("重新登录"), NoPrivilege, false, S("ReLogin"), {}},
        {S("N_DengLu"), S("N_ChangePass"), S("更改密码"), ChangPassRule, false, S("ShowChangePassword"), {}},
        {S("N_DengLu"), S("N_Exit"), S("退出系统"), NoPrivilege, true, S("Exit"), {}},

        {S("N_JiChuXinXi"), S("N_SheBeiMingCheng"), S("仪器名称"), 101, false, S("TJiChu_SheBeiMingCheng_Form"), {}},
        {S("N_JiChuXinXi"), S("N_SheBeiZhuangTai"), S("仪器状态"), 102, false, S("TSheBeiZhuangTai_Form"), {}},
        {S("N_JiChuXinXi"), S("N_SheBeiDengJi"), S("仪器等级"), 103, false, S("TJiChu_SheBeiDengJi_Form"), {}},
        {S("N_JiChuXinXi"), S("N_SheBeiPinPai"), S("仪器品牌"), 104, false, S("TJiChu_SheBeiPinPai_Form"), {}},
        {S("N_JiChuXinXi"), S("N_SheBeiJingDu"), S("仪器精度"), 105, false, S("TJiChu_SheBeiJingDu_Form"), {}},
        {S("N_JiChuXinXi"), S("N_BaoYangFangShi"), S("保养类型"), NoPrivilege, false, S("TJiChu_BaoYangFangShi_Form"), {}},
        {S("N_JiChuXinXi"), S("N_JianDingYaoQiu"), S("检定要求"), NoPrivilege, false, S("TJiChu_JianDingYaoQiu_Form"), {}},
        {S("N_JiChuXinXi"), S("N_PeiShuDanWei"), S("管理部门"), 106, true, S("TJiChu_PeiShuDanWei_Form"), {}},
        {S("N_JiChuXinXi"), S("N_ShiYongBuMen"), S("使用部门"), 107, false, S("TShiYongBuMen_Form"), {}},
        {S("N_JiChuXinXi"), S("N_JianDingDanWei"), S("检定单位"), 108, false, S("TJianDingDanWei_Form"), {}},
        {S("N_JiChuXinXi"), S("N_ChangJia"), S("生产厂家"), 109, false, S("TJiChu_ChangJia_Form"), {}},
        {S("N_JiChuXinXi"), S("N_JieYongRen"), S("人员管理"), 110, true, S("TJiChu_JieYongRen_Form"), {}},
        {S("N_JiChuXinXi"), S("N_YiQiLeiBie"), S("仪器类别"), NoPrivilege, false, S("TYiQiLeiBie_Form"), {}},
        {S("N_JiChuXinXi"), S("N_FangZhiDiDian"), S("存放位置"), NoPrivilege, false, S("TFangZhiDiDian_Form"), {}},
        {S("N_JiChuXinXi"), S("N_JingXiaoShang"), S("销售单位"), NoPrivilege, false, S("TJiChu_JingXiaoShang_Form"), {}},
        {S("N_JiChuXinXi"), S("N_SuoYongWeiZhi"), S("使用位置"), NoPrivilege, false, S("TJiChu_SuoYongWeiZhi_Form"), {}},
        {S("N_JiChuXinXi"), S("N_WuZhiZhuangTai"), S("工具状态"), NoPrivilege, false, S("TWuZhiZhuangTai_Form"), {}},
        {S("N_JiChuXinXi"), S("N_WuZhiMingCheng"), S("工具名称"), NoPrivilege, false, S("TWuZhiMingCheng_Form"), {}},

        {S("N_YeWuTaiZhang"), S("N_YiQiSheBeiTaiZhang"), S("仪器设备台帐"), 201, false, S("OpenEquipmentRegister"), S("仪器台帐")},
        {S("N_YeWuTaiZhang"), S("N_ChuRuKuDengJi"), S("出入库登记表"), 204, false, S("OpenStockInOutRegister"), S("出入库登记")},
        {S("N_YeWuTaiZhang"), S("N_ScanCodeForRuKu"), S("扫描条码入库"), 210, false, S("TTaiZhang_ScanCodeForRuKu_Form"), S("扫描条码入库")},
        {S("N_YeWuTaiZhang"), S("N_FileManage"), S("文件管理"), 205, false, S("TSys_FileManage_Form"), S("文件管理")},
        {S("N_YeWuTaiZhang"), S("N_YiQiTiXing"), S("仪器提醒"), 206, true, S("OpenWakenCheck0"), S("仪器提醒")},
        {S("N_YeWuTaiZhang"), S("N_HeChaTiXing"), S("核查提醒"), 207, false, S("OpenWakenCheck1"), S("核查提醒")},
        {S("N_YeWuTaiZhang"), S("N_BaoYangTiXing"), S("保养提醒"), 208, false, S("OpenWakenCheck3"), S("保养提醒")},
        {S("N_YeWuTaiZhang"), S("N_BaoXiuJiLu"), S("仪器设备报修记录"), 209, false, S("TTaiZhang_BaoXiuJiLu_Form"), S("报修记录")},
        {S("N_YeWuTaiZhang"), S("N_JieYongGuiHuan"), S("仪器借用"), NoPrivilege, false, S("TTaiZhang_JieYongGuiHuanJiLu_Form"), {}},
        {S("N_YeWuTaiZhang"), S("N_GongJuTaiZhang"), S("工具台帐"), NoPrivilege, false, S("TForm_StandardGoodsCurtain"), {}},
        {S("N_YeWuTaiZhang"), S("N_JiaJuTaiZhang"), S("夹具台帐"), NoPrivilege, false, S("TTaiZhang_JiaJu_Form"), {}},

        {S("N_ZongHeChaXun"), S("N_YiQiSheBeiChaXun"), S("仪器设备查询"), 301, false, S("TYiQiSheBei_Query_Form"), S("仪器查询")},
        {S("N_ZongHeChaXun"), S("N_JianDingFeiYong"), S("检定费用汇总表"), 302, false, S("TBaoBiao_JianDingFeiYongHuiZong_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_WeiXiuFeiYong"), S("维修费用汇总表"), 303, false, S("TBaoBiao_WeiXiuFeiYongHuiZong_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_JianDingJiLu"), S("检定记录汇总台账"), 304, true, S("TBaoBiao_JianDingJiLuHuiZong_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_JieYongJiLv"), S("使用记录汇总台帐"), 305, false, S("TBaoBiao_JieYongJiLvHuiZong_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_WeiXiuJiLv"), S("维修记录汇总台帐"), 306, false, S("TBaoBiao_WeiXiuJiLvHuiZong_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_BaoYangJiLu"), S("保养记录汇总台帐"), 307, false, S("TBaoBiao_BaoYangJiLuHuiZong_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_GuDingZhiChan"), S("固定资产折旧台帐"), 308, true, S("TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_ShiYongFeiYong"), S("使用费用汇总表"), NoPrivilege, false, S("TBaoBiao_ShiYongFeiYongHuiZong_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_GongJuChaXun"), S("工具查询"), NoPrivilege, false, S("TBiaoZhunWuZhi_Query_Form"), {}},
        {S("N_ZongHeChaXun"), S("N_JiaJuChaXun"), S("夹具查询"), NoPrivilege, false, S("TQuery_JiaJu_Form"), {}},

        {S("N_ZhengShuGuanLi"), S("N_ZhengShu"), S("证书管理"), NoPrivilege, false, S("OpenCertificateRegister"), {}},
        {S("N_ZhengShuGuanLi"), S("N_ZhengShuTiXing"), S("证书提醒"), NoPrivilege, false, S("TSys_ZhengShuWakenCheck_Form"), {}},
        {S("N_BiaoZhunGuanLi"), S("N_BiaoZhun"), S("标准管理"), NoPrivilege, false, S("OpenStandardRegister"), {}},
        {S("N_BiaoZhunGuanLi"), S("N_BiaoZhunTiXing"), S("标准提醒"), NoPrivilege, false, S("TSys_BiaoZhunWakenCheck_Form"), {}},

        {S("N_XiTongGuanLi"), S("N_UserManager"), S("用户管理"), AdminOnly, false, S("ShowUserManager"), {}},
        {S("N_XiTongGuanLi"), S("N_Backup"), S("备份数据"), 404, true, S("BackupDatabase"), {}},
        {S("N_XiTongGuanLi"), S("N_Restore"), S("还原数据"), 405, false, S("RestoreDatabase"), {}},
        {S("N_XiTongGuanLi"), S("N_UIConfigure"), S("界面配置"), 403, true, S("ShowUIConfigure"), {}},
        {S("N_XiTongGuanLi"), S("N_ChangeBackground"), S("更换背景"), NoPrivilege, false, S("ChangeBackground"), {}},
        {S("N_XiTongGuanLi"), S("N_WakenConfig"), S("提醒配置"), 402, false, S("ShowWakenConfig"), {}},
        {S("N_XiTongGuanLi"), S("N_OperateLog"), S("操作日志"), NoPrivilege, false, S("TSys_OperateLog_Form"), {}},
        {S("N_XiTongGuanLi"), S("N_ConfigParam"), S("配置参数"), NoPrivilege, false, S("ShowConfigParam"), {}},

        {S("N_BangZhu"), S("N_About"), S("版本信息"), NoPrivilege, false, S("Tfrm_about"), {}},
    };
    return t;
}

TForm_Main *TForm_Main::instance() { return g_main; }

// The order matters: the labels need the MDI viewport, updateClock writes to a label made by
// buildStatusBar, and updateMenuStates looks up the actions made by buildMenus. No login or
// database work starts here.
TForm_Main::TForm_Main(QWidget *parent) : QMainWindow(parent)
{
    g_main = this;
    setObjectName(S("TForm_Main"));
    setWindowTitle(S("Tessaly"));
    setMinimumSize(1024, 600);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(S("MdiArea_Main"));
    setCentralWidget(m_mdi);
    SetMdiArea(m_mdi);

    // The labels are children of the viewport, where the MDI child windows live too, so they act
    // as a backdrop. The picture is lowered so that it does not cover the two text labels.
    QWidget *vp = m_mdi->viewport();
    m_image = new QLabel(vp);
    m_image->setObjectName(S("ImageMain"));
    m_image->setScaledContents(true);
    m_image->setPixmap(builtInBackground());
    m_image->lower();
    m_softName = new QLabel(S("Tessaly V6.5"), vp);
    m_softName->setObjectName(S("LabSoftName"));
    m_companyName = new QLabel(S("公司名称"), vp);
    m_companyName->setObjectName(S("LabCompanyName"));
    for (QLabel *l : {m_softName, m_companyName}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setStyleSheet(S("QLabel { color: #20334d; font-size: 26pt; font-weight: bold; background: transparent; }"));
        l->adjustSize();
    }
    // Hidden but still laid out: LayoutLogoLabels places the software name relative to this
    // label's position.
    m_companyName->hide();
    // The viewport can change size without the main window doing so, and eventFilter then lays out
    // the backdrop again.
    vp->installEventFilter(this);

    buildMenus();
    buildStatusBar();

    // Started by the first showEvent, not here. The short delay lets showEvent return first, so
    // the modal login runs from the event loop with the window already shown.
    m_loginTimer = new QTimer(this);
    m_loginTimer->setObjectName(S("Timer_Login"));
    m_loginTimer->setInterval(1);
    m_loginTimer->setSingleShot(true);
    connect(m_loginTimer, &QTimer::timeout, this, &TForm_Main::onLoginTimer);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(S("Timer_Main"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TForm_Main::updateClock);
    m_clockTimer->start();
    updateClock();
    // Nobody is logged in yet, so this leaves just the login menu on, with 重新登录 and 退出系统 usable in
    // it.
    updateMenuStates();
}

TForm_Main::~TForm_Main()
{
    // The area is about to be destroyed with this window, so the pointer handed out in the
    // constructor is withdrawn first.
    SetMdiArea(nullptr);
    // The check keeps a window that is no longer the registered one from clearing the pointer of
    // its successor.
    if (g_main == this)
        g_main = nullptr;
}

// Makes the menus first, then the items that go into them, then the toolbar, whose buttons are
// tied to the menu actions. Both actions and buttons are kept by item name for later lookup.
void TForm_Main::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(S("BarManager_Main"));
    for (const MenuDef &m : menuTable()) {
        QMenu *menu = bar->addMenu(m.caption);
        menu->setObjectName(m.name);
        menu->menuAction()->setObjectName(m.name);
        m_menus.insert(m.name, menu);
    }
    m_toolBar = addToolBar(S("工具栏"));
    m_toolBar->setObjectName(S("Bar_Tool"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    for (const MenuItem &item : itemTable()) {
        QMenu *menu = m_menus.value(item.menu);
        if (item.groupStart)
            menu->addSeparator();
        QAction *a = menu->addAction(item.caption);
        a->setObjectName(item.name);
        m_actions.insert(item.name, a);
        // The row is captured by value, so the handler holds its own copy of the target and does
        // not depend on the loop variable.
        connect(a, &QAction::triggered, this, [this, item] { guard(this, [&] { openItem(item); }); });
    }
    // The toolbar, in its own order, with separators between the groups.
    const QStringList order = {S("N_YiQiSheBeiTaiZhang"), S("N_YiQiSheBeiChaXun"), QString(),
                               S("N_ChuRuKuDengJi"), S("N_ScanCodeForRuKu"), QString(),
                               S("N_FileManage"), QString(),
                               S("N_YiQiTiXing"), S("N_HeChaTiXing"), S("N_BaoYangTiXing"), S("N_BaoXiuJiLu")};
    for (const QString &name : order) {
        // An empty name in the list stands for a separator.
        if (name.isEmpty()) {
            m_toolBar->addSeparator();
            continue;
        }
        // The result is dereferenced unchecked, so a name in the toolbar list must also be a row
        // of itemTable.
        const auto it = std::find_if(itemTable().begin(), itemTable().end(),
                                     [&](const MenuItem &i) { return i.name == name; });
        QAction *menuAction = m_actions.value(name);
        QAction *tb = m_toolBar->addAction(it->toolbar);
        // Drops the leading "N_": N_FileManage becomes BarBt_FileManage.
        tb->setObjectName(S("BarBt_") + name.mid(2));
        m_toolButtons.insert(name, tb);
        // The button triggers the menu action instead of opening the window itself, so both ways
        // in share one handler. A disabled menu action ignores the trigger.
        connect(tb, &QAction::triggered, menuAction, &QAction::trigger);
        connect(menuAction, &QAction::enabledChanged, tb, &QAction::setEnabled);
        // enabledChanged reports changes only, so the present state has to be copied once by hand.
        tb->setEnabled(menuAction->isEnabled());
    }
}

void TForm_Main::buildStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(S("StatusBar_Main"));
    m_operatorPanel = new QLabel(sb);
    m_operatorPanel->setObjectName(S("StatusPanel_Operator"));
    m_operatorPanel->setFixedWidth(150);
    m_clockPanel = new QLabel(sb);
    m_clockPanel->setObjectName(S("StatusPanel_Clock"));
    sb->addWidget(m_operatorPanel);
    // The stretch of 1 gives the clock the width left over by the fixed operator panel.
    sb->addWidget(m_clockPanel, 1);
}

void TForm_Main::updateClock()
{
    m_clockPanel->setText(clockText(QDateTime::currentDateTime()));
}

// The leading :: picks the free function of the same name. Without it this method would call
// itself without end; the same goes for HasPrivilege and NextId below.
QString TForm_Main::CurrentZhangHao() const { return ::CurrentZhangHao(); }

bool TForm_Main::HasPrivilege(int id) const { return ::HasPrivilege(id); }

int TForm_Main::NextId(const QString &column, const QString &table, const QString &whereColumn,
                       const QVariant &whereValue) const
{
    return ::NextId(column, table, whereColumn, whereValue);
}

// The targets openItem carries out itself, which therefore need no registered opener. Keep the two
// lists in step: a name handled there but missing here counts as not built.
static bool builtInTarget(const QString &t)
{
    return t == QLatin1String("ReLogin") || t == QLatin1String("Exit") || t == QLatin1String("ChangeBackground");
}

// Works out every menu and item afresh from the login state, so it has to be called after the
// account, m_loggedIn or m_changPass changes. An item needs its menu on, its target available and
// its privilege granted; the toolbar follows through enabledChanged.
void TForm_Main::updateMenuStates()
{
    const QString account = ::CurrentZhangHao();
    const bool logged = m_loggedIn && !account.isEmpty();
    // The named constants are special rules, and other values are privilege numbers passed to
    // HasPrivilege. NoPrivilege holds even without a login, while 更改密码 needs a login with
    // m_changPass false.
    auto allowed = [&](int privilege) {
        switch (privilege) {
        case NoPrivilege: return true;
        case AdminOnly: return logged && Accounts::isAdministrator(account);
        case ChangPassRule: return logged && !m_changPass;
        default: return logged && ::HasPrivilege(privilege);
        }
    };
    QHash<QString, bool> menuOn;
    for (const MenuDef &m : menuTable()) {
        // Menus other than the login menu need a login even when marked NoPrivilege, so 帮助 is off
        // until then. The login menu stays on, or nobody could log in again.
        const bool on = m.name == QLatin1String("N_DengLu") || (logged && allowed(m.privilege));
        menuOn.insert(m.name, on);
        m_menus.value(m.name)->menuAction()->setEnabled(on);
    }
    for (const MenuItem &item : itemTable()) {
        const bool built = builtInTarget(item.target) || Openers::has(item.target);
        bool on = menuOn.value(item.menu) && built && allowed(item.privilege);
        if (item.menu == QLatin1String("N_DengLu") && item.privilege == NoPrivilege)
            on = true;   // 重新登录 and 退出系统 work before any login
        m_actions.value(item.name)->setEnabled(on);
    }
}

// Runs the built-in commands here and hands other targets to the Openers table. The false that run
// returns for an unregistered name is not used, because updateMenuStates keeps such items
// disabled.
void TForm_Main::openItem(const MenuItem &item)
{
    if (item.target == QLatin1String("ReLogin")) {
        ShowLogin();
        return;
    }
    if (item.target == QLatin1String("Exit")) {
        close();
        return;
    }
    if (item.target == QLatin1String("ChangeBackground")) {
        ChangeBackground();
        return;
    }
    Openers::run(item.target, this);
}

// Returns true only once ConnectMain has succeeded. False means that no wizard is registered or
// that it was cancelled, and both callers then give up.
bool TForm_Main::offerWizard()
{
    // The set-up wizard is offered until a connection opens or it is cancelled; without one the
    // application ends.
    const Openers::Wizard wizard = Openers::wizard();
    if (!wizard)
        return false;
    // Finishing the wizard with OK is not enough: if the connection still fails, the reason is
    // shown when there is one and the wizard opens again.
    while (wizard(this)) {
        QString reason;
        if (ConnectMain(&reason))
            return true;
        if (!reason.isEmpty())
            SystemMessageBox(S("无法连接数据库！") + QLatin1Char('\n') + reason, S("Tessaly"));
    }
    return false;
}

// Returns whether a database is open. The log sink is set before the connection is tried, so that
// messages from opening and upgrading already reach the daily log.
bool TForm_Main::startUp()
{
    // What opening and upgrading the database has to say goes to the daily log.
    Db::setLogSink([](const QString &line) { WriteDailyLog(line); });
    // A read-only program folder that holds the register is used all the same, and the user told.
    const QString folderNotice = AppDirs::notice();
    if (!folderNotice.isEmpty())
        SystemMessageBox(folderNotice, S("提示"));
    // The settings and the log are for this user alone. A mode never stops the start, and a
    // note the log cannot take is dropped without a box.
    for (const QString &note : FileModes::tightenAppFiles())
        LogFile::appendToday(note);
    bool connected = false;
    QString reason;
    // An exception counts as a failed connection and goes on to the message and the wizard below.
    // The flag is reset because the throw may come after ConnectMain has already returned true.
    try {
        connected = ConnectMain(&reason);
        if (connected)
            RefreshUIConfigure();
    } catch (const std::exception &) {
        connected = false;
    }
    if (connected)
        return true;
    try {
        WriteDailyLog(S("无法连接数据库！"));
    } catch (const SilentAbort &) {
        // the log has shown its own box; the connection failure is still told and handled
    }
    SystemMessageBox(reason.isEmpty() ? S("无法连接数据库！") : S("无法连接数据库！") + QLatin1Char('\n') + reason,
                     S("Tessaly"));
    return offerWizard();
}

void TForm_Main::RefreshUIConfigure()
{
    // The stored names and picture are not shown on the main window; the built-in ones stay.
}

// Stretches the picture over the viewport and centres the names. The company label is sized and
// moved first because the software name hangs 100 pixels below its top. With a viewport 600 high
// and a company label 40 high, the label goes to y = (600 - 40) / 2 - 50 = 230 and the software
// name to 330.
void TForm_Main::LayoutLogoLabels()
{
    const QSize area = m_mdi->viewport()->size();
    m_image->setGeometry(QRect(QPoint(0, 0), area));
    m_softName->adjustSize();
    m_companyName->adjustSize();
    m_companyName->move((area.width() - m_companyName->width()) / 2, (area.height() - m_companyName->height()) / 2 - 50);
    m_softName->move((area.width() - m_softName->width()) / 2, m_companyName->y() + 100);
}

void TForm_Main::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Later shows, such as after hiding the window, must not start the login again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    LayoutLogoLabels();
    YiQiTaiZhangOpen = false;
    GongJuTaiZhangOpen = false;
    m_loginTimer->start();
}

void TForm_Main::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    LayoutLogoLabels();
}

// Only reacts to the resize and passes the event on through the base class, so the viewport still
// handles it.
bool TForm_Main::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_mdi->viewport() && e->type() == QEvent::Resize)
        LayoutLogoLabels();
    return QMainWindow::eventFilter(o, e);
}

// Two checks can keep the window open: the exit question, asked while m_confirmExit is set, and a
// child that refuses to close. Clearing m_confirmExit skips the question but not the second check.
void TForm_Main::closeEvent(QCloseEvent *e)
{
    if (m_confirmExit && !ConfirmBox(S("确认退出系统？"))) {
        e->ignore();
        return;
    }
    // A child that stays open keeps the application open with it.
    if (!closeChildWindows()) {
        e->ignore();
        return;
    }
    e->accept();
}

// Stops at the first child that refuses and returns false; those closed before it stay closed.
// With no children open the result is true.
bool TForm_Main::closeChildWindows()
{
    // Guarded pointers: closing one child may free another.
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        subs.append(sub);
    for (const QPointer<QMdiSubWindow> &sub : subs)
        if (sub && !sub->close())
            return false;
    return true;
}

// The first login, run once after the window appears. On failure m_confirmExit is cleared before
// close(), so no exit question follows, and firstLoginDone goes out before the window closes.
void TForm_Main::onLoginTimer()
{
    m_loginTimer->stop();
    // Starts as false, so a login that is cut short before the assignment counts as failed.
    bool ok = false;
    guard(this, [&] { ok = ShowLogin(); });
    if (!ok) {
        m_confirmExit = false;
        emit firstLoginDone(false);
        close();
        return;
    }
    emit firstLoginDone(true);
    guard(this, [&] { runReminderChain(); });
}

// Serves both the first login and 重新登录. Cancelling the dialog returns false before any login state
// is touched, so after a cancelled 重新登录 the earlier user stays logged in.
bool TForm_Main::ShowLogin()
{
    // While the account list cannot be read the set-up wizard is offered; once it has connected
    // the login comes back on that database.
    auto dlg = std::make_unique<TLogin_Form>(this);
    while (!dlg->listOpened()) {
        // The dialog that could not read its list is freed before the wizard runs, and a fresh one
        // is made once a connection is open.
        dlg.reset();
        WriteDailyLog(S("无法连接数据库！"));
        SystemMessageBox(S("无法连接数据库！"), S("Tessaly"));
        if (!offerWizard()) {
            m_confirmExit = false;
            // Queued rather than called directly, so the window closes after this method and its
            // callers have returned to the event loop.
            QTimer::singleShot(0, this, &QWidget::close);
            return false;
        }
        dlg = std::make_unique<TLogin_Form>(this);
    }
    if (Prompt::current()->execDialog(dlg.get()) != QDialog::Accepted)
        return false;

    SetCurrentZhangHao(dlg->account());
    m_operatorPanel->setText(S("操作员：") + dlg->account());
    const QStringList ips = GetLocalIPList();
    // The address is the first in the list of local ones, or an empty string when there is none.
    CurCaoZuoYuan = TCaoZuoYuanInfo{dlg->userId(), dlg->storedAccount(), 0, ips.isEmpty() ? QString() : ips.first(),
                                    GetAdapterMAC()};
    m_loggedIn = true;
    m_changPass = dlg->changPass();
    // Has to follow the account, m_loggedIn and m_changPass, since the menu rules read all three.
    updateMenuStates();
    AllowEdit = true;
    m_confirmExit = true;
    return true;
}

// Called after the first login only; 重新登录 does not start the reminders again.
void TForm_Main::runReminderChain()
{
    // Calibration, interim check, accessory calibration, maintenance: the first kind that finds
    // due instruments opens the reminder list; the rest are skipped.
    Openers::run(S("ReminderChain"), this);
}

// Stores the picture in the database first, then writes a copy under temppic and shows that copy.
// If writing the copy throws, the database row has already been changed.
void TForm_Main::ChangeBackground()
{
    const QString path = Prompt::current()->openFileName(
        S("浏览"), QString(),
        S("所有支持 文件 (*.bmp *.jpg *.gif);;BMP 文件 (*.bmp);;JPG 文件 (*.jpg);;GIF 文件 (*.gif)"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    const QByteArray bytes = f.readAll();
    const QString name = SafeFile::safeName(QFileInfo(path).fileName());

    // MIN gives null on an empty table, which leads to an insert. Otherwise the row with the
    // lowest ID is updated, so repeated changes reuse one row instead of adding more.
    const QVariant id = Sql::scalar(S("SELECT MIN(ID) FROM S_UIConfigure"));
    if (id.isNull() || !id.isValid())
        Sql::execute(S("INSERT INTO S_UIConfigure (BackgroundPicture, FileName) VALUES (:pic, :name)"),
                     {{S(":pic"), bytes}, {S(":name"), name}});
    else
        Sql::execute(S("UPDATE S_UIConfigure SET BackgroundPicture = :pic, FileName = :name WHERE ID = :id"),
                     {{S(":pic"), bytes}, {S(":name"), name}, {S(":id"), id}});

    if (name.isEmpty() || bytes.isEmpty())
        return;
    const QString dir = ForceAppSubDir(S("temppic"));
    if (dir.isEmpty())
        return;
    // Joined without a separator, so the folder string has to end in one.
    const QString target = dir + name;
    if (!SafeFile::writeNoExec(target, bytes))
        throw std::runtime_error(("cannot write " + target).toStdString());
    QPixmap pm;
    // A file that Qt cannot decode as a picture leaves the present background in place.
    if (pm.load(target))
        m_image->setPixmap(pm);
    m_image->update();
}

// ---- backup and restore

namespace {
// The progress dialog comes up only for work that takes longer than this.
constexpr int ShowProgressAfterMs = 500;

using Operation = std::function<DbOperation::Result(const DbOperation::Progress &)>;

// Runs the operation on a thread of its own while a modal progress dialog with 取消 shows how
// far it is: the windows keep painting, and nothing else is started meanwhile.
DbOperation::Result runWithProgress(QWidget *parent, const QString &label, const Operation &work)
{
    // Shared by the worker, which reports progress, and the timers and dialog on this thread,
    // hence atomic. They live in this stack frame and are captured by reference, so the function
    // must not return before the worker has ended.
    std::atomic<qint64> done{0}, total{0};
    std::atomic<bool> cancel{false};
    const DbOperation::Progress progress = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        // False asks the operation to stop. It is a request only: the operation notices at its
        // next progress call, and the result is whatever it then returns.
        return !cancel.load();
    };
    // Not atomic: the worker writes it, and this thread reads it only after wait().
    DbOperation::Result result;
    QThread *thread = QThread::create([&] {
        // An exception leaving the thread function would end the program, so it becomes a Failed
        // result carrying the exception's text.
        try {
            result = work(progress);
        } catch (const std::exception &e) {
            result = {DbOperation::Status::Failed, {}, {}, QString::fromLocal8Bit(e.what())};
        }
    });

    QProgressDialog dlg(label, S("取消"), 0, 0, parent);
    dlg.setObjectName(S("ProgressDialog_Backup"));
    dlg.setWindowTitle(S("Tessaly"));
    dlg.setWindowModality(Qt::ApplicationModal);
    // Keeps the dialog's own timing from showing it, so the timer below alone decides.
    dlg.setMinimumDuration(INT_MAX);   // shown by the timer below
    // With these left on, reaching the maximum would reset and hide the dialog while the worker
    // might still be running.
    dlg.setAutoClose(false);
    dlg.setAutoReset(false);
    QObject::connect(&dlg, &QProgressDialog::canceled, &dlg, [&] {
        cancel = true;
        // The dialog hid itself; it stays up until the worker has stopped.
        dlg.setLabelText(S("正在取消……"));
        dlg.setRange(0, 0);
        dlg.show();
    });
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dlg, [&] {
        // Work that ends within the delay never brings up the dialog.
        if (thread->isRunning())
            dlg.show();
    });
    QTimer tick;
    tick.setInterval(100);
    // Widgets may be touched only on this thread, so the bar polls the counters instead of being
    // set by the worker.
    QObject::connect(&tick, &QTimer::timeout, &dlg, [&] {
        const qint64 t = total, d = done;
        // A range of 0 to 0 shows a busy bar, used while cancelling and while the total is
        // unknown. The test also keeps a zero total out of the division below.
        if (cancel || t <= 0) {
            dlg.setRange(0, 0);
        } else {
            dlg.setRange(0, 1000);
            // Scales 64-bit counts to thousandths, because the dialog takes an int: 3,000,000,000
            // of 4,000,000,000 gives 750. qMin holds the bar at 1000 if the done count runs past
            // the total.
            dlg.setValue(int(qMin(d, t) * 1000 / t));
        }
    });

    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);   // queued: lands in loop.exec()
    thread->start();
    show.start(ShowProgressAfterMs);
    tick.start();
    loop.exec();
    // finished is emitted just before the thread really ends, and deleting a QThread that still
    // runs is fatal. The wait also makes the worker's result visible here.
    thread->wait();
    delete thread;
    return result;
}

// Keeps a failed log entry from cutting short the caller, which still has a failure to show.
// Exceptions other than SilentAbort pass through.
void logQuietly(const QString &text)
{
    try {
        WriteDailyLog(text);
    } catch (const SilentAbort &) {
        // the log has shown its own box
    }
}

QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

// A failure told: the headline, our words and the tool's own text in the box; the headline and
// everything known in the daily log.
void tellFailure(const QString &headline, const DbOperation::Result &r)
{
    logQuietly(withDetail(headline, r.log));
    // Nested so that headline, message and detail each start a new line, and an empty part adds no
    // blank one.
    ShowError(withDetail(withDetail(headline, r.message), r.detail));
}

// The folder Backup/ in the base folder, for its owner alone (a backup holds the whole register,
// the password hashes among it); empty when it cannot be made, and the dialog starts where the
// system puts it.
QString backupFolder() { return AppDirs::privateSub(S("Backup")); }

QString backupFilter() { return S("*.bak"); }

// Asks for the file a backup goes to, proposing stem + the date and time; a name typed without
// an extension gets ".bak". Empty when cancelled.
QString chooseBackupTarget(const QString &stem)
{
    // In the pattern MM is the month and mm the minute. The seconds keep two proposals made in the
    // same minute apart.
    const QString name = stem + QDateTime::currentDateTime().toString(S("yyyy年MM月dd日 HH时mm分ss秒")) + S(".bak");
    const QString folder = backupFolder();
    QString path = Prompt::current()->saveFileName(S("备份数据"), folder.isEmpty() ? name : folder + name, backupFilter());
    // A cancelled dialog and a name that already has an extension are returned as they are:
    // "data.v2" stays, while "data" becomes "data.bak".
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    path += S(".bak");
    // The dialog saw the name without ".bak", so a file of the final name has to be asked about
    // here. Answering No counts as a cancel.
    if (QFileInfo::exists(path) && !AskYesNo(S("文件“%1”已存在，是否替换？").arg(QFileInfo(path).fileName())))
        return {};
    return path;
}

// Makes a backup into path with its progress; tells a failure. True when it was made.
bool makeBackup(QWidget *parent, const ConnectionSpec &spec, const QString &path)
{
    // The lambda may hold spec and path by reference because runWithProgress returns only after
    // the worker has ended.
    const DbOperation::Result r = runWithProgress(parent, S("正在备份数据库，请稍候……"), [&](const DbOperation::Progress &p) {
        return DbOperation::backup(spec, path, p);
    });
    // Only Failed gets a box here. Other results without success just return false, which callers
    // take as a signal to stop.
    if (r.status == DbOperation::Status::Failed)
        tellFailure(S("数据库备份失败！"), r);
    return r.ok();
}
}

void TForm_Main::BackupDatabase()
{
    const QString path = chooseBackupTarget(S("Ver6.5日常备份_"));
    if (path.isEmpty())
        return;
    if (makeBackup(this, DbOperation::specOf(Db::main()), path))
        ShowInfo(S("数据库备份成功！"));
}

// Nothing is restored until the user has agreed, all child windows have closed and a safety backup
// has been made. Cancelling a dialog or failing the backup ends the method before the restore
// starts.
void TForm_Main::RestoreDatabase()
{
    if (!AskYesNo(S("是否确定真的要还原数据库吗？")))
        return;
    // An open window would write its rows (a save question answered Yes) into the restored
    // database: they close first, their saves landing in the safety backup; one that stays
    // open stops the restore.
    if (!closeChildWindows())
        return;
    ShowInfo(S("即将进行数据库备份！"));
    const QString safety = chooseBackupTarget(S("Ver6.5还原数据前备份_"));
    if (safety.isEmpty())
        return;
    // Taken once on this thread, so the safety backup and the restore work on the same database
    // and the worker needs just this description.
    const ConnectionSpec spec = DbOperation::specOf(Db::main());
    if (!makeBackup(this, spec, safety))
        return;
    const QString file = Prompt::current()->openFileName(S("还原数据"), backupFolder(), backupFilter());
    if (file.isEmpty())
        return;
    const DbOperation::Result r = runWithProgress(this, S("正在还原数据库，请稍候……"), [&](const DbOperation::Progress &p) {
        return DbOperation::restore(spec, file, p);
    });
    switch (r.status) {
    case DbOperation::Status::Done:
        // The windows and the login belong to the old database: the program ends, asking nothing.
        ShowInfo(S("数据库还原成功！程序将退出，请重新启动。"));
        // Cleared before close() so that closeEvent does not ask whether to exit.
        m_confirmExit = false;
        close();
        return;
    case DbOperation::Status::Cancelled:
        return;
    case DbOperation::Status::Refused:
        ShowWarning(withDetail(r.message, r.detail));
        return;
    case DbOperation::Status::Failed:
        tellFailure(S("数据库还原失败，数据库未作改动！"), r);
        return;
    }
}
