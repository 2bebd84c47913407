/*
 * Runs the document store's window: a catalogue tree on the left, and on the right either a
 * welcome page or the file list with its buttons. Choosing a tree node loads that catalogue's
 * files and picks the page; a search fills the same list from all catalogues but leaves the tree's
 * node alone, and that node stays the target for new files. Toolbar, small buttons and menus lead
 * to the same few methods, run through guard(). updateButtons() brings their enabled states in
 * line after a change of node, selection or list.
 */
#include "documents/Sys_FileManage_Frm.h"
#include "common/Add_FileManage_Frm.h"
#include "common/CategoryPane.h"
#include "common/FileManageTreeUtils.h"
#include "common/FilesPage.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/DbError.h"
#include "documents/DocumentList.h"
#include "documents/DocumentQueries.h"
#include "platform/DropFiles.h"
#include "platform/Prompt.h"
#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString Add = QStringLiteral("N_AddCatalog");
const QString AddChild = QStringLiteral("N_AddSubCatalog");
// updateButtons() looks the pane's delete action up by this name, so it has to match the object
// name the pane gives it.
const QString Delete = QStringLiteral("N_DeleteCatalog");
const QString Rename = QStringLiteral("N_RenameCatalog");

// The welcome block stands this far above the middle of its page.
constexpr int WelcomeAboveMiddle = 50;

// The name of a file on disk without what the store keeps as its extension.
QString stemOf(const QString &path)
{
    // The folder part goes first, so a dot in a folder's name plays no part. The extension counts
    // with its dot: "report.doc" has 10 characters, less 4 for ".doc", which leaves "report".
    const QString bare = QFileInfo(path).fileName();
    return bare.left(bare.size() - FileStore::extension(bare).size());
}
}

// The order of building matters. buildLeft() creates the pane that the toolbar code reaches into,
// the two pages need m_pages as their parent, and the pane is filled last, when the list, the
// pages and the buttons that its callbacks touch all exist.
TSys_FileManage_Form::TSys_FileManage_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TSys_FileManage_Form"));
    setWindowTitle(QStringLiteral("文件管理"));
    setProperty(MdiMaximizedProperty, true);
    resize(900, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar_FileManage"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolBar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter_FileManage"));
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);
    QWidget *left = buildLeft();
    split->addWidget(left);
    m_pages = new QStackedWidget(split);
    m_pages->setObjectName(QStringLiteral("PageControl_Files"));
    // The first page added to the stack is the one it shows, so the window opens on the welcome
    // page until a node is chosen.
    m_pages->addWidget(buildWelcomePage());
    m_pages->addWidget(buildFilePage());
    split->addWidget(m_pages);
    // Extra width goes to the file side; the tree keeps its 230 pixels when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({230, 670});

    // The toolbar's catalogue items do what the tree's menu does.
    auto bar = [&](const char *name, const QString &text, const std::function<void()> &run) {
        QAction *a = toolBar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        // The connection holds its own copy of run, because the function passed to bar() is gone
        // once the call returns.
        connect(a, &QAction::triggered, this, [this, run] { guard(this, run); });
        return a;
    };
    bar("BarBt_AddCatalog", QStringLiteral("添加目录(&A)"), [this] { m_pane->addCategory(false); });
    bar("BarBt_AddSubCatalog", QStringLiteral("添加子目录(&S)"), [this] { m_pane->addCategory(true); });
    bar("BarBt_DeleteCatalog", QStringLiteral("删除目录(&D)"), [this] { m_pane->deleteCategory(); });
    QAction *rename = bar("BarBt_RenameCatalog", QStringLiteral("重命名目录"), [this] { m_pane->renameCategory(); });
    // F2 renames a catalogue while the tree side has the focus; in the file list it edits a caption.
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    // With this context the key works when the focus is in a widget that carries the action or in
    // one of its children, which is why the action is also added to the left panel.
    rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    left->addAction(rename);
    // Two enabled actions that answer one key in the same focus are ambiguous to Qt, which then
    // triggers neither. The pane's own rename action therefore leaves the tree, and the toolbar's
    // takes its place.
    m_pane->tree()->removeAction(m_pane->action(Rename));
    toolBar->addSeparator();
    bar("BarBt_FileManage", QStringLiteral("文件管理"), [this] { ShowManagePage(); });
    toolBar->addSeparator();
    bar("BarBt_Close", QStringLiteral("关闭窗口"), [this] { MdiChild::close(this); });

    CategoryPane::Setup setup;
    setup.fields = DocumentQueries::treeFields();
    setup.child = DocumentQueries::childTable();
    setup.table = QString::fromLatin1(DocumentQueries::CatalogTable);
    setup.addText = QStringLiteral("添加目录(&A)");
    setup.addChildText = QStringLiteral("添加子目录(&S)");
    setup.deleteText = QStringLiteral("删除目录(&D)");
    setup.renameText = QStringLiteral("重命名目录");
    setup.newName = QStringLiteral("新添目录");
    setup.emptyNames = true;
    setup.fileTree = true;
    m_pane->setMayEdit(true);   // the window's right (205) covers its catalogues
    // The callbacks are set before fill(), so a node selected during the filling already lists its
    // files and picks its page.
    m_pane->selected = [this](QTreeWidgetItem *node) { return catalogueSelected(node); };
    m_pane->mayDeleteCurrent = [this] { return mayDeleteCatalogue(); };
    m_pane->categoriesChanged = [this] { updateButtons(); };
    m_pane->fill(setup);
    updateButtons();
}

