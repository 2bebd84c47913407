/*
 * Shows a tree of instrument categories beside an editable list of the names filed under the
 * selected one. When the tree's current item changes, the row being edited is saved first; then
 * the single dataset is reopened for the new category, or the welcome page appears for the root.
 * m_listedId tells which category the dataset holds and is 0 until a load has succeeded, so the
 * name commands test it before they touch rows. Commands run inside guard, because saving a row
 * can throw. The widgets must exist before FormCreate fills the tree, since selecting a node
 * already loads the list.
 */
#include "basicdata/JiChu_SheBeiMingCheng_Frm.h"
#include "basicdata/Add_SheBeiMingCheng_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "office/GridExport.h"
#include "platform/Prompt.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString CategoryTable = QStringLiteral("J_SheBeiLieBie");
const QString NameTable = QStringLiteral("J_SheBeiMingCheng");
const QString NameField = QStringLiteral("SheBeiMingCheng");
// Each new category starts under this name; the user then renames it in the tree.
const QString NewCategoryName = QStringLiteral("新添分类");
constexpr int NameColumnWidth = 450;
}

TJiChu_SheBeiMingCheng_Form::TJiChu_SheBeiMingCheng_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_SheBeiMingCheng_Form"));
    setWindowTitle(QStringLiteral("设备名称"));
    setMinimumSize(780, 580);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("RzSplitter"));
    layout->addWidget(m_split);

    // The toolbar with the tree commands runs across the top: in the 231-pixel tree pane only
    // two of its four commands would fit.
    m_toolBar = new QToolBar(QStringLiteral("工具条"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar_Catalog"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->insertWidget(0, m_toolBar);

    // Left: the tree.
    auto *left = new QWidget(m_split);
    left->setObjectName(QStringLiteral("Panel_Left"));
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);

    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("RzTv_Catalog"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setIconSize(QSize(18, 18));
    // Labels are edited by a click on the selected category or by 重命名分类 (F2).
    m_tree->setEditTriggers(QAbstractItemView::SelectedClicked);
    {
        // Root 2, category 5, selected category 6.
        QList<QIcon> images(7);
        // The slots must match the image indexes that FormCreate puts into the TTreeFieldPack: 2,
        // 5 and 6. The other slots of the seven stay null icons.
        images[2] = style()->standardIcon(QStyle::SP_DirHomeIcon);
        images[5] = style()->standardIcon(QStyle::SP_DirClosedIcon);
        images[6] = style()->standardIcon(QStyle::SP_DirOpenIcon);
        m_tree->setProperty(TreeImageListProperty, QVariant::fromValue(images));
    }
    ll->addWidget(m_tree, 1);

    m_treeMenu = new QMenu(m_tree);
    m_treeMenu->setObjectName(QStringLiteral("PopupMenu_Catalog"));
    auto addAction = [](QMenu *menu, const char *name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction *addItem = addAction(m_treeMenu, "TreeAddItem", QStringLiteral("添加分类(&A)"));
    QAction *addSub = addAction(m_treeMenu, "TreeAddSubItem", QStringLiteral("添加子分类(&S)"));
    m_treeMenu->addSeparator();
    QAction *delItem = addAction(m_treeMenu, "TreeDelItem", QStringLiteral("删除分类(&D)"));
    QAction *rename = addAction(m_treeMenu, "TreeReNameItem", QStringLiteral("重命名分类"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 fires while the focus is in a widget that owns the action, not anywhere in the window;
    // adding the action to the tree is what makes the key work there.
    rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_tree->addAction(rename);
    for (QAction *a : {addItem, addSub, delItem, rename})
        m_toolBar->addAction(a);
    // These commands may save the pending row, and a refused save throws SilentAbort; guard stops
    // the exception before it reaches Qt's signal code.
    connect(addItem, &QAction::triggered, this, [this] { guard(this, [this] { TreeAddItemClick(); }); });
    connect(addSub, &QAction::triggered, this, [this] { guard(this, [this] { TreeAddSubItemClick(); }); });
    connect(delItem, &QAction::triggered, this, [this] { guard(this, [this] { TreeDelItemClick(); }); });
    connect(rename, &QAction::triggered, this, [this] { guard(this, [this] { TreeReNameItemClick(); }); });
    connect(m_treeMenu, &QMenu::aboutToShow, this, &TJiChu_SheBeiMingCheng_Form::UpdateActions);
    TTreeUtils::PopupMenuOnNode(m_tree, m_treeMenu);
    // Connected before FormCreate runs, so the first selection made there loads the list through
    // the same path as a click.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TJiChu_SheBeiMingCheng_Form::onTreeCurrentChanged);

    // Right: the welcome page for the root, the list for a category; the tabs are not shown.
    m_pages = new QTabWidget(m_split);
    m_pages->setObjectName(QStringLiteral("RzPageControl_Content"));
    m_pages->tabBar()->hide();
    m_pages->setDocumentMode(true);
    // The dataset has to exist before buildListPage, which sets its statement and callbacks and
    // ties the grid to it.
    m_ds = new DataSet(this);
    m_ds->setObjectName(QStringLiteral("DSet_Content"));
    m_pages->addTab(buildWelcomePage(), QStringLiteral("显示图片"));
    m_pages->addTab(buildListPage(), QStringLiteral("列表信息"));

    m_split->addWidget(left);
    m_split->addWidget(m_pages);
    m_split->setStretchFactor(1, 1);
    // 231 + 549 = 780, the window's minimum width; the stretch factor gives further width to the
    // right pane.
    m_split->setSizes({231, 549});

    FormCreate();
}

TJiChu_SheBeiMingCheng_Form::~TJiChu_SheBeiMingCheng_Form()
{
    // The utility lets go of the tree before the tree goes, and the children going from here on
    // call nothing of this window.
    m_treeUtils.reset();
    // The members of this class are destroyed before QObject deletes the child widgets. A late
    // signal from the tree, the dataset or the grid's model would otherwise run a handler on
    // members that are already gone.
    disconnect(m_tree, nullptr, this, nullptr);
    disconnect(m_ds, nullptr, this, nullptr);
    if (m_grid->model())
        disconnect(m_grid->model(), nullptr, this, nullptr);
}

QWidget *TJiChu_SheBeiMingCheng_Form::buildWelcomePage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("Show_Pic"));
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(30, 30, 30, 30);
    auto *heading = new QLabel(QStringLiteral(" 欢迎使用"), page);
    heading->setObjectName(QStringLiteral("Label_Welcome"));
    QFont f = heading->font();
    f.setPixelSize(28);
    f.setBold(true);
    heading->setFont(f);
    l->addWidget(heading);
    auto *pictures = new QHBoxLayout;
    const QList<std::pair<const char *, QStyle::StandardPixmap>> pics = {
        {"Image_Catalog", QStyle::SP_DirOpenIcon}, {"Image_Names", QStyle::SP_FileDialogDetailedView}};
    for (const auto &p : pics) {
        auto *pic = new QLabel(page);
        pic->setObjectName(QString::fromLatin1(p.first));
        pic->setPixmap(style()->standardIcon(p.second).pixmap(96, 96));
        pictures->addWidget(pic);
    }
    pictures->addStretch();
    l->addLayout(pictures);
    l->addStretch();
    return page;
}

QWidget *TJiChu_SheBeiMingCheng_Form::buildListPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("List_Content"));
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto *strip = new QWidget(page);
    strip->setObjectName(QStringLiteral("Panel_Top"));
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(8, 4, 8, 4);
    m_excel = new QPushButton(QStringLiteral("导出Excel"), strip);
    m_excel->setObjectName(QStringLiteral("RzBitBtn_Excel"));
    m_excel->setAutoDefault(false);
    sl->addWidget(m_excel);
    sl->addStretch();
    l->addWidget(strip);
    connect(m_excel, &QPushButton::clicked, this, [this] { guard(this, [this] { RzBitBtn_ExcelClick(); }); });

    // This statement has no category filter and is not opened here; RzTv_CatalogChange replaces it
    // before the first load.
    m_ds->setSql(QStringLiteral("SELECT * FROM ") + NameTable);
    m_ds->setUpdateTable(NameTable, QStringLiteral("BianHao"), true);
    m_ds->setFieldCaption(NameField, QStringLiteral("仪器名称"));
    // A row appended in the grid belongs to the listed category at once.
    m_ds->onNewRecord = [this](DataSet &ds) {
        if (m_listedId != 0)
            ds.setValue(QStringLiteral("CatalogID"), m_listedId);
    };
    // Runs on each save, whichever command started it. A name of blanks alone trims to an empty
    // string and is refused. The exception after the warning is what tells the caller that the row
    // was not saved, so that it does not move on.
    m_ds->beforePost = [](DataSet &ds) {
        if (ds.value(NameField).toString().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("仪器名称不能为空！"));
            throw SilentAbort();
        }
    };

    m_grid = new DataGrid(page);
    m_grid->setObjectName(QStringLiteral("cxGrid_Content"));
    m_grid->setDataSet(m_ds, {NameField});
    m_grid->view()->setObjectName(QStringLiteral("tv_Content"));
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->view()->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(colorFromBgr(GridColor).name()));
    m_grid->view()->setColumnWidth(0, NameColumnWidth);
    // Opening the dataset resets the model and with it the column width, so the width is set again
    // after each reset. Column 0 is the name, the only field shown.
    connect(m_grid->model(), &QAbstractItemModel::modelReset, this,
            [this] { m_grid->view()->setColumnWidth(0, NameColumnWidth); });
    l->addWidget(m_grid, 1);

    m_contentMenu = new QMenu(m_grid);
    m_contentMenu->setObjectName(QStringLiteral("PopupMenu_Content"));
    QAction *add = m_contentMenu->addAction(QStringLiteral("添加仪器"));
    add->setObjectName(QStringLiteral("BarBt_Add_Content"));
    QAction *modify = m_contentMenu->addAction(QStringLiteral("修改仪器"));
    modify->setObjectName(QStringLiteral("BarBt_Modify_Content"));
    QAction *del = m_contentMenu->addAction(QStringLiteral("删除仪器"));
    del->setObjectName(QStringLiteral("BarBt_Del_Content"));
    connect(add, &QAction::triggered, this, [this] { guard(this, [this] { BarBt_Add_ContentClick(); }); });
    connect(modify, &QAction::triggered, this, [this] { guard(this, [this] { BarBt_Modify_ContentClick(); }); });
    connect(del, &QAction::triggered, this, [this] { guard(this, [this] { BarBt_Del_ContentClick(); }); });
    connect(m_contentMenu, &QMenu::aboutToShow, this, &TJiChu_SheBeiMingCheng_Form::UpdateActions);
    QTableView *view = m_grid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For an item view the requested position is in viewport coordinates, so it is mapped from the
    // viewport; mapping from the view itself would shift the menu by the header.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &p) { m_contentMenu->popup(view->viewport()->mapToGlobal(p)); });

    // Keyboard: Insert appends a name in place, Esc drops the pending change of the row.
    view->installEventFilter(this);

    // Emptiness and edit state decide which commands are allowed, so each change of the rows
    // brings the actions up to date.
    connect(m_ds, &DataSet::reset, this, &TJiChu_SheBeiMingCheng_Form::UpdateActions);
    connect(m_ds, &DataSet::rowInserted, this, &TJiChu_SheBeiMingCheng_Form::UpdateActions);
    connect(m_ds, &DataSet::rowRemoved, this, &TJiChu_SheBeiMingCheng_Form::UpdateActions);
    connect(m_ds, &DataSet::stateChanged, this, &TJiChu_SheBeiMingCheng_Form::UpdateActions);
    return page;
}

