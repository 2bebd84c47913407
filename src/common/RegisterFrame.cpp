/*
 * Turns one Description into a working register window: a list, an optional record page, detail
 * tabs, an optional category tree and strips of buttons. build() creates the data sets, then the
 * widgets, then ties them together; start() has to follow, as it applies the rights, reads the
 * lookups and opens the list. After that, row changes, saves and cancels pass through m_link,
 * whose hooks from wire() ask, store and load details. Buttons and menu items go through runRow,
 * which works inside guard and then refreshes what is enabled. A SilentAbort thrown on the way
 * skips the remaining steps.
 */
#include "common/RegisterFrame.h"
#include "common/Base_Frm.h"
#include "common/DetailListSet.h"
#include "common/Guard.h"
#include "common/RegisterNavigation.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/WindowOpeners.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include "widgets/ButtonStrip.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/NumberBox.h"
#include "widgets/TreeLookupCombo.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Where the user left the splitter above the detail tabs: the tabs' height by window class and
// page, kept for the next window of the class too.
QHash<QString, QHash<int, int>> g_detailHeights;

using RecordPage::columnOf;

// The Delete key in these drop-downs clears their column of the current record (putting the
// record into editing).
class DeleteClears : public QObject {
public:
    // The owner becomes the QObject parent, so the filter lives as long as the window and nobody
    // has to delete it.
    DeleteClears(QObject *owner, DataSet *ds) : QObject(owner), m_ds(ds) {}
    void add(QComboBox *box, const QString &column)
    {
        // Keyed by the box itself, the same pointer that arrives as `watched`; adding a box twice
        // keeps the later column.
        m_columns.insert(box, column);
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested first because the cast to QKeyEvent is valid only for key events.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Delete)
            return false;
        const auto it = m_columns.constFind(watched);
        if (it == m_columns.cend() || !m_ds->isOpen() || m_ds->isEmpty())
            return false;
        // On a read-only column the key is swallowed, so the drop-down can't change its own text
        // while the record stays as it was.
        if (m_ds->field(*it).readOnly)
            return true;
        m_ds->setValue(*it, QVariant());   // Browse becomes Edit
        return true;
    }

private:
    DataSet *m_ds;
    QHash<QObject *, QString> m_columns;
};

// Reads a drop-down's rows as (key, text). A SELECT of one column serves as both: a row "A" gives
// {"A", "A"}, while a row (5, "A") gives {5, "A"}. Columns after the second are ignored, and an
// empty result gives an empty list.
LookupBoxes::Rows readRows(const QString &sql)
{
    LookupBoxes::Rows rows;
    Sql q;
    // Has to be set before exec to take effect; the rows are walked once, so no scrolling back is
    // needed.
    q.setForwardOnly(true);
    q.exec(sql);
    const bool two = q.record().count() > 1;
    while (q.next())
        rows.append({q.value(0), q.value(two ? 1 : 0).toString()});
    return rows;
}

}

RegisterFrame::RegisterFrame(QWidget *parent) : QWidget(parent) {}

RegisterFrame::~RegisterFrame() = default;

// Everyone and LoginEdit are markers, not privilege numbers, so they are settled here and don't
// reach HasPrivilege. The answer is worked out afresh on each call; has() is the variant that
// remembers privileges.
bool RegisterFrame::holds(int right)
{
    if (right == Everyone)
        return true;
    if (right == LoginEdit)
        return AllowEdit;
    return HasPrivilege(right);
}

std::function<void()> RegisterFrame::opens(const QString &target)
{
    // The name is captured by value, since the returned function runs long after the argument is
    // gone.
    return [target] { WindowOpeners::open(target); };
}

// The strips' buttons are found in the map; a name not held there is searched among the window's
// children, such as a button on the record page. Null when neither has it.
QPushButton *RegisterFrame::button(const QString &objectName) const
{
    if (QPushButton *b = m_buttons.value(objectName))
        return b;
    return findChild<QPushButton *>(objectName);
}

// ---------------------------------------------------------------------------------------------
// Building

void RegisterFrame::build(Description description)
{
    m_d = std::move(description);
    // Each writable detail list adds its own close question, in the order the lists are saved and
    // behind the questions the description brought. askClose and leaveRecord then treat them like
    // the rest.
    if (DetailListSet *set = m_d.detailLists)
        for (int l : set->saveOrder())
            if (set->isWritable(l))
                m_d.close.push_back({set->dataSet(l), set->list(l).saveQuestion});
    setObjectName(m_d.className);
    setWindowTitle(m_d.caption);
    if (m_d.minimumSize.isValid())
        setMinimumSize(m_d.minimumSize);
    setProperty(MdiMaximizedProperty, true);
    setFont(MdiChild::formFont(font(), m_d.fontPixels));
    // The order of these steps matters. bindEditors needs the binder from makeDataSets and the
    // editors from buildLayout; setUpLookups adds lookup fields to the list before buildList gives
    // it to the grid; wire() connects buttons and hooks that must exist by then.
    makeDataSets();
    buildLayout();
    bindEditors();
    setUpLookups();
    buildList();
    wire();
}

void RegisterFrame::makeDataSets()
{
    auto make = [this](const DataSetSpec &s) {
        auto *ds = new DataSet(this);
        ds->setObjectName(s.objectName);
        if (!s.sql.isEmpty())
            ds->setSql(s.sql);
        ds->setOrderBy(s.order);
        if (!s.updateTable.isEmpty())
            ds->setUpdateTable(s.updateTable, s.updateKey, s.keyByDatabase);
        return ds;
    };
    m_list = make(m_d.link.list);
    // Without a record SELECT the list doubles as the record. The comparison of m_rec with m_list
    // is how the rest of the code tells a one-set register from a two-set one.
    m_rec = m_d.link.record.sql.isEmpty() ? m_list : make(m_d.link.record);
    // A list with an update table got its key through setUpdateTable above; one that is only read
    // still needs a key field to name its rows.
    if (m_list->updateTable().isEmpty())
        m_list->setKeyField(m_d.link.key);
    for (const QString &f : std::as_const(m_d.link.readOnly))
        m_rec->setFieldReadOnly(f, true);
    // The link is told of a one-set register by a null record, not by the same pointer twice.
    m_link = new ListRecordLink(m_list, m_rec == m_list ? nullptr : m_rec, m_d.link.key, this);
    m_link->setSharedFields(m_d.link.shared);
    m_binder = new FieldBinder(m_rec, this);
}