// The pane and the list model are children of the form and are destroyed by the QObject base,
// after this class's own part is gone. Their callbacks hold a pointer to the form, so they are
// cleared while it is still whole.
TSys_FileManage_Form::~TSys_FileManage_Form()
{
    // What the pane and the list say on their way out reaches nobody.
    m_pane->selected = nullptr;
    m_pane->mayDeleteCurrent = nullptr;
    m_pane->categoriesChanged = nullptr;
    m_model->renamer = nullptr;
}

QWidget *TSys_FileManage_Form::buildLeft()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel_Left"));
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 2);
    // The two adding buttons have no method pointer, because addCategory() takes an argument; the
    // click handler tells them apart by their place in the table.
    const struct {
        const char *name, *hint, *text;
        void (CategoryPane::*run)();
    } small[] = {{"SpB_AddCatalog", "添加目录", "+", nullptr},
                 {"SpB_AddSubCatalog", "添加子目录", "++", nullptr},
                 {"SpB_DeleteCatalog", "删除目录", "−", &CategoryPane::deleteCategory},
                 {"SpB_RenameCatalog", "重命名目录", "✎", &CategoryPane::renameCategory}};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(left);
        b->setObjectName(QString::fromLatin1(small[i].name));
        b->setToolTip(QString::fromUtf8(small[i].hint));
        b->setText(QString::fromUtf8(small[i].text));
        b->setAutoRaise(true);
        b->setFixedSize(28, 24);
        buttons->addWidget(b);
        // updateButtons() finds these buttons by position, 2 for delete and 3 for rename, so a new
        // row in the table must not shift them.
        m_small << b;
        const auto run = small[i].run;
        // The place and the method pointer are captured by value, since the table is a local that
        // ends with this function.
        connect(b, &QToolButton::clicked, this, [this, i, run] {
            guard(this, [&] {
                if (i < 2)
                    m_pane->addCategory(i == 1);
                else
                    (m_pane->*run)();
            });
        });
    }
    buttons->addStretch(1);
    l->addLayout(buttons);

    auto *header = new QLabel(QStringLiteral(" 分类目录树"), left);
    header->setObjectName(QStringLiteral("Label_CatalogTree"));
    header->setFrameShape(QFrame::StyledPanel);
    l->addWidget(header);

    m_pane = new CategoryPane(left);
    QTreeWidget *tree = m_pane->tree();
    tree->setIconSize(QSize(18, 18));
    {
        // Root 2, catalogue 5, selected catalogue 6.
        QList<QIcon> images(7);
        // The places must match the image numbers in DocumentQueries::treeFields(). The slots
        // between them stay empty icons and only keep the numbering.
        images[2] = style()->standardIcon(QStyle::SP_DirHomeIcon);
        images[5] = style()->standardIcon(QStyle::SP_DirClosedIcon);
        images[6] = style()->standardIcon(QStyle::SP_DirOpenIcon);
        tree->setProperty(TreeImageListProperty, QVariant::fromValue(images));
    }
    l->addWidget(m_pane, 1);

    auto *note = new QLabel(QStringLiteral("*可以直接用鼠标将文件拖曳至右边文件管理框中，或点击右键添加"), left);
    note->setObjectName(QStringLiteral("Label_Note"));
    note->setWordWrap(true);
    l->addWidget(note);
    return left;
}

