/*
 * Builds a whole search window from a Description: criteria boxes, buttons, a read-only result
 * grid and a line of totals. A derived window calls build once, before the window is shown; the
 * first showEvent then fills the lookup lists and runs a search. A search collects the boxes into
 * Values, has the description's statement function turn them into SQL, and reopens m_ds, which
 * feeds the grid, the totals, the export and the print models. Sorting, printing and opening a
 * register at the current row work on that same data set. m_last keeps the latest statement so
 * that a new order can be applied without reading the boxes again.
 */
#include "common/QueryWindow.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "widgets/DataSetModel.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

QueryWindow::QueryWindow(QWidget *parent) : TBase_Form(parent) {}

QueryWindow::~QueryWindow() = default;

void QueryWindow::build(Description description)
{
    // Comes first because the build steps below, and later the searches, read m_d and not the
    // parameter.
    m_d = std::move(description);
    setObjectName(m_d.className);
    setWindowTitle(m_d.caption);
    if (m_d.minimumSize.isValid())
        setMinimumSize(m_d.minimumSize);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setProperty(MdiMaximizedProperty, true);

    auto *top = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    auto *cells = new QGridLayout;
    auto *column = new QVBoxLayout;
    panel->addLayout(cells, 1);
    panel->addLayout(column);
    top->addLayout(panel);
    buildPanel(cells, column);
    // Creates m_ds and m_grid, so it must run before the grid is put into the layout below.
    buildResult();
    if (m_d.tabs) {
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(m_d.tabs->objectName);
        m_tabs->setExpanding(false);
        for (const QString &c : std::as_const(m_d.tabs->captions))
            m_tabs->addTab(c);
        top->addWidget(m_tabs);
        connect(m_tabs, &QTabBar::currentChanged, this, [this](int) {
            // Until the first show a tab change does nothing, since showEvent runs the first
            // search itself.
            if (m_started)
                guard(this, [this] { search(); });
        });
    }
    top->addWidget(m_grid, 1);
    buildTotals(top);
    if (m_d.size.isValid())
        resize(m_d.size);
}