QWidget *RegisterFrame::buildRecordPage(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page comes from the description's own layout function where there is one, otherwise from
    // its groups. Both use m_page, which is where bindEditors later looks for the editors.
    scroll->setWidget(m_d.page.layout ? m_d.page.layout(*m_page, scroll) : m_page->build(QStringLiteral("Panel_Input"), m_d.page.groups));
    return scroll;
}

// Arranges the window in one of three shapes: the detail tabs inside the record page, the tabs in
// a splitter below everything else, or no tabs shown. `content` ends up as the part that goes
// beside the tree, or fills the window when there is no tree.
void RegisterFrame::buildLayout()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    QVector<ButtonStrip::Button> strip;
    for (const StripRow &r : std::as_const(m_d.strip))
        strip.push_back({r.objectName, r.text});
    const ButtonStrip buttons(this, QStringLiteral("Panel_Top"), strip, QMargins(6, 3, 6, 3));
    m_buttons = buttons.buttons;
    top->addWidget(buttons.widget);

    QSplitter *main = nullptr;
    if (m_d.tree) {
        main = new QSplitter(Qt::Horizontal, this);
        main->setObjectName(QStringLiteral("Splitter_Main"));
        m_pane = new CategoryPane(main);
    }
    // The builder and its custom part must be ready before the first page is built, as
    // buildRecordPage and the detail tabs below both draw on it.
    m_page = std::make_unique<RecordPage::Builder>();
    m_page->custom = m_d.page.custom;
    // Every part is made inside the window (and moved to its place below), so that it measures
    // its texts in the window's font from the start.
    m_details = new QTabWidget(this);
    m_details->setObjectName(QStringLiteral("RzPC_List"));
    m_grid = new DataGrid(this);   // its rows as high as the window's font asks
    m_grid->setObjectName(QStringLiteral("DBG_List"));

    QWidget *upper = m_grid;
    // This alone doesn't put the tabs in the page: a description without a record page still falls
    // through to the splitter below.
    const bool underPage = m_d.detailsUnder == DetailsUnder::RecordPage;
    if (m_d.page.present()) {
        m_pages = new QTabWidget(this);
        m_pages->setObjectName(QStringLiteral("RzPageControl"));
        if (underPage) {
            // The record page with the detail tabs below it.
            m_detailSplit = new QSplitter(Qt::Vertical, m_pages);
            m_detailSplit->setObjectName(QStringLiteral("TabSheet_Input"));
            m_detailSplit->setChildrenCollapsible(false);
            m_detailSplit->addWidget(buildRecordPage(m_detailSplit));
            m_detailSplit->addWidget(m_details);
            m_detailSplit->setStretchFactor(0, 1);
            m_pages->addTab(m_detailSplit, m_d.page.caption);
        } else {
            QWidget *scroll = buildRecordPage(m_pages);
            scroll->setObjectName(QStringLiteral("TabSheet_Input"));
            m_pages->addTab(scroll, m_d.page.caption);
        }
        auto *listPage = new QWidget(m_pages);
        listPage->setObjectName(QStringLiteral("TabSheet_List"));
        auto *ll = new QVBoxLayout(listPage);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->addWidget(m_grid);
        // The list is either a second tab beside the record page or the first of the detail tabs.
        // The record page is added first in both cases, which showField relies on when it selects
        // index 0.
        if (m_d.list.below)
            m_details->addTab(listPage, m_d.list.caption);
        else
            m_pages->addTab(listPage, m_d.list.caption);
        upper = m_pages;
        // The height of the tabs may be kept per page, so a change of page has to apply the one
        // that belongs to it.
        connect(m_pages, &QTabWidget::currentChanged, this, [this] { layoutDetails(); });
    }
    for (const Tab &t : std::as_const(m_d.details)) {
        // A tab brings a finished widget or is built from its groups by the same builder as the
        // record page.
        QWidget *w = t.widget ? t.widget : m_page->build(t.pageName, t.page);
        m_details->addTab(w, t.caption);
    }

    QWidget *content = upper;
    // The list placed below counts as a tab too, so the lower part appears even when the
    // description has no details of its own. Without a record page the list is the upper part and
    // doesn't count.
    const bool detailsShown = !m_d.details.isEmpty() || (m_d.list.below && m_d.page.present());
    if (!underPage || !m_d.page.present()) {
        if (!detailsShown) {
            // The tab widget is hidden, not deleted, so m_details stays a valid pointer.
            m_details->hide();
            m_details->setParent(this);
        } else {
            m_detailSplit = new QSplitter(Qt::Vertical, this);
            m_detailSplit->setObjectName(QStringLiteral("Splitter_Detail"));
            m_detailSplit->addWidget(upper);
            auto *panel = new QWidget(this);
            panel->setObjectName(QStringLiteral("Panel_Detail"));
            panel->setMinimumHeight(60);
            auto *dl = new QVBoxLayout(panel);
            dl->setContentsMargins(0, 0, 0, 0);
            dl->setSpacing(0);
            if (!m_d.detailStrip.isEmpty()) {
                QVector<ButtonStrip::Button> rows;
                for (const StripRow &r : std::as_const(m_d.detailStrip))
                    rows.push_back({r.objectName, r.text});
                const ButtonStrip ds(panel, QStringLiteral("Panel_DetailButtons"), rows, QMargins(4, 2, 4, 2));
                // The detail buttons join the map of the top strip, so wire() and button() find
                // both by name. A name used in both strips would leave only the later button in
                // the map.
                for (auto it = ds.buttons.cbegin(); it != ds.buttons.cend(); ++it)
                    m_buttons.insert(it.key(), it.value());
                dl->addWidget(ds.widget);
            }
            dl->addWidget(m_details, 1);
            m_detailSplit->addWidget(panel);
            // The upper part can't be dragged shut, and by the stretch factors it takes the height
            // gained when the window grows.
            m_detailSplit->setCollapsible(0, false);
            m_detailSplit->setStretchFactor(0, 1);
            m_detailSplit->setStretchFactor(1, 0);
            content = m_detailSplit;
        }
    } else if (!detailsShown) {
        m_details->hide();   // a register whose page holds its own lists
    }
    // Null when no tabs are shown outside the record page, in which case there is no height to
    // remember. Entry 1 of the splitter's sizes is the lower part, the tabs.
    if (m_detailSplit) {
        // The user's own place for the splitter is kept for the page (and for the next window).
        connect(m_detailSplit, &QSplitter::splitterMoved, this,
                [this] { g_detailHeights[m_d.className].insert(detailPage(), m_detailSplit->sizes().value(1)); });
    }
    if (main) {
        main->addWidget(m_pane);
        main->addWidget(content);
        main->setStretchFactor(0, 0);
        main->setStretchFactor(1, 1);
        // Provisional sizes, since the splitter has no real width yet; showEvent sets the tree's
        // width again once it has.
        main->setSizes({m_d.tree->width, 1000});
        top->addWidget(main, 1);
    } else {
        top->addWidget(content, 1);
    }
}