QWidget *TSys_FileManage_Form::buildWelcomePage()
{
    m_welcome = new QWidget(m_pages);
    m_welcome->setObjectName(QStringLiteral("Page_Welcome"));
    // Placed by hand: centred across, WelcomeAboveMiddle above the middle (placeWelcome).
    m_welcomeBlock = new QWidget(m_welcome);
    m_welcomeBlock->setObjectName(QStringLiteral("Panel_Welcome"));
    auto *l = new QVBoxLayout(m_welcomeBlock);
    auto *heading = new QLabel(QStringLiteral(" 欢迎使用"), m_welcomeBlock);
    heading->setObjectName(QStringLiteral("Label_Welcome"));
    QFont f = heading->font();
    f.setPixelSize(28);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("文件管理系统"), m_welcomeBlock);
    title->setObjectName(QStringLiteral("Label_Title"));
    f.setPixelSize(22);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(heading);
    l->addWidget(title);
    m_welcomeBlock->adjustSize();
    // The page is a plain QWidget, so the form watches its resize events to keep the block
    // centred.
    m_welcome->installEventFilter(this);
    return m_welcome;
}

QWidget *TSys_FileManage_Form::buildFilePage()
{
    m_filePage = new QWidget(m_pages);
    m_filePage->setObjectName(QStringLiteral("Page_Files"));
    auto *l = new QVBoxLayout(m_filePage);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);

    auto *barWidget = new QWidget(m_filePage);
    barWidget->setObjectName(QStringLiteral("Panel_FileBar"));
    auto *bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(6, 4, 6, 4);
    m_fileBar = new QLabel(barWidget);
    m_fileBar->setObjectName(QStringLiteral("Label_FileBar"));
    bar->addWidget(m_fileBar);
    bar->addWidget(new QLabel(QStringLiteral("文件名:"), barWidget));
    m_nameBox = new QLineEdit(barWidget);
    m_nameBox->setObjectName(QStringLiteral("Edit_FileName"));
    bar->addWidget(m_nameBox, 1);
    auto button = [&](const char *name, const QString &text, const std::function<void()> &run) {
        auto *b = new QPushButton(text, barWidget);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // As with the toolbar, run is copied into the connection and outlives this call.
        connect(b, &QPushButton::clicked, this, [this, run] { guard(this, run); });
        bar->addWidget(b);
        return b;
    };
    button("Bt_Query", QStringLiteral("查询"), [this] { FindDocumentFiles(m_nameBox->text()); });
    button("Bt_Add", QStringLiteral("添加"), [this] { AddFileByDialog(); });
    button("Bt_View", QStringLiteral("查看"), [this] { OpenDocumentFile(); });
    button("Bt_Delete", QStringLiteral("删除"), [this] { DeleteDocumentFile(); });
    button("Bt_Paste", QStringLiteral("粘贴"), [this] { PasteFiles(); });
    // Enter in the name box searches.
    connect(m_nameBox, &QLineEdit::returnPressed, this, [this] { guard(this, [this] { FindDocumentFiles(m_nameBox->text()); }); });
    l->addWidget(barWidget);

    m_model = new DocumentList(this);
    // An edited caption goes from the model through this callback to the database and comes back
    // as the stored text, or as nothing when it was refused.
    m_model->renamer = [this](int fileId, const QString &typed) { return UpdateDocumentFileName(fileId, typed); };
    m_view = new QListView(m_filePage);
    m_view->setObjectName(QStringLiteral("LV_File"));
    m_view->setViewMode(QListView::IconMode);
    m_view->setIconSize(QSize(32, 32));
    m_view->setGridSize(QSize(100, 72));
    // All items have one size, so the view need not measure each of them, which matters when a
    // search lists the whole store.
    m_view->setUniformItemSizes(true);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setWordWrap(true);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click is left out of the edit triggers because it opens the file. A caption is
    // edited with the edit key or by clicking an entry already selected.
    m_view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->setDragEnabled(false);
    m_view->setModel(m_model);
    l->addWidget(m_view, 1);
    connect(m_view, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        // OpenDocumentFile() takes no row and goes by the view's current entry, so the clicked one
        // is made current first.
        m_view->setCurrentIndex(index);
        guard(this, [this] { OpenDocumentFile(); });
    });
    // setModel() creates the selection model, so this connection has to come after it; setting
    // another model later would need a new connection.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSys_FileManage_Form::updateButtons);
    // A model reset empties the selection without a selectionChanged signal. Without this
    // connection the view and delete buttons would stay enabled over a newly loaded list with
    // nothing selected.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TSys_FileManage_Form::updateButtons);
    // In a scrolling view it is the viewport that lies under the mouse and receives drops, not the
    // view itself.
    DropFiles::acceptDrops(m_view->viewport(), [this](const QStringList &paths) {
        guard(this, [&] { HandleDroppedFiles(paths); });
    });

    m_fileMenu = new QMenu(m_view);
    m_fileMenu->setObjectName(QStringLiteral("PopupMenu_File"));
    auto item = [&](const char *name, const QString &text, const std::function<void()> &run) {
        QAction *a = m_fileMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, run] { guard(this, run); });
    };
    item("N_AddFile", QStringLiteral("添加文件"), [this] { AddFileByDialog(); });
    item("N_PasteFile", QStringLiteral("粘贴文件"), [this] { PasteFiles(); });
    item("N_ViewFile", QStringLiteral("查看文件"), [this] { OpenDocumentFile(); });
    item("N_DeleteFile", QStringLiteral("删除文件"), [this] { DeleteDocumentFile(); });
    connect(m_fileMenu, &QMenu::aboutToShow, this, &TSys_FileManage_Form::updateButtons);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the position in viewport coordinates, so the viewport has to
    // do the mapping; the view's own mapping would be off by its frame.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_fileMenu->popup(m_view->viewport()->mapToGlobal(pos)); });
    return m_filePage;
}

