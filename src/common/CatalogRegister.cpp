/*
 * Builds and drives a register window on RegisterFrame from a Spec. The constructor makes the
 * history, files and picture tabs, hands describe() to build(), and then hangs its hooks on the
 * list's data set. Choosing a category runs listFor(), whose ids are kept for later rereads. From
 * the list, refreshDetails() passes the current key to the history, the files and the picture.
 * Adding and modifying save any pending row first, run the Spec's dialog, and reread through
 * reloadAndLocate(). The rights are held in four flags that rightsChanged() sets and the commands
 * and buttons read.
 */
#include "common/CatalogRegister.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/ListRecordLink.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/PictureBox.h"
#include "platform/Prompt.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

CatalogRegister::CatalogRegister(Spec spec, QWidget *parent) : RegisterFrame(parent), m_spec(std::move(spec))
{
    // The detail tabs are made before the description names them.
    m_filesTab = new QWidget;
    m_filesTab->setObjectName(QStringLiteral("TabSheet_Files"));
    FilesPageSpec files;
    if (m_spec.filesPage) {
        files = *m_spec.filesPage;
    } else {
        // Without a files page in the Spec, the page is derived from the register's own tables and
        // its add, view and remove rights; a supplied page brings its own values for all of these.
        files.table.table = m_spec.tables.files;
        files.table.owner = m_spec.tables.filesOwner;
        files.table.kind = m_spec.tables.filesKind;
        files.table.nameWithExtension = false;
        files.addRight = m_spec.rights.add;
        files.viewRight = m_spec.rights.view;
        files.deleteRight = m_spec.rights.remove;
    }
    // A file is added to a stored record only: not while its row is being edited or inserted.
    files.mayAdd = [this] { return list() && list()->isOpen() && !list()->isEditing(); };
    // The mayAdd set just above replaces one carried by a supplied page. It is a callback and not
    // a value, so the page gets the list's state at the time it asks.
    m_files = new FilesPage(files, m_filesTab);
    (new QVBoxLayout(m_filesTab))->addWidget(m_files);

    m_historyTab = new QWidget;
    m_historyTab->setObjectName(QStringLiteral("TabSheet_History"));
    auto *hl = new QHBoxLayout(m_historyTab);
    hl->setContentsMargins(0, 0, 0, 0);
    m_historyGrid = new DataGrid(m_historyTab);
    m_historyGrid->setObjectName(m_spec.historyGrid);
    hl->addWidget(m_historyGrid, 1);
    m_historyPanel = new QWidget(m_historyTab);
    m_historyPanel->setObjectName(QStringLiteral("Panel_History"));
    auto *hb = new QVBoxLayout(m_historyPanel);
    auto *del = new QPushButton(QStringLiteral("删除"), m_historyPanel);
    del->setObjectName(QStringLiteral("RzBt_DeleteHistory"));
    del->setAutoDefault(false);
    hb->addWidget(del);
    hb->addStretch(1);
    // This is the panel's place when the files tab comes first. With historyFirst it is moved out
    // of this layout to the corner of the tab bar further down.
    hl->addWidget(m_historyPanel);
    connect(del, &QPushButton::clicked, this, [this] { guard(this, [&] { deleteHistoryRow(); }); });

    m_pictureTab = new QWidget;
    m_pictureTab->setObjectName(QStringLiteral("TabSheet_Picture"));
    auto *pl = new QHBoxLayout(m_pictureTab);
    pl->setContentsMargins(0, 0, 0, 0);
    m_picture = new PicturePage({m_spec.tables.record, m_spec.tables.recordKey}, m_pictureTab);
    pl->addWidget(m_picture, 1);
    auto *pb = new QVBoxLayout;
    // Each entry pairs an objectName and a caption with the PicturePage method to run. Zoom has no
    // method here because its connection depends on m_spec.zoom and is made after the loop.
    const struct {
        const char *name, *text;
        void (PicturePage::*run)();
    } pictureButtons[] = {{"RzBt_ZoomPicture", "放大", nullptr},
                          {"RzBt_ImportPicture", "导入", &PicturePage::importPicture},
                          {"RzBt_PrintPicture", "打印", &PicturePage::printPicture},
                          {"RzBt_CopyPicture", "复制", &PicturePage::copyPicture},
                          {"RzBt_PastePicture", "粘贴", &PicturePage::pastePicture},
                          {"RzBt_DeletePicture", "删除", &PicturePage::deletePicture}};
    for (const auto &b : pictureButtons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), m_pictureTab);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        pb->addWidget(button);
        // updatePictureButtons() looks the buttons up by these same names and uses the result
        // without a null test, so a renamed entry must be renamed there too.
        m_pictureButtons.insert(QString::fromLatin1(b.name), button);
        // The member pointer is copied out of the entry and captured by value, because the table
        // is local to the constructor and gone by the time a button is clicked.
        if (auto run = b.run)
            connect(button, &QPushButton::clicked, this, [this, run] {
                guard(this, [&] {
                    (m_picture->*run)();
                    updatePictureButtons();
                });
            });
    }
    if (m_spec.zoom) {
        // 放大, 放大图片 and a double-click on the picture or its area show the viewer.
        connect(m_pictureButtons.value(QStringLiteral("RzBt_ZoomPicture")), &QPushButton::clicked, this,
                [this] { guard(this, [&] { m_picture->zoomPicture(); }); });
        // A double-click goes to the widget under the pointer, so the filter must sit on the box,
        // on its viewport and on the image, if there is one. eventFilter() takes a double-click
        // from a watched object other than the list's view as a request to zoom.
        m_picture->box()->installEventFilter(this);
        m_picture->box()->viewport()->installEventFilter(this);
        if (QWidget *image = m_picture->box()->widget())
            image->installEventFilter(this);
    } else if (QAction *zoom = m_picture->action(QStringLiteral("N_ZoomPicture"))) {
        // 放大 and 放大图片 have no action in this register.
        QObject::disconnect(zoom, &QAction::triggered, m_picture, nullptr);
    }
    pb->addStretch(1);
    pl->addLayout(pb);

    // The three tab widgets and m_files must exist by now, since describe() puts the tabs into the
    // details. The lines below need what build() sets up: the list, the grid and the detail tabs.
    build(describe());

    DataSet *l = list();
    for (const QString &c : std::as_const(m_spec.computed))
        l->setFieldReadOnly(c, true);
    l->setFieldReadOnly(m_spec.tables.recordKey, true);
    // Fills a fresh row before anything is typed into it. The category is that of the node current
    // at this moment, which is why insertRow() leaves the root before it appends.
    l->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("CatalogID"), NodeData(categoryPane()->currentNode()).Id);
        ds.setValue(QStringLiteral("Operator"), CurrentZhangHao());
        ds.setValue(QStringLiteral("AddTime"), QDateTime::currentDateTime());
    };
    // A row typed into the list is numbered in its writing transaction, above the rows a
    // category delete left; the picture goes with the row.
    l->beforeWrite = [this](DataSet &ds) {
        // Only an inserted row is numbered; an edited one keeps the key that its history and files
        // refer to. The row's own connection is passed on, so the number is read where the row is
        // written.
        if (ds.state() == DataSet::Insert)
            ds.setValue(m_spec.tables.recordKey, StandardHistory::nextRecordKey(m_spec.tables, ds.database()));
    };
    // Runs once the row is written, so a row just inserted already has the key from beforeWrite
    // and its picture can be stored under it. A picture that needs no storing costs nothing here.
    l->afterWrite = [this](DataSet &ds) {
        const int key = ds.value(m_spec.tables.recordKey).toInt();
        if (key > 0 && m_picture->needsStore())
            m_picture->store(key, ds.database());
    };
    // A changed picture puts the row into editing, because the picture is stored only by
    // afterWrite, and that needs a write of the row. A row already being edited or inserted is
    // left as it is.
    connect(m_picture, &PicturePage::changed, this, [this] {
        guard(this, [&] {
            if (list()->isOpen() && !list()->isEmpty() && !list()->isEditing())
                list()->edit();
            updatePictureButtons();
        });
    });
    // The picture is loaded only while its tab is in front, so a change of tab has to read the
    // details again.
    connect(detailTabs(), &QTabWidget::currentChanged, this, [this] { guard(this, [&] { refreshDetails(); }); });
    connect(m_files, &FilesPage::changed, this, [this] {
        // The name's colour follows the files: the list reads its row again.
        guard(this, [&] {
            // A row being edited is not refreshed, which keeps this reread away from values still
            // being typed.
            if (list()->isOpen() && !list()->isEditing())
                list()->refresh();
        });
    });
    // Both sets of buttons depend on whether the list is being edited: the import button directly,
    // the files page through mayAdd.
    connect(list(), &DataSet::stateChanged, this, [this] {
        updatePictureButtons();
        m_files->updateButtons();
    });

    m_history = new DataSet(this);
    m_history->setObjectName(m_spec.historyName);
    m_history->setSql(m_spec.historySql);
    // The highest history key comes first. The SQL itself must carry no ORDER BY, and its one
    // parameter is filled in by refreshDetails().
    m_history->setOrderBy(m_spec.tables.historyKey + QStringLiteral(" DESC"));
    QStringList fields;
    for (const HistoryColumn &c : std::as_const(m_spec.historyColumns))
        fields << QString::fromLatin1(c.field);
    m_historyGrid->setDataSet(m_history, fields);
    // Column i of the grid is historyColumns[i], because fields was filled in the same order.
    // Skipping an entry in one loop only would shift titles and widths against the data.
    for (int i = 0; i < m_spec.historyColumns.size(); ++i) {
        m_historyGrid->model()->setColumnCaption(fields[i], QString::fromUtf8(m_spec.historyColumns[i].title));
        m_historyGrid->view()->setColumnWidth(i, m_spec.historyColumns[i].width);
    }
    m_historyGrid->setReadOnly(true);
    grid()->view()->installEventFilter(this);
    if (m_spec.plainList)
        grid()->view()->horizontalHeader()->setSectionsClickable(false);
    if (m_spec.historyFirst) {
        // The history's 删除 at the right of the bottom area, away while the files are in front.
        detailTabs()->setCornerWidget(m_historyPanel, Qt::TopRightCorner);
        // The same condition stands in rightsChanged(): this one follows the tabs, that one the
        // rights, and the two must stay alike. It is also called once directly, since the tab
        // already in front sends no currentChanged.
        const auto follow = [this] { m_historyPanel->setVisible(m_edit && detailTabs()->currentWidget() != m_filesTab); };
        connect(detailTabs(), &QTabWidget::currentChanged, this, follow);
        follow();
    }
}