void RegisterFrame::bindEditors()
{
    // Messages about a field name it by its caption on the page. Set before the editors are
    // bound, which would each take every change of the fields again.
    const auto &captions = m_page->captions();
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        m_rec->setFieldCaption(it.key(), it.value());
    // Binds the page's editors in the general way; the loops below replace or add bindings for the
    // kinds that need their own, so they have to come after it.
    RecordPage::bind(*m_binder, *m_page);
    const auto &editors = m_page->editors();
    for (QWidget *w : editors) {
        const QString column = columnOf(w);
        if (auto *t = qobject_cast<TreeLookupCombo *>(w)) {
            // The tree box is driven by an id, not by its text: a null value clears the choice,
            // and a read-only field disables the whole box.
            m_binder->bindCustom(t, column, {[t](const QVariant &v) { t->setCurrentId(v.isNull() ? QVariant() : v); },
                                             [t](bool ro) { t->setEnabled(!ro); }});
            // `activated` carries the user's choice back to the record. It is dropped while there
            // is no row to write to.
            connect(t, &TreeLookupCombo::activated, this, [this, t](const QVariant &id) {
                if (m_rec->isOpen() && !m_rec->isEmpty())
                    m_binder->write(t, id);
            });
        }
    }
    // These boxes already have the general binding, so it is taken off first; otherwise two
    // bindings would serve one box.
    for (const QString &column : std::as_const(m_d.page.money)) {
        auto *box = qobject_cast<QLineEdit *>(m_page->editor(column));
        m_binder->unbind(box);
        m_binder->bindMoney(box, column);
    }
    // Same exchange as for money, with the whole-number binding in place of the general one.
    for (const QString &column : std::as_const(m_d.page.whole)) {
        auto *box = qobject_cast<QLineEdit *>(m_page->editor(column));
        m_binder->unbind(box);
        NumberBox::bindWhole(m_binder, m_rec, box, column);
    }
    if (!m_d.page.clearOnDelete.isEmpty()) {
        auto *clears = new DeleteClears(this, m_rec);
        for (const QString &column : std::as_const(m_d.page.clearOnDelete))
            if (auto *box = qobject_cast<QComboBox *>(m_page->editor(column)))
                clears->add(box, column);
    }
    for (const QString &column : std::as_const(m_d.focus.highlighted)) {
        QWidget *w = m_page->editor(column);
        if (!w)
            continue;
        w->installEventFilter(this);
        // Focus often lands on a child, such as the line edit inside an editable drop-down, so the
        // children are watched as well. eventFilter finds the way back from the child to its box.
        for (QWidget *inner : w->findChildren<QWidget *>())
            inner->installEventFilter(this);
    }
}

// Registers each lookup by name in one of three ways: a tree box with its tree reader, a drop-down
// with a reader or a SELECT, or the bare name when no box on the page shows it. The names are what
// reloadLookup goes by.
void RegisterFrame::setUpLookups()
{
    for (const Lookup &l : std::as_const(m_d.lookups)) {
        QWidget *w = l.column.isEmpty() ? nullptr : m_page->editor(l.column);
        if (auto *tree = qobject_cast<TreeLookupCombo *>(w); tree && l.tree) {
            m_lookups.addTree(l.name, tree, l.tree);
        } else if (auto *box = qobject_cast<QComboBox *>(w); box && (l.read || !l.sql.isEmpty())) {
            const QString sql = l.sql;
            // The description's own reader wins over its SELECT. The SELECT is copied into the
            // function because it is run again at each reload.
            m_lookups.add(l.name, box, l.read ? l.read : std::function<LookupBoxes::Rows()>([sql] { return readRows(sql); }));
        } else {
            m_lookups.addName(l.name);
        }
        // The list shows the name behind the key through a lookup field of its own, independent of
        // whether the page has a box.
        if (!l.listField.isEmpty())
            m_list->addLookupField(l.listField, QString(), l.column, l.sql);
    }
}

