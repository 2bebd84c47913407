#include "records/StockRegister.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/KeyNumbering.h"
#include "data/Sql.h"
#include "equipment/LoanLines.h"
#include "office/GridExport.h"
#include "records/RegistrationPrint.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const char *const LinesSelect =
    "SELECT l.ChuRuKuJiLuID, l.ChuRuKuDengJiID, l.SheBeiBianHao, l.LingYongRiQi, l.LingYongWeiZhi, l.GuiHuanRiQi, "
    "l.GuiHuanWeiZhi, l.GuiHuanRen, l.YiQiZhuangTai, d.SheBeiBianHao AS TongYiBianHao, d.ChuChangBianHao, "
    "d.SheBeiMingCheng, d.XingHaoGuiGe, d.SheBeiZhuangTai, d.XiaCiJianDingRiQi "
    "FROM C_ChuRuKuJiLu l LEFT JOIN D_YiQiSheBei d ON d.BianHao = l.SheBeiBianHao "
    "WHERE l.ChuRuKuDengJiID = :ChuRuKuDengJiID ORDER BY l.ChuRuKuJiLuID";
}

StockRegister::StockRegister(Kind kind, QWidget *parent)
    : TBase_Form(parent), m_kind(kind), m_mayChange(HasPrivilege(204)), m_heads(new DataSet(this)), m_lines(new DataSet(this))
{
    setProperty(MdiMaximizedProperty, true);
    m_heads->setObjectName(QStringLiteral("ADOT_ChuRuKuDengJi"));
    m_lines->setObjectName(QStringLiteral("ADOT_ChuRuKuJiLu"));
    // Registrations by key: the order both back ends keep.
    m_heads->setSql(QStringLiteral("SELECT * FROM D_ChuRuKuDengJi"));
    m_heads->setOrderBy(QStringLiteral("ChuRuKuDengJiID"));
    // Read in pages from the start: hundreds of thousands of registrations are usual, and
    // finding that out by reading the first ten thousand costs more than the first page.
    m_heads->setPaging(DataSet::Paging::Always);
    m_heads->setUpdateTable(QStringLiteral("D_ChuRuKuDengJi"), QStringLiteral("ChuRuKuDengJiID"), true);
    m_lines->setSql(QString::fromLatin1(LinesSelect));
    m_lines->setKeyField(QStringLiteral("ChuRuKuJiLuID"));
    m_lines->addCalcField(QStringLiteral("Cal_YiQiZhuangTai"), QStringLiteral("状态"), [](const DataSet &ds, int row) {
        return QVariant(LoanLines::stateText(
            LoanLines::stateOf(ds.valueAt(row, QStringLiteral("LingYongRiQi")), ds.valueAt(row, QStringLiteral("GuiHuanRiQi")))));
    });
    m_lines->addCalcField(QStringLiteral("Cal_ChuKu"), QStringLiteral("出库"), [](const DataSet &ds, int row) {
        return QVariant(LoanLines::outMark(
            LoanLines::stateOf(ds.valueAt(row, QStringLiteral("LingYongRiQi")), ds.valueAt(row, QStringLiteral("GuiHuanRiQi")))));
    });
    m_lines->addCalcField(QStringLiteral("Cal_RuKu"), QStringLiteral("入库"), [](const DataSet &ds, int row) {
        return QVariant(LoanLines::inMark(
            LoanLines::stateOf(ds.valueAt(row, QStringLiteral("LingYongRiQi")), ds.valueAt(row, QStringLiteral("GuiHuanRiQi")))));
    });
    m_binder = new FieldBinder(m_heads, this);

    m_heads->onNewRecord = [this](DataSet &ds) {
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        ds.setValue(QStringLiteral("DengJiRiQi"), today);
        m_proposed.clear();
        if (m_kind == Kind::StockInOut) {
            m_proposed = NextDanJuBianHao({QString(), QStringLiteral("DengJiNum"), QStringLiteral("ChuRuKuDengJiID"),
                                           QStringLiteral("D_ChuRuKuDengJi"), QStringLiteral("DengJiRiQi"), today});
            ds.setValue(QStringLiteral("DengJiNum"), m_proposed);
        }
    };
    m_heads->beforePost = [this](DataSet &ds) {
        m_binder->commitTypedDates();
        const QString number = ds.value(QStringLiteral("DengJiNum")).toString().trimmed();
        auto stop = [this](const QString &text, QWidget *focus) {
            if (m_quiet) {
                notice(text);
                throw SilentAbort();
            }
            ShowMessageForm(1, text);
            m_tabs->setCurrentIndex(0);
            if (focus)
                focus->setFocus();
            throw SilentAbort();
        };
        if (number.isEmpty())
            stop(m_kind == Kind::StockInOut ? QStringLiteral("登记编号不能为空，请输入！") : QStringLiteral("登记编号不能为空！"),
                 m_number);
        if (m_kind == Kind::Borrow && ds.value(QStringLiteral("ProjectName")).toString().trimmed().isEmpty())
            stop(QStringLiteral("工程名称不能为空！"), findChild<QLineEdit *>(QStringLiteral("DBEd_ProjectName")));
        const bool isNew = ds.state() == DataSet::Insert;
        if (number != ds.value(QStringLiteral("DengJiNum")).toString())
            ds.setValue(QStringLiteral("DengJiNum"), number);
        // A kept proposal is drawn again at the write; only a typed number is looked up here.
        const bool kept = isNew && !m_proposed.isEmpty() && number == m_proposed;
        if (!kept && (isNew || number != m_rememberedNumber)
            && Sql::scalar(QStringLiteral("Select DengJiNum From D_ChuRuKuDengJi Where DengJiNum = :DengJiNum"),
                           {{QStringLiteral(":DengJiNum"), number}})
                   .isValid())
            stop(QStringLiteral("该登记编号已存在,请重新输入!"), m_number);
    };
    m_heads->beforeWrite = [this](DataSet &ds) {
        const QDateTime now = QDateTime::currentDateTime();
        if (ds.state() == DataSet::Insert) {
            const QString number = ds.value(QStringLiteral("DengJiNum")).toString();
            if (!m_proposed.isEmpty() && number == m_proposed) {
                // Another user may have taken the proposal meanwhile: the number of the month
                // now, inside the write.
                QDateTime day = sqlDateTime(ds.value(QStringLiteral("DengJiRiQi")));
                if (!day.isValid())
                    day = now;
                ds.setValue(QStringLiteral("DengJiNum"),
                            NextDanJuBianHao({QString(), QStringLiteral("DengJiNum"), QStringLiteral("ChuRuKuDengJiID"),
                                              QStringLiteral("D_ChuRuKuDengJi"), QStringLiteral("DengJiRiQi"), day}));
            }
            ds.setValue(QStringLiteral("InputPeople"), CurrentZhangHao());
            ds.setValue(QStringLiteral("InputDate"), now);
        } else {
            ds.setValue(QStringLiteral("ModifyPeople"), CurrentZhangHao());
            ds.setValue(QStringLiteral("ModifyDate"), now);
        }
    };
    m_heads->afterPost = [this](DataSet &ds) {
        m_proposed.clear();
        m_rememberedNumber = ds.value(QStringLiteral("DengJiNum")).toString();
        updateEnabled();
    };
    m_heads->afterScroll = [this](DataSet &ds) {
        if (m_loading || ds.isEditing())
            return;
        m_rememberedNumber = ds.value(QStringLiteral("DengJiNum")).toString();
        loadLines();
    };
}

