#include "records/TaiZhang_BaoXiuJiLu_Frm.h"
#include "common/CnDigits.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "records/RepairRequests.h"
#include "platform/Prompt.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TextLimit.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

namespace {
const QString Key = QStringLiteral("BianHao");

QLabel *caption(const QString &text, bool required, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    if (required)
        l->setStyleSheet(QStringLiteral("color: blue;"));
    return l;
}

// Required boxes show yellow while they hold the focus.
void focusColour(QWidget *w, const char *type)
{
    w->setStyleSheet(QString::fromLatin1(type) + QStringLiteral(":focus { background: yellow; }"));
}

// A box holds what its column holds (characters, as the columns count them).
void holdTo(QLineEdit *e, int length)
{
    e->setMaxLength(32767);
    e->setValidator(new CharLimitValidator(length, false, {}, e));
}

// An editable combo box keeps what fits its column and says so, as the registers' do.
void holdTo(QComboBox *box, const QString &caption, int length)
{
    QPointer<QComboBox> guarded(box);
    box->lineEdit()->setMaxLength(32767);
    box->lineEdit()->setValidator(new CharLimitValidator(length, true, [guarded, caption, length] {
        if (!guarded || !guarded->lineEdit()->hasFocus())
            return;   // a stored text shown as it is: nothing was typed
        // Told once the box has finished with the key or paste it is validating.
        QMetaObject::invokeMethod(guarded, [caption, length] {
            ShowWarning(caption + QStringLiteral("：最多可输入 %1 个字符，多出的文字没有输入。").arg(length));
        }, Qt::QueuedConnection);
    }, box->lineEdit()));
}
}