void RegisterFrame::buildList()
{
    List &l = m_d.list;
    // A column that is merely listed as sortable sorts by itself: field "Name" with "NAME" among
    // the sortable ones gets the sort keys {"Name"}. Keys given in the description are left alone.
    for (Column &c : l.columns)
        if (c.sortKeys.isEmpty() && l.sortable.contains(QLatin1String(c.field), Qt::CaseInsensitive))
            c.sortKeys = QStringList{QLatin1String(c.field)};
    QStringList fields, sortable;
    for (const Column &c : l.columns) {
        fields << QString::fromLatin1(c.field);
        if (!c.sortKeys.isEmpty())
            sortable << QString::fromLatin1(c.field);
    }
    m_grid->setDataSet(m_list, fields);
    DataSetModel *model = m_grid->model();
    // The grid was given the fields in this same order, so index i is both the description's
    // column and the view's.
    for (int i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns[i];
        const QString field = QString::fromLatin1(c.field);
        model->setColumnCaption(field, QString::fromUtf8(c.title));
        if (c.width > 0)
            m_grid->view()->setColumnWidth(i, c.width);
        if (c.footer != DataGrid::FooterKind::None) {
            m_grid->setFooter(field, c.footer, c.footerText);
            if (c.footerFormat)
                m_grid->setFooterFormat(field, c.footerFormat);
            // A footer that is only bold still needs an alignment, so right and vertically centred
            // stands in when none was given.
            if (c.footerAlignment || c.footerBold)
                m_grid->setFooterStyle(field, c.footerAlignment ? c.footerAlignment : Qt::AlignRight | Qt::AlignVCenter, c.footerBold);
        }
        if (c.colour)
            m_grid->setColourRule(field, c.colour);
    }
    // The empty field name makes the rule one for the row, next to the column rules above.
    if (l.rowColour)
        m_grid->setColourRule(QString(), l.rowColour);
    if (l.yesNoText)
        model->setBoolDisplay(DataSetModel::BoolDisplay::Text);
    if (l.footerColour.isValid()) {
        QPalette pal = m_grid->footerWidget()->palette();
        pal.setColor(QPalette::Window, l.footerColour);
        m_grid->footerWidget()->setPalette(pal);
    }
    m_grid->setSortableFields(sortable);
    // Marker and order are set before sortMarkerChanged is connected, so this first setting
    // doesn't run sortChanged, which would try to save and reread.
    if (!l.defaultSort.isEmpty()) {
        m_grid->setSortMarker(l.defaultSort, DataGrid::SortMarker::Ascending);
        applyOrder(l.defaultSort, true);
    }
    // Holds the last marker whose order was really applied; sortChanged goes back to it when a
    // re-sort is refused.
    m_marker = {m_grid->sortField(), m_grid->sortMarker()};
    connect(m_grid, &DataGrid::sortMarkerChanged, this, &RegisterFrame::sortChanged);
    if (!l.menu.isEmpty()) {
        auto *menu = new QMenu(m_grid);
        menu->setObjectName(QStringLiteral("PopupMenu_List"));
        for (const StripRow &r : l.menu) {
            QAction *a = menu->addAction(QString::fromUtf8(r.text));
            a->setObjectName(QString::fromLatin1(r.objectName));
            connectRow(a, r);
        }
        m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the viewport's coordinates, as is usual for scroll areas, hence
        // the mapping through the viewport and not the view.
        connect(m_grid->view(), &QWidget::customContextMenuRequested, menu,
                [this, menu](const QPoint &pos) { menu->popup(m_grid->view()->viewport()->mapToGlobal(pos)); });
    }
    if (l.doubleClick)
        connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { guard(this, m_d.list.doubleClick); });
}

// Connects a button or a menu item to runRow, with the row copied into the connection so it
// doesn't depend on the description's storage.
void RegisterFrame::connectRow(QObject *sender, const StripRow &row)
{
    if (auto *b = qobject_cast<QPushButton *>(sender)) {
        connect(b, &QPushButton::clicked, this, [this, row] { runRow(row); });
        if (!row.hint.isEmpty())
            b->setToolTip(row.hint);
    } else if (auto *a = qobject_cast<QAction *>(sender)) {
        connect(a, &QAction::triggered, this, [this, row] { runRow(row); });
    }
    // Only rows with a right or a condition are gated. The others are left out of m_gated, so
    // updateStrip doesn't touch them and they stay enabled.
    if (row.right != Everyone || row.enabledWhen)
        m_gated.append({sender, row});
}