QWidget *StockRegister::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel_Toolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    struct B {
        const char *name, *text;
        std::function<void()> run;
    };
    const QList<B> buttons = {
        {"Tb_Add", "增 加", [this] { addRegistration(); }},
        {"Tb_Save", "保 存", [this] { saveRegistration(); }},
        {"Tb_Cancel", "取 消", [this] { cancelRegistration(); }},
        {"Tb_Delete", "删 除", [this] { deleteRegistration(); }},
        {"Tb_Print", "打 印", [this] { printRegistration(); }},
        {"Tb_First", "首 条", [this] { moveTo(-2); }},
        {"Tb_Prior", "上 条", [this] { moveTo(-1); }},
        {"Tb_Next", "下 条", [this] { moveTo(1); }},
        {"Tb_Last", "末 条", [this] { moveTo(2); }},
        {"Tb_Exit", "退 出", [this] { close(); }},
    };
    for (const B &b : buttons) {
        auto *p = new QPushButton(QString::fromUtf8(b.text), bar);
        p->setObjectName(QLatin1String(b.name));
        p->setAutoDefault(false);
        auto run = b.run;
        connect(p, &QPushButton::clicked, this, [this, run] { guard(this, run); });
        row->addWidget(p);
    }
    row->addStretch();
    return bar;
}

QLineEdit *StockRegister::headerBox(const QString &name, const QString &field)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    m_binder->bind(e, field);
    e->setReadOnly(!m_mayChange);
    return e;
}

