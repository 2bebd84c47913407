/*
 * Lets the user walk a three-level tree (network, domain, host) and hands back the text of the
 * host picked. The root appears when the dialog is first active, and lower levels are looked up
 * through NetBrowser only once their parent is clicked, expanded or given Enter, all of which end
 * in list(). The depth of a node, as level() counts it, decides what may be done with it: 0 and 1
 * can be listed, 2 can be chosen. choose() is the one place that stores the result and accepts the
 * dialog.
 */
#include "config/FrmNet.h"
#include "config/SetupSupport.h"
#include "platform/NetBrowser.h"
#include "platform/Prompt.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TNet_Form::TNet_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TNet_Form"));
    setWindowTitle(QStringLiteral("选择服务器"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TV_Net"));
    m_tree->setHeaderHidden(true);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("RzBt_Ok"));
    m_ok->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("RzBt_Cancel"));
    // Without autoDefault neither button takes Enter from the dialog, so the key keeps the meaning
    // eventFilter() gives it.
    m_ok->setAutoDefault(false);
    cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_tree, 1);
    top->addLayout(buttons);
    top->addWidget(m_status);
    setFixedSize(360, 420);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });
    // Opening a node by its arrow (or the Right key) lists it as a click does.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { list(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { nodeDoubleClicked(item); });
    m_tree->installEventFilter(this);
    // Arrow keys move the current item without a click, so 确定 has to follow the current item as
    // well.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { m_ok->setEnabled(item && level(item) == 2); });
    connect(m_ok, &QPushButton::clicked, this, &TNet_Form::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Counts the ancestors: the root gives 0, a domain 1, a host 2. A null item also gives 0, so
// callers must test for null themselves.
int TNet_Form::level(const QTreeWidgetItem *item)
{
    int n = 0;
    for (const QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++n;
    return n;
}

QTreeWidgetItem *TNet_Form::addNode(QTreeWidgetItem *parent, const QString &text, Image image)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, ImageRole, int(image));
    const QStyle::StandardPixmap icon = image == NetworkImage  ? QStyle::SP_DriveNetIcon
                                        : image == DomainImage ? QStyle::SP_DirIcon
                                                               : QStyle::SP_ComputerIcon;
    item->setIcon(0, style()->standardIcon(icon));
    // A network or domain node has no children until it is listed; the forced indicator gives the
    // user an arrow to open it by.
    if (image != ComputerImage)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (parent)
        parent->addChild(item);
    else
        m_tree->insertTopLevelItem(0, item);
    return item;
}

bool TNet_Form::eventFilter(QObject *o, QEvent *e)
{
    // Enter on a node acts as a click on it, and on a computer as 确定.
    if (o == m_tree && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QTreeWidgetItem *item = m_tree->currentItem();
            // Both handlers accept null, so Enter in an empty tree does nothing. On a domain the
            // first call lists it and the second does nothing; on a host it is the second that
            // closes the dialog.
            nodeClicked(item);
            nodeDoubleClicked(item);
            return true;
        }
    }
    return TBase_Form::eventFilter(o, e);
}

void TNet_Form::changeEvent(QEvent *e)
{
    TBase_Form::changeEvent(e);
    // The root goes in when the dialog first becomes active (not again on later activations).
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_rootAdded) {
        m_rootAdded = true;
        addNode(nullptr, QStringLiteral("整个网络"), NetworkImage);
        m_tree->setFocus();
    }
}

void TNet_Form::nodeClicked(QTreeWidgetItem *item)
{
    m_ok->setEnabled(item && level(item) == 2);
    list(item);
}

void TNet_Form::list(QTreeWidgetItem *item)
{
    const int depth = level(item);
    // A node with children is not looked up again, while one that came back empty is tried anew on
    // the next click. m_listing turns away nested calls.
    if (!item || depth > 1 || item->childCount() > 0 || m_listing)
        return;
    m_listing = true;
    m_status->showMessage(depth == 0 ? QStringLiteral("正在列举域名...，请稍侯") : QStringLiteral("正在列举组名...，请稍侯"));
    // Painted at once, because the lookup below runs before control returns to the event loop.
    m_status->repaint();
    QStringList names;
    {
        SetupSupport::WaitCursor wait;
        try {
            names = depth == 0 ? NetBrowser::current()->domains() : NetBrowser::current()->hosts(item->text(0));
        } catch (...) {
            // the tree shows what was found
        }
    }
    for (const QString &n : names)
        addNode(item, n, depth == 0 ? DomainImage : ComputerImage);
    // Nothing was found, so the arrow goes; it comes back by itself if a later try adds children.
    if (names.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Expanding emits itemExpanded, which leads back into list(); m_listing is therefore cleared
    // only afterwards.
    item->setExpanded(true);
    m_status->clearMessage();
    m_listing = false;
}

void TNet_Form::nodeDoubleClicked(QTreeWidgetItem *item)
{
    if (item && level(item) == 2) {
        // choose() reads the current item, so the node acted on must be made current first.
        m_tree->setCurrentItem(item);
        choose();
    }
}

void TNet_Form::choose()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || level(item) != 2)
        return;
    m_chosen = item->text(0);
    accept();
}

QString BrowseNetServer(QWidget *parent)
{
    TNet_Form dlg(parent);
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted ? dlg.chosen() : QString();
}