void TJiChu_SheBeiMingCheng_Form::FormCreate()
{
    // Maximised by AddMdiChild when it puts the window into the MDI area.
    setProperty(MdiMaximizedProperty, true);
    TTreeFieldPack pack;
    pack.IdField = QStringLiteral("ID");
    pack.ParentField = QStringLiteral("ParentID");
    pack.NameField = QStringLiteral("Name");
    pack.RootCaption = QStringLiteral("仪器分类目录");
    pack.NodeImageIndex = 5;
    pack.NodeSelectedIndex = 6;
    pack.RootImageIndex = 2;
    pack.RootSelectedIndex = 2;
    // The child table pack names the table and column that tie instrument names to a category, so
    // the utility knows which rows belong to a node.
    m_treeUtils = std::make_unique<TTreeUtils>(m_tree, TChildTablePack{NameTable, QStringLiteral("CatalogID")}, pack,
                                               CategoryTable);
    m_treeUtils->OnNodeEdited = [this](QTreeWidgetItem *node, const QString &text) { onNodeEdited(node, text); };
    m_treeUtils->FillCatalogTree();
    m_tree->expandAll();
    if (QTreeWidgetItem *root = m_tree->topLevelItem(0)) {
        // The root is selected first, which shows the welcome page; it stays when there is no
        // category. Otherwise the first category is selected next and its list is loaded.
        m_tree->setCurrentItem(root);
        if (root->childCount() > 0)
            m_tree->setCurrentItem(root->child(0));
    }
    UpdateActions();
}