QLayout *StockRegister::buildLineRow(QWidget *parent)
{
    auto *linesRow = new QHBoxLayout;
    m_lineGrid = new DataGrid(parent);
    m_lineGrid->setObjectName(QStringLiteral("DBG_ChuRuKuJiLu"));
    m_lineGrid->setDataSet(m_lines);
    m_lineGrid->setReadOnly(true);
    linesRow->addWidget(m_lineGrid, 1);
    auto *side = new QVBoxLayout;
    m_addLine = new QPushButton(QStringLiteral("新增"), parent);
    m_addLine->setObjectName(QStringLiteral("Bt_AddLine"));
    m_modifyLine = new QPushButton(QStringLiteral("修改"), parent);
    m_modifyLine->setObjectName(QStringLiteral("Bt_ModifyLine"));
    m_deleteLine = new QPushButton(QStringLiteral("删除"), parent);
    m_deleteLine->setObjectName(QStringLiteral("Bt_DeleteLine"));
    m_export = new QPushButton(QStringLiteral("导出"), parent);
    m_export->setObjectName(QStringLiteral("Bt_Export"));
    m_export->setToolTip(QStringLiteral("导出到Excel文件"));
    for (QPushButton *b : {m_addLine, m_modifyLine, m_deleteLine, m_export}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();
    linesRow->addLayout(side);
    return linesRow;
}

void StockRegister::buildLinePopup(bool withModify, const std::function<void()> &doubleClick)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PM_ChuRuKuJiLu"));
    auto item = [this, menu](const char *name, const char *text, QPushButton *button) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, button, &QPushButton::click);
        connect(menu, &QMenu::aboutToShow, a, [a, button] { a->setEnabled(button->isEnabled()); });
    };
    item("N_AddLine", "新增出入库记录", m_addLine);
    if (withModify)
        item("N_ModifyLine", "修改出入库记录", m_modifyLine);
    item("N_DeleteLine", "删除出入库记录", m_deleteLine);
    QTableView *view = m_lineGrid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [view, menu](const QPoint &p) { menu->popup(view->viewport()->mapToGlobal(p)); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this, doubleClick](const QModelIndex &index) {
        if (index.column() < 4 && m_mayChange)
            guard(this, doubleClick);
    });
}

void StockRegister::openAll()
{
    m_loading = true;
    m_heads->open();
    m_loading = false;
    // Without the privilege every field only shows, in the boxes and in the list.
    if (!m_mayChange)
        for (const QString &f : m_heads->fieldNames())
            m_heads->setFieldReadOnly(f, true);
    m_rememberedNumber = m_heads->isEmpty() ? QString() : m_heads->value(QStringLiteral("DengJiNum")).toString();
    loadLines();
}

void StockRegister::loadLines()
{
    const QVariant key = m_heads->isEmpty() ? QVariant() : m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    m_lines->close();
    m_lines->requery({{QStringLiteral(":ChuRuKuDengJiID"), key.isNull() ? QVariant(-1) : key}});
    updateEnabled();
}

void StockRegister::updateEnabled()
{
    const bool hasKey = !m_heads->isEmpty() && !m_heads->value(QStringLiteral("ChuRuKuDengJiID")).isNull();
    const bool hasLines = m_lines->isOpen() && !m_lines->isEmpty();
    m_addLine->setEnabled(m_mayChange && !m_heads->isEmpty());
    m_modifyLine->setEnabled(m_mayChange && hasLines);
    m_deleteLine->setEnabled(m_mayChange && hasLines);
    if (QPushButton *b = findChild<QPushButton *>(QStringLiteral("Tb_Delete")))
        b->setEnabled(m_mayChange && hasKey);
    for (const char *n : {"Tb_Add", "Tb_Save", "Tb_Cancel"})
        if (QPushButton *b = findChild<QPushButton *>(QLatin1String(n)))
            b->setEnabled(m_mayChange);
}

void StockRegister::addRegistration()
{
    if (!m_mayChange)
        return;
    m_heads->postIfEditing();
    m_tabs->setCurrentIndex(0);
    m_heads->append();
    loadLines();
}

bool StockRegister::saveRegistration()
{
    if (!m_heads->isEditing())
        return true;
    try {
        m_heads->post();
    } catch (const SilentAbort &) {
        return false;
    }
    loadLines();
    return true;
}

void StockRegister::cancelRegistration()
{
    m_heads->cancel();
    m_proposed.clear();
    loadLines();
}

void StockRegister::notice(const QString &text)
{
    ShowMessageForm(1, text);
}

