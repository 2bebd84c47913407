/*
 * Enters or changes one stock line in a dialog and stores it. The typed dates and return place
 * live in the record buffer, which the binder ties to the boxes; the instrument's own values are
 * only displayed, and the buffer keeps just its key. Whether the buffer holds a line key decides
 * between insert and update. Saving takes over half-typed dates, checks the line, writes it
 * through LoanLines, and accepts the dialog only after the write succeeded.
 */
#include "records/Add_ChuRuKuJiLu_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/RecordBuffer.h"
#include "data/Sql.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "equipment/LoanLines.h"
#include "platform/Prompt.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Cell = RecordPage::Cell;
using RecordPage::Editor;

// One column of boxes: the instrument's values only show; the line's dates and return place
// are typed into the buffer.
const QVector<RecordPage::Group> &linePage()
{
    static const QVector<RecordPage::Group> page = {
        {"Panel_Line",
         {{Cell{"出厂编号", "ChuChangBianHao", Editor::Shown}.named("Ed_ChuChangBianHao").chooserNamed("Bt_Choose", "选择仪器名称")},
          {Cell{"设备名称", "SheBeiMingCheng", Editor::Shown}.named("Ed_SheBeiMingCheng")},
          {Cell{"型号规格", "XingHaoGuiGe", Editor::Shown}.named("Ed_XingHaoGuiGe")},
          {Cell{"计划校准时间", "XiaCiJianDingRiQi", Editor::Shown}.named("Ed_XiaCiJianDingRiQi")},
          {Cell{"管理编号", "SheBeiBianHao", Editor::Shown}.named("Ed_SheBeiBianHao")},
          {Cell{"领用时间", "LingYongRiQi", Editor::Date}.named("DE_LingYongRiQi")},
          {Cell{"仪器状态", "SheBeiZhuangTai", Editor::Shown}.named("Ed_SheBeiZhuangTai")},
          {Cell{"返还时间", "GuiHuanRiQi", Editor::Date}.named("DE_GuiHuanRiQi")},
          {Cell{"入库状态", "GuiHuanWeiZhi"}.named("Ed_GuiHuanWeiZhi")}}}};
    return page;
}
}

TAdd_ChuRuKuJiLu_Form::TAdd_ChuRuKuJiLu_Form(const QVariant &registration, QWidget *parent)
    : TAdd_ChuRuKuJiLu_Form(registration, QVariant(), parent)
{
}