QAction *TJiChu_SheBeiMingCheng_Form::action(const QString &name) const
{
    // The actions belong to the two menus, not directly to the window; findChild searches the
    // whole subtree by object name and returns null when nothing matches.
    return findChild<QAction *>(name);
}

int TJiChu_SheBeiMingCheng_Form::currentCatalogId() const
{
    QTreeWidgetItem *node = m_tree->currentItem();
    // 0 stands for no category: either nothing is selected or the root is.
    return node && node->parent() ? NodeData(node).Id : 0;
}

// Saves the row being edited before the list moves to another category. If that fails, the
// selection goes back and the list is not reloaded, so the dataset and the user's input stay as
// they were.
void TJiChu_SheBeiMingCheng_Form::onTreeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // Putting the selection back raises this signal again; without the flag the same row would be
    // saved, and refused, a second time.
    if (m_reverting)
        return;
    // Becomes true only if leaveEditedRow returns normally. An exception ends in guard and leaves
    // it false, which is how the failure is noticed here.
    bool left = false;
    guard(this, [&] {
        leaveEditedRow();
        left = true;
    });
    if (!left) {
        // The edited row could not be saved: its category stays selected, with the input. Put
        // back after the click that changed it has been handled.
        const int back = previous ? NodeData(previous).Id : 0;
        // The queued call carries the category's id instead of the item pointer, so it does not
        // depend on that tree item still existing when it runs.
        QPointer<TJiChu_SheBeiMingCheng_Form> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, back] {
                if (!self)
                    return;
                self->m_reverting = true;
                TTreeUtils::SelectNodeById(self->m_tree, back);
                self->m_reverting = false;
                self->UpdateActions();
            },
            Qt::QueuedConnection);
        return;
    }
    // Guarded separately: a failed load leaves m_listedId at 0, and UpdateActions then disables
    // the commands that need a listed category.
    guard(this, [&] { RzTv_CatalogChange(current); });
    UpdateActions();
}

