#include "records/Add_ChuRuKuJiLu_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/Sql.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "equipment/LoanLines.h"
#include "platform/Prompt.h"
#include "widgets/NullableDateEdit.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
QVariant dateValue(NullableDateEdit *e)
{
    return e->isNull() ? QVariant() : QVariant(QDateTime(e->date(), QTime(0, 0)));
}
}

TAdd_ChuRuKuJiLu_Form::TAdd_ChuRuKuJiLu_Form(const QVariant &registration, QWidget *parent)
    : TAdd_ChuRuKuJiLu_Form(registration, QVariant(), parent)
{
}

TAdd_ChuRuKuJiLu_Form::TAdd_ChuRuKuJiLu_Form(const QVariant &registration, const QVariant &line, QWidget *parent)
    : TBase_Form(parent), m_registration(registration), m_line(line)
{
    setObjectName(line.isValid() ? QStringLiteral("TModify_ChuRuKuJiLu_Form") : QStringLiteral("TAdd_ChuRuKuJiLu_Form"));
    setWindowTitle(line.isValid() ? QStringLiteral("\"修改\"出入库设备") : QStringLiteral("\"添加\"出入库设备"));
    auto *form = new QFormLayout;
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    m_factoryNo = box("Ed_ChuChangBianHao");
    m_chooseButton = new QPushButton(QStringLiteral("..."), this);
    m_chooseButton->setObjectName(QStringLiteral("Bt_Choose"));
    m_chooseButton->setToolTip(QStringLiteral("选择仪器名称"));
    m_chooseButton->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(m_factoryNo);
    row->addWidget(m_chooseButton);
    form->addRow(QStringLiteral("出厂编号"), row);
    m_name = box("Ed_SheBeiMingCheng");
    form->addRow(QStringLiteral("设备名称"), m_name);
    m_model = box("Ed_XingHaoGuiGe");
    form->addRow(QStringLiteral("型号规格"), m_model);
    m_nextDue = box("Ed_XiaCiJianDingRiQi");
    form->addRow(QStringLiteral("计划校准时间"), m_nextDue);
    m_code = box("Ed_SheBeiBianHao");
    form->addRow(QStringLiteral("管理编号"), m_code);
    m_takeOut = new NullableDateEdit(this);
    m_takeOut->setObjectName(QStringLiteral("DE_LingYongRiQi"));
    form->addRow(QStringLiteral("领用时间"), m_takeOut);
    m_state = box("Ed_SheBeiZhuangTai");
    form->addRow(QStringLiteral("仪器状态"), m_state);
    m_returned = new NullableDateEdit(this);
    m_returned->setObjectName(QStringLiteral("DE_GuiHuanRiQi"));
    form->addRow(QStringLiteral("返还时间"), m_returned);
    // A date that is no date is told naming its box and stays there to be mended.
    for (auto [box, field] : {std::pair{m_takeOut, "领用时间"}, std::pair{m_returned, "返还时间"}}) {
        box->setKeepsRefusedText(true);
        const QString name = QString::fromUtf8(field);
        connect(box, &NullableDateEdit::invalidInput, this,
                [name](const QString &typed) { ShowWarning(NullableDateEdit::refusalText(name, typed)); });
    }
    m_returnPlace = new QLineEdit(this);
    m_returnPlace->setObjectName(QStringLiteral("Ed_GuiHuanWeiZhi"));
    m_returnPlace->setMaxLength(200);
    form->addRow(QStringLiteral("入库状态"), m_returnPlace);
    m_saveButton = new QPushButton(QStringLiteral("保存"), this);
    m_saveButton->setObjectName(QStringLiteral("Bt_Save"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("Bt_Cancel"));
    m_saveButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);
    auto *all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(buttons);
    resize(492, 380);

    connect(m_chooseButton, &QPushButton::clicked, this, [this] { guard(this, [this] { chooseInstrument(); }); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { guard(this, [this] { save(); }); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    if (line.isValid()) {
        Sql q;
        q.exec(QStringLiteral("SELECT ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, LingYongWeiZhi, GuiHuanRiQi, GuiHuanWeiZhi, "
                              "GuiHuanRen FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id"),
               {{QStringLiteral(":id"), line}});
        if (q.next()) {
            m_registration = q.value(0);
            showInstrument(q.value(1).toInt());
            m_takeOut->setDate(sqlDate(q.value(2)));
            m_takeOutPlace = q.value(3);
            m_returned->setDate(sqlDate(q.value(4)));
            m_returnPlace->setText(q.value(5).toString());
            m_returner = q.value(6);
        }
    }
    m_factoryNo->setFocus();
}

void TAdd_ChuRuKuJiLu_Form::showInstrument(int key)
{
    m_instrument = key;
    Sql q;
    q.exec(QStringLiteral("SELECT ChuChangBianHao, SheBeiMingCheng, XingHaoGuiGe, XiaCiJianDingRiQi, SheBeiBianHao, "
                          "SheBeiZhuangTai FROM D_YiQiSheBei WHERE BianHao = :k"),
           {{QStringLiteral(":k"), key}});
    const bool found = q.next();
    m_factoryNo->setText(found ? q.value(0).toString() : QString());
    m_name->setText(found ? q.value(1).toString() : QString());
    m_model->setText(found ? q.value(2).toString() : QString());
    const QDate due = found ? sqlDate(q.value(3)) : QDate();
    m_nextDue->setText(due.isValid() ? due.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    m_code->setText(found ? q.value(4).toString() : QString());
    m_state->setText(found ? q.value(5).toString() : QString());
}

void TAdd_ChuRuKuJiLu_Form::chooseInstrument()
{
    const int key = ChooseEquipment(this);
    if (key == 0)
        return;
    showInstrument(key);
    m_factoryNo->setFocus();
}

bool TAdd_ChuRuKuJiLu_Form::save()
{
    for (NullableDateEdit *box : {m_takeOut, m_returned})
        if (!box->commit()) {
            box->setFocus();
            return false;
        }
    LoanLines::Line l;
    l.registration = m_registration;
    l.instrument = m_instrument == 0 ? QVariant() : QVariant(m_instrument);
    l.takeOut = dateValue(m_takeOut);
    l.takeOutPlace = m_takeOutPlace;
    l.returned = dateValue(m_returned);
    l.returnPlace = m_returnPlace->text();
    l.returner = m_returner;
    const LoanLines::Problem p = LoanLines::check(l.instrument, l.takeOut, l.returned);
    if (p != LoanLines::Problem::None) {
        ShowWarning(LoanLines::message(p));
        QWidget *focus = p == LoanLines::Problem::NoInstrument ? static_cast<QWidget *>(m_factoryNo)
                         : p == LoanLines::Problem::NoTakeOut   ? static_cast<QWidget *>(m_takeOut)
                                                                : static_cast<QWidget *>(m_returned);
        focus->setFocus();
        return false;
    }
    try {
        if (m_line.isValid())
            LoanLines::updateLine(m_line, l, CurrentZhangHao());
        else
            m_line = LoanLines::insertLine(l, CurrentZhangHao());
    } catch (const LoanLines::Refused &r) {
        ShowWarning(r.text());
        // Nothing to add to any more: the caller shows what is left.
        if (r.problem() == LoanLines::Problem::RegistrationGone)
            reject();
        return false;
    } catch (const std::exception &e) {
        // Nothing was stored; the input stays for another try.
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowSaveError();
        return false;
    }
    accept();
    return true;
}

TModify_ChuRuKuJiLu_Form::TModify_ChuRuKuJiLu_Form(const QVariant &line, QWidget *parent)
    : TAdd_ChuRuKuJiLu_Form(QVariant(), line, parent)
{
}

bool ShowAddStockLine(const QVariant &registration, QWidget *parent)
{
    TAdd_ChuRuKuJiLu_Form dlg(registration, parent);
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}

bool ShowModifyStockLine(const QVariant &line, QWidget *parent)
{
    TModify_ChuRuKuJiLu_Form dlg(line, parent);
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}