// Does the work for both forms: an invalid line means a new one, a valid line is loaded from the
// table. The buffer's fields must exist before values are set and before the binder ties them to
// the boxes.
TAdd_ChuRuKuJiLu_Form::TAdd_ChuRuKuJiLu_Form(const QVariant &registration, const QVariant &line, QWidget *parent)
    : TBase_Form(parent), m_info(new RecordBuffer(this))
{
    setObjectName(line.isValid() ? QStringLiteral("TModify_ChuRuKuJiLu_Form") : QStringLiteral("TAdd_ChuRuKuJiLu_Form"));
    setWindowTitle(line.isValid() ? QStringLiteral("\"修改\"出入库设备") : QStringLiteral("\"添加\"出入库设备"));
    m_info->setObjectName(QStringLiteral("MT_Info"));
    for (const char *f : {"ChuRuKuDengJiID", "ChuRuKuJiLuID", "SheBeiBianHao", "YiQiZhuangTai"})
        m_info->addField(QLatin1String(f), FieldType::Int);
    // The dates are named by their boxes when they are refused.
    m_info->addField(QStringLiteral("LingYongRiQi"), FieldType::DateTime, 0, QStringLiteral("领用时间"));
    // This field and GuiHuanRen have no box on the page. They are loaded with an existing line and
    // handed back in save(), so dropping them here would lose their values on a change.
    m_info->addField(QStringLiteral("LingYongWeiZhi"), FieldType::String, 200);
    m_info->addField(QStringLiteral("GuiHuanRiQi"), FieldType::DateTime, 0, QStringLiteral("返还时间"));
    m_info->addField(QStringLiteral("GuiHuanWeiZhi"), FieldType::String, 200, QStringLiteral("入库状态"));
    m_info->addField(QStringLiteral("GuiHuanRen"), FieldType::String, 50);
    m_info->addField(QStringLiteral("BeiZhu"));
    m_info->addField(QStringLiteral("InputPeople"), FieldType::String, 50);
    m_info->addField(QStringLiteral("InputDate"), FieldType::DateTime);
    // For a change the registration passed in is invalid; the loaded row supplies the real one
    // further down.
    m_info->setValue(QStringLiteral("ChuRuKuDengJiID"), registration);

    auto *all = new QVBoxLayout(this);
    all->addWidget(m_page.build(QStringLiteral("Panel_Detail"), linePage()));
    m_binder = new FieldBinder(m_info, this);
    RecordPage::bind(*m_binder, m_page);
    // A date that is no date is told naming its box and stays there to be mended.
    for (const char *f : {"LingYongRiQi", "GuiHuanRiQi"})
        qobject_cast<NullableDateEdit *>(m_page.editor(QLatin1String(f)))->setKeepsRefusedText(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto &[name, text] : {std::pair{"Bt_Save", "保存"}, std::pair{"Bt_Cancel", "取消"}}) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // In a QDialog push buttons are auto-default, so Enter in a box would press one. Switched
        // off, Enter while typing does not save.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    all->addLayout(buttons);
    resize(492, 380);

    connectGuarded(this, m_page.chooser(QStringLiteral("ChuChangBianHao")), [this] { chooseInstrument(); });
    connectGuarded(this, findChild<QPushButton *>(QStringLiteral("Bt_Save")), [this] { save(); });
    connect(findChild<QPushButton *>(QStringLiteral("Bt_Cancel")), &QPushButton::clicked, this, &QDialog::reject);

    if (line.isValid()) {
        // With this key set, lineId() is valid and save() updates instead of inserting.
        m_info->setValue(QStringLiteral("ChuRuKuJiLuID"), line);
        Sql q;
        q.exec(QStringLiteral("SELECT ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, LingYongWeiZhi, GuiHuanRiQi, GuiHuanWeiZhi, "
                              "GuiHuanRen FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id"),
               {{QStringLiteral(":id"), line}});
        if (q.next()) {
            // Same order as the SELECT list above, since values are taken by position; position 1
            // is the instrument key used for showInstrument().
            const char *fields[] = {"ChuRuKuDengJiID", "SheBeiBianHao", "LingYongRiQi", "LingYongWeiZhi",
                                    "GuiHuanRiQi", "GuiHuanWeiZhi", "GuiHuanRen"};
            for (int i = 0; i < 7; ++i)
                m_info->setValue(QLatin1String(fields[i]), q.value(i));
            showInstrument(q.value(1).toInt());
        }
    }
    m_info->post();   // the buffer as shown: nothing typed yet
    m_page.shown().value(QStringLiteral("ChuChangBianHao"))->setFocus();
}

// The key of the chosen instrument; a null field converts to 0, which stands for none chosen.
int TAdd_ChuRuKuJiLu_Form::instrument() const
{
    return m_info->value(QStringLiteral("SheBeiBianHao")).toInt();
}

// A null QVariant that carries a type still answers true to isValid(), so null is turned into a
// plain invalid one. save() relies on this to tell a new line from a stored one.
QVariant TAdd_ChuRuKuJiLu_Form::lineId() const
{
    const QVariant v = m_info->value(QStringLiteral("ChuRuKuJiLuID"));
    return v.isNull() ? QVariant() : v;
}