void RegisterFrame::wire()
{
    for (const StripRow &r : std::as_const(m_d.strip))
        connectRow(m_buttons.value(QString::fromLatin1(r.objectName)), r);
    for (const StripRow &r : std::as_const(m_d.detailStrip))
        connectRow(m_buttons.value(QString::fromLatin1(r.objectName)), r);
    // The locate box is optional. Return in the box and a click on its button run the same search,
    // after text still open in a grid cell has been taken.
    if (QLineEdit *box = m_page->locateBox(m_d.page.locate.box)) {
        auto find = [this] {
            guard(this, [&] {
                if (commitOpenCells())
                    locate();
            });
        };
        connect(box, &QLineEdit::returnPressed, this, find);
        if (QPushButton *b = m_page->button(m_d.page.locate.button))
            connect(b, &QPushButton::clicked, this, find);
    }

    // From here on m_link calls back into the frame; these hooks are how checkRecord and
    // writeRecord get their turn when storeRecord posts through the link.
    m_link->validate = [this] { checkRecord(); };
    m_link->write = [this](DataSet &r) { writeRecord(r); };
    // A date still being typed in its box is taken (or refused) before the record goes.
    m_link->beforeStore = [this] {
        // Throwing is what stops the store: the link gets no return value that would say no.
        if (!m_binder->commitTypedDates())
            throw SilentAbort();
    };
    // The questions come first, as one answered with Stay throws, and the details are then not
    // posted.
    m_link->beforeLeaveRow = [this] {
        leaveRecord();
        postDetails();
    };
    // The details are loaded for the new row's key before recordShown runs, so that step can
    // already read them.
    m_link->rowChanged = [this] {
        loadDetails(m_link->currentKey());
        recordShown();
        updateStrip();
    };
    m_link->recordPosted = [this] {
        recordStored();
        updateStrip();
    };
    // In a one-set register both entries are the same data set; UniqueConnection keeps the second
    // pass from connecting it again and running updateStrip twice per change.
    for (DataSet *ds : {m_list, m_rec}) {
        connect(ds, &DataSet::stateChanged, this, &RegisterFrame::updateStrip, Qt::UniqueConnection);
        connect(ds, &DataSet::reset, this, &RegisterFrame::updateStrip, Qt::UniqueConnection);
    }

    if (m_pane) {
        const Tree &t = *m_d.tree;
        // Returns whether the switch to the node went through. `done` stays false when the save
        // inside guard fails, and m_ids then still names the category shown before, because it is
        // replaced only after the save.
        m_pane->selected = [this](QTreeWidgetItem *node) {
            bool done = false;
            guard(this, [&] {
                if (m_started)
                    saveRecord();
                m_ids = CategoryPane::collectIds(node);
                showCategory();
                done = true;
            });
            return done;
        };
        // Without an open list its emptiness is unknown, so the category can't be deleted then
        // either.
        if (t.deleteOnlyEmpty)
            m_pane->mayDeleteCurrent = [this] { return m_list->isOpen() && m_list->isEmpty(); };
        m_pane->categoriesChanged = [this] {
            if (!m_d.tree->lookup.isEmpty())
                reloadLookup(m_d.tree->lookup);
        };
    }

    if (m_d.dictionaries) {
        const DictionaryNotifier::Register mine = *m_d.dictionaries;
        // The notification names the register it is meant for, and those for other registers are
        // ignored.
        connect(DictionaryNotifier::instance(), &DictionaryNotifier::reloadLookup, this,
                [this, mine](DictionaryNotifier::Register reg, const QString &name) {
                    if (reg == mine)
                        guard(this, [&] { reloadLookup(name); });
                });
    }
    if (QMdiArea *area = MdiArea()) {
        // The lists were read as the window opened: only a return to the front reads them again.
        auto away = std::make_shared<bool>(false);
        // `away` is shared so that its value lasts from one activation to the next. Traced: this
        // window activated after opening, away is false, nothing read; another one activated, away
        // becomes true; this one again, the lookups are read and away is false once more. No
        // active sub-window counts as away too.
        connect(area, &QMdiArea::subWindowActivated, this, [this, away](QMdiSubWindow *sub) {
            if (!sub || sub->widget() != this) {
                *away = true;
                return;
            }
            if (*away && m_started)
                guard(this, [&] { reloadAllLookups(); });
            *away = false;
        });
    }
    // Another account may hold other rights, so everything derived from them is worked out again.
    connect(LoginNotifier::instance(), &LoginNotifier::accountChanged, this, [this] { guard(this, [&] { applyRights(); }); });
}

void RegisterFrame::start(int categoryId)
{
    // Rights come first, so fields and grid are already read-only where they should be when the
    // first row appears. The lookups are read before the list opens, so the boxes have entries to
    // match its values.
    applyRights();
    m_lookups.reloadAll();
    m_binder->refresh();
    m_started = true;
    if (m_pane) {
        // Filling the pane selects a category, which lands in the `selected` hook; with the flag
        // off, that hook skips saveRecord.
        m_started = false;   // the first category is listed, nothing is stored
        m_pane->fill(m_d.tree->setup, categoryId);
        m_started = true;
    } else {
        m_list->open();
    }
    updateStrip();
    layoutDetails();
}

// ---------------------------------------------------------------------------------------------
// Rights and the strip

bool RegisterFrame::has(int right) const
{
    // These two cost no query, and LoginEdit has to follow AllowEdit at once, so neither is
    // remembered.
    if (right == Everyone || right == LoginEdit)
        return holds(right);
    // Privileges are read once for each reading of the rights (a query each).
    const auto it = m_rights.constFind(right);
    if (it != m_rights.cend())
        return *it;
    return *m_rights.insert(right, HasPrivilege(right));
}

void RegisterFrame::applyRights()
{
    // Emptied first, or the checks below would answer from the previous account.
    m_rights.clear();
    m_mayEdit = has(m_d.editRight);
    // With an edit right of Everyone the read-only flags from makeDataSets stand as they are.
    if (m_d.editRight != Everyone) {
        for (QWidget *w : m_page->editors()) {
            const QString column = columnOf(w);
            // A field that is read-only by description stays so even for a user who may edit. With
            // the right, an ordinary column becomes writable and one in link.readOnly doesn't;
            // without it, both are locked.
            m_rec->setFieldReadOnly(column, !m_mayEdit || m_d.link.readOnly.contains(column, Qt::CaseInsensitive));
        }
        for (QPushButton *b : m_page->choosers())
            b->setEnabled(m_mayEdit);
    }
    // For a list that is its own data set only. In a one-set register these flags would overwrite
    // the ones just set for the record.
    if (m_list != m_rec && m_d.list.editable)
        for (const Column &c : std::as_const(m_d.list.columns))
            m_list->setFieldReadOnly(QString::fromLatin1(c.field), !m_mayEdit || !c.editable);
    m_grid->setReadOnly(!(m_d.list.editable && m_mayEdit));
    if (m_pane) {
        const Tree::ItemRights &r = m_d.tree->rights;
        m_pane->setRights({has(r.add), has(r.addChild), has(r.remove), has(r.rename)});
    }
    rightsChanged();
    updateStrip();
}

