#include "app/Openers.h"
#include "admin/ABOUT_Frm.h"
#include "admin/Sys_ChangePass_Frm.h"
#include "admin/Sys_OperateLog_Frm.h"
#include "admin/Sys_UIConfigure_Frm.h"
#include "admin/Sys_UserManager_Frm.h"
#include "app/Tessaly_Main_Frm.h"
#include "basicdata/FangZhiDiDian_Frm.h"
#include "certificates/Sys_ZhengShuWakenCheck_Frm.h"
#include "certificates/TaiZhang_ZhengShuManage_Frm.h"
#include "basicdata/JiChu_BaoYangFangShi_Frm.h"
#include "basicdata/JiChu_ChangJia_Frm.h"
#include "basicdata/JiChu_JianDingYaoQiu_Frm.h"
#include "basicdata/JiChu_JieYongRen_Frm.h"
#include "basicdata/JiChu_JingXiaoShang_Frm.h"
#include "basicdata/JiChu_SheBeiMingCheng_Frm.h"
#include "basicdata/JiChu_PeiShuDanWei_Frm.h"
#include "basicdata/JiChu_SheBeiDengJi_Frm.h"
#include "basicdata/JiChu_SheBeiJingDu_Frm.h"
#include "basicdata/JiChu_SheBeiPinPai_Frm.h"
#include "basicdata/JiChu_SuoYongWeiZhi_Frm.h"
#include "basicdata/JianDingDanWei_Frm.h"
#include "basicdata/SheBeiZhuangTai_Frm.h"
#include "basicdata/ShiYongBuMen_Frm.h"
#include "basicdata/WuZhiMingCheng_Frm.h"
#include "basicdata/WuZhiZhuangTai_Frm.h"
#include "basicdata/YiQiLeiBie_Frm.h"
#include "common/Sys_Functions.h"
#include "common/WindowOpeners.h"
#include "config/FrmConfigParam.h"
#include "config/Sys_Config_Frm.h"
#include "documents/Sys_FileManage_Frm.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "equipment/YiQiSheBei_Query_Frm.h"
#include "records/TaiZhang_BaoXiuJiLu_Frm.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include "records/TaiZhang_JieYongGuiHuanJiLu_Frm.h"
#include "records/TaiZhang_ScanCodeForRuKu_Frm.h"
#include "reminders/Sys_WakenCheck_Frm.h"
#include "reports/BaoBiao_BaoYangJiLuHuiZong_Frm.h"
#include "reports/BaoBiao_GuDingZhiChanZheJiuTaiZhang_Frm.h"
#include "reports/BaoBiao_JianDingFeiYongHuiZong_Frm.h"
#include "reports/BaoBiao_JianDingJiLuHuiZong_Frm.h"
#include "reports/BaoBiao_JieYongJiLvHuiZong_Frm.h"
#include "reports/BaoBiao_ShiYongFeiYongHuiZong_Frm.h"
#include "reports/BaoBiao_WeiXiuFeiYongHuiZong_Frm.h"
#include "reports/BaoBiao_WeiXiuJiLvHuiZong_Frm.h"
#include "reminders/Sys_WakenConfig_Frm.h"
#include "reminders/WakenChain.h"
#include "standards/Sys_BiaoZhunWakenCheck_Frm.h"
#include "standards/TaiZhang_BiaoZhunManage_Frm.h"
#include "tools/BiaoZhunWuZhi_Query_Frm.h"
#include "tools/Unit_Form_StandardGoodsCurtain.h"
#include <QMdiSubWindow>
#include <QHash>