QAction *TSys_FileManage_Form::action(const QString &objectName) const
{
    // The search covers all descendants, toolbar and menus included, so an object name must be
    // unique in the window. The result is null when no action has the name.
    return findChild<QAction *>(objectName);
}

int TSys_FileManage_Form::selectedCatalogId() const
{
    // This is the tree's node, not what the list shows: after a search over all catalogues, a file
    // added, dropped or pasted still goes to the node selected in the tree.
    return NodeData(m_pane->currentNode()).Id;
}

bool TSys_FileManage_Form::catalogueSelected(QTreeWidgetItem *node)
{
    // The files are read before the page changes, so a query that throws leaves the current page
    // in place. The root's own files are loaded as well, although the welcome page covers them.
    ListCatalogueFiles(NodeData(node).Id);
    const bool root = !node->parent();
    m_pages->setCurrentWidget(root ? m_welcome : m_filePage);
    if (root)
        placeWelcome();
    updateButtons();
    return true;
}

void TSys_FileManage_Form::placeWelcome()
{
    // On a page of 670 by 560 with a block of 200 by 100, the block goes to x = (670 - 200) / 2 =
    // 235 and y = (560 - 100) / 2 - 50 = 180.
    const QSize s = m_welcomeBlock->sizeHint();
    m_welcomeBlock->resize(s);
    m_welcomeBlock->move((m_welcome->width() - s.width()) / 2, (m_welcome->height() - s.height()) / 2 - WelcomeAboveMiddle);
}

bool TSys_FileManage_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_welcome && event->type() == QEvent::Resize)
        placeWelcome();
    // The resize is only observed; the event goes on to the base class and then to the page as
    // usual.
    return TBase_Form::eventFilter(watched, event);
}

bool TSys_FileManage_Form::mayDeleteCatalogue() const
{
    // Its own files as stored now, whatever the list shows (a search, a stale list).
    QTreeWidgetItem *node = m_pane->currentNode();
    // The root is not a stored catalogue of the user's and can never be deleted, and neither can
    // an absent node.
    if (!node || !node->parent())
        return false;
    try {
        return !DocumentQueries::hasOwnFiles(NodeData(node).Id);
    } catch (const DbError &) {
        // When the database cannot answer, the catalogue counts as not deletable, so it is not
        // offered for deletion on a guess.
        return false;
    }
}

