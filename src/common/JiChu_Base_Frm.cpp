/*
 * Builds a one-table editor window: a strip of buttons above a grid, both working on one DataSet
 * that the form owns. The nine buttons are tied by object name to handlers that move the row, edit
 * it or close the window. The constructor gives the data set no SQL, so a derived editor has to
 * set that up before it calls FormCreate, which opens the table. A close event first asks
 * FormCloseQuery and is refused when that returns false.
 */
#include "common/JiChu_Base_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TJiChu_Base_Form::TJiChu_Base_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_Base_Form"));
    setMinimumSize(600, 500);
    m_ds = new DataSet(this);
    m_ds->setObjectName(QStringLiteral("DSet_Edit"));

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel_Bottom"));
    strip->setFixedHeight(45);
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(8, 4, 8, 4);
    const QList<std::pair<const char *, const char *>> buttons = {
        {"SpB_Insert", "增加"},  {"SpB_Post", "保存"},  {"SpB_Cancel", "取消"}, {"SpeedButton_Del", "删除"},
        {"SpBt_First", "首条"}, {"SpBt_Prior", "上条"}, {"SpBt_Next", "下条"}, {"SpBt_Last", "末条"},
        {"SpBt_Close", "关闭"}};
    for (const auto &b : buttons) {
        auto *pb = new QPushButton(QString::fromUtf8(b.second), strip);
        // button() finds these widgets by this name, so a name changed here must also change in
        // the connections below.
        pb->setObjectName(QString::fromLatin1(b.first));
        pb->setFlat(true);
        pb->setAutoDefault(false);
        // With TabFocus a mouse click leaves the focus where it was; the button takes it through
        // the Tab key.
        pb->setFocusPolicy(Qt::TabFocus);
        sl->addWidget(pb);
    }
    sl->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBG_Edit"));
    m_grid->setDataSet(m_ds);
    m_grid->view()->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(colorFromBgr(GridColor).name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 15);
    layout->addWidget(strip);
    auto *gl = new QHBoxLayout;
    gl->setContentsMargins(15, 0, 15, 0);
    gl->addWidget(m_grid);
    layout->addLayout(gl, 1);

    auto on = [this](const char *name, std::function<void()> f, bool takeCells = true) {
        connectGuarded(this, button(QString::fromLatin1(name)), f, takeCells);
    };
    on("SpB_Insert", [this] { SpB_InsertClick(); });
    on("SpB_Post", [this] { SpB_PostClick(); });
    // Cancel passes false for takeCells because its edit is dropped; the other buttons use the
    // default true.
    on("SpB_Cancel", [this] { SpB_CancelClick(); }, false);
    on("SpeedButton_Del", [this] { SpeedButton_DelClick(); });
    on("SpBt_First", [this] { m_ds->first(); });
    on("SpBt_Prior", [this] { m_ds->prior(); });
    on("SpBt_Next", [this] { m_ds->next(); });
    on("SpBt_Last", [this] { m_ds->last(); });
    on("SpBt_Close", [this] { MdiChild::close(this); });
}

QPushButton *TJiChu_Base_Form::button(const QString &name) const { return findChild<QPushButton *>(name); }

void TJiChu_Base_Form::FormCreate()
{
    // Without SQL there is nothing to open yet, and a data set the derived editor has already
    // opened is left as it is.
    if (!m_ds->isOpen() && !m_ds->sql().isEmpty())
        m_ds->open();
    // Maximised as an MDI child by AddMdiChild; a state set on the bare widget would give it a
    // native window of its own before it is put into the MDI area.
    setProperty(MdiMaximizedProperty, true);
}

void TJiChu_Base_Form::SpB_InsertClick() { m_ds->append(); }

void TJiChu_Base_Form::SpB_PostClick()
{
    if (m_ds->isEditing())
        m_ds->post();
}

void TJiChu_Base_Form::SpB_CancelClick()
{
    if (m_ds->isEditing())
        m_ds->cancel();
}

void TJiChu_Base_Form::SpeedButton_DelClick()
{
    // Leaves before the question, so the user is not asked about a record that does not exist.
    if (m_ds->isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("真的删除这条记录吗？")))
        return;
    m_ds->remove();
}

bool TJiChu_Base_Form::FormCloseQuery()
{
    return SaveOnClose(this, *m_ds, [] { return AskYesNo(QStringLiteral("数据已更改,是/否要保存？")); });
}

void TJiChu_Base_Form::closeEvent(QCloseEvent *e)
{
    // The base handler must not run after a refusal; ignore() tells Qt to keep the window.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    TBase_Form::closeEvent(e);
}