void QueryWindow::buildPanel(QGridLayout *cells, QVBoxLayout *column)
{
    // m_boxes runs parallel to the criteria: index i in one belongs to index i in the other, which
    // loadLookups and values rely on. Sizing it once keeps the reference taken in the loop valid.
    m_boxes.resize(m_d.criteria.size());
    for (int i = 0; i < m_d.criteria.size(); ++i) {
        const Criterion &c = m_d.criteria.at(i);
        Box &b = m_boxes[i];
        // A criterion takes two layout columns, the label or check box and then the input. Column
        // 1 of the description thus becomes layout columns 2 and 3.
        const int row = c.at.row, col = c.at.column * 2;
        QWidget *box = nullptr;
        switch (c.kind) {
        case Kind::Text:
            box = b.edit = new QLineEdit(this);
            b.edit->setObjectName(c.objectName);
            break;
        case Kind::Lookup:
        case Kind::Choice:
            box = b.combo = new QComboBox(this);
            // For a Choice the criterion's objectName goes to its check box further down, so the
            // combo has a name of its own.
            b.combo->setObjectName(c.kind == Kind::Choice ? c.box : c.objectName);
            if (c.kind == Kind::Lookup) {
                b.combo->setEditable(true);
                // Typed text serves as a search value and must not be added to the list when Enter
                // is pressed.
                b.combo->setInsertPolicy(QComboBox::NoInsert);
            }
            break;
        case Kind::Period: {
            auto *range = new QWidget(this);
            auto *h = new QHBoxLayout(range);
            h->setContentsMargins(0, 0, 0, 0);
            b.from = new NullableDateEdit(range);
            b.from->setObjectName(c.from);
            b.to = new NullableDateEdit(range);
            b.to->setObjectName(c.to);
            h->addWidget(b.from);
            h->addWidget(new QLabel(QStringLiteral("～"), range));
            h->addWidget(b.to);
            // Both ends start at today, so a period that is merely ticked covers the current day.
            for (NullableDateEdit *e : {b.from, b.to})
                e->setDate(QDate::currentDate());
            box = range;
            break;
        }
        case Kind::Date:
            box = b.from = new NullableDateEdit(this);
            b.from->setObjectName(c.objectName);
            b.from->setDate(QDate::currentDate());
            break;
        }
        if (c.kind == Kind::Choice || c.kind == Kind::Period) {
            b.check = new QCheckBox(c.caption, this);
            b.check->setObjectName(c.objectName);
            // What the box governs is used only while it is ticked.
            box->setEnabled(false);
            connect(b.check, &QCheckBox::toggled, box, &QWidget::setEnabled);
            cells->addWidget(b.check, row, col);
        } else {
            auto *label = new QLabel(c.caption, this);
            label->setBuddy(box);
            cells->addWidget(label, row, col);
        }
        cells->addWidget(box, row, col + 1);
    }
    bool inPanel = false;
    QHBoxLayout *bar = nullptr;
    bool stretched = false;
    if (m_d.buttonBar) {
        bar = new QHBoxLayout;
        // The bar occupies the first cell of the grid, so a criterion at row 0, column 0 would
        // share that cell with it.
        cells->addLayout(bar, 0, 0);
    }
    for (const Button &b : m_d.buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QString::fromLatin1(b.objectName));
        button->setAutoDefault(false);
        if (bar) {
            // The stretch goes in once, before the first button marked right, and pushes that
            // button and those after it to the right edge. Without such a button it is added after
            // the loop and the bar stays left-aligned.
            if (b.right && !stretched) {
                bar->addStretch();
                stretched = true;
            }
            bar->addWidget(button);
        } else if (b.at) {
            cells->addWidget(button, b.at->row, b.at->column * 2);
            inPanel = true;
        } else {
            column->addWidget(button);
        }
        // The button description is captured by value, so the handler does not depend on the
        // loop's reference.
        connect(button, &QPushButton::clicked, this, [this, b] { guard(this, [&] { runButton(b); }); });
    }
    if (bar && !stretched)
        bar->addStretch();
    column->addStretch();
    // Buttons among the boxes: the boxes keep their own widths, the rest of the row stays empty.
    if (inPanel)
        cells->setColumnStretch(cells->columnCount(), 1);
}