QList<int> TSys_FileManage_Form::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_view->selectionModel()->selectedIndexes())
        rows << i.row();
    // The selection model returns indexes in the order of its selection ranges, not of the list;
    // sorting makes a deletion run from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TSys_FileManage_Form::selectRow(int row)
{
    const QModelIndex i = m_model->index(row, 0);
    // The row becomes both current and the only one selected, which is what OpenDocumentFile()
    // asks for. After several files are dropped, the last one stored stays selected.
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(i);
}

void TSys_FileManage_Form::updateButtons()
{
    // The pane's menu is refreshed first, because the state of its delete action is read below and
    // copied to the toolbar and the small button.
    m_pane->updateMenu();
    // Only a node with a parent is a catalogue that can be renamed; the root has none.
    const bool onCatalogue = m_pane->currentNode() && m_pane->currentNode()->parent();
    const bool deletable = m_pane->action(Delete)->isEnabled();
    const bool entry = !selectedRows().isEmpty();
    action(QStringLiteral("BarBt_DeleteCatalog"))->setEnabled(deletable);
    action(QStringLiteral("BarBt_RenameCatalog"))->setEnabled(onCatalogue);
    m_small.at(2)->setEnabled(deletable);
    m_small.at(3)->setEnabled(onCatalogue);
    findChild<QPushButton *>(QStringLiteral("Bt_View"))->setEnabled(entry);
    findChild<QPushButton *>(QStringLiteral("Bt_Delete"))->setEnabled(entry);
    action(QStringLiteral("N_ViewFile"))->setEnabled(entry);
    action(QStringLiteral("N_DeleteFile"))->setEnabled(entry);
}

void TSys_FileManage_Form::ListCatalogueFiles(int catalogId)
{
    // The list is emptied before the query runs. If the query throws, the user sees an empty list
    // and not the files of the catalogue chosen before.
    m_model->setEntries({});
    m_model->setEntries(DocumentQueries::catalogueFiles(catalogId));
}

void TSys_FileManage_Form::FindDocumentFiles(const QString &typed)
{
    // Emptied first here too, so hits of an earlier search never stand under a new text when the
    // query fails.
    m_model->setEntries({});
    m_model->setEntries(DocumentQueries::findFiles(typed));
}

void TSys_FileManage_Form::ShowManagePage()
{
    // This shows the file page for the root as well, where selecting the root in the tree shows
    // the welcome page. Search hits give way to the files of the selected node.
    m_pages->setCurrentWidget(m_filePage);
    m_fileBar->setText(QStringLiteral(" 管理文件"));
    ListCatalogueFiles(selectedCatalogId());
}

bool TSys_FileManage_Form::ShowAddFileDialog(int catalogId, TFileData &out)
{
    TAdd_FileManage_Form dlg(DocumentQueries::fileTable(true), catalogId, this);
    // An accepted dialog without a positive key stored nothing and counts as cancelled; out is
    // then left untouched.
    if (Prompt::current()->execDialog(&dlg) != QDialog::Accepted || dlg.fileData().FileID <= 0)
        return false;
    out = dlg.fileData();
    return true;
}

void TSys_FileManage_Form::AddFileByDialog()
{
    TFileData data;
    if (!ShowAddFileDialog(selectedCatalogId(), data))
        return;
    // The new entry goes to the end of the list, whatever its name, and takes its sorted place the
    // next time the list is read.
    selectRow(m_model->append({data.FileID, data.FileName, data.FileExt}));
    updateButtons();
}

void TSys_FileManage_Form::HandleDroppedFiles(const QStringList &paths)
{
    // Folders, pipes and missing paths are passed over; a file that fails was told and the
    // others still go in.
    for (const QString &path : paths)
        if (DropFiles::isRegularFile(path))
            AddDocumentFromPath(path);
}

void TSys_FileManage_Form::PasteFiles()
{
    // A file that fails does not end the loop, since InsertDocumentFile() turns its exceptions
    // into a key of 0.
    for (const QString &path : DropFiles::clipboardFiles())
        AddDocumentFromPath(path);
}

bool TSys_FileManage_Form::AddDocumentFromPath(const QString &path)
{
    const QString name = stemOf(path);
    const int id = InsertDocumentFile(selectedCatalogId(), path, name);
    if (id <= 0)
        return false;
    const FileTable t = DocumentQueries::fileTable(false);
    // The row is built without reading the file back, so the name is trimmed and fitted to the
    // column here: " plan .doc" gives the stem " plan " and is listed as "plan". A change in how
    // names are stored has to be followed here, or the caption differs until the next listing.
    selectRow(m_model->append({id, FileStore::storedText(t, t.name, name.trimmed()),
                               FileStore::storedText(t, t.ext, FileStore::extension(path))}));
    updateButtons();
    return true;
}

