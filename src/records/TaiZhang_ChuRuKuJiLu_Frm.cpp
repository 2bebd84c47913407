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
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QPointer<TTaiZhang_ChuRuKuJiLu_Form> g_form;

QComboBox *namesBox(QWidget *parent, const QString &name, const QString &listSql)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setMaxVisibleItems(20);
    Sql q;
    q.exec(listSql);
    while (q.next())
        c->addItem(q.value(0).toString());
    return c;
}
}

TTaiZhang_ChuRuKuJiLu_Form *TaiZhang_ChuRuKuJiLu_Form()
{
    return g_form.data();
}

TTaiZhang_ChuRuKuJiLu_Form::TTaiZhang_ChuRuKuJiLu_Form(QWidget *parent) : StockRegister(Kind::StockInOut, parent)
{
    setObjectName(QStringLiteral("TTaiZhang_ChuRuKuJiLu_Form"));
    setWindowTitle(QStringLiteral("仪器设备出入库登记表"));
    auto *all = new QVBoxLayout(this);
    all->addWidget(buildToolbar());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RzPC_Main"));
    all->addWidget(m_tabs, 1);

    auto *detail = new QWidget(m_tabs);
    auto *dl = new QVBoxLayout(detail);
    auto *caption = new QLabel(QStringLiteral("仪器设备出入库登记表"), detail);
    caption->setAlignment(Qt::AlignCenter);
    dl->addWidget(caption);
    auto *head = new QGridLayout;
    m_number = headerBox(QStringLiteral("DBEd_DengJiNum"), QStringLiteral("DengJiNum"));
    auto *date = new NullableDateEdit(detail);
    date->setObjectName(QStringLiteral("DBDE_DengJiRiQi"));
    m_binder->bind(date, QStringLiteral("DengJiRiQi"));
    m_department = namesBox(detail, QStringLiteral("DBCB_JieYongBuMen"), QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao"));
    m_binder->bind(m_department, QStringLiteral("JieYongBuMen"));
    const QString persons = QStringLiteral("SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao");
    QComboBox *borrower = namesBox(detail, QStringLiteral("DBCB_JieYongRen"), persons);
    m_binder->bind(borrower, QStringLiteral("JieYongRen"));
    QLineEdit *tel = headerBox(QStringLiteral("DBEd_JieYongLinkmanTel"), QStringLiteral("JieYongLinkmanTel"));
    head->addWidget(new QLabel(QStringLiteral("登记编号")), 0, 0);
    head->addWidget(m_number, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("登记日期")), 0, 2);
    head->addWidget(date, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("使用部门")), 0, 4);
    head->addWidget(m_department, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("借用人")), 1, 0);
    head->addWidget(borrower, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("联系电话")), 1, 2);
    head->addWidget(tel, 1, 3);
    m_scanOut = new QLineEdit(detail);
    m_scanOut->setObjectName(QStringLiteral("cxTextEd_ScanCodeForChuKu"));
    m_scanIn = new QLineEdit(detail);
    m_scanIn->setObjectName(QStringLiteral("cxTextEd_ScanCodeForRuKu"));
    for (QLineEdit *scan : {m_scanOut, m_scanIn}) {
        // A scanner types Latin keys fast: no input method in between.
        scan->setAttribute(Qt::WA_InputMethodEnabled, false);
        scan->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        scan->setMaxLength(100);
    }
    head->addWidget(new QLabel(QStringLiteral("扫描出库条码")), 2, 0);
    head->addWidget(m_scanOut, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("扫描入库条码")), 2, 2);
    head->addWidget(m_scanIn, 2, 3);
    dl->addLayout(head);
    m_status = new QLabel(detail);
    m_status->setObjectName(QStringLiteral("Lb_ScanStatus"));
    dl->addWidget(m_status);

    dl->addLayout(buildLineRow(detail), 1);
    auto *foot = new QGridLayout;
    QComboBox *zeRen = namesBox(detail, QStringLiteral("DBCB_ZeRenRen"), persons);
    m_binder->bind(zeRen, QStringLiteral("ZeRenRen"));
    QComboBox *admin = namesBox(detail, QStringLiteral("DBCB_JingShouRen"), persons);
    m_binder->bind(admin, QStringLiteral("JingShouRen"));
    QComboBox *chief = namesBox(detail, QStringLiteral("DBCB_BuMenFuZeRen"), persons);
    m_binder->bind(chief, QStringLiteral("BuMenFuZeRen"));
    auto *memo = new QPlainTextEdit(detail);
    memo->setObjectName(QStringLiteral("DBM_BeiZhu"));
    memo->setMaximumHeight(60);
    m_binder->bind(memo, QStringLiteral("BeiZhu"));
    foot->addWidget(new QLabel(QStringLiteral("责任人")), 0, 0);
    foot->addWidget(zeRen, 0, 1);
    foot->addWidget(new QLabel(QStringLiteral("仪器管理员")), 0, 2);
    foot->addWidget(admin, 0, 3);
    foot->addWidget(new QLabel(QStringLiteral("负责人")), 0, 4);
    foot->addWidget(chief, 0, 5);
    foot->addWidget(new QLabel(QStringLiteral("备注")), 1, 0);
    foot->addWidget(memo, 1, 1, 1, 5);
    dl->addLayout(foot);
    m_tabs->addTab(detail, QStringLiteral("详细信息"));

    m_listGrid = new DataGrid(m_tabs);
    m_listGrid->setObjectName(QStringLiteral("DBG_List"));
    m_listGrid->setDataSet(m_heads);
    m_listGrid->setReadOnly(!mayChange());
    m_tabs->addTab(m_listGrid, QStringLiteral("列表信息"));
    for (QComboBox *c : {m_department, borrower, zeRen, admin, chief})
        c->setEnabled(mayChange());
    date->setReadOnly(!mayChange());
    memo->setReadOnly(!mayChange());

    buildLinePopup(true, [this] { addLinesByChooser(); });
    connect(m_scanOut, &QLineEdit::returnPressed, this, [this] { guard(this, [this] { scanOut(); }); });
    connect(m_scanIn, &QLineEdit::returnPressed, this, [this] { guard(this, [this] { scanIn(); }); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { guard(this, [this] { addLinesByChooser(); }); });
    connect(m_modifyLine, &QPushButton::clicked, this, [this] { guard(this, [this] { modifyLine(); }); });
    connect(m_deleteLine, &QPushButton::clicked, this, [this] { guard(this, [this] { deleteLine(); }); });
    connect(m_export, &QPushButton::clicked, this, [this] { guard(this, [this] { exportLines(); }); });
}