void QueryWindow::buildResult()
{
    const Result &r = m_d.result;
    m_ds = new DataSet(this);
    m_ds->setObjectName(r.dataSet);
    if (!r.key.isEmpty())
        m_ds->setKeyField(r.key);
    for (const QString &f : r.dateTimes)
        m_ds->setFieldType(f, FieldType::DateTime);
    for (const QString &f : r.money)
        m_ds->setFieldType(f, FieldType::Money);
    if (!r.countedSums.isEmpty())
        m_ds->setCountedSums(r.countedSums);
    for (const LookupField &l : r.lookups)
        m_ds->addLookupField(l.name, l.caption, l.keyField, l.sql);
    for (const CalcField &c : r.calcs)
        m_ds->addCalcField(c.name, c.caption, c.fn, c.type);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(r.grid);
    QStringList fields, sortable;
    for (const Column &c : r.columns) {
        fields << QString::fromLatin1(c.field);
        // A column without a sort key is left out of the sortable fields. The keys are collected
        // in the same order as the sortable names.
        if (!c.sortKey.isEmpty()) {
            sortable << QString::fromLatin1(c.field);
            m_sortKeys << c.sortKey;
        }
    }
    m_grid->setDataSet(m_ds, fields);
    m_grid->setReadOnly(true);
    m_grid->setSortableFields(sortable);
    DataSetModel *model = m_grid->model();
    for (const Column &c : r.columns)
        model->setColumnCaption(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
    formatModel(model);
    QTableView *view = m_grid->view();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The index is also the view's column number, because the grid was given the fields in this
    // same order.
    for (int i = 0; i < r.columns.size(); ++i) {
        const Column &c = r.columns.at(i);
        if (c.width > 0)
            view->setColumnWidth(i, c.width);
        // Skips the footer calls below; the width has already been set by then.
        if (c.footer == DataGrid::FooterKind::None)
            continue;
        const QString field = QString::fromLatin1(c.field);
        m_grid->setFooter(field, c.footer, c.footerText);
        if (c.footerFormat)
            m_grid->setFooterFormat(field, c.footerFormat);
        if (c.footerAlignment)
            m_grid->setFooterStyle(field, c.footerAlignment);
    }
    connect(m_grid, &DataGrid::sortMarkerChanged, this,
            [this](const QString &field, DataGrid::SortMarker marker) { guard(this, [&] { sortChanged(field, marker); }); });
    if (m_d.open) {
        if (!m_d.open->menuName.isEmpty()) {
            auto *go = new QAction(m_d.open->menuText, view);
            go->setObjectName(m_d.open->menuName);
            view->addAction(go);
            view->setContextMenuPolicy(Qt::ActionsContextMenu);
            connect(go, &QAction::triggered, this, [this] { guard(this, [&] { openRegisterAtCurrent(); }); });
        }
        // Mouse events of an item view arrive at its viewport, so the filter for double clicks is
        // installed there and not on the view.
        view->viewport()->installEventFilter(this);
    }
    // showTotals writes into boxes that buildTotals creates later, so the data set must stay
    // closed until build is done.
    connect(m_ds, &DataSet::reset, this, [this] { showTotals(); });
}

void QueryWindow::buildTotals(QVBoxLayout *top)
{
    if (m_d.totals.isEmpty())
        return;
    auto *bottom = new QHBoxLayout;
    for (int i = 0; i < m_d.totals.size(); ++i) {
        const Total &t = m_d.totals.at(i);
        if (i > 0)
            bottom->addSpacing(20);
        auto *label = new QLabel(t.label, this);
        label->setObjectName(t.labelName);
        auto *box = new QLineEdit(this);
        box->setObjectName(t.objectName);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        if (t.maximumWidth > 0)
            box->setMaximumWidth(t.maximumWidth);
        // showTotals and totalText find the box again by this name, so the names must differ
        // between totals.
        m_totals.insert(t.objectName, box);
        bottom->addWidget(label);
        bottom->addWidget(box);
        if (!t.unit.isEmpty())
            bottom->addWidget(new QLabel(t.unit, this));
    }
    bottom->addStretch();
    top->addLayout(bottom);
}

void QueryWindow::formatModel(DataSetModel *model) const
{
    // Applied to the grid's model and to the print models, so money and dates look the same on
    // screen and on paper.
    for (const auto &[field, digits] : m_d.result.moneyShown)
        model->setMoneyFormat(field, true, digits);
    for (const auto &[field, format] : m_d.result.datesShown)
        model->setDateFormat(field, format);
}

void QueryWindow::showEvent(QShowEvent *e)
{
    TBase_Form::showEvent(e);
    if (m_started)
        return;
    // Set before the work, so a failure is not repeated on the next show. From here on tab changes
    // search too.
    m_started = true;
    // The lists, then the search with nothing filled in; a failure leaves the window open.
    guard(this, [this] { loadLookups(); });
    // Has a guard of its own, so a lookup list that fails to load does not prevent the first
    // search.
    guard(this, [this] { search(); });
}

void QueryWindow::loadLookups()
{
    for (int i = 0; i < m_d.criteria.size(); ++i) {
        const Criterion &c = m_d.criteria.at(i);
        Box &b = m_boxes[i];
        // A combo without a lookup statement is not touched, so entries it got elsewhere survive.
        if (!b.combo || c.lookup.isEmpty())
            continue;
        const QString keep = b.combo->currentText();
        b.combo->clear();
        Sql q;
        q.exec(c.lookup);
        // With two or more columns the first is the key and the second the name; a single column
        // is the name itself and there is no key.
        b.keyed = q.record().count() > 1;
        const int name = b.keyed ? 1 : 0;
        while (q.next()) {
            const QString text = q.value(name).toString();
            // An empty name is no entry of a list that searches by its names.
            if (b.keyed)
                b.combo->addItem(text, q.value(0));
            else if (!text.isEmpty())
                b.combo->addItem(text);
        }
        // A combo selects its first entry when it is filled, which would look like a choice the
        // user made. The kept text goes back afterwards because clearing the selection also clears
        // the edit line.
        b.combo->setCurrentIndex(-1);
        if (b.combo->isEditable())
            b.combo->setEditText(keep);
    }
}

QueryWindow::Values QueryWindow::values() const
{
    Values out;
    for (int i = 0; i < m_d.criteria.size(); ++i) {
        const Criterion &c = m_d.criteria.at(i);
        const Box &b = m_boxes.at(i);
        Value v;
        switch (c.kind) {
        case Kind::Text:
            v.text = b.edit->text();
            break;
        case Kind::Lookup:
            v.text = b.combo->currentText();
            if (b.keyed && !v.text.trimmed().isEmpty()) {
                // The entry chosen, or typed by its name.
                const int at = b.combo->findText(v.text.trimmed(), Qt::MatchFixedString);
                if (at >= 0)
                    v.key = b.combo->itemData(at);
            }
            break;
        case Kind::Choice:
            v.on = b.check->isChecked();
            // Ticked with nothing chosen gives on without a key, a case the statement function has
            // to handle.
            if (v.on && b.combo->currentIndex() >= 0)
                v.key = b.combo->currentData();
            break;
        case Kind::Period:
            // The dates are passed on even when the box is not ticked, so the statement function
            // must look at on before it uses them.
            v.on = b.check->isChecked();
            v.from = b.from->date();
            v.to = b.to->date();
            break;
        case Kind::Date:
            v.from = b.from->date();
            break;
        }
        out.insert(c.column, v);
    }
    return out;
}

QString QueryWindow::totalText(const QString &objectName) const
{
    const QLineEdit *box = m_totals.value(objectName);
    return box ? box->text() : QString();
}

void QueryWindow::search()
{
    run(false);
}

void QueryWindow::run(bool keepOrder)
{
    // A date being typed counts as typed.
    for (const Box &b : std::as_const(m_boxes))
        for (NullableDateEdit *e : {b.from, b.to})
            if (e)
                e->commit();
    // Built before the data set is closed: if the statement function throws, the previous result
    // stays open.
    const Statement s = m_d.statement(values());
    m_last = s;
    m_ds->close();
    m_ds->setSql(s.sql);
    // rowSql is made for the description's own order here. When the statement has none, the text
    // is emptied so that nothing remains from an earlier search.
    m_ds->setRowSql(s.rowSql ? s.rowSql(m_d.result.order) : QString());
    m_ds->setParams(s.params);
    // A fresh search returns to the description's order and clears the marker. Without such an
    // order, or when called from a sort, the present order stays.
    if (!keepOrder && !m_d.result.order.isEmpty()) {
        m_ds->setOrderBy(m_d.result.order);
        m_grid->setSortMarker(QString(), DataGrid::SortMarker::None);
    }
    m_ds->open();
    showTotals();
}

void QueryWindow::sortChanged(const QString &field, DataGrid::SortMarker marker)
{
    // A marker of None counts as ascending here; Requery and Resort treat it separately below.
    const bool ascending = marker != DataGrid::SortMarker::Descending;
    switch (m_d.result.sorting) {
    case Sorting::MarkerOnly:
        return;
    // Runs the whole search again, so criteria edited since the last search take effect as well.
    // Without a marker the order is dropped, not set back to the description's.
    case Sorting::Requery:
        if (marker == DataGrid::SortMarker::None || field.isEmpty())
            m_ds->setOrderBy(QString());
        else if (!m_ds->setSortField(field, ascending, m_sortKeys))
            return;
        run(true);
        return;
    // Keeps the last statement and its values and reloads it in the new order. A closed data set
    // just remembers the order for its next opening.
    case Sorting::Refresh:
        if (!m_ds->setSortField(field, ascending, m_sortKeys))
            return;   // not a column the list can be ordered by: the order stays
        if (m_ds->isOpen())
            m_ds->refresh();
        return;
    case Sorting::Resort: {
        if (!m_ds->isOpen())
            return;
        // Tracks which column the rows are ordered by, because rowSql has to be built for the same
        // column as the order.
        QString column = m_d.result.order;
        if (marker == DataGrid::SortMarker::None || field.isEmpty())
            m_ds->setOrderBy(column);
        else if (!m_ds->setSortField(field, ascending, m_sortKeys))
            return;
        else
            column = field;
        // Taken from the last search and not from the boxes, so text typed since then does not
        // slip into the result.
        if (m_last.rowSql)
            m_ds->setRowSql(m_last.rowSql(column));
        // The text and values of the last search stay; only the order changes, and so the count stays.
        m_ds->resort();
        return;
    }
    }
}

void QueryWindow::showTotals()
{
    const bool open = m_ds->isOpen();
    for (const Total &t : std::as_const(m_d.totals)) {
        QLineEdit *box = m_totals.value(t.objectName);
        if (t.of == TotalOf::Count) {
            box->setText(QString::number(open ? m_ds->recordCount() : 0));
        } else {
            const int f = m_ds->fieldIndex(t.field);
            // A closed or empty data set, or a field the result does not have, shows as zero, so
            // the sum is not asked for without a row or a valid index.
            box->setText(DataSetModel::moneyText(open && f >= 0 && !m_ds->isEmpty() ? m_ds->sum(f) : 0.0));
        }
    }
}

void QueryWindow::runButton(const Button &b)
{
    switch (b.action) {
    case Action::Search:
        search();
        return;
    case Action::Export:
        exportList();
        return;
    case Action::Print:
        print(b.print);
        return;
    case Action::Own:
        // An Own button without a function does nothing.
        if (b.run)
            b.run();
        return;
    }
}

QString QueryWindow::exportList()
{
    // A window without an export member returns an empty text and writes no file.
    if (!m_d.exportMember)
        return {};
    return GridExport::run(*m_grid, m_d.exportMember(), CurrentZhangHao(), this);
}

DataSetModel *QueryWindow::printModel(const QStringList &columns)
{
    const QString name = columns.join(QLatin1Char(','));
    // A reference into the cache, so the new model assigned below is stored there as well. Columns
    // A and B share the key "A,B", and a second print with them reuses the model; the window owns
    // it as parent.
    DataSetModel *&m = m_printModels[name];
    if (!m) {
        m = new DataSetModel(m_ds, this);
        m->setColumns(columns);
        formatModel(m);
    }
    return m;
}

void QueryWindow::print(const Print &p)
{
    if (!m_ds->isOpen())
        return;
    // The question comes before p.report(), so the report can depend on the answer, and a refusal
    // ends the print before anything is built.
    if (p.ask && !p.ask())
        return;
    // The rows are read by the model; the grid's current row stays where it is.
    const int keep = m_ds->recNo();
    ReportRenderer renderer(p.report(), printModel(p.columns));
    renderer.preview(this);
    // Goes back only when the row number has changed and the old one still exists. With 5 rows, a
    // kept number of 5 is out of range and is left alone.
    if (keep >= 0 && keep < m_ds->recordCount() && m_ds->recNo() != keep)
        m_ds->setRecNo(keep);
}

void QueryWindow::openRegisterAtCurrent()
{
    if (!m_d.open || !m_d.open->opener)
        return;
    const bool empty = !m_ds->isOpen() || m_ds->isEmpty() || m_ds->recNo() < 0;
    // Without a current row the register opens only if the description allows it; the pack then
    // keeps key -1 and category 0, which positions on nothing.
    if (empty && !m_d.open->whenEmpty)
        return;
    TParaPack pack;
    pack.recordKey = -1;
    if (m_ds->isOpen() && !m_ds->isEmpty() && m_ds->recNo() >= 0) {
        // With no key field named, the key stays -1 even though a row is current.
        if (!m_d.open->keyField.isEmpty())
            pack.recordKey = m_ds->value(m_d.open->keyField).toInt();
        if (!m_d.open->categoryField.isEmpty())
            pack.categoryId = m_ds->value(m_d.open->categoryField).toInt();
    }
    pack.pageIndex = 0;
    m_d.open->opener(pack);
}

bool QueryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grid && watched == m_grid->view()->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The press before it has made the row under the mouse current.
        guard(this, [&] { openRegisterAtCurrent(); });
        // The event is consumed, so the view does not also carry out its own double-click action.
        return true;
    }
    return TBase_Form::eventFilter(watched, event);
}