void TJiChu_SheBeiMingCheng_Form::RzTv_CatalogChange(QTreeWidgetItem *node)
{
    // For the root only the page changes; the dataset keeps the category it listed last, and
    // m_listedId still names it.
    const int id = node && node->parent() ? NodeData(node).Id : 0;
    if (id != 0) {
        // Cleared before the reload and set only after requery returns. If the query throws, no
        // command can take the dataset for the list of either the old or the new category.
        m_listedId = 0;
        m_ds->close();
        m_ds->setSql(QStringLiteral("SELECT * FROM ") + NameTable + QStringLiteral(" WHERE CatalogID = :CatalogID"));
        m_ds->setOrderBy(QStringLiteral("BianHao"));
        m_ds->requery({{QStringLiteral(":CatalogID"), id}});
        m_listedId = id;
    }
    // The indexes follow the order of the addTab calls: 0 is the welcome page, 1 the list.
    m_pages->setCurrentIndex(id != 0 ? 1 : 0);
}

// Settles a pending edit before a step that changes the tree, the list or the dataset. It returns
// normally when nothing is pending, when a nameless new row is dropped, or when the save succeeds;
// a refused save throws and so ends the caller's command.
void TJiChu_SheBeiMingCheng_Form::leaveEditedRow()
{
    if (!m_ds->isOpen() || !m_ds->isEditing())
        return;
    // A new row that never got a name holds nothing worth keeping.
    if (m_ds->state() == DataSet::Insert && m_ds->value(NameField).toString().trimmed().isEmpty()) {
        // Posting this row would only bring up the empty-name warning, so a user who pressed
        // Insert and then clicked elsewhere is not held back.
        m_ds->cancel();
        return;
    }
    m_ds->post();
}