int TSys_FileManage_Form::InsertDocumentFile(int catalogId, const QString &path, const QString &name)
{
    try {
        return FileTransfer::store(DocumentQueries::fileTable(false), catalogId, path, name, this);
    } catch (const SilentAbort &) {
        return 0;
    } catch (const std::exception &e) {
        WriteDailyLogQuietly(QString::fromUtf8(e.what()));
        ShowSaveError();
        return 0;
    }
}

void TSys_FileManage_Form::OpenDocumentFile()
{
    const QModelIndex current = m_view->currentIndex();
    // An entry can be current without being selected, for instance after a Ctrl+click has
    // deselected it; nothing is opened then. With several selected, only the current one opens.
    if (!current.isValid() || !m_view->selectionModel()->isSelected(current))
        return;
    QString path;
    try {
        // An empty path without an exception means there is no file to open, and leads to the
        // "does not exist" message below.
        path = FileTransfer::writeToTemp(DocumentQueries::fileTable(false), m_model->fileId(current.row()), this);
    } catch (const SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        // A full disk or a refused folder: the reason, not "the file does not exist".
        const QString reason = QString::fromUtf8(e.what());
        WriteDailyLogQuietly(reason);
        ShowError(reason);
        return;
    }
    if (!path.isEmpty() && ShellOpenFile(path))
        return;
    // The message follows the extension of the written file: ".xls" gives 1 and names Excel, while
    // an empty path gives -1.
    switch (DocumentQueries::DocumentIconIndex(path.isEmpty() ? QString() : FileStore::extension(path))) {
    case 0:
        ShowError(QStringLiteral("无法打开文件，可能是系统中未安装Word！"));
        break;
    case 1:
        ShowError(QStringLiteral("无法打开文件，可能是系统中未安装Excel！"));
        break;
    case -1:
        ShowError(QStringLiteral("文件不存在，无法打开文件！"));
        break;
    default:
        break;
    }
}

void TSys_FileManage_Form::DeleteDocumentFile()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    if (!ConfirmDelete(QStringLiteral("所选的文件")))
        return;
    const FileTable t = DocumentQueries::fileTable(false);
    // Keys are gathered before the first removal. A warning shown in the loop may let other events
    // run and the list be read again, and row numbers would then point at other files.
    QList<int> ids;
    for (int row : rows)
        ids << m_model->fileId(row);
    for (int id : ids) {
        try {
            FileStore::remove(t, id);   // a row another user deleted is gone as well
        } catch (const std::exception &e) {
            WriteDailyLogQuietly(QString::fromUtf8(e.what()));
            // A failure is told and the loop goes on, so the remaining files are still deleted.
            ShowWarning(QStringLiteral("删除文件出错！"));
        }
    }
    // The list is read again from the database, so files that could not be deleted reappear. After
    // a search this shows the selected catalogue, not the hits.
    ListCatalogueFiles(selectedCatalogId());
    updateButtons();
}

// An empty result tells DocumentList::setData() to keep the old caption; each refusal has already
// been shown to the user by then.
std::optional<QString> TSys_FileManage_Form::UpdateDocumentFileName(int fileId, const QString &typed)
{
    try {
        if (DocumentQueries::rename(fileId, typed) == 0) {
            // Another user deleted the file meanwhile: nothing was renamed.
            ShowError(QStringLiteral("要更新的记录已不存在"));
            return std::nullopt;
        }
    } catch (const DbError &e) {
        WriteDailyLogQuietly(e.detail());
        ShowError(e.userMessage());
        return std::nullopt;
    }
    // The caption is what the column holds, which can be shorter than what was typed.
    return DocumentQueries::storedName(typed);
}

void DocumentWindows::openDocumentStore()
{
    TSys_FileManage_Form *w = nullptr;
    if (ShowMDIChild<TSys_FileManage_Form>(w)) {
        // Inside an MDI area the form sits in a QMdiSubWindow, and it is that frame that has to be
        // maximized; without one the form is a window of its own.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sub->showMaximized();
        else
            w->showMaximized();
    }
}