// Translates the Spec into the frame's description. The lambdas capture the window and run later,
// so they see the list, the node and the rights as they are at that time, not as they are during
// construction.
RegisterFrame::Description CatalogRegister::describe()
{
    Description d;
    d.className = m_spec.className;
    d.caption = m_spec.caption;
    d.minimumSize = QSize(600, 500);
    const Rights r = m_spec.rights;
    const auto hasRows = [this] { return list()->isOpen() && !list()->isEmpty(); };
    d.strip = {{"RzBt_Add", "增加", Action::Own, [this] { addRecord(); }, r.add, Lacking::Disable, [this] { return !onRoot(); }},
               {"RzBt_Save", "保存", Action::Save, {}, r.edit},
               {"RzBt_Modify", "修改", Action::Own, [this] { modifyRecord(); }, r.edit, Lacking::Disable, hasRows},
               // Enabled by the delete right; deleting also needs the edit right.
               {"RzBt_Delete", "删除", Action::Own, [this] { deleteRecord(); }, r.remove, Lacking::Disable, hasRows}};
    // The register's own buttons stand between 删除 and 退出, in the order the Spec gives them.
    for (const StripRow &row : std::as_const(m_spec.stripTail))
        d.strip.push_back(row);
    d.strip.push_back({"RzBt_Exit", "退出", Action::Exit});
    d.strip.push_back({"RzBt_Cancel", "取消", Action::Cancel, {}, r.edit});

    Tree tree;
    tree.setup = m_spec.tree;
    // A category goes with everything filed under it, unless the description keeps it.
    tree.deleteOnlyEmpty = !m_spec.filedCategoryText.isEmpty();
    // Set after the whole setup is copied from m_spec.tree, which would otherwise overwrite it. A
    // text here also makes CategoryPane::fill() turn on the keep-filed check, and it is the
    // warning shown when that check refuses.
    tree.setup.filedText = m_spec.filedCategoryText;
    tree.show = [this](const QList<int> &ids) { listFor(ids); };
    d.tree = tree;

    d.list.columns = m_spec.columns;
    d.list.sortable = m_spec.sortable;
    d.list.editable = !m_spec.plainList;
    // A plain list loses its sort keys in the description's copy of the columns, while
    // m_spec.columns stays as given. Its menu and double-click are simply never set, so editing is
    // reached through the strip.
    if (m_spec.plainList) {
        d.list.sortable.clear();
        for (Column &c : d.list.columns)
            c.sortKeys.clear();
    } else {
    d.list.menu = {{"N_AddRecord", "增加标准", Action::Own, [this] { addRecord(); }, r.add, Lacking::Disable, [this] { return !onRoot(); }},
                   {"N_ModifyRecord", "修改标准", Action::Own, [this] { modifyRecord(); }, r.edit, Lacking::Disable, hasRows},
                   {"N_DeleteRecord", "删除标准", Action::Own, [this] { deleteRecord(); }, r.remove, Lacking::Disable, hasRows}};
    d.list.doubleClick = [this] { modifyRecord(); };
    }
    if (m_spec.colours && !m_spec.plainList) {
        const QString name = m_spec.nameColumn, state = m_spec.stateColumn;
        // The name column is found without regard to case. The state column's name is captured by
        // value, because the colour function is called long after describe() has returned.
        for (Column &c : d.list.columns)
            if (name.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                c.colour = [state](const DataSet &ds, int row) {
                    // The state is tested first, so it wins over the files: a state containing 作废
                    // with HasFiles 1 gives red, another state with HasFiles 1 gives blue, and
                    // with HasFiles 0 the invalid QColor sets no colour.
                    if (!state.isEmpty() && ds.valueAt(row, state).toString().contains(QStringLiteral("作废")))
                        return QColor(Qt::red);
                    if (ds.valueAt(row, QStringLiteral("HasFiles")).toInt() != 0)
                        return QColor(Qt::blue);
                    return QColor();
                };
    }
    d.link.list = {m_spec.listName, QString(), m_spec.listOrder, m_spec.tables.record, m_spec.tables.recordKey, false};
    d.link.key = m_spec.tables.recordKey;
    d.editRight = r.edit;
    // The order of the tabs may differ because the rest of this code compares the current tab with
    // the widget pointers and not with an index.
    if (m_spec.historyFirst)
        d.details = {{m_spec.historyTab, m_historyTab}, {m_spec.filesTab, m_filesTab}, {m_spec.pictureTab, m_pictureTab}};
    else
        d.details = {{m_spec.filesTab, m_filesTab}, {m_spec.historyTab, m_historyTab}, {m_spec.pictureTab, m_pictureTab}};
    d.detailsUnder = DetailsUnder::Pages;
    d.close = {{nullptr, {}, Box::YesNo, OnCancel::Keep, {}, false, Everyone, [this] {
                    if (!list()->isOpen() || !list()->isEditing())
                        return true;
                    // Cancel returns false and keeps the window. No drops the input through the
                    // link and lets the window go. Yes saves and then depends on the outcome.
                    const auto answer = Prompt::current()->message(Prompt::Icon::Question, QStringLiteral("Tessaly"),
                                                                   QStringLiteral("数据已更改，是/否保存？"),
                                                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
                    if (answer == QMessageBox::Cancel)
                        return false;
                    if (answer == QMessageBox::No) {
                        link()->cancel();
                        return true;
                    }
                    saveRecord();
                    // A list still in editing after the save means that the row was not written,
                    // so the window stays open with the input in it.
                    return !list()->isEditing();
                }}};
    return d;
}

void CatalogRegister::open(int categoryId)
{
    start(categoryId);
    refreshDetails();
}

// The category is chosen first, because the list holds only the rows of the chosen category and
// the record could not be found in another one. A key of 0 or less changes nothing, not even the
// category. An unknown category leaves the current one, and the record is looked for there.
void CatalogRegister::position(int categoryId, int recordKey)
{
    if (recordKey <= 0)
        return;
    if (QTreeWidgetItem *node = TTreeUtils::SelectNodeById(categoryPane()->tree(), categoryId))
        categoryPane()->tree()->setCurrentItem(node);
    locateRecord(recordKey);
}

// Answers from the flags for the Spec's four rights and asks holds() for other numbers. If two
// rights share a number, the first match decides, which is harmless: with add and edit both 12,
// m_add and m_edit came from the same holds(12).
bool CatalogRegister::holdsRight(int right) const
{
    return right == m_spec.rights.add ? m_add : right == m_spec.rights.edit ? m_edit : right == m_spec.rights.remove ? m_remove
                                             : right == m_spec.rights.view  ? m_view
                                                                             : holds(right);
}

void CatalogRegister::rightsChanged()
{
    // Read once for each reading of the rights (the opening and a re-login).
    m_add = holds(m_spec.rights.add);
    m_edit = holds(m_spec.rights.edit);
    m_remove = holds(m_spec.rights.remove);
    m_view = holds(m_spec.rights.view);
    CategoryPane::Rights pane;
    // Either the add or the edit right opens the adding of categories. An account with only the
    // edit right can therefore add and rename categories, but neither insert nor delete them.
    pane.add = pane.addChild = m_add || m_edit;
    pane.insert = m_add;
    pane.remove = m_remove;
    pane.rename = m_edit;
    categoryPane()->setRights(pane);
    m_historyPanel->setVisible(m_edit && (!m_spec.historyFirst || detailTabs()->currentWidget() != m_filesTab));
    m_picture->setMayEdit(m_edit);
    for (const Column &c : std::as_const(m_spec.columns))
        list()->setFieldReadOnly(QString::fromLatin1(c.field), !m_edit || !c.editable);
    // Must follow the loop above, which would open a computed column that is marked editable in
    // the Spec.
    for (const QString &c : std::as_const(m_spec.computed))
        list()->setFieldReadOnly(c, true);
    updatePictureButtons();
}

// No current node counts as the root, so nothing can be added until a category is chosen.
bool CatalogRegister::onRoot() const
{
    QTreeWidgetItem *n = categoryPane() ? categoryPane()->currentNode() : nullptr;
    return !n || !n->parent();
}

// 0 stands for no stored record: the list is closed or empty, or its row is still being inserted
// and gets its number only in beforeWrite. Callers test for a key above 0.
int CatalogRegister::currentKeyValue() const
{
    if (!list()->isOpen() || list()->isEmpty() || list()->state() == DataSet::Insert)
        return 0;
    return list()->value(m_spec.tables.recordKey).toInt();
}

// The ids are remembered so that reloadAndLocate() and deleteRecord() can reread the same
// categories without asking the tree. Both statements are set before open(), so that the reading
// uses the new ids.
void CatalogRegister::listFor(const QList<int> &ids)
{
    m_ids = ids;
    list()->setSql(m_spec.listSql(ids));
    if (m_spec.listRowSql)
        list()->setRowSql(m_spec.listRowSql(ids));
    list()->open();
}

void CatalogRegister::reloadAndLocate(const QVariant &key)
{
    grid()->view()->setUpdatesEnabled(false);
    // The scope guard turns painting on again even when the reread throws; otherwise the grid
    // would stay frozen.
    const auto on = qScopeGuard([this] { grid()->view()->setUpdatesEnabled(true); });
    listFor(m_ids);
    // A null key, or one of 0 or less, leaves the record on which the reread list stands.
    if (!key.isNull() && key.toInt() > 0)
        locateRecord(key);
    refreshDetails();
    updateStrip();
}

void CatalogRegister::checkRecord()
{
    DataSet *l = list();
    // An empty requiredColumn means the name column. The value is trimmed before the test, so a
    // cell holding only blanks is refused like an empty one.
    const QString required = m_spec.requiredColumn.isEmpty() ? m_spec.nameColumn : m_spec.requiredColumn;
    if (l->isOpen() && l->isEditing() && l->value(required).toString().trimmed().isEmpty()) {
        ShowInfo(m_spec.emptyNameText);
        grid()->setFocus();
        grid()->view()->setCurrentIndex(grid()->model()->index(l->recNo(), 0));
        // Leaves the save by exception after the message and the return to the row, so that
        // nothing after this check is carried out and the row stays in editing.
        throw SilentAbort();
    }
}

// The key passed in is not used; refreshDetails() takes it from the list, where a row being
// inserted counts as 0.
void CatalogRegister::loadDetails(const QVariant &)
{
    refreshDetails();
}

void CatalogRegister::postDetails()
{
    if (m_history->isOpen())
        m_history->postIfEditing();
}

void CatalogRegister::refreshDetails()
{
    const int key = currentKeyValue();
    m_history->setParams({{QStringLiteral(":") + m_spec.tables.recordKey, key}});
    m_history->open();
    // Without a stored record the files page gets an invalid owner, while the history is queried
    // with key 0.
    m_files->setOwner(key > 0 ? QVariant(key) : QVariant());
    m_files->loadList();
    // During an edit the picture may be a new one that afterWrite has yet to store, so it must not
    // be reset. Otherwise it is emptied, and loaded only when its tab is in front: with record 7
    // current and the files tab showing, load(7) waits until the user changes to the picture tab.
    if (!list()->isEditing()) {
        m_picture->reset();
        if (key > 0 && detailTabs()->currentWidget() == m_pictureTab)
            m_picture->load(key);
    }
    updatePictureButtons();
}

void CatalogRegister::updatePictureButtons()
{
    // Returns early while the button table is still empty, because the lookups below would give
    // null pointers.
    if (m_pictureButtons.isEmpty())
        return;
    const bool shown = m_picture->hasPicture();
    const bool current = list() && list()->isOpen() && !list()->isEmpty();
    m_pictureButtons.value(QStringLiteral("RzBt_ZoomPicture"))->setEnabled(shown);
    m_pictureButtons.value(QStringLiteral("RzBt_PrintPicture"))->setEnabled(shown);
    m_pictureButtons.value(QStringLiteral("RzBt_CopyPicture"))->setEnabled(shown);
    // A change of the picture is stored with the row: only for an account that may store it.
    m_pictureButtons.value(QStringLiteral("RzBt_DeletePicture"))->setEnabled(shown && m_edit);
    m_pictureButtons.value(QStringLiteral("RzBt_ImportPicture"))->setEnabled(m_edit && current && !list()->isEditing());
    m_pictureButtons.value(QStringLiteral("RzBt_PastePicture"))->setEnabled(m_edit && current && PicturePage::clipboardHasPicture());
}

void CatalogRegister::addRecord()
{
    if (onRoot() || !m_spec.addDialog)
        return;
    // A row still being edited is saved before the dialog opens, since the reread afterwards would
    // lose its input. If the save throws, no dialog appears.
    saveRecord();
    const int key = m_spec.addDialog(NodeData(categoryPane()->currentNode()).Id, this);
    // When the dialog saved nothing it returns 0, and the key current before the reread is used,
    // so the user stays on the same record. It is read here, as an argument, before listFor()
    // runs.
    if (m_spec.locateAfterAdd)
        reloadAndLocate(key > 0 ? QVariant(key) : link()->currentKey());
    else
        reloadAndLocate(QVariant());
}

void CatalogRegister::modifyRecord()
{
    if (!m_edit || !m_spec.modifyDialog || currentKeyValue() <= 0)
        return;
    saveRecord();
    // The key is read again because the save may have left the list on another row. The values
    // copied below must belong to this same record.
    const int key = currentKeyValue();
    StandardHistory::Values shown;
    for (const QString &f : list()->fieldNames())
        shown.insert(f, list()->value(f));
    // The dialog's result is not looked at: the list is reread and the record located after a
    // cancelled dialog as well.
    m_spec.modifyDialog(key, shown, this);
    reloadAndLocate(key);
}

void CatalogRegister::deleteRecord()
{
    // The button follows the delete right; the delete itself also needs the edit right.
    if (!m_edit || !m_remove || currentKeyValue() <= 0)
        return;
    const int key = currentKeyValue();
    if (!AskYesNo(m_spec.deleteQuestion + QStringLiteral(" \n") + list()->value(m_spec.numberColumn).toString()
                  + QStringLiteral(" 的记录吗?")))
        return;
    // Only a database error is turned into this message, and the list is then left untouched;
    // other exceptions go on to the caller.
    try {
        StandardHistory::deleteRecord(m_spec.tables, key);
    } catch (const DbError &) {
        ShowError(QStringLiteral("删除出错！"));
        return;
    }
    // The position is taken before the reread and then limited to the new last row. With five
    // records and the last one deleted, row is 4 and four records remain, so min(4, 3) selects row
    // 3.
    const int row = list()->recNo();
    listFor(m_ids);
    list()->setRecNo(std::min(row, list()->recordCount() - 1));
    refreshDetails();
}

void CatalogRegister::deleteHistoryRow()
{
    if (!m_edit || !m_history->isOpen() || m_history->isEmpty())
        return;
    if (!AskYesNo(m_spec.historyDeleteQuestion))
        return;
    try {
        // The key comes from the current row of the history grid's data set, not from the record
        // list. Afterwards only the history is reread, as the record itself has not changed.
        StandardHistory::deleteHistoryRow(m_spec.tables, m_history->value(m_spec.tables.historyKey).toInt());
    } catch (const DbError &) {
        ShowWarning(QStringLiteral("该信息已被引用，不能删除！"));
        return;
    }
    m_history->refresh();
}

void CatalogRegister::insertRow()
{
    if (!m_edit || !list()->isOpen())
        return;   // without the edit right nothing is inserted, silently
    // From the root, the pane moves to the first category. If there is none, or the move is
    // refused, no row is appended, as it would otherwise be filed under the root.
    if (onRoot() && !categoryPane()->selectCategoryForNewRecord())
        return;
    list()->append();
    // The row is now in Insert state and its key counts as 0, so the history and the files no
    // longer belong to the record that was current before.
    refreshDetails();
    grid()->setFocus();
}

bool CatalogRegister::eventFilter(QObject *watched, QEvent *event)
{
    const bool inList = grid() && watched == grid()->view();
    if (inList && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        if (!m_spec.plainList)
            guard(this, [&] { insertRow(); });
        // The key is consumed for a plain list too, so that the view does nothing of its own with
        // Insert.
        return true;
    }
    // The list's view is watched by this same filter, so it is excluded here; a double-click in
    // the list must go on to the frame.
    if (m_spec.zoom && event->type() == QEvent::MouseButtonDblClick && !inList) {
        guard(this, [&] { m_picture->zoomPicture(); });
        return true;
    }
    return RegisterFrame::eventFilter(watched, event);
}

void CatalogRegister::closed()
{
    // After the save question: the last saves of the checked-out files are written back, then
    // the account's check-outs released. A failure is told; the window goes all the same.
    guard(this, [&] { m_files->finishCheckOuts(); });
}