void TJiChu_SheBeiMingCheng_Form::UpdateActions()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    const bool category = node && node->parent() && NodeData(node).Id != 0;
    // The selection and the list can differ, for example after a failed load. With category 7
    // selected and m_listedId at 0, listed is false, so deleting the category and changing names
    // are disabled although a category is selected.
    const bool listed = category && m_ds->isOpen() && m_listedId == NodeData(node).Id;
    const bool hasRows = listed && !m_ds->isEmpty();
    auto set = [this](const char *name, bool on) {
        // An action not found by its name is skipped.
        if (QAction *a = action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    set("TreeAddItem", true);
    set("TreeAddSubItem", true);
    // Only a category without names of its own goes; its subcategories' names go with it.
    set("TreeDelItem", listed && m_ds->isEmpty());
    set("TreeReNameItem", category);
    set("BarBt_Add_Content", category);
    set("BarBt_Modify_Content", hasRows);
    set("BarBt_Del_Content", hasRows);
}

int TJiChu_SheBeiMingCheng_Form::ownNameCount(int catalogId) const
{
    // Asks the database, not the open list, so rows added elsewhere since the last load count too.
    // Names in subcategories are not counted.
    return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + NameTable + QStringLiteral(" WHERE CatalogID = :id"),
                       {{QStringLiteral(":id"), catalogId}})
        .toInt();
}

// ---- tree commands

void TJiChu_SheBeiMingCheng_Form::addCatalog(bool asChild)
{
    // A pending name is saved before the tree changes; if it is refused, the exception ends the
    // command and no category is added.
    leaveEditedRow();
    const bool ok = asChild ? m_treeUtils->AddCatalogChild(NewCategoryName) : m_treeUtils->AddCatalogSibling(NewCategoryName);
    if (!ok)
        ShowError(m_treeUtils->Message());
    UpdateActions();
}

void TJiChu_SheBeiMingCheng_Form::TreeAddItemClick() { addCatalog(false); }

void TJiChu_SheBeiMingCheng_Form::TreeAddSubItemClick() { addCatalog(true); }

void TJiChu_SheBeiMingCheng_Form::TreeDelItemClick()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    // Repeats the check behind the disabled action, so a direct call cannot delete the root
    // either.
    if (!node->parent()) {
        ShowWarning(QStringLiteral("不能删除根目录！"));
        return;
    }
    // Saving first makes the count below include the pending row: a first name typed into an empty
    // category is stored, the count becomes 1 and the category stays.
    leaveEditedRow();
    const int id = NodeData(node).Id;
    // Names another user filed here meanwhile keep the category: the list shows them.
    if (ownNameCount(id) > 0) {
        // Refreshed only when the dataset holds this category; otherwise the list of another one
        // would be reloaded for nothing.
        if (m_listedId == id)
            m_ds->refresh();
        UpdateActions();
        return;
    }
    if (!AskOkCancel(QStringLiteral("警告：") + NodeData(node).Name + QStringLiteral(" 目录下的所有记录将被删除！")))
        return;
    if (!m_treeUtils->DeleteCatalogNode(node))
        ShowError(m_treeUtils->Message());
    UpdateActions();
}

void TJiChu_SheBeiMingCheng_Form::TreeReNameItemClick()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || !node->parent())
        return;
    // Only opens the label for editing. The new text arrives later through OnNodeEdited and is
    // stored in onNodeEdited.
    m_tree->editItem(node, 0);
}

void TJiChu_SheBeiMingCheng_Form::onNodeEdited(QTreeWidgetItem *node, const QString &text)
{
    // The root's caption comes from FormCreate and is not a category row, so there is nothing to
    // rename.
    if (!node->parent())
        return;
    // A label emptied by mistake keeps the stored name.
    if (text.trimmed().isEmpty()) {
        // The node data still holds the name from before the edit, so the label can be restored
        // without a query.
        node->setText(0, NodeData(node).Name);
        return;
    }
    m_treeUtils->RenameCatalogNode(text, node);
    // Success is recognised by this exact text. If the utility's message is ever reworded, it must
    // be changed here too, or each successful rename would be reported as an error.
    if (m_treeUtils->Message() != QStringLiteral("执行成功！"))
        ShowError(m_treeUtils->Message());
}