// Stores the key in the buffer and fills the six display boxes from the instrument's row. The name
// SheBeiBianHao has two meanings here: in the buffer it is the row key (BianHao), say 17, while
// the box of that name shows the row's own SheBeiBianHao text. When no row has the key, the boxes
// are emptied but the key stays in the buffer.
void TAdd_ChuRuKuJiLu_Form::showInstrument(int key)
{
    m_info->setValue(QStringLiteral("SheBeiBianHao"), key);
    Sql q;
    q.exec(QStringLiteral("SELECT ChuChangBianHao, SheBeiMingCheng, XingHaoGuiGe, XiaCiJianDingRiQi, SheBeiBianHao, "
                          "SheBeiZhuangTai FROM D_YiQiSheBei WHERE BianHao = :k"),
           {{QStringLiteral(":k"), key}});
    const bool found = q.next();
    const char *boxes[] = {"ChuChangBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "XiaCiJianDingRiQi", "SheBeiBianHao", "SheBeiZhuangTai"};
    for (int i = 0; i < 6; ++i) {
        QString text = found ? q.value(i).toString() : QString();
        // Position 3 is XiaCiJianDingRiQi, the one date among the texts; it is shown without a
        // time, and left empty when it is null or no date.
        if (i == 3) {
            const QDate due = found ? sqlDate(q.value(i)) : QDate();
            text = due.isValid() ? due.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        m_page.shown().value(QLatin1String(boxes[i]))->setText(text);
    }
}

void TAdd_ChuRuKuJiLu_Form::chooseInstrument()
{
    const int key = ChooseEquipment(this);
    // 0 means nothing was chosen, and the instrument already shown stays.
    if (key == 0)
        return;
    showInstrument(key);
    m_page.shown().value(QStringLiteral("ChuChangBianHao"))->setFocus();
}

// Returns false with the dialog still open on a bad date, a failed check or a failed write. One
// refusal closes it: a registration that no longer exists.
bool TAdd_ChuRuKuJiLu_Form::save()
{
    // Dates still being typed are taken first; an impossible one has been told and stays.
    for (const char *f : {"LingYongRiQi", "GuiHuanRiQi"})
        if (auto *box = qobject_cast<NullableDateEdit *>(m_page.editor(QLatin1String(f))); !box->commit()) {
            box->setFocus();
            return false;
        }
    auto value = [this](const char *f) { return m_info->value(QLatin1String(f)); };
    LoanLines::Line l;
    l.registration = value("ChuRuKuDengJiID");
    // Key 0 is passed on as an invalid value, so that the check sees a missing instrument and not
    // one numbered 0.
    l.instrument = instrument() == 0 ? QVariant() : QVariant(instrument());
    l.takeOut = value("LingYongRiQi");
    l.takeOutPlace = value("LingYongWeiZhi");
    l.returned = value("GuiHuanRiQi");
    l.returnPlace = value("GuiHuanWeiZhi").toString();
    l.returner = value("GuiHuanRen");
    const LoanLines::Problem p = LoanLines::check(l.instrument, l.takeOut, l.returned);
    if (p != LoanLines::Problem::None) {
        ShowWarning(LoanLines::message(p));
        // Puts the focus where the problem can be mended; any problem other than the two named
        // ones goes to the return date. The instrument has no editor of its own, so nullptr leads
        // to its display box, beside the choose button.
        const char *focus = p == LoanLines::Problem::NoInstrument ? nullptr
                            : p == LoanLines::Problem::NoTakeOut  ? "LingYongRiQi"
                                                                  : "GuiHuanRiQi";
        (focus ? m_page.editor(QLatin1String(focus)) : m_page.shown().value(QStringLiteral("ChuChangBianHao")))->setFocus();
        return false;
    }
    try {
        // An insert returns the new key, which goes into the buffer so that lineId() names the
        // stored line once the dialog has closed.
        if (lineId().isValid())
            LoanLines::updateLine(lineId(), l, CurrentZhangHao());
        else
            m_info->setValue(QStringLiteral("ChuRuKuJiLuID"), LoanLines::insertLine(l, CurrentZhangHao()));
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
    // Only reached after a successful write: the buffer is posted first, then the dialog closes as
    // accepted.
    m_info->post();
    accept();
    return true;
}

// Passes no registration, because the loaded line brings its own.
TModify_ChuRuKuJiLu_Form::TModify_ChuRuKuJiLu_Form(const QVariant &line, QWidget *parent)
    : TAdd_ChuRuKuJiLu_Form(QVariant(), line, parent)
{
}

// The dialog runs through the prompt seam, so a test can answer it. Cancelling, or a registration
// that has gone, gives false.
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