void RegisterFrame::updateStrip()
{
    for (const auto &[sender, row] : std::as_const(m_gated)) {
        // Lacking::Ignore keeps a button enabled although the user lacks its right; runRow checks
        // the right again and then does nothing. The row's own condition applies in either case.
        const bool on = (row.lacking == Lacking::Ignore || has(row.right))
                        && (!row.enabledWhen || row.enabledWhen());
        if (auto *b = qobject_cast<QPushButton *>(sender))
            b->setEnabled(on);
        else if (auto *a = qobject_cast<QAction *>(sender))
            a->setEnabled(on);
    }
}

void RegisterFrame::runRow(const StripRow &row)
{
    // The action may destroy the window, Exit for example; the guarded pointer turns null then and
    // the strip isn't updated on a dead object.
    QPointer<RegisterFrame> alive(this);
    guard(this, [&] {
        // Cancel drops the input: a cell being typed into keeps its text out of the row.
        if (row.action != Action::Cancel && row.takesCells && !commitOpenCells())
            return;
        if (!has(row.right) || (row.enabledWhen && !row.enabledWhen()))
            return;   // a shortcut of a button that is off, or one that does nothing for this user
        switch (row.action) {
        case Action::Own:
            if (row.run)
                row.run();
            break;
        case Action::Add: addRecord(); break;
        case Action::Save: saveRecord(); break;
        case Action::Cancel: cancelRecord(); break;
        case Action::Exit: MdiChild::close(this); break;
        case Action::First:
        case Action::Prior:
        case Action::Next:
        case Action::Last: move(row.action); break;
        }
    });
    if (alive)
        updateStrip();
}

// ---------------------------------------------------------------------------------------------
// The frame's actions

void RegisterFrame::saveRecord()
{
    if (!m_mayEdit)
        return;   // input kept for an account that may store it
    // Details go before the record. If posting them throws, the record is not stored and its input
    // remains.
    postDetails();
    storeRecord();
}

void RegisterFrame::storeRecord()
{
    // Goes through the link and not straight to the data set, so its hooks run; the link's write
    // hook leads to writeRecord.
    m_link->post();
}

void RegisterFrame::writeRecord(DataSet &record)
{
    // The last step of a store, called back from the link. Posting through m_link here would start
    // the store over again.
    record.post();
}

void RegisterFrame::loadDetails(const QVariant &key)
{
    // A null key, as addRecord passes it, means a record that has no key yet.
    if (m_d.detailLists)
        m_d.detailLists->refresh(key);
}

void RegisterFrame::postDetails()
{
    if (m_d.detailLists)
        m_d.detailLists->postAll();
}

void RegisterFrame::addRecord()
{
    // One record set: the new row of the list is the record.
    saveRecord();
    // saveRecord comes before the append because the data set can hold just one row in editing.
    // With a closed set there is nothing to append to, as before a category is listed.
    if (!m_rec->isOpen())
        return;
    m_rec->append();
    loadDetails(QVariant());
    showField(m_d.focus.field);
}

void RegisterFrame::cancelRecord()
{
    // The link undoes the input; recordShown is then called so the window can show the record as
    // it is again.
    m_link->cancel();
    recordShown();
}

void RegisterFrame::move(Action action)
{
    // Saving precedes the `before` check, so a move refused by it has already stored the record.
    if (m_d.navigation.saveFirst)
        saveRecord();
    if (m_d.navigation.before && !m_d.navigation.before())
        return;
    using RegisterNavigation::Move;
    // Whatever isn't First, Prior or Next becomes Last; runRow passes in only these four actions.
    const Move m = action == Action::First ? Move::First
                   : action == Action::Prior ? Move::Prior
                   : action == Action::Next ? Move::Next
                                            : Move::Last;
    RegisterNavigation::Messages said;
    said.atStart = m_d.navigation.atStart;
    said.atEnd = m_d.navigation.atEnd;
    said.formKind = m_d.navigation.formKind;
    said.warningBox = m_d.navigation.warningBox;
    RegisterNavigation::move(*m_list, m, said);
}

void RegisterFrame::locate()
{
    QLineEdit *box = m_page->locateBox(m_d.page.locate.box);
    const QString text = box ? box->text() : QString();
    // An empty box is no search, and a list that isn't open has no rows to look through.
    if (text.isEmpty() || !m_list->isOpen())
        return;
    m_list->locate(m_d.page.locate.field, text);
}

bool RegisterFrame::locateRecord(const QVariant &key)
{
    return m_link->locateKey(key);
}

void RegisterFrame::reread(const QVariant &key, bool keepRecord)
{
    // Kept: the record neither asks nor follows while the list is read and put back at the row.
    DataSet::Hook before, after;
    // Swapping with empty hooks silences the list's scroll events, and the originals wait in the
    // local variables.
    if (keepRecord) {
        std::swap(before, m_list->beforeScroll);
        std::swap(after, m_list->afterScroll);
    }
    // The destructor puts the hooks back even when refresh or locateKey throws. The `keep` test
    // matters as well: without a swap the locals are empty, and moving them back would wipe the
    // list's own hooks.
    struct Restore {
        DataSet *list;
        DataSet::Hook &before, &after;
        bool keep;
        ~Restore()
        {
            if (keep) {
                list->beforeScroll = std::move(before);
                list->afterScroll = std::move(after);
            }
        }
    } restore{m_list, before, after, keepRecord};
    m_list->refresh();
    // Runs before Restore does, so with keepRecord the jump to the row doesn't set off the
    // record's hooks. A null key leaves the list where the refresh put it.
    if (!key.isNull() && key.isValid())
        m_link->locateKey(key);
    updateStrip();
}

void RegisterFrame::showCategory()
{
    if (!m_d.list.defaultSort.isEmpty()) {
        // A category is listed in the default order, whatever the last re-sort was.
        applyOrder(m_d.list.defaultSort, true);
        m_grid->setSortMarker(m_d.list.defaultSort, DataGrid::SortMarker::Ascending);
    }
    // The order is set above because `show` reads the list for these category ids; set afterwards,
    // it would not affect this reading.
    if (m_d.tree->show)
        m_d.tree->show(m_ids);
    m_marker = {m_grid->sortField(), m_grid->sortMarker()};
    m_pane->updateMenu();
    updateStrip();
}