TTaiZhang_BaoXiuJiLu_Form::TTaiZhang_BaoXiuJiLu_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TTaiZhang_BaoXiuJiLu_Form"));
    setWindowTitle(QStringLiteral("仪器设备报修记录"));
    setMinimumSize(900, 600);
    setProperty(MdiMaximizedProperty, true);

    // The window's capital-digit writer with its substitutions; nothing reads it yet.
    auto *cnDigits = new TCnDigits(this);
    cnDigits->setObjectName(QStringLiteral("CnDigits1"));
    cnDigits->setAlias({QStringLiteral("捌=八"), QStringLiteral("点=点"), QStringLiteral("贰=二"), QStringLiteral("分=分"),
                        QStringLiteral("玖=九"), QStringLiteral("零=零"), QStringLiteral("陆=六"), QStringLiteral("秒=秒"),
                        QStringLiteral("柒=七"), QStringLiteral("叁=三"), QStringLiteral("时=点"), QStringLiteral("拾=十"),
                        QStringLiteral("肆=四"), QStringLiteral("伍=五"), QStringLiteral("壹=一")});
    cnDigits->setDefaultAlias(false);

    auto *all = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    auto mk = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    m_add = mk("Bt_Add", "新增");
    m_modify = mk("Bt_Modify", "修改");
    m_save = mk("Bt_Save", "保存");
    m_delete = mk("Bt_Delete", "删除");
    m_refresh = mk("Bt_Refresh", "刷新");
    m_close = mk("Bt_Close", "关闭");
    m_first = mk("Bt_First", "首条");
    m_prior = mk("Bt_Prior", "上条");
    m_next = mk("Bt_Next", "下条");
    m_last = mk("Bt_Last", "末条");
    bar->addStretch();
    bar->addWidget(caption(QStringLiteral("说明：灰色编辑框不可编辑，蓝色文字为必填信息。"), true, this));
    all->addLayout(bar);

    m_content = new QTabWidget(this);
    m_content->setObjectName(QStringLiteral("RzPC_Content"));
    auto *page = new QWidget(m_content);
    auto *g = new QGridLayout(page);
    const QString grey = QStringLiteral("background: #e0e0e0;");
    auto box = [&](const char *name, bool readOnlyGrey) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        if (readOnlyGrey)
            e->setStyleSheet(grey);
        return e;
    };
    m_code = box("Ed_SheBeiBianHao", false);
    holdTo(m_code, RepairRequests::TextLength);
    focusColour(m_code, "QLineEdit");
    m_choose = new QPushButton(QStringLiteral("…"), page);
    m_choose->setObjectName(QStringLiteral("Bt_ChooseEquipment"));
    m_choose->setToolTip(QStringLiteral("选择车号"));
    m_choose->setAutoDefault(false);
    auto *codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_choose);
    m_name = box("Ed_SheBeiMingCheng", true);
    m_model = box("Ed_XingHaoGuiGe", true);
    m_reporter = box("Ed_BaoXiuRenYuan", true);
    for (QLineEdit *e : {m_name, m_model, m_reporter})
        holdTo(e, RepairRequests::TextLength);
    m_department = new QComboBox(page);
    m_department->setObjectName(QStringLiteral("Cb_BaoXiuBuMen"));
    m_department->setEditable(true);
    m_department->setMaxVisibleItems(20);
    holdTo(m_department, QStringLiteral("报修部门"), RepairRequests::DepartmentLength);
    focusColour(m_department, "QComboBox");
    m_formFilled = new QComboBox(page);
    m_formFilled->setObjectName(QStringLiteral("Cb_TianXieBaoXiuDan"));
    m_formFilled->setEditable(true);
    m_formFilled->addItems({QStringLiteral("是"), QStringLiteral("否")});
    holdTo(m_formFilled, QStringLiteral("填写报修单"), RepairRequests::TextLength);
    focusColour(m_formFilled, "QComboBox");
    m_date = new NullableDateEdit(page);
    m_date->setObjectName(QStringLiteral("DE_BaoXiuRiQi"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // An impossible date is told by the field and stays in the box to be mended; nothing is
    // stored until it is.
    m_date->setKeepsRefusedText(true);
    focusColour(m_date->dateEdit(), "QLineEdit");
    m_cause = new QPlainTextEdit(page);
    m_cause->setObjectName(QStringLiteral("Memo_SunHuaiYuanYin"));
    m_cause->setMaximumHeight(80);
    limitPlainText(m_cause, RepairRequests::CauseLength);
    focusColour(m_cause, "QPlainTextEdit");

    g->addWidget(caption(QStringLiteral("设备编号"), true, page), 0, 0);
    g->addLayout(codeRow, 0, 1);
    g->addWidget(caption(QStringLiteral("报修部门"), true, page), 0, 2);
    g->addWidget(m_department, 0, 3);
    g->addWidget(caption(QStringLiteral("报修人员"), false, page), 0, 4);
    g->addWidget(m_reporter, 0, 5);
    g->addWidget(caption(QStringLiteral("设备名称"), false, page), 1, 0);
    g->addWidget(m_name, 1, 1);
    g->addWidget(caption(QStringLiteral("填写报修单"), true, page), 1, 2);
    g->addWidget(m_formFilled, 1, 3);
    g->addWidget(caption(QStringLiteral("报修日期"), true, page), 1, 4);
    g->addWidget(m_date, 1, 5);
    g->addWidget(caption(QStringLiteral("型号规格"), false, page), 2, 0);
    g->addWidget(m_model, 2, 1);
    g->addWidget(caption(QStringLiteral("损坏原因"), true, page), 2, 2);
    g->addWidget(m_cause, 2, 3, 1, 3);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    m_content->addTab(page, QStringLiteral("<仪器设备报修>内容"));
    all->addWidget(m_content);

    m_listTabs = new QTabWidget(this);
    m_listTabs->setObjectName(QStringLiteral("RzPC_List"));
    m_list = new DataSet(this);
    m_list->setKeyField(Key);
    m_list->addCalcField(QStringLiteral("XuHao"), QStringLiteral("序号"),
                         [](const DataSet &, int row) { return QVariant(row + 1); });
    m_grid = new DataGrid(m_listTabs);
    m_grid->setObjectName(QStringLiteral("DBG_List"));
    m_grid->setDataSet(m_list);
    m_grid->setReadOnly(true);
    m_list->setOrderBy(RepairRequests::listOrder());
    m_grid->setSortableFields(RepairRequests::sortableFields());
    connect(m_grid, &DataGrid::sortMarkerChanged, this, [this](const QString &field, DataGrid::SortMarker marker) {
        guard(this, [&] { resort(field, marker); });
    });
    m_listTabs->addTab(m_grid, QStringLiteral("<仪器设备报修>列表"));
    all->addWidget(m_listTabs, 1);

    for (QLineEdit *e : {m_code, m_name, m_model, m_reporter})
        connect(e, &QLineEdit::textChanged, this, [this] { markDirty(); });
    connect(m_department, &QComboBox::editTextChanged, this, [this] { markDirty(); });
    connect(m_formFilled, &QComboBox::editTextChanged, this, [this] { markDirty(); });
    connect(m_date, &NullableDateEdit::dateChanged, this, [this] { markDirty(); });
    // Typed text not yet taken as a date is input too (closing asks about it).
    connect(m_date, &NullableDateEdit::edited, this, [this] { markDirty(); });
    connect(m_date, &NullableDateEdit::invalidInput, this, [this](const QString &text) {
        guard(this, [&] {
            ShowWarning(QStringLiteral("报修日期：“%1”不是有效的日期，请按 年-月-日 重新输入。").arg(text));
        });
    });
    connect(m_cause, &QPlainTextEdit::textChanged, this, [this] { markDirty(); });

    connect(m_add, &QPushButton::clicked, this, [this] { guard(this, [this] { addRequest(); }); });
    connect(m_modify, &QPushButton::clicked, this, [this] { guard(this, [this] { modifyRequest(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { guard(this, [this] { SaveRepairReport(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { guard(this, [this] { deleteRequest(); }); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { guard(this, [this] { LoadRepairReports(); }); });
    connect(m_close, &QPushButton::clicked, this, [this] { MdiChild::close(this); });
    connect(m_choose, &QPushButton::clicked, this, [this] { guard(this, [this] { chooseInstrument(); }); });
    connect(m_first, &QPushButton::clicked, this, [this] { guard(this, [this] { move(-2); }); });
    connect(m_prior, &QPushButton::clicked, this, [this] { guard(this, [this] { move(-1); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { guard(this, [this] { move(1); }); });
    connect(m_last, &QPushButton::clicked, this, [this] { guard(this, [this] { move(2); }); });
    // A click on the row already shown, while a request is being edited, asks and goes back to
    // browsing that row, as a click on any other row does.
    connect(m_grid->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_following || m_mode == Mode::Browse || !index.isValid() || index.row() != m_list->recNo())
            return;
        guard(this, [this] {
            if (askToSave())
                showRow(m_list->isEmpty() ? -1 : m_list->recNo());
        });
    });
    connect(m_list, &DataSet::currentChanged, this, [this](int row) {
        if (m_following || row == m_shownRow)
            return;
        guard(this, [this, row] {
            if (!askToSave()) {
                // The question was cancelled: the list stays on the request being edited.
                m_following = true;
                m_list->setRecNo(m_shownRow);
                m_following = false;
                return;
            }
            showRow(row);
        });
    });
    // Another account signed in: its requests and its buttons; the previous account's input goes.
    connect(LoginNotifier::instance(), &LoginNotifier::accountChanged, this, [this] {
        guard(this, [this] {
            m_dirty = false;
            LoadRepairReports();
            showRow(m_list->isEmpty() ? -1 : m_list->recNo());
        });
    });
    // Read-only until the first request is shown; the page keeps its first caption until then.
    setMode(Mode::Browse);
    m_content->setTabText(0, QStringLiteral("<仪器设备报修>内容"));
}

void TTaiZhang_BaoXiuJiLu_Form::markDirty()
{
    if (!m_filling && m_mode != Mode::Browse)
        m_dirty = true;
}

void TTaiZhang_BaoXiuJiLu_Form::applyPrivileges()
{
    const bool empty = !m_list->isOpen() || m_list->isEmpty();
    m_add->setEnabled(HasPrivilege(20901));
    m_modify->setEnabled(HasPrivilege(20902) && !empty);
    m_delete->setEnabled(HasPrivilege(20903) && !empty);
}

void TTaiZhang_BaoXiuJiLu_Form::LoadRepairReports()
{
    const QStringList departments = [] {
        QStringList out;
        Sql q(QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen"), {});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }();
    {
        const QString typed = m_department->currentText();
        const bool filling = m_filling;
        m_filling = true;
        m_department->clear();
        m_department->addItems(departments);
        m_department->setEditText(typed);
        m_filling = filling;
    }
    reloadList(m_list->isOpen() && !m_list->isEmpty() ? m_list->value(Key) : QVariant(), 0);
    if (m_mode == Mode::Browse && !m_dirty)
        showRow(m_list->isEmpty() ? -1 : m_list->recNo());
}

void TTaiZhang_BaoXiuJiLu_Form::reloadList(const QVariant &key, int fallbackRow)
{
    const bool all = HasPrivilege(20905);
    m_following = true;
    m_list->setSql(RepairRequests::listSql(all));
    m_list->setParams(RepairRequests::listParams(all, CurrentZhangHao()));
    if (m_list->isOpen())
        m_list->close();
    m_list->open();
    static const QList<QPair<const char *, const char *>> columns = {
        {"XuHao", "序号"}, {"BaoXiuRiQi", "报修日期"}, {"SheBeiBianHao", "设备编号"}, {"SheBeiMingCheng", "设备名称"},
        {"XingHaoGuiGe", "型号规格"}, {"BaoXiuBuMen", "报修部门"}, {"BaoXiuRenYuan", "报修人员"},
        {"SunHuaiYuanYin", "损坏原因"}, {"TianXieBaoXiuDan", "是否填写报修单"}};
    QStringList fields;
    for (const auto &c : columns) {
        fields << QString::fromLatin1(c.first);
        m_list->setFieldCaption(QString::fromLatin1(c.first), QString::fromUtf8(c.second));
    }
    m_grid->setColumns(fields);
    m_grid->model()->setDateFormat(QStringLiteral("BaoXiuRiQi"), QStringLiteral("yyyy-MM-dd"));
    if (!m_list->isEmpty() && !(key.isValid() && m_list->locate(Key, key)))
        m_list->setRecNo(std::clamp(fallbackRow, 0, m_list->recordCount() - 1));
    m_following = false;
    applyPrivileges();
}

// A title's sort marker reads the list again in that order; the shown request stays current.
void TTaiZhang_BaoXiuJiLu_Form::resort(const QString &field, DataGrid::SortMarker marker)
{
    if (!askToSave() || !m_list->setSortField(field, marker != DataGrid::SortMarker::Descending,
                                              RepairRequests::sortableFields())) {
        m_grid->setSortMarker(m_sortField, m_sortMarker);
        return;
    }
    m_sortField = field;
    m_sortMarker = marker;
    reloadList(m_list->isOpen() && !m_list->isEmpty() ? m_list->value(Key) : QVariant(), 0);
    if (m_mode == Mode::Browse && !m_dirty)
        showRow(m_list->isEmpty() ? -1 : m_list->recNo());
}

bool TTaiZhang_BaoXiuJiLu_Form::askToSave()
{
    if (!m_dirty)
        return true;
    const auto answer = Prompt::current()->message(Prompt::Icon::Question, QStringLiteral("Tessaly"),
                                                   QStringLiteral("数据没有保存，保存数据？"),
                                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return SaveRepairReport();
    if (answer == QMessageBox::No) {
        m_dirty = false;
        return true;
    }
    return false;
}

void TTaiZhang_BaoXiuJiLu_Form::setMode(Mode m)
{
    m_mode = m;
    const bool edit = m != Mode::Browse;
    m_department->lineEdit()->setReadOnly(!edit);
    m_formFilled->lineEdit()->setReadOnly(!edit);
    // A read-only combo must not change by its list either.
    m_department->setEnabled(edit);
    m_formFilled->setEnabled(edit);
    m_date->setReadOnly(!edit);
    m_cause->setReadOnly(!edit);
    m_choose->setEnabled(edit);
    m_save->setEnabled(edit);
    const char *suffix = m == Mode::New ? "新增" : m == Mode::Modify ? "修改" : "浏览";
    m_content->setTabText(0, QStringLiteral("<仪器设备报修>") + QString::fromUtf8(suffix));
    m_content->tabBar()->setTabTextColor(0, edit ? QColor(Qt::blue) : palette().color(QPalette::ButtonText));
}

void TTaiZhang_BaoXiuJiLu_Form::clearBoxes()
{
    m_filling = true;
    m_key = QVariant();
    m_instrument = QVariant();
    for (QLineEdit *e : {m_code, m_name, m_model, m_reporter})
        e->clear();
    m_department->setEditText(QString());
    m_formFilled->setEditText(QString());
    m_date->setDate(QDate());
    m_cause->clear();
    m_filling = false;
}

void TTaiZhang_BaoXiuJiLu_Form::fillBoxes(int row)
{
    clearBoxes();
    if (row < 0 || row >= m_list->recordCount())
        return;
    m_filling = true;
    auto v = [&](const char *f) { return m_list->valueAt(row, m_list->fieldIndex(QString::fromLatin1(f))); };
    m_key = v("BianHao");
    m_instrument = v("SheBeiID");
    m_code->setText(v("SheBeiBianHao").toString());
    m_name->setText(v("SheBeiMingCheng").toString());
    m_model->setText(v("XingHaoGuiGe").toString());
    m_reporter->setText(v("BaoXiuRenYuan").toString());
    m_department->setEditText(v("BaoXiuBuMen").toString());
    m_formFilled->setEditText(v("TianXieBaoXiuDan").toString());
    m_date->setDate(sqlDate(v("BaoXiuRiQi")));
    m_cause->setPlainText(v("SunHuaiYuanYin").toString());
    m_filling = false;
}

void TTaiZhang_BaoXiuJiLu_Form::showRow(int row)
{
    fillBoxes(row);
    m_shownRow = row;
    m_dirty = false;
    setMode(Mode::Browse);
}

void TTaiZhang_BaoXiuJiLu_Form::addRequest()
{
    if (!HasPrivilege(20901) || !askToSave())
        return;
    clearBoxes();
    setMode(Mode::New);
    m_filling = true;
    m_reporter->setText(CurrentZhangHao());
    m_date->setDate(QDate::currentDate());
    m_filling = false;
    m_dirty = false;
    m_content->setCurrentIndex(0);
    m_code->setFocus();
}

void TTaiZhang_BaoXiuJiLu_Form::modifyRequest()
{
    if (!HasPrivilege(20902) || m_list->isEmpty() || !askToSave())
        return;
    fillBoxes(m_list->recNo());
    m_shownRow = m_list->recNo();
    m_dirty = false;
    setMode(Mode::Modify);
    m_content->setCurrentIndex(0);
}

void TTaiZhang_BaoXiuJiLu_Form::chooseInstrument()
{
    if (m_mode == Mode::Browse)
        return;
    const int key = ChooseEquipment(this);
    if (key == 0)
        return;
    QString code, name, model;
    if (RepairRequests::instrument(key, code, name, model)) {
        m_instrument = key;
        m_code->setText(code);
        m_name->setText(name);
        m_model->setText(model);
        m_dirty = true;
    }
    m_code->setFocus();
}

bool TTaiZhang_BaoXiuJiLu_Form::SaveRepairReport()
{
    if (m_mode == Mode::Browse)
        return true;
    // A date still being typed is taken first; an impossible one has been told (by the field)
    // and stays in the box.
    if (!m_date->commit()) {
        m_content->setCurrentIndex(0);
        m_date->dateEdit()->setFocus();
        return false;
    }
    auto refuse = [this](QWidget *box, const char *text) {
        ShowWarning(QString::fromUtf8(text));
        m_content->setCurrentIndex(0);
        box->setFocus();
        return false;
    };
    if (m_code->text().trimmed().isEmpty())
        return refuse(m_code, "请选择设备信息！");
    if (m_department->currentText().trimmed().isEmpty())
        return refuse(m_department, "请输入报修部门！");
    if (m_formFilled->currentText().trimmed().isEmpty())
        return refuse(m_formFilled, "请选择是否填写报修单！");
    if (!m_date->date().isValid())
        return refuse(m_date->dateEdit(), "请选择报修日期！");
    if (m_cause->toPlainText().trimmed().isEmpty())
        return refuse(m_cause, "请输入损坏原因！");
    if (!m_dirty)
        return true;
    // A character no column can keep is refused by its box's name, not by the database.
    for (const auto &[box, text, label] : {std::tuple<QWidget *, QString, const char *>{m_department, m_department->currentText(), "报修部门"},
                                           {m_cause, m_cause->toPlainText(), "损坏原因"},
                                           {m_formFilled, m_formFilled->currentText(), "填写报修单"}})
        if (const QString why = unstorableTextReason(text); !why.isEmpty()) {
            ShowWarning(QString::fromUtf8(label) + QStringLiteral("：") + why);
            m_content->setCurrentIndex(0);
            box->setFocus();
            return false;
        }

    RepairRequests::Request r;
    r.key = m_mode == Mode::New ? QVariant() : m_key;
    r.date = QDateTime(m_date->date(), QTime(0, 0));
    r.instrument = m_instrument;
    r.code = m_code->text();
    r.name = m_name->text();
    r.model = m_model->text();
    r.department = m_department->currentText();
    r.reporter = m_reporter->text();
    r.cause = m_cause->toPlainText();
    r.formFilled = m_formFilled->currentText();
    int key = 0;
    try {
        key = RepairRequests::save(r, CurrentZhangHao());
    } catch (const std::exception &e) {
        // The input stays as typed and unsaved, so 保存 can be tried again.
        WriteDailyLog(QString::fromUtf8(e.what()));
        WriteDailyLog(QStringLiteral("存盘出错！"));
        ShowInfo(QStringLiteral("存盘出错！"));
        return false;
    }
    m_dirty = false;
    reloadList(key, 0);
    showRow(m_list->isEmpty() ? -1 : m_list->recNo());
    return true;
}

void TTaiZhang_BaoXiuJiLu_Form::deleteRequest()
{
    if (!HasPrivilege(20903) || m_list->isEmpty() || !AskYesNo(QStringLiteral("确定要删除吗?")))
        return;
    const int row = m_list->recNo();
    try {
        RepairRequests::remove(m_list->value(Key));
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowWarning(QStringLiteral("删除出错!"));
        return;
    }
    m_dirty = false;
    reloadList(QVariant(), row);
    showRow(m_list->isEmpty() ? -1 : m_list->recNo());
}

void TTaiZhang_BaoXiuJiLu_Form::move(int step)
{
    const int n = m_list->recordCount();
    const int row = m_list->recNo();
    if (step < 0 && (n == 0 || row <= 0)) {
        ShowWarning(QStringLiteral("已经是首记录!"));
        return;
    }
    if (step > 0 && (n == 0 || row >= n - 1)) {
        ShowWarning(QStringLiteral("已经是最后一条记录!"));
        return;
    }
    const int target = step == -2 ? 0 : step == 2 ? n - 1 : row + step;
    m_list->setRecNo(target);
}

void TTaiZhang_BaoXiuJiLu_Form::closeEvent(QCloseEvent *e)
{
    if (!MdiChild::isGoing(this)) {
        bool ok = false;
        guard(this, [&] { ok = askToSave(); });
        if (!ok) {
            e->ignore();
            return;
        }
    }
    TBase_Form::closeEvent(e);
}

void RecordWindows::openRepairRequests()
{
    TTaiZhang_BaoXiuJiLu_Form *w = nullptr;
    ShowMDIChild<TTaiZhang_BaoXiuJiLu_Form>(w, [] {
        auto *f = new TTaiZhang_BaoXiuJiLu_Form;
        try {
            f->LoadRepairReports();
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
}
