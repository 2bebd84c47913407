#include "common/Choose_Base_Frm.h"
#include "common/Guard.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TChoose_Base_Form::TChoose_Base_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TChoose_Base_Form"));
    m_ds = new DataSet(this);
    m_ds->setObjectName(QStringLiteral("DSet_Choose"));

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel_Top"));
    top->setFixedHeight(41);
    auto *tl = new QHBoxLayout(top);
    tl->setContentsMargins(15, 4, 15, 4);
    m_label = new QLabel(QStringLiteral("查询："), top);
    m_label->setObjectName(QStringLiteral("Label_MC"));
    m_search = new QLineEdit(top);
    m_search->setObjectName(QStringLiteral("RzEd_DingWei"));
    m_search->setFixedWidth(200);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(colorFromBgr(GridColor).name()));
    m_label->setBuddy(m_search);
    m_add = new QPushButton(QStringLiteral("增 加"), top);
    m_add->setObjectName(QStringLiteral("RzBitB_Add"));
    m_choose = new QPushButton(QStringLiteral("确 定"), top);
    m_choose->setObjectName(QStringLiteral("RzBitB_Choose"));
    m_cancel = new QPushButton(QStringLiteral("取 消"), top);
    m_cancel->setObjectName(QStringLiteral("RzBitB_Cancel"));
    const QString flat = QStringLiteral("QPushButton { border: 1px solid %1; background: %2; padding: 3px 12px; }"
                                        "QPushButton:hover { background: white; }")
                             .arg(colorFromBgr(FlatFrameColor).name(), colorFromBgr(FlatFaceColor).name());
    for (QPushButton *b : {m_add, m_choose, m_cancel}) {
        b->setFlat(true);
        b->setStyleSheet(flat);
        b->setAutoDefault(false);
    }
    tl->addWidget(m_label);
    tl->addWidget(m_search);
    tl->addStretch();
    tl->addWidget(m_add);
    tl->addWidget(m_choose);
    tl->addWidget(m_cancel);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBG_Choose"));
    m_grid->setDataSet(m_ds);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(colorFromBgr(GridColor).name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 15);
    layout->addWidget(top);
    auto *gl = new QHBoxLayout;
    gl->setContentsMargins(15, 0, 15, 0);
    gl->addWidget(m_grid);
    layout->addLayout(gl, 1);
    resize(612, 573);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("BarPM_Choose"));
    m_check = m_popup->addAction(QStringLiteral("选　定"));
    m_check->setObjectName(QStringLiteral("BarBt_Check"));
    m_popup->addSeparator();
    m_addChoose = m_popup->addAction(QStringLiteral("新　增"));
    m_addChoose->setObjectName(QStringLiteral("BarBt_Add_Choose"));
    m_delChoose = m_popup->addAction(QStringLiteral("删　除"));
    m_delChoose->setObjectName(QStringLiteral("BarBt_Del_Choose"));
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(m_grid->view()->viewport()->mapToGlobal(p)); });

    auto choose = [this] { guard(this, [this] { RzBitB_ChooseClick(); }); };
    auto add = [this] { guard(this, [this] { RzBitB_AddClick(); }); };
    connect(m_choose, &QPushButton::clicked, this, choose);
    connect(m_check, &QAction::triggered, this, choose);
    connect(m_add, &QPushButton::clicked, this, add);
    connect(m_addChoose, &QAction::triggered, this, add);
    connect(m_delChoose, &QAction::triggered, this, [this] { guard(this, [this] { BarBt_Del_ChooseClick(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TChoose_Base_Form::FormCreate()
{
    if (!m_ds->isOpen() && !m_ds->sql().isEmpty())
        m_ds->open();
}