// Sets the list's ORDER BY for a column without reading the list; the caller does that. False
// means the field has no sort keys or a key was refused. The order may then be half built, which
// is why sortChanged keeps a copy to put back.
bool RegisterFrame::applyOrder(const QString &field, bool ascending)
{
    if (field.isEmpty()) {
        // No column asked for: back to the order the description gave the list.
        m_list->setOrderBy(m_d.link.list.order);
        return true;
    }
    QStringList keys;
    for (const Column &c : std::as_const(m_d.list.columns))
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            keys = c.sortKeys;
    if (keys.isEmpty())
        return false;
    QStringList parts;
    // setSortField replaces the whole order, so each key's part is collected from orderBy() and
    // the joined text is set at the end. Two keys giving the parts "x" and "y" end as "x, y", with
    // the description's tail after them. The direction is the same for all keys.
    for (const QString &k : std::as_const(keys)) {
        if (!m_list->setSortField(k, ascending, keys))
            return false;
        parts << m_list->orderBy();
    }
    m_list->setOrderBy(parts.join(QStringLiteral(", ")) + (m_d.list.orderTail ? m_d.list.orderTail(field) : QString()));
    return true;
}

void RegisterFrame::sortChanged(const QString &field, DataGrid::SortMarker marker)
{
    // Taken before anything is tried, so the way out at the bottom can undo a partly built order.
    const QString order = m_list->orderBy();
    bool done = false;
    guard(this, [&] {
        if (!commitOpenCells())
            return;
        leaveRecord();
        saveRecord();   // the list is read again
        // A title without a marker falls back to the default sort, or to the link's order when
        // there is no default. Otherwise anything but Descending sorts upwards.
        const bool ok = marker == DataGrid::SortMarker::None ? applyOrder(m_d.list.defaultSort, true)
                                                             : applyOrder(field, marker != DataGrid::SortMarker::Descending);
        if (!ok)
            return;
        // With a tree the list is read through its `show` for the current ids; otherwise an open
        // list is just refreshed.
        if (m_pane && m_d.tree->show)
            m_d.tree->show(m_ids);
        else if (m_list->isOpen())
            m_list->refresh();
        done = true;
    });
    if (done) {
        m_marker = {field, marker};
        return;
    }
    // The list was not read again: its order and its marker stay as they were.
    m_list->setOrderBy(order);
    // The grid already shows the clicked marker by now, so the previous one comes from m_marker.
    m_grid->setSortMarker(m_marker.first, m_marker.second);
}

void RegisterFrame::reloadAllLookups()
{
    // The boxes are read first, then the list's lookup fields; the binder comes last so that the
    // current record's values are shown against the new entries.
    m_lookups.reloadAll();
    if (m_list->isOpen())
        m_list->reloadLookups();
    m_binder->refresh();
    lookupsReloaded();
}

void RegisterFrame::reloadLookup(const QString &name)
{
    const LookupBoxes::Kind kind = m_lookups.reload(name);
    if (kind == LookupBoxes::Kind::Unknown)
        return;
    // The list's lookup fields are read again only when they depend on this name, or when the
    // lookup is a tree. For the rest the reading would be wasted.
    bool listed = kind == LookupBoxes::Kind::Tree;
    for (const Lookup &l : std::as_const(m_d.lookups))
        listed = listed || (!l.listField.isEmpty() && l.name.compare(name, Qt::CaseInsensitive) == 0);
    if (listed && m_list->isOpen())
        m_list->reloadLookups();
    m_binder->refresh();
    lookupsReloaded();
}

bool RegisterFrame::commitOpenCells()
{
    // False when a cell's text could not be taken; callers then give up their action so the input
    // isn't lost.
    return DataGrid::commitOpenEditors(this);
}

// ---------------------------------------------------------------------------------------------
// DetailListHost

int RegisterFrame::currentKey() const
{
    // Zero stands for "no stored record": a row being inserted, or no key at all. Detail code must
    // not take it for a real key.
    if (m_rec->state() == DataSet::Insert)
        return 0;   // not stored yet
    const QVariant k = m_link->currentKey();
    return k.isNull() ? 0 : k.toInt();
}

bool RegisterFrame::recordEditing() const
{
    return m_link->isEditing();
}

void RegisterFrame::showField(const QString &column)
{
    // Index 0 is the record page, the first tab buildLayout adds. Focus is set after the switch,
    // since a box on a hidden page can't take it.
    if (m_pages)
        m_pages->setCurrentIndex(0);
    if (QWidget *w = m_page->editor(column))
        w->setFocus();
}

QString RegisterFrame::fieldText(const QString &column) const
{
    // Reads what the box shows, not the data set, so text not yet written to the record is
    // included. Editors that are neither a line edit nor a drop-down give an empty string.
    const QWidget *editor = m_page->editor(column);
    if (auto *e = qobject_cast<const QLineEdit *>(editor))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(editor))
        return c->currentText();
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Closing

bool RegisterFrame::pending(const CloseQuestion &q) const
{
    // With whileEditing an opened edit counts even if nothing was changed; without it only a real
    // modification does. A closed data set has nothing pending.
    auto holding = [&q](const DataSet *ds) { return ds->isOpen() && (q.whileEditing ? ds->isEditing() : ds->isModified()); };
    if (q.set)
        return holding(q.set);
    // A question without a data set of its own is about the register itself: the list, and the
    // record where that is separate.
    return holding(m_list) || (m_rec != m_list && holding(m_rec));
}