void TTaiZhang_ChuRuKuJiLu_Form::init(const TParaPack &pack)
{
    m_pack = pack;
    openAll();
    m_heads->setFieldCaption(QStringLiteral("JieYongBuMen"), QStringLiteral("使用部门"));
    m_heads->setFieldCaption(QStringLiteral("JieYongRen"), QStringLiteral("借用人"));
    m_heads->setFieldCaption(QStringLiteral("JieYongLinkmanTel"), QStringLiteral("联系电话"));
    m_heads->setFieldCaption(QStringLiteral("DengJiNum"), QStringLiteral("登记编号"));
    m_heads->setFieldCaption(QStringLiteral("DengJiRiQi"), QStringLiteral("登记日期"));
    m_heads->setFieldCaption(QStringLiteral("ZeRenRen"), QStringLiteral("责任人"));
    m_heads->setFieldCaption(QStringLiteral("BuMenFuZeRen"), QStringLiteral("负责人"));
    m_heads->setFieldCaption(QStringLiteral("JingShouRen"), QStringLiteral("仪器管理员"));
    m_listGrid->setColumns({QStringLiteral("JieYongBuMen"), QStringLiteral("JieYongRen"), QStringLiteral("JieYongLinkmanTel"),
                            QStringLiteral("DengJiNum"), QStringLiteral("DengJiRiQi"), QStringLiteral("ZeRenRen"),
                            QStringLiteral("BuMenFuZeRen"), QStringLiteral("JingShouRen")});
    const QList<QPair<QString, QString>> cols = {
        {QStringLiteral("TongYiBianHao"), QStringLiteral("统一编号")}, {QStringLiteral("ChuChangBianHao"), QStringLiteral("出厂编号")},
        {QStringLiteral("SheBeiMingCheng"), QStringLiteral("设备名称")}, {QStringLiteral("XingHaoGuiGe"), QStringLiteral("型号规格")},
        {QStringLiteral("SheBeiZhuangTai"), QStringLiteral("仪器状态")}, {QStringLiteral("LingYongRiQi"), QStringLiteral("领用时间")},
        {QStringLiteral("LingYongWeiZhi"), QStringLiteral("领用时状态")}, {QStringLiteral("GuiHuanRiQi"), QStringLiteral("归还日期")},
        {QStringLiteral("GuiHuanRen"), QStringLiteral("归还人")}, {QStringLiteral("GuiHuanWeiZhi"), QStringLiteral("归还时状态")},
        {QStringLiteral("Cal_YiQiZhuangTai"), QStringLiteral("状态")}};
    QStringList fields;
    for (const auto &c : cols) {
        fields << c.first;
        m_lines->setFieldCaption(c.first, c.second);
    }
    m_lineGrid->setColumns(fields);
    m_lineGrid->model()->setDateFormat(QStringLiteral("LingYongRiQi"), QStringLiteral("yyyy-MM-dd"));
    m_lineGrid->model()->setDateFormat(QStringLiteral("GuiHuanRiQi"), QStringLiteral("yyyy-MM-dd"));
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
    QVariant registration;
    try {
        const int key = LoanLines::instrumentByCode(code);
        if (key == 0) {
            status(QStringLiteral("未找到统一编号为 %1 的仪器设备").arg(code));
            return;
        }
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
        l.takeOut = QDateTime(QDate::currentDate(), QTime(0, 0));
        LoanLines::insertLine(l, CurrentZhangHao());
        status(QStringLiteral("已出库：") + code);
        loadLines();
    } catch (const LoanLines::Refused &r) {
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

void TTaiZhang_ChuRuKuJiLu_Form::BookReturnByScan(const QString &scanned)
{
    const QString code = TextRules::trimCode(scanned);
    if (code.isEmpty())
        return;
    if (!mayChange()) {
        status(QStringLiteral("无权限登记入库：") + code);
        return;
    }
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
    loadLines();
}

void TTaiZhang_ChuRuKuJiLu_Form::addLinesByChooser()
{
    if (!mayChange() || m_heads->isEmpty())
        return;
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
    status(refused.isEmpty() ? QString() : QStringLiteral("未能出库的仪器设备（编号）：") + refused.join(QStringLiteral("、")));
    reread(registration);
}

void TTaiZhang_ChuRuKuJiLu_Form::modifyLine()
{
    if (!mayChange() || !m_lines->isOpen() || m_lines->isEmpty())
        return;
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    ShowModifyStockLine(line, this);
    loadLines();
    m_lines->locate(QStringLiteral("ChuRuKuJiLuID"), line);
}

bool TTaiZhang_ChuRuKuJiLu_Form::askSaveChanges()
{
    if (!m_heads->isEditing() || !m_heads->isModified())
        return true;
    if (!ConfirmBox(QStringLiteral("数据已更改，是/否保存？"))) {
        m_heads->cancel();
        return true;
    }
    bool saved = false;
    guard(this, [&] { saved = saveRegistration(); });
    return saved;
}

void TTaiZhang_ChuRuKuJiLu_Form::freeNow()
{
    MdiChild::free(this);
}

void TTaiZhang_ChuRuKuJiLu_Form::closeEvent(QCloseEvent *e)
{
    if (!MdiChild::isGoing(this) && !askSaveChanges()) {
        e->ignore();
        return;
    }
    TBase_Form::closeEvent(e);
}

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
    TTaiZhang_ChuRuKuJiLu_Form *w = g_form.data();
    const bool made = ShowMDIChild<TTaiZhang_ChuRuKuJiLu_Form>(w, [&pack]() {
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
    // Brought to the front on its registration: the scanned return is booked there too.
    if (!made && w && !pack.scannedCode.isEmpty())
        w->BookReturnByScan(pack.scannedCode);
}
