/*
 * Builds a fixed-size entry dialog for one record, in two shapes that share one build routine: a
 * page control with its tab bar hidden, or a plain frame nested in another. Both public
 * constructors lead to the protected one, which builds the widgets and then clears the record
 * buffer; that order matters because the buffer is created in the build step. Derived dialogs add
 * their editors afterwards, so the Tab order is settled only when the dialog is shown.
 */
#include "common/Add_Base_Frm.h"
#include "data/KeyNumbering.h"
#include "data/RecordBuffer.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TAdd_Base_Form::TAdd_Base_Form(QWidget *parent) : TAdd_Base_Form(parent, false) {}

TAdd_Base_Form::TAdd_Base_Form(QWidget *parent, bool basal) : TBase_Form(parent)
{
    setObjectName(basal ? QStringLiteral("TAdd_Basal_Form") : QStringLiteral("TAdd_Base_Form"));
    build(basal);
    FormCreate();
}

void TAdd_Base_Form::build(bool basal)
{
    // This call replaces the whole set of flags, so a flag set in the TBase_Form constructor
    // survives only if it is listed here again.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    m_info = new RecordBuffer(this);
    m_info->setObjectName(QStringLiteral("MT_Info"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *base = nullptr;
    if (basal) {
        base = new QFrame(this);
        base->setObjectName(QStringLiteral("RzPanel_Base"));
        outer->addWidget(base, 1);
    }
    auto *client = new QFrame(basal ? static_cast<QWidget *>(base) : this);
    client->setObjectName(QStringLiteral("RzPanel_Client"));
    if (basal) {
        auto *bl = new QVBoxLayout(base);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(client, 1);
    } else {
        outer->addWidget(client, 1);
    }
    auto *cl = new QVBoxLayout(client);
    // A widget can hold only one layout. In the basal shape the content widget is the client
    // frame, which already has one, so the grid is nested in it below; the page's content widget
    // takes the grid as its own layout.
    if (basal) {
        m_content = client;
    } else {
        m_pages = new QTabWidget(client);
        m_pages->setObjectName(QStringLiteral("RzPages_Content"));
        m_content = new QWidget(m_pages);
        m_content->setObjectName(QStringLiteral("Detail_Content"));
        m_pages->addTab(m_content, QStringLiteral("详细信息"));
        m_pages->tabBar()->hide();
        // The hidden tab would still be a Tab stop, where Tab gets stuck at the end of the chain.
        m_pages->tabBar()->setFocusPolicy(Qt::NoFocus);
        cl->addWidget(m_pages, 1);
    }
    auto *grid = new QGridLayout;
    m_labName = new QLabel(QStringLiteral("名称："), m_content);
    m_labName->setObjectName(QStringLiteral("RzLab_Name"));
    m_labName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name = new QLineEdit(m_content);
    m_name->setObjectName(QStringLiteral("cxDBTxt_Name"));
    m_name->setFixedWidth(300);
    m_labName->setBuddy(m_name);
    grid->addWidget(m_labName, 0, 0);
    grid->addWidget(m_name, 0, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    // Row 99 takes the spare height, so editors placed in lower rows stay packed at the top.
    grid->setRowStretch(99, 1);
    if (basal)
        cl->addLayout(grid, 1);
    else
        m_content->setLayout(grid);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(8, 4, 8, 8);
    strip->addStretch();
    // Both buttons are children of the dialog, not of m_content, which keeps them out of the
    // editor search in showEvent.
    m_ok = new QPushButton(QStringLiteral("保存"), this);
    m_ok->setObjectName(QStringLiteral("RzBt_Ok"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("RzBt_Cancel"));
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_ok->setDefault(true);   // Enter in a box saves the entry
    strip->addWidget(m_ok);
    strip->addWidget(m_cancel);
    outer->addLayout(strip);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (basal) {
        const QString flat = QStringLiteral("QPushButton { border: 1px solid %1; background: %2; padding: 3px 14px; }"
                                            "QPushButton:hover { background: white; }")
                                 .arg(colorFromBgr(FlatFrameColor).name(), colorFromBgr(FlatFaceColor).name());
        m_ok->setStyleSheet(flat);
        m_cancel->setStyleSheet(flat);
        m_ok->setFlat(true);
        m_cancel->setFlat(true);
    }
    setFixedSize(447, 174);   // the client area of the old dialog
}

// Not virtual: the constructor runs this body even if a derived class declares a FormCreate of its
// own.
void TAdd_Base_Form::FormCreate()
{
    m_info->clear();
}

void TAdd_Base_Form::showEvent(QShowEvent *e)
{
    TBase_Form::showEvent(e);
    // The buttons are made before the editors that derived dialogs add: Tab reaches them last.
    QWidget *last = nullptr;
    // The focus chain is a ring that comes back to the dialog. With name, save, cancel, A, B in
    // it, the walk ends with B as the last editor, and the order becomes name, A, B, save, cancel.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (m_content->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            last = w;
    if (last) {
        setTabOrder(last, m_ok);
        setTabOrder(m_ok, m_cancel);
    }
    m_name->setFocus();
}

int TAdd_Base_Form::QueryIDNo(const QString &field, const QString &table) const
{
    return NextId(field, table);
}

TAdd_Basal_Form::TAdd_Basal_Form(QWidget *parent) : TAdd_Base_Form(parent, true) {}