// Puts the questions one after another and stops at the first that says stay. Those answered
// before it keep their effect, so a list already stored stays stored. An error caught by guard
// leaves `done` false, which also keeps the window open.
bool RegisterFrame::askClose()
{
    bool done = false;
    guard(this, [&] {
        if (!commitOpenCells())
            return;
        for (const CloseQuestion &q : std::as_const(m_d.close)) {
            // A user without the right to store isn't asked about it.
            if (!has(q.right))
                continue;
            if (q.ask) {
                // The description's own function takes over the whole question, including any
                // saving; false keeps the window open.
                if (!q.ask())
                    return;
                continue;
            }
            if (ask(q) == Answer::Stay)
                return;
        }
        done = true;
    });
    return done;
}

RegisterFrame::Answer RegisterFrame::ask(const CloseQuestion &q)
{
    // Nothing pending means no prompt. Dropped tells the caller to go on, just as after a No.
    if (!pending(q))
        return Answer::Dropped;
    bool ok = false;
    if (q.box == Box::YesNoCancel) {
        // Only this box can answer Stay by a button; No is the default, so a bare Return doesn't
        // store.
        const auto answer = Prompt::current()->message(Prompt::Icon::Question, QStringLiteral("Tessaly"), q.text,
                                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Cancel)
            return Answer::Stay;
        ok = answer == QMessageBox::Yes;
    } else {
        ok = q.box == Box::YesNo ? AskYesNo(q.text) : q.box == Box::OkCancel ? AskOkCancel(q.text) : ConfirmBox(q.text);
    }
    if (!ok) {
        // Without OnCancel::Drop the input is left untouched in its data set, yet the answer is
        // still Dropped and the caller goes on.
        if (q.onCancel == OnCancel::Drop)
            q.set ? q.set->cancel() : m_link->cancel();
        return Answer::Dropped;
    }
    // The question's own save comes first, then its data set, then the register's record.
    // Whichever ran, the result is judged by whether something is still pending afterwards.
    if (q.save)
        q.save();
    else if (q.set)
        q.set->post();
    else
        storeRecord();
    // Not stored: the window (or the list) stays with the input.
    return pending(q) ? Answer::Stay : Answer::Stored;
}

// Asks the questions meant for leaving a row and throws when the user stays. Call it inside guard
// or from a link hook, where the exception ends the move; askBeforeLeaving wraps it for callers
// that want a yes or no.
void RegisterFrame::leaveRecord()
{
    for (const CloseQuestion &q : std::as_const(m_d.close))
        if (q.onLeave && has(q.right) && ask(q) == Answer::Stay)
            throw SilentAbort();
}

bool RegisterFrame::askBeforeLeaving()
{
    bool done = false;
    guard(this, [&] {
        leaveRecord();
        done = true;
    });
    return done;
}

void RegisterFrame::closeEvent(QCloseEvent *e)
{
    // A window MdiChild already reports as going is not asked again. Ignoring the event is what
    // keeps the others open.
    if (!MdiChild::isGoing(this) && !askClose()) {
        e->ignore();
        return;
    }
    // Set before closed() so that an activation change during closing doesn't make changeEvent
    // read the lookups again.
    m_closing = true;
    closed();
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Events

int RegisterFrame::detailPage() const
{
    // Below both pages the tabs' height may differ by page; inside the record page there is one.
    return m_pages && m_detailSplit && m_detailSplit->isAncestorOf(m_pages) ? m_pages->currentIndex() : 0;
}

// Gives the detail tabs their height and the upper part the rest. The height the user left for
// this class and page comes first, then the description's detailHeight; with neither, the splitter
// is left alone.
void RegisterFrame::layoutDetails()
{
    if (!m_detailSplit)
        return;
    const int page = detailPage();
    const auto kept = g_detailHeights.value(m_d.className);
    int h = kept.value(page, -1);
    if (h < 0 && m_d.detailHeight)
        h = m_d.detailHeight(page, height());
    if (h < 0)
        return;
    // With a splitter 600 high, a handle of 5 and h = 200 the sizes are 395 and 200. If h were
    // 700, the upper part would get 1 and not a negative size.
    const int total = m_detailSplit->height() - m_detailSplit->handleWidth();
    m_detailSplit->setSizes({std::max(1, total - h), h});
}

void RegisterFrame::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A closed window can be shown again, and its activation should then reload the lookups as
    // before.
    m_closing = false;
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Only now does the splitter have its real width: 1000 with a tree of 200 and a handle of
        // 5 gives 200 and 795. Done at the first showing only, so a width the user dragged
        // survives later ones.
        if (auto *main = findChild<QSplitter *>(QStringLiteral("Splitter_Main"))) {
            // The tree pane starts at its width; the user may drag it.
            main->setSizes({m_d.tree->width, std::max(1, main->width() - m_d.tree->width - main->handleWidth())});
        }
        layoutDetails();
    }
}

void RegisterFrame::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Applied at each resize, so the tabs keep their height and the upper part takes the
    // difference.
    layoutDetails();
}

void RegisterFrame::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Outside an MDI area (the MDI area's activation serves there) the window's own activation.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_started && !m_closing && !MdiArea())
        guard(this, [&] { reloadAllLookups(); });
}

bool RegisterFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The highlighted boxes show which one takes the typing.
        for (const QString &column : std::as_const(m_d.focus.highlighted)) {
            QWidget *box = m_page->editor(column);
            // The event may come from the box or from a widget inside it; both colour the whole
            // box. Events of other widgets are passed over.
            if (!box || (watched != box && !box->isAncestorOf(qobject_cast<QWidget *>(watched))))
                continue;
            QPalette pal;   // none of its own: the window's colours again
            if (event->type() == QEvent::FocusIn) {
                // Starts from the box's present palette, so only the background of the text area
                // changes.
                pal = box->palette();
                pal.setColor(QPalette::Base, m_d.focus.colour);
            }
            box->setPalette(pal);
            for (QWidget *inner : box->findChildren<QWidget *>())
                inner->setPalette(pal);
        }
    }
    // The event itself is not consumed; the box handles its focus as usual.
    return QWidget::eventFilter(watched, event);
}