// ---- name commands

void TJiChu_SheBeiMingCheng_Form::BarBt_Add_ContentClick()
{
    const int id = currentCatalogId();
    // A name may be added only while the list shows the selected category, because the dialog
    // works on that same dataset.
    if (id == 0 || m_listedId != id)
        return;
    // The dialog shares the dataset, so a row still being edited is settled before it opens.
    leaveEditedRow();
    ShowAddDictItem(id);
}

void TJiChu_SheBeiMingCheng_Form::ShowAddDictItem(int catalogId)
{
    // The dialog lives on the stack and is gone when this method returns, so execDialog has to run
    // it to its end.
    TAdd_SheBeiMingCheng_Form dlg(m_ds, catalogId, this);
    Prompt::current()->execDialog(&dlg);
}

void TJiChu_SheBeiMingCheng_Form::BarBt_Modify_ContentClick()
{
    if (m_listedId == 0 || !m_ds->isOpen() || m_ds->isEmpty())
        return;
    // The dataset enters edit state before the cell editor opens on the current record; recNo
    // serves as the grid row and column 0 is the name.
    m_ds->edit();
    QTableView *view = m_grid->view();
    view->setFocus();
    view->edit(m_grid->model()->index(m_ds->recNo(), 0));
}

void TJiChu_SheBeiMingCheng_Form::BarBt_Del_ContentClick()
{
    if (m_listedId == 0 || !m_ds->isOpen() || m_ds->isEmpty())
        return;
    // The name is shown in the question so that the user can tell which row will go; declining
    // leaves the dataset untouched.
    if (!ConfirmDelete(m_ds->value(NameField).toString()))
        return;
    m_ds->remove();
}

QString TJiChu_SheBeiMingCheng_Form::RzBitBtn_ExcelClick()
{
    // Without a listed category the result is an empty string. A category with no names is still
    // exported, since only the open dataset is required.
    if (m_listedId == 0 || !m_ds->isOpen())
        return {};
    return GridExport::run(*m_grid, GridExport::instrumentNameCatalogue(), CurrentZhangHao(), this);
}

bool TJiChu_SheBeiMingCheng_Form::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the view itself only while no cell editor is open.
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        // Only the bare keys are taken; a combination such as Ctrl+Insert goes on to the normal
        // handling.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Insert) {
            guard(this, [this] {
                if (m_listedId == 0 || !m_ds->isOpen())
                    return;
                // onNewRecord gives the new row its CatalogID, so only the name is left to type
                // before the row can be saved.
                m_ds->append();
                m_grid->view()->edit(m_grid->model()->index(m_ds->recNo(), 0));
            });
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape && m_ds->isEditing()) {
            // Esc is used up only while a row is pending; otherwise it passes to the base class.
            m_ds->cancel();
            return true;
        }
    }
    return TBase_Form::eventFilter(watched, event);
}

// ---- closing

bool TJiChu_SheBeiMingCheng_Form::FormCloseQuery()
{
    if (!m_ds->isOpen() || !m_ds->isEditing())
        return true;
    // The same rule as in leaveEditedRow: a new row without a name is dropped, here without asking
    // whether to save.
    if (m_ds->state() == DataSet::Insert && m_ds->value(NameField).toString().trimmed().isEmpty()) {
        m_ds->cancel();
        return true;
    }
    // SaveOnClose receives the question as a callback, and its result decides whether the window
    // may close.
    return SaveOnClose(this, *m_ds, [] { return AskYesNo(QStringLiteral("数据已更改,是/否要保存？")); });
}

void TJiChu_SheBeiMingCheng_Form::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        // Ignoring the event keeps the window open when the close query says no.
        e->ignore();
        return;
    }
    // Not QDialog's: that one closes through reject(), which Esc must not reach.
    QWidget::closeEvent(e);
}