QVariant StockRegister::ensureStored(bool quiet)
{
    if (m_heads->isEmpty())
        return QVariant();
    if (m_heads->isEditing()) {
        // Its own transaction: a line refused later never takes the registration with it.
        m_quiet = quiet;
        try {
            m_heads->post();
        } catch (const SilentAbort &) {
            m_quiet = false;
            return QVariant();
        } catch (...) {
            m_quiet = false;
            throw;
        }
        m_quiet = false;
    }
    const QVariant key = m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    if (key.isNull()) {
        if (quiet) {
            notice(QStringLiteral("请先输入表单数据！"));
            return QVariant();
        }
        ShowMessageForm(1, QStringLiteral("请先输入表单数据！"));
        if (m_number)
            m_number->setFocus();
        return QVariant();
    }
    return key;
}

void StockRegister::deleteRegistration()
{
    if (!m_mayChange || m_heads->isEmpty())
        return;
    if (m_heads->state() == DataSet::Insert) {
        cancelRegistration();
        return;
    }
    const QString name = m_kind == Kind::StockInOut ? m_heads->value(QStringLiteral("JieYongBuMen")).toString()
                                                    : m_heads->value(QStringLiteral("ProjectName")).toString();
    const QString text = (m_kind == Kind::StockInOut ? QStringLiteral("确定要删除使用部门为:") : QStringLiteral("确定要删除工程名称为:"))
                         + QStringLiteral(" \r") + name + QStringLiteral(" 的出入库记录吗?");
    if (!ConfirmBox(text))
        return;
    const QVariant key = m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    try {
        Transaction t;
        Sql::execute(QStringLiteral("DELETE FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :ChuRuKuDengJiID"),
                     {{QStringLiteral(":ChuRuKuDengJiID"), key}});
        Sql::execute(QStringLiteral("DELETE FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID = :ChuRuKuDengJiID"),
                     {{QStringLiteral(":ChuRuKuDengJiID"), key}});
        t.commit();
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowMessageForm(1, QStringLiteral("删除出错!"));
        reread(key);
        return;
    }
    m_heads->cancel();
    reread();
}

void StockRegister::deleteLine()
{
    if (!m_mayChange || !m_lines->isOpen() || m_lines->isEmpty())
        return;
    if (!ConfirmBox(QStringLiteral("确定要删除当前出入库记录吗？")))
        return;
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    try {
        Transaction t;
        Sql::execute(QStringLiteral("DELETE FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id"), {{QStringLiteral(":id"), line}});
        t.commit();
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowMessageForm(1, QStringLiteral("删除出错！"));
    }
    loadLines();
}

void StockRegister::reread(const QVariant &keepKey)
{
    QVariant key = keepKey;
    if (!key.isValid() && !m_heads->isEmpty() && !m_heads->isEditing())
        key = m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    if (m_heads->isEditing())
        m_heads->cancel();
    m_loading = true;
    m_heads->close();
    m_heads->open();
    if (key.isValid() && !key.isNull())
        m_heads->locate(QStringLiteral("ChuRuKuDengJiID"), key);
    m_loading = false;
    m_rememberedNumber = m_heads->isEmpty() ? QString() : m_heads->value(QStringLiteral("DengJiNum")).toString();
    loadLines();
}

void StockRegister::moveTo(int step)
{
    if (m_heads->isEmpty())
        return;
    const int at = m_heads->recNo();
    const int last = m_heads->recordCount() - 1;
    if (step < 0 && at == 0) {
        ShowMessageForm(1, QStringLiteral("已经是首记录!"));
        return;
    }
    if (step > 0 && at == last) {
        ShowMessageForm(1, QStringLiteral("已经是最后一条记录!"));
        return;
    }
    m_heads->setRecNo(step == -2 ? 0 : step == 2 ? last : at + step);
}

void StockRegister::exportLines()
{
    GridExport::Member m;
    m.title = m_kind == Kind::StockInOut ? QStringLiteral("仪器设备出入库登记表") : QStringLiteral("仪器设备借用归还登记表");
    GridExport::run(*m_lineGrid, m, CurrentZhangHao(), this);
}

void StockRegister::printRegistration()
{
    if (m_heads->isEmpty())
        return;
    RegistrationPrint::preview(m_kind == Kind::StockInOut ? RegistrationPrint::Sheet::StockInOut : RegistrationPrint::Sheet::Borrow,
                               this, m_lines);
}

void StockRegister::closeEvent(QCloseEvent *e)
{
    if (!MdiChild::isGoing(this) && m_heads->isEditing() && m_heads->isModified()) {
        if (ConfirmBox(QStringLiteral("数据已更改，是/否保存？"))) {
            bool saved = false;
            guard(this, [&] { saved = saveRegistration(); });
            if (!saved) {
                e->ignore();
                return;
            }
        } else {
            m_heads->cancel();
        }
    }
    TBase_Form::closeEvent(e);
}