namespace Openers {

// A local static is built on first use, so add works even from the initialisation of another
// global.
static QHash<QString, Opener> &table()
{
    static QHash<QString, Opener> t;
    return t;
}

// A second add for the same name replaces the earlier opener.
void add(const QString &target, Opener open) { table().insert(target, std::move(open)); }
bool has(const QString &target) { return table().contains(target); }

// Returns true once an opener was called, whatever came of it; a cancelled dialog counts too. The
// lookup is exact, case included. The opener is called in place through the iterator, so it must
// not add to the table while it runs.
bool run(const QString &target, TForm_Main *main)
{
    auto it = table().constFind(target);
    if (it == table().constEnd())
        return false;
    (*it)(main);
    return true;
}

// Empty until setWizard is called, and registerAll does not call it. wizard() hands out a copy
// that has to be tested before use, as calling an empty std::function throws.
static Wizard g_wizard;
void setWizard(Wizard w) { g_wizard = std::move(w); }
Wizard wizard() { return g_wizard; }

// A dictionary editor: one window per class, shown maximised; a second request brings it to the front.
template <class T> static void addDictEditor(const QString &target)
{
    // T is fixed at compile time, so each registration gets its own lambda without captures. w is
    // used only after ShowMDIChild has returned true.
    add(target, [](TForm_Main *) {
        T *w = nullptr;
        if (ShowMDIChild<T>(w))
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                sub->showMaximized();
    });
}

void registerAll()
{
    addDictEditor<TYiQiLeiBie_Form>(QStringLiteral("TYiQiLeiBie_Form"));
    addDictEditor<TJianDingDanWei_Form>(QStringLiteral("TJianDingDanWei_Form"));
    addDictEditor<TShiYongBuMen_Form>(QStringLiteral("TShiYongBuMen_Form"));
    addDictEditor<TSheBeiZhuangTai_Form>(QStringLiteral("TSheBeiZhuangTai_Form"));
    addDictEditor<TWuZhiZhuangTai_Form>(QStringLiteral("TWuZhiZhuangTai_Form"));
    addDictEditor<TWuZhiMingCheng_Form>(QStringLiteral("TWuZhiMingCheng_Form"));
    addDictEditor<TFangZhiDiDian_Form>(QStringLiteral("TFangZhiDiDian_Form"));
    addDictEditor<TJiChu_JieYongRen_Form>(QStringLiteral("TJiChu_JieYongRen_Form"));
    addDictEditor<TJiChu_SuoYongWeiZhi_Form>(QStringLiteral("TJiChu_SuoYongWeiZhi_Form"));
    addDictEditor<TJiChu_SheBeiPinPai_Form>(QStringLiteral("TJiChu_SheBeiPinPai_Form"));
    addDictEditor<TJiChu_SheBeiDengJi_Form>(QStringLiteral("TJiChu_SheBeiDengJi_Form"));
    addDictEditor<TJiChu_SheBeiJingDu_Form>(QStringLiteral("TJiChu_SheBeiJingDu_Form"));
    addDictEditor<TJiChu_PeiShuDanWei_Form>(QStringLiteral("TJiChu_PeiShuDanWei_Form"));
    addDictEditor<TJiChu_BaoYangFangShi_Form>(QStringLiteral("TJiChu_BaoYangFangShi_Form"));
    addDictEditor<TJiChu_JianDingYaoQiu_Form>(QStringLiteral("TJiChu_JianDingYaoQiu_Form"));
    addDictEditor<TJiChu_ChangJia_Form>(QStringLiteral("TJiChu_ChangJia_Form"));
    addDictEditor<TJiChu_JingXiaoShang_Form>(QStringLiteral("TJiChu_JingXiaoShang_Form"));
    addDictEditor<TJiChu_SheBeiMingCheng_Form>(QStringLiteral("TJiChu_SheBeiMingCheng_Form"));
    add(QStringLiteral("ShowUIConfigure"), [](TForm_Main *m) {
        if (ShowUIConfigure(m)) {
            m->RefreshUIConfigure();
            m->LayoutLogoLabels();
        }
    });
    add(QStringLiteral("ShowUserManager"), [](TForm_Main *m) { ShowUserManager(m); });
    add(QStringLiteral("ShowChangePassword"), [](TForm_Main *m) { ShowChangePassword(m); });
    add(QStringLiteral("Tfrm_about"), [](TForm_Main *m) { ShowAbout(m); });
    add(QStringLiteral("BackupDatabase"), [](TForm_Main *m) { m->BackupDatabase(); });
    add(QStringLiteral("RestoreDatabase"), [](TForm_Main *m) { m->RestoreDatabase(); });
    // The windows that open one another, by name: the registers, their queries.
    WindowOpeners::add(QStringLiteral("OpenEquipmentRegister"), [](const TParaPack &pack) { OpenEquipmentRegister(pack); });
    WindowOpeners::add(QStringLiteral("OpenStandardRegister"), [](const TParaPack &pack) { OpenStandardRegister(pack); });
    WindowOpeners::add(QStringLiteral("OpenCertificateRegister"), [](const TParaPack &pack) { OpenCertificateRegister(pack); });
    WindowOpeners::add(QStringLiteral("OpenInstrumentQuery"), [](const TParaPack &) { EquipmentWindows::openInstrumentQuery(); });
    WindowOpeners::add(QStringLiteral("TForm_StandardGoodsCurtain"), [](const TParaPack &) { ToolWindows::openRegister(ToolQueries::Tools); });
    WindowOpeners::add(QStringLiteral("TTaiZhang_JiaJu_Form"), [](const TParaPack &) { ToolWindows::openRegister(ToolQueries::Fixtures); });
    WindowOpeners::add(QStringLiteral("TBiaoZhunWuZhi_Query_Form"), [](const TParaPack &) { ToolWindows::openQuery(ToolQueries::Tools); });
    WindowOpeners::add(QStringLiteral("TQuery_JiaJu_Form"), [](const TParaPack &) { ToolWindows::openQuery(ToolQueries::Fixtures); });
    WindowOpeners::add(QStringLiteral("TSys_FileManage_Form"), [](const TParaPack &) { DocumentWindows::openDocumentStore(); });
    // The menu's items of these: the registers with no record to position on.
    for (const char *target : {"OpenEquipmentRegister", "OpenStandardRegister", "OpenCertificateRegister", "TForm_StandardGoodsCurtain", "TTaiZhang_JiaJu_Form",
                               "TBiaoZhunWuZhi_Query_Form", "TQuery_JiaJu_Form", "TSys_FileManage_Form"}) {
        const QString name = QString::fromLatin1(target);
        add(name, [name](TForm_Main *) { WindowOpeners::open(name); });
    }
    add(QStringLiteral("TYiQiSheBei_Query_Form"), [](TForm_Main *) { WindowOpeners::open(QStringLiteral("OpenInstrumentQuery")); });
    // 出入库登记表, 仪器借用 and 扫描条码入库.
    add(QStringLiteral("OpenStockInOutRegister"), [](TForm_Main *) {
        TParaPack pack;
        pack.recordKey = -1;
        OpenStockInOutRegister(pack);
    });
    add(QStringLiteral("TTaiZhang_JieYongGuiHuanJiLu_Form"), [](TForm_Main *) { RecordWindows::openBorrowRegister(); });
    add(QStringLiteral("TTaiZhang_BaoXiuJiLu_Form"), [](TForm_Main *) { RecordWindows::openRepairRequests(); });
    add(QStringLiteral("TTaiZhang_ScanCodeForRuKu_Form"), [](TForm_Main *) { RecordWindows::openScanIn(); });
    add(QStringLiteral("TSys_OperateLog_Form"), [](TForm_Main *) { ShowOperateLog(); });
    // The 综合查询 menu's summary windows.
    add(QStringLiteral("TBaoBiao_JianDingFeiYongHuiZong_Form"), [](TForm_Main *) { ReportWindows::open<TBaoBiao_JianDingFeiYongHuiZong_Form>(); });
    add(QStringLiteral("TBaoBiao_WeiXiuFeiYongHuiZong_Form"), [](TForm_Main *) { ReportWindows::open<TBaoBiao_WeiXiuFeiYongHuiZong_Form>(); });
    add(QStringLiteral("TBaoBiao_ShiYongFeiYongHuiZong_Form"), [](TForm_Main *) { ReportWindows::open<TBaoBiao_ShiYongFeiYongHuiZong_Form>(); });
    add(QStringLiteral("TBaoBiao_JianDingJiLuHuiZong_Form"), [](TForm_Main *) { ReportWindows::open<TBaoBiao_JianDingJiLuHuiZong_Form>(); });
    add(QStringLiteral("TBaoBiao_JieYongJiLvHuiZong_Form"), [](TForm_Main *) { ReportWindows::open<TBaoBiao_JieYongJiLvHuiZong_Form>(); });
    add(QStringLiteral("TBaoBiao_WeiXiuJiLvHuiZong_Form"), [](TForm_Main *) { ReportWindows::open<TBaoBiao_WeiXiuJiLvHuiZong_Form>(); });
    add(QStringLiteral("TBaoBiao_BaoYangJiLuHuiZong_Form"), [](TForm_Main *) { ReportWindows::open<TBaoBiao_BaoYangJiLuHuiZong_Form>(); });
    add(QStringLiteral("TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form"),
        [](TForm_Main *) { ReportWindows::open<TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form>(); });
    // The settings editor and the set-up wizard switch the main connection: the windows open on
    // the database in use are closed first.
    add(QStringLiteral("ShowConfigParam"), [](TForm_Main *m) { ShowConfigParam(m, [m] { return m->closeChildWindows(); }); });
    setWizard([](TForm_Main *m) { return ShowSQLServerWizard(m, [m] { return m->closeChildWindows(); }); });
    // Due reminders: the start-up chain, the three menu pages and the setting.
    add(QStringLiteral("ReminderChain"), [](TForm_Main *) { Waken::runReminderChain(); });
    add(QStringLiteral("OpenWakenCheck0"), [](TForm_Main *) { OpenWakenCheck(0); });
    add(QStringLiteral("OpenWakenCheck1"), [](TForm_Main *) { OpenWakenCheck(1); });
    add(QStringLiteral("OpenWakenCheck3"), [](TForm_Main *) { OpenWakenCheck(3); });
    add(QStringLiteral("ShowWakenConfig"), [](TForm_Main *m) { ShowWakenConfig(m); });
    // Expiry reminders of standards and certificates: from the menu only.
    add(QStringLiteral("TSys_BiaoZhunWakenCheck_Form"), [](TForm_Main *) { ShowStandardWakenCheck(); });
    add(QStringLiteral("TSys_ZhengShuWakenCheck_Form"), [](TForm_Main *) { ShowCertificateWakenCheck(); });
}

}
