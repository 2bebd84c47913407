#include "certificates/TaiZhang_ZhengShuManage_Frm.h"
#include "certificates/Add_ZhengShuInfo_Frm.h"
#include "certificates/CertificateQueries.h"
#include "certificates/Modify_ZhengShuInfo_Frm.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"

namespace {
QPointer<TTaiZhang_ZhengShuManage_Form> g_form;
TParaPack g_pack;
}

CatalogRegister::Spec TTaiZhang_ZhengShuManage_Form::describe()
{
    Spec s;
    s.className = QStringLiteral("TTaiZhang_ZhengShuManage_Form");
    s.caption = QStringLiteral("证书管理");
    s.tables = CertificateQueries::tables();
    s.listName = QStringLiteral("DSet_ZhengShuInfo");
    s.historyName = QStringLiteral("DSet_ZhengShu_JiLu");
    s.historyGrid = QStringLiteral("DBG_ZhengShu_JiLu");
    s.numberColumn = QStringLiteral("ZhengShuBianHao");
    s.nameColumn = QStringLiteral("ZhengShuName");
    s.requiredColumn = QStringLiteral("ZhengShuBianHao");
    s.colours = false;
    s.plainList = true;
    s.historyFirst = true;
    s.zoom = true;
    s.locateAfterAdd = false;
    s.filesPage = CertificateQueries::filesPage();
    s.filedCategoryText = QStringLiteral("该分类下已有证书，不能删除！");

    CategoryPane::Setup &t = s.tree;
    t.fields.IdField = QStringLiteral("ID");
    t.fields.ParentField = QStringLiteral("ParentID");
    t.fields.NameField = QStringLiteral("Name");
    t.fields.CodeField = QStringLiteral("Code");
    t.fields.PositionField = QStringLiteral("Position");
    t.fields.RootCaption = QStringLiteral("证书类别目录");
    t.fields.RootImageIndex = t.fields.RootSelectedIndex = 2;
    t.fields.FolderImageIndex = t.fields.LeafImageIndex = 5;
    t.fields.FolderSelectedIndex = t.fields.LeafSelectedIndex = 6;
    t.child = {QStringLiteral("D_ZhengShuInfo"), QStringLiteral("CatalogID")};
    t.table = QStringLiteral("J_ZhengShuType");
    t.fileTree = true;   // a file tree: no YeZi, Code written empty
    t.noCategoryText = QStringLiteral("请右击目录树增加证书类别！");
    t.emptyNameMessage = t.noCategoryMessage = CategoryPane::Setup::Message::Info;
    t.newName = QStringLiteral("新添分类");

    s.columns = {{"ZhengShuName", "证书名称", 200}, {"ZhengShuBianHao", "证书编号", 150}, {"FaZhengDanWei", "发证单位", 200},
                 {"FaZhengRiQi", "发证日期", 110}, {"YouXiaoRiQi", "有效日期", 110}, {"HuanZhengRiQi", "换证日期", 110},
                 {"BeiZhu", "备注", 250}};
    s.listSql = [](const QList<int> &ids) { return CertificateQueries::listSql(ids); };
    s.listRowSql = [](const QList<int> &ids) { return CertificateQueries::listRowSql(ids); };
    s.listOrder = CertificateQueries::listOrder();
    s.historySql = CertificateQueries::historySql();
    s.historyColumns = {{"ZhengShuBianHao", "证书编号", 150}, {"FaZhengDanWei", "发证单位", 200}, {"FaZhengRiQi", "发证日期", 110},
                        {"YouXiaoRiQi", "有效日期", 110}, {"HuanZhengRiQi", "换证日期", 110}};
    s.filesTab = QStringLiteral("证书相关文档");
    s.historyTab = QStringLiteral("历史记录");
    s.pictureTab = QStringLiteral("证书图片");
    s.emptyNameText = QStringLiteral("证书编号不能为空！");
    s.deleteQuestion = QStringLiteral("确定要删除证书编号为:");
    s.historyDeleteQuestion = QStringLiteral("确定要删除当前选择的历史记录吗？");
    s.addDialog = [](int categoryId, QWidget *parent) { return ShowAddCertificateDialog(categoryId, parent); };
    s.modifyDialog = [](int key, const StandardHistory::Values &shown, QWidget *parent) {
        return ShowModifyCertificateDialog(key, shown, parent) ? key : 0;
    };
    return s;
}

TTaiZhang_ZhengShuManage_Form::TTaiZhang_ZhengShuManage_Form(QWidget *parent) : CatalogRegister(describe(), parent)
{
    setWindowState(windowState() | Qt::WindowMaximized);
}

TTaiZhang_ZhengShuManage_Form::~TTaiZhang_ZhengShuManage_Form() = default;

void TTaiZhang_ZhengShuManage_Form::openFor(int categoryId)
{
    open(categoryId);
}

TTaiZhang_ZhengShuManage_Form *CertificateRegister() { return g_form.data(); }

void OpenCertificateRegister(TParaPack pack)
{
    CatalogRegister::showFor<TTaiZhang_ZhengShuManage_Form>(g_form, g_pack, pack, [](TTaiZhang_ZhengShuManage_Form *f, const TParaPack &p) {
        // Always the handed category (the menu's 0 is the root), then the handed certificate.
        f->openFor(qMax(p.categoryId, 0));
        if (p.recordKey > 0)
            f->locateRecord(p.recordKey);
    });
}
