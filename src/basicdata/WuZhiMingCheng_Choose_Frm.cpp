/*
 * Shows the tool names in a read-only grid, narrows them as the user types, and writes the key of
 * the chosen one into the caller's record. The constructor builds the window, connects the signals
 * and opens the full list; Ed_QueryChange then replaces the query on each edit of the search box.
 * The OK button and a double click both end in DBG_ChooseDblClick, while Cancel rejects the dialog
 * and leaves the record alone.
 */
#include "basicdata/WuZhiMingCheng_Choose_Frm.h"
#include "basicdata/DictionaryChooser.h"
#include "common/Guard.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Has no WHERE clause, so Ed_QueryChange can append its own to this same text.
const QString ListSql = QStringLiteral("SELECT J_WuZhiMingCheng.* FROM J_WuZhiMingCheng");
}

TWuZhiMingCheng_Choose_Form::TWuZhiMingCheng_Choose_Form(DataSet *record, QWidget *parent)
    : TBase_Form(parent), m_record(record)
{
    setObjectName(QStringLiteral("TWuZhiMingCheng_Choose_Form"));
    setWindowTitle(QStringLiteral("工具名称选项卡"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_ds = new DataSet(this);
    m_ds->setObjectName(QStringLiteral("ADOQ_MC_Choose"));

    auto *top = new QHBoxLayout;
    auto *lab = new QLabel(QStringLiteral("按名称查找："), this);
    lab->setObjectName(QStringLiteral("Label_Query"));
    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("Ed_Query"));
    m_query->setFixedWidth(200);
    lab->setBuddy(m_query);
    top->addWidget(lab);
    top->addWidget(m_query);
    top->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBG_Choose"));
    m_grid->setDataSet(m_ds);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *buttons = new QHBoxLayout;
    m_choose = new QPushButton(QStringLiteral("确 定"), this);
    m_choose->setObjectName(QStringLiteral("RzBitB_Choose"));
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("RzBitB_Cancel"));
    // With autoDefault off for both buttons, Enter goes to the one default button, OK, even when
    // Cancel has the focus.
    m_choose->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_choose->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_choose);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 460);

    auto choose = [this] { guard(this, [this] { DBG_ChooseDblClick(); }); };
    connect(m_choose, &QPushButton::clicked, this, choose);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, choose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires when code sets the text, so the list follows those changes too.
    connect(m_query, &QLineEdit::textChanged, this, [this] { guard(this, [this] { Ed_QueryChange(); }); });

    m_ds->setSql(ListSql);
    m_ds->setOrderBy(QStringLiteral("BianHao"));
    DictChoose::showColumns(m_grid, m_ds, {{QStringLiteral("WuZhiMingCheng"), QStringLiteral("工具名称")},
                                           {QStringLiteral("JianMa"), QStringLiteral("简码")}});
    m_ds->open();
}

void TWuZhiMingCheng_Choose_Form::Ed_QueryChange()
{
    // Starts from the bare query each time, so conditions do not pile up as the user types. Blank
    // or all-space text adds no condition and brings back the full list.
    QString sql = ListSql;
    SqlParams params;
    if (!m_query->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" WHERE (") + DictChoose::likeCondition(QStringLiteral("JianMa"), QStringLiteral(":JianMa_Query"))
               + QStringLiteral(")");
        // The typed text travels as a bound parameter and never becomes part of the SQL string.
        params = {{QStringLiteral(":JianMa_Query"), DictChoose::containsPattern(m_query->text())}};
    }
    m_ds->close();
    m_ds->setSql(sql);
    m_ds->requery(params);
}

void TWuZhiMingCheng_Choose_Form::DBG_ChooseDblClick()
{
    // With no row to choose, or no open record to write to, the dialog still closes as accepted.
    // An accepted result therefore does not prove that a value was written.
    if (m_ds->isEmpty() || !m_record || !m_record->isOpen()) {
        accept();
        return;
    }
    const QVariant key = m_ds->value(QStringLiteral("BianHao"));
    // A record already being edited or inserted keeps its pending changes. Nothing is posted here,
    // so saving is left to the caller.
    if (!m_record->isEditing())
        m_record->edit();
    // The register's WuZhiMingCheng field receives the integer key, not the name: choosing key 12
    // stores 12.
    m_record->setValue(QStringLiteral("WuZhiMingCheng"), key.toInt());
    accept();
}
