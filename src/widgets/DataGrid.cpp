#include "widgets/DataGrid.h"
#include "core/TypedDate.h"
#include "platform/Prompt.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TextLimit.h"
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// The table view with room for the footer strip between the cells and the scroll bar.
class GridView : public QTableView {
public:
    explicit GridView(QWidget *parent) : QTableView(parent) {}
    QWidget *footer = nullptr;
    int footerHeight() const { return footer && !footer->isHidden() ? fontMetrics().height() + 8 : 0; }
    void relayout() { updateGeometries(); }
    // The editor open on the current cell, if any.
    QWidget *openEditor() const { return state() == EditingState ? indexWidget(currentIndex()) : nullptr; }
    // Gives the editor's text to the cell and closes it, as leaving the cell does.
    void takeEditor(QWidget *editor)
    {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Closes the editor, the cell keeping its value (as Esc does).
    void dropEditor(QWidget *editor) { closeEditor(editor, QAbstractItemDelegate::RevertModelCache); }

protected:
    void updateGeometries() override
    {
        // The base class lays out first, because the footer is placed from the viewport it leaves.
        QTableView::updateGeometries();
        const int h = footerHeight();
        const QMargins m = viewportMargins();
        if (m.bottom() != h)
            setViewportMargins(m.left(), m.top(), m.right(), h);
        if (footer) {
            // The strip starts right under the viewport, since bottom() is still its last pixel
            // row, and also runs under the row headers. With a frame of 1 and a viewport from x 31
            // to 330, the footer starts at 1 and is 330 wide, ending at the same pixel.
            const QRect vg = viewport()->geometry();
            footer->setGeometry(frameWidth(), vg.bottom() + 1, vg.right() + 1 - frameWidth(), h);
        }
    }
};

// Column titles with a row of group titles above them: a grouped column's own title takes the
// lower part, its group's title the upper part across the whole group; the others take both.
class GroupHeader : public QHeaderView {
public:
    GroupHeader(DataGrid *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid) {}

    QString groupOf(int logical) const
    {
        const DataSetModel *m = m_grid->model();
        return m && !m_grid->m_groups.isEmpty() ? m_grid->m_groups.value(m->fieldAt(logical).toLower()) : QString();
    }

protected:
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        if (!m_grid->m_groups.isEmpty())
            s.setHeight(s.height() + fontMetrics().height() + 6);
        return s;
    }

    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        const QString group = groupOf(logical);
        if (group.isEmpty()) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const int top = fontMetrics().height() + 6;
        // The whole group's extent among the visible sections next to this one.
        int first = visualIndex(logical), last = first;
        while (first > 0 && groupOf(logicalIndex(first - 1)) == group)
            --first;
        while (last < count() - 1 && groupOf(logicalIndex(last + 1)) == group)
            ++last;
        const int left = sectionViewportPosition(logicalIndex(first));
        const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
        painter->save();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, rect.top(), right - left, top);
        opt.section = logical;
        opt.text = group;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        painter->setClipRect(rect.adjusted(0, 0, 0, top - rect.height()));
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        QHeaderView::paintSection(painter, rect.adjusted(0, top, 0, 0), logical);
    }

private:
    DataGrid *m_grid;
};

// Paints one footer cell under each visible column, following widths and horizontal scrolling.
class DataGridFooter : public QWidget {
public:
    DataGridFooter(DataGrid *grid, GridView *view) : QWidget(view), m_grid(grid), m_view(view)
    {
        setObjectName(QStringLiteral("Footer"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const DataSetModel *model = m_grid->model();
        if (!model)
            return;
        QHeaderView *header = m_view->horizontalHeader();
        // Left edge of the first cell in footer coordinates, which is the width of the row
        // headers. The footer starts at the frame, so the frame is taken off: a viewport at 31
        // with a frame of 1 gives 30.
        const int x0 = m_view->viewport()->geometry().left() - m_view->frameWidth();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // The section position already takes the scrolling into account, so the cell lies
            // under its column without further sums.
            const QRect cell(x0 + header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
            if (cell.right() < x0 || cell.left() > width())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            // Drawn before the footer is looked up, so that columns without one still get their
            // dividing line.
            p.drawLine(cell.right(), 0, cell.right(), height());
            const auto it = m_grid->m_footers.constFind(model->fieldAt(c).toLower());
            if (it == m_grid->m_footers.cend() || it->kind == DataGrid::FooterKind::None)
                continue;
            QFont f = font();
            f.setBold(it->bold);
            p.setFont(f);
            p.setPen(it->color.isValid() ? it->color : palette().color(QPalette::WindowText));
            // Cuts off what would run under the row headers. With x0 at 30, a column scrolled to
            // lie from -20 to 79 is painted from 30 to 79.
            p.setClipRect(cell.intersected(QRect(x0, 0, width() - x0, height())));
            p.drawText(cell.adjusted(3, 0, -3, 0), int(it->alignment), m_grid->footerText(model->fieldAt(c)));
            // Clipping is switched off again, or the dividing line of the next column would be
            // cut.
            p.setClipping(false);
        }
    }

private:
    DataGrid *m_grid;
    GridView *m_view;
};

namespace {
// Fills the number editor and is also the text its content is compared with, so both uses must
// stay the same or an untouched cell would look edited. Fifteen digits hide the binary remainder:
// 0.1 + 0.2 shows as 0.3. Null gives an empty text.
QString numberText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

QString captionOf(const QModelIndex &index)
{
    return index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString().remove(QLatin1Char('\n'));
}

QString withCaption(const QModelIndex &index, const QString &text)
{
    const QString caption = captionOf(index);
    return caption.isEmpty() ? text : caption + QStringLiteral("：") + text;
}

// Every grid that lives, for the actions that take the open cell editors of a window.
QList<DataGrid *> &liveGrids()
{
    static QList<DataGrid *> grids;
    return grids;
}

// The window a widget belongs to: its MDI child (the widget in a subwindow) or its own window.
const QWidget *windowRoot(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<const QMdiSubWindow *>(p->parentWidget()))
            return p;
    return w;
}

// Takes the open cell editors of a window before the window's own close (and its questions)
// runs; a cell that refuses its text keeps the window open.
class CellCloseGuard : public QObject {
public:
    explicit CellCloseGuard(QWidget *window) : QObject(window)
    {
        setObjectName(QStringLiteral("CellCloseGuard"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched == parent()
            && !DataGrid::commitOpenEditors(static_cast<QWidget *>(watched))) {
            event->ignore();
            return true;
        }
        return false;
    }
};
}

// Date columns edit in a NullableDateEdit, numbers as text (no spin box rounding them), text
// within the field's maximum length, columns with choices in a drop-down; an editor left
// unchanged does not start an edit. Tab or Enter on text the field cannot take says so and
// leaves the cell open with it, to be corrected (Esc gives the cell back its value).
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGrid *grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto type = FieldType(index.data(DataSetModel::FieldTypeRole).toInt());
        const int n = index.data(DataSetModel::MaxLengthRole).toInt();
        const auto *model = qobject_cast<const DataSetModel *>(index.model());
        const auto choices = model ? m_grid->m_choices.constFind(model->fieldAt(index.column()).toLower())
                                   : m_grid->m_choices.cend();
        if (choices != m_grid->m_choices.cend()) {
            auto *c = new QComboBox(parent);
            c->setObjectName(QStringLiteral("ChoiceEditor"));
            c->setFrame(false);
            c->setEditable(choices->typing);
            c->addItems(choices->items);
            if (choices->typing && n > 0)
                c->lineEdit()->setValidator(new CharLimitValidator(n, false, {}, c->lineEdit()));
            return c;
        }
        if (type == FieldType::DateTime && index.data(Qt::EditRole).typeId() == QMetaType::QDate) {
            auto *d = new NullableDateEdit(parent);
            d->setKeepsRefusedText(true);
            d->setQuietWhenLeft(true);
            // An impossible date or a paste the cell cannot take, named by the column's title.
            const QPersistentModelIndex at(index);
            connect(d, &NullableDateEdit::invalidInput, d, [at](const QString &text) {
                if (auto *m = qobject_cast<const DataSetModel *>(at.model()))
                    emit const_cast<DataSetModel *>(m)->editFailed(NullableDateEdit::refusalText(captionOf(at), text));
            });
            return d;
        }
        if (type == FieldType::Int || type == FieldType::Double || type == FieldType::Money) {
            auto *e = new QLineEdit(parent);
            e->setObjectName(QStringLiteral("NumberEditor"));
            e->setFrame(false);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A decimal point in a whole number goes in, so that the field refuses "12.5" in words
            // instead of the cell taking 125.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[\\d,]*\\.?\\d*")), e));
            return e;
        }
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w); e && n > 0 && !e->validator())
            e->setValidator(new CharLimitValidator(n, false, {}, e));   // characters, not UTF-16 units
        return w;
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // Text the field refuses keeps the cell open when the focus goes (often to the grid
            // itself, by a click on a title or a button that then takes the cell): whatever takes
            // the cell next tells why; moving to another row takes it as before.
            auto *editor = qobject_cast<QWidget *>(object);
            if (auto *d = qobject_cast<NullableDateEdit *>(editor); d ? d->hasRefusedText()
                                                                     : editor && !refusal(editor, editorIndex(editor)).isEmpty())
                return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *editor = qobject_cast<QWidget *>(object);
            const int k = static_cast<QKeyEvent *>(event)->key();
            const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
            const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
            if (editor && (tab || enter)) {
                if (auto *d = qobject_cast<NullableDateEdit *>(editor)) {
                    if (!d->commit())   // tells the impossible date
                        return true;
                } else if (const QString refused = refusal(editor, editorIndex(editor)); !refused.isEmpty()) {
                    tell(editorIndex(editor), refused);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        editor->setProperty("cellIndex", QVariant::fromValue(QPersistentModelIndex(index)));
        if (auto *d = qobject_cast<NullableDateEdit *>(editor)) {
            d->setDate(index.data(Qt::EditRole).toDate());
            return;
        }
        if (editor->objectName() == QLatin1String("NumberEditor")) {
            static_cast<QLineEdit *>(editor)->setText(numberText(index.data(Qt::EditRole)));
            return;
        }
        if (auto *c = qobject_cast<QComboBox *>(editor); c && c->objectName() == QLatin1String("ChoiceEditor")) {
            const QVariant v = index.data(Qt::EditRole);
            const QString text = v.isNull() ? QString() : v.toString();
            int i = c->findText(text, Qt::MatchExactly);
            if (i < 0 && !text.isEmpty() && !c->isEditable()) {
                // A stored value outside the list is shown as it is, and kept unless one is chosen.
                c->insertItem(0, text);
                i = 0;
            }
            c->setCurrentIndex(i);
            if (c->isEditable())
                c->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *d = qobject_cast<NullableDateEdit *>(editor)) {
            // The typed text is taken here (the cell is left before the box would take it); an
            // impossible date leaves the cell as it was, with a word.
            if (!d->commit())
                return;
        }
        QVariant v;
        if (!editorValue(editor, index, v))
            return;
        model->setData(index, v, Qt::EditRole);
    }

    // What the editor would give the cell; false when it gives nothing (unchanged, or no date).
    bool editorValue(QWidget *editor, const QModelIndex &index, QVariant &v) const
    {
        QString oldText;
        const QVariant old = index.data(Qt::EditRole);
        if (auto *d = qobject_cast<NullableDateEdit *>(editor)) {
            const TypedDate::Parsed p = TypedDate::parse(d->dateEdit()->text());
            if (p.kind == TypedDate::Kind::Invalid)
                return false;
            v = p.kind == TypedDate::Kind::Date ? QVariant(p.date) : QVariant();
            oldText = old.toDate().isValid() ? old.toDate().toString(Qt::ISODate) : QString();
        } else if (editor->objectName() == QLatin1String("NumberEditor")) {
            v = static_cast<QLineEdit *>(editor)->text();
            oldText = numberText(old);
        } else if (auto *c = qobject_cast<QComboBox *>(editor); c && c->objectName() == QLatin1String("ChoiceEditor")) {
            if (!c->isEditable() && c->currentIndex() < 0)
                return false;
            v = c->currentText();
            oldText = old.isNull() ? QString() : old.toString();
        } else {
            const QMetaProperty prop = editor->metaObject()->userProperty();
            if (!prop.isValid())
                return false;
            v = prop.read(editor);
            oldText = old.isNull() ? QString() : old.toString();
        }
        QString newText = !v.isValid() || v.isNull() ? QString() : v.toString();
        if (v.typeId() == QMetaType::QDate)
            newText = v.toDate().toString(Qt::ISODate);
        return newText != oldText;
    }

    // Why the field would refuse what the editor holds, named by the column's title; empty when
    // it takes it (or nothing would change).
    QString refusal(QWidget *editor, const QModelIndex &index) const
    {
        const auto *model = qobject_cast<const DataSetModel *>(index.model());
        if (!model || !model->dataSet())
            return QString();
        if (auto *d = qobject_cast<NullableDateEdit *>(editor); d && d->hasRefusedText())
            return NullableDateEdit::refusalText(captionOf(index), d->dateEdit()->text());
        QVariant v;
        if (!editorValue(editor, index, v))
            return QString();
        try {
            DataSet *ds = model->dataSet();
            ds->checkedValue(ds->fieldIndex(model->fieldAt(index.column())), v);
        } catch (const FieldValueError &e) {
            return withCaption(index, e.reason());
        } catch (const std::exception &) {
            // Not yet a number ("-"): the cell takes nothing, as when it is left.
        }
        return QString();
    }

    // Says why the cell refuses its editor's text; the editor stays open with it.
    void tell(const QModelIndex &index, const QString &text) const
    {
        if (auto *m = qobject_cast<const DataSetModel *>(index.model()))
            emit const_cast<DataSetModel *>(m)->editFailed(text);
    }

    static QModelIndex editorIndex(QWidget *editor)
    {
        return QModelIndex(editor->property("cellIndex").value<QPersistentModelIndex>());
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    liveGrids().append(this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("GridView"));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setItemDelegate(new GridDelegate(this, m_view));
    m_view->setHorizontalHeader(new GroupHeader(this, m_view));
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->setWordWrap(false);
    lay->addWidget(m_view);

    m_footer = new DataGridFooter(this, m_view);
    m_footer->hide();
    m_view->footer = m_footer;
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);

    // Find bar
    m_findBar = new QFrame(this);
    m_findBar->setObjectName(QStringLiteral("FindBar"));
    auto *fl = new QHBoxLayout(m_findBar);
    fl->setContentsMargins(4, 2, 4, 2);
    fl->addWidget(new QLabel(QStringLiteral("查找："), m_findBar));
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setObjectName(QStringLiteral("FindText"));
    fl->addWidget(m_findEdit, 1);
    auto *nextBtn = new QToolButton(m_findBar);
    nextBtn->setObjectName(QStringLiteral("FindNext"));
    nextBtn->setText(QStringLiteral("查找下一个"));
    fl->addWidget(nextBtn);
    auto *closeBtn = new QToolButton(m_findBar);
    closeBtn->setObjectName(QStringLiteral("FindClose"));
    closeBtn->setText(QStringLiteral("关闭"));
    fl->addWidget(closeBtn);
    m_findBar->hide();
    lay->addWidget(m_findBar);
    auto find = [this] {
        const bool found = findNext(m_findEdit->text());
        QPalette pal = m_findEdit->palette();
        pal.setColor(QPalette::Base, found || m_findEdit->text().isEmpty() ? palette().color(QPalette::Base)
                                                                           : QColor(255, 220, 220));
        m_findEdit->setPalette(pal);
    };
    connect(m_findEdit, &QLineEdit::returnPressed, this, find);
    connect(nextBtn, &QToolButton::clicked, this, find);
    connect(closeBtn, &QToolButton::clicked, this, [this] {
        m_findBar->hide();
        m_view->setFocus();
    });
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    findKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, &DataGrid::showFindBar);
    auto *againKey = new QShortcut(QKeySequence::FindNext, this);
    againKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(againKey, &QShortcut::activated, this, find);
    auto *escKey = new QShortcut(QKeySequence(Qt::Key_Escape), m_findBar);
    escKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escKey, &QShortcut::activated, closeBtn, &QToolButton::click);
}

DataGrid::~DataGrid()
{
    liveGrids().removeAll(this);
}

QTableView *DataGrid::view() const
{
    return m_view;
}

QWidget *DataGrid::footerWidget() const
{
    return m_footer;
}

void DataGrid::setDataSet(DataSet *dataSet, const QStringList &columns)
{
    for (const auto &c : std::as_const(m_dsConnections))
        disconnect(c);
    m_dsConnections.clear();
    DataSetModel *old = m_model;
    m_ds = dataSet;
    m_model = dataSet ? new DataSetModel(dataSet, this) : nullptr;
    if (m_model && !columns.isEmpty())
        m_model->setColumns(columns);
    m_view->setModel(m_model);
    delete old;
    m_footerDirty = true;
    if (!m_model)
        return;
    auto dirty = [this] {
        m_footerDirty = true;
        m_footer->update();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, dirty);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, dirty);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(m_model, &QAbstractItemModel::dataChanged, this, dirty);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applySortIndicator);
    connect(m_model, &DataSetModel::editFailed, this, &DataGrid::showError);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (m_syncing || !m_ds || !cur.isValid() || cur.row() == m_ds->recNo())
                    return;
                QString error;
                try {
                    m_ds->setRecNo(cur.row());
                } catch (const SilentAbort &) {
                } catch (const std::exception &e) {
                    Db::log(QString::fromUtf8(e.what()));
                    error = DbError::userText(e);
                }
                if (cur.row() != m_ds->recNo()) {
                    // The DataSet stayed (a post failed or was vetoed): so does the view.
                    followDataSet(m_ds->recNo());
                    if (!error.isEmpty())
                        showError(error);
                }
            });
    m_dsConnections << connect(m_ds, &DataSet::currentChanged, this, &DataGrid::followDataSet);
    followDataSet(m_ds->recNo());
    applySortIndicator();
}

void DataGrid::followDataSet(int row)
{
    // Ignores a row outside the model, including -1 for no record.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex cur = m_view->currentIndex();
    if (cur.isValid() && cur.row() == row)
        return;
    // Keeps the column the user was in. Where that column is hidden, the next visible one to the
    // right is taken: with columns 0 and 1 hidden and no current cell, it is column 2. The search
    // stops at the last column.
    int col = cur.isValid() ? cur.column() : 0;
    while (col < m_model->columnCount() - 1 && m_view->isColumnHidden(col))
        ++col;
    // Without the flag, the selection change would call setRecNo() on the DataSet that has just
    // reported this row.
    m_syncing = true;
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, col), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void DataGrid::setColumns(const QStringList &fields)
{
    if (m_model)
        m_model->setColumns(fields);
    // Changing the columns can cost the view its current cell, so the row of the DataSet is
    // selected again.
    followDataSet(m_ds ? m_ds->recNo() : -1);
}

void DataGrid::setReadOnly(bool readOnly)
{
    // The model is told as well as the view. A model made by a later setDataSet() does not take
    // this over, so call this after it.
    if (m_model)
        m_model->setReadOnly(readOnly);
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed);
}

void DataGrid::showError(const QString &text)
{
    m_editFailed = true;
    Prompt::current()->message(Prompt::Icon::Critical, QStringLiteral("Tessaly"), text, QMessageBox::Ok, QMessageBox::Ok);
}

// ---------------------------------------------------------------------------------------------
// Open cell editors

bool DataGrid::commitEditor()
{
    QWidget *editor = m_view->openEditor();
    if (!editor)
        return true;
    auto *delegate = static_cast<GridDelegate *>(m_view->itemDelegate());
    const QModelIndex index = m_view->currentIndex();
    m_editFailed = false;
    bool refused = false;
    if (auto *d = qobject_cast<NullableDateEdit *>(editor); d && d->hasRefusedText()) {
        refused = !d->commit();   // tells the impossible date
    } else if (const QString why = delegate->refusal(editor, index); !why.isEmpty()) {
        delegate->tell(index, why);
        refused = true;
    }
    if (refused) {
        // The cell stays open to be mended; one the user cannot see (its page is not shown)
        // gives its stored value back instead, so that the next try goes on.
        if (editor->isVisible())
            editor->setFocus();
        else
            m_view->dropEditor(editor);
        return false;
    }
    m_view->takeEditor(editor);
    return !m_editFailed;
}

bool DataGrid::commitOpenEditors(const QWidget *within)
{
    const QWidget *root = within ? windowRoot(within) : nullptr;
    QList<QPointer<DataGrid>> grids;
    for (DataGrid *g : std::as_const(liveGrids()))
        if (!root || root == g || root->isAncestorOf(g))
            grids << g;
    for (const QPointer<DataGrid> &g : std::as_const(grids))
        if (g && !g->commitEditor())
            return false;
    return true;
}

bool DataGrid::commitOpenEditors(const DataSet *shown)
{
    QList<QPointer<const QWidget>> roots;
    for (DataGrid *g : std::as_const(liveGrids()))
        if (shown && g->dataSet() == shown && !roots.contains(windowRoot(g)))
            roots << windowRoot(g);
    if (roots.isEmpty())
        return commitOpenEditors(static_cast<const QWidget *>(nullptr));
    for (const QPointer<const QWidget> &r : std::as_const(roots))
        if (r && !commitOpenEditors(r.data()))
            return false;
    return true;
}

void DataGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The window this grid is shown in takes its open cells before it closes.
    auto *root = const_cast<QWidget *>(windowRoot(this));
    if (!root->findChild<CellCloseGuard *>(QStringLiteral("CellCloseGuard"), Qt::FindDirectChildrenOnly))
        new CellCloseGuard(root);
}

void DataGrid::setChoices(const QString &field, const QStringList &items, bool typing)
{
    m_choices.insert(field.toLower(), Choices{items, typing});
}

// ---------------------------------------------------------------------------------------------
// Footer

void DataGrid::footerChanged()
{
    // One footer of a kind other than None is enough to show the strip; with none left it is
    // hidden and the cells get the room back.
    bool any = false;
    for (const Footer &f : std::as_const(m_footers))
        any = any || f.kind != FooterKind::None;
    m_footer->setVisible(any);
    m_footerDirty = true;
    m_view->relayout();   // the footer takes room from the cells
    m_footer->update();
}

void DataGrid::setFooter(const QString &field, FooterKind kind, const QString &text)
{
    // Fields are kept in lower case here and in each lookup, so the case a caller uses does not
    // matter. An entry made earlier keeps its format and style when the kind changes.
    Footer &f = m_footers[field.toLower()];
    f.kind = kind;
    f.text = text;
    footerChanged();
}

void DataGrid::setFooterFormat(const QString &field, FooterFormat format)
{
    // May be called before setFooter(), as the entry is made when missing. The format affects just
    // the text, so the figures are not marked stale.
    m_footers[field.toLower()].format = std::move(format);
    m_footer->update();
}

void DataGrid::setFooterStyle(const QString &field, Qt::Alignment alignment, bool bold, const QColor &color)
{
    Footer &f = m_footers[field.toLower()];
    f.alignment = alignment;
    f.bold = bold;
    f.color = color;
    m_footer->update();
}

void DataGrid::clearFooters()
{
    m_footers.clear();
    footerChanged();
}

void DataGrid::computeFooters() const
{
    if (!m_footerDirty)
        return;
    // Cleared before the loop, so that a sum that fails can set it again and be retried.
    m_footerDirty = false;
    m_footerValues.clear();
    if (!m_ds)
        return;
    for (auto it = m_footers.cbegin(); it != m_footers.cend(); ++it) {
        if (it->kind == FooterKind::Count) {
            m_footerValues.insert(it.key(), m_ds->recordCount());
        } else if (it->kind == FooterKind::Sum) {
            // A paged list has it summed by the database.
            const int fi = m_ds->fieldIndex(it.key());
            double sum = 0;
            // A field the DataSet does not know is left with a sum of 0.
            if (fi >= 0) {
                try {
                    sum = m_ds->sum(fi);
                } catch (const std::exception &) {
                    // No figure rather than a wrong one; tried again at the next paint.
                    m_footerDirty = true;
                    continue;
                }
            }
            m_footerValues.insert(it.key(), sum);
        }
    }
}

// Gives 0 for a field without a figure, also when its sum failed. footerText() tells that case
// apart and shows nothing.
double DataGrid::footerValue(const QString &field) const
{
    computeFooters();
    return m_footerValues.value(field.toLower(), 0);
}

QString DataGrid::footerText(const QString &field) const
{
    const auto it = m_footers.constFind(field.toLower());
    if (it == m_footers.cend())
        return QString();
    switch (it->kind) {
    case FooterKind::None:
        return QString();
    case FooterKind::Text:
        return it->text;
    case FooterKind::Count:
    case FooterKind::Sum: {
        // This call fills m_footerValues when stale, so it has to come before the test for a
        // missing figure.
        const double v = footerValue(field);
        if (!m_footerValues.contains(field.toLower()))
            return QString();
        // The caller's own format goes first. After it a count is shown as a whole number, a money
        // column as money, and other sums with up to 15 digits, so 1234.5 stays 1234.5.
        if (it->format)
            return it->format(v);
        if (it->kind == FooterKind::Count)
            return QString::number(qlonglong(v));
        if (m_model && m_model->moneyFormat(field))
            return DataSetModel::moneyText(v);
        return QString::number(v, 'g', 15);
    }
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Sort markers

void DataGrid::setSortableFields(const QStringList &fields)
{
    m_sortable = fields;
    m_view->horizontalHeader()->setSortIndicatorShown(!fields.isEmpty());
    applySortIndicator();
}

void DataGrid::setSortMarker(const QString &field, SortMarker marker)
{
    // An empty field and the marker None mean the same, so both members are cleared together. No
    // signal goes out from here, so a host can set the marker without causing another sort.
    m_sortField = marker == SortMarker::None ? QString() : field;
    m_sortMarker = m_sortField.isEmpty() ? SortMarker::None : marker;
    applySortIndicator();
}

void DataGrid::applySortIndicator()
{
    QHeaderView *h = m_view->horizontalHeader();
    const int col = m_model && !m_sortField.isEmpty() ? m_model->columnOf(m_sortField) : -1;
    // Moves the arrow without telling listeners of the header. Column -1 takes the arrow away,
    // which also covers a sorted field that is not among the columns.
    h->blockSignals(true);
    if (col < 0)
        h->setSortIndicator(-1, Qt::AscendingOrder);
    else
        h->setSortIndicator(col, m_sortMarker == SortMarker::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    h->blockSignals(false);
}

void DataGrid::headerClicked(int section)
{
    // A title click takes no focus: the cell being typed into gives its text first.
    if (!commitOpenEditors(this)) {
        applySortIndicator();
        return;
    }
    const QString field = m_model ? m_model->fieldAt(section) : QString();
    bool sortable = false;
    for (const QString &s : std::as_const(m_sortable))
        sortable = sortable || s.compare(field, Qt::CaseInsensitive) == 0;
    if (!sortable) {
        applySortIndicator();   // the header flips its indicator on any click: put it back
        return;
    }
    SortMarker next = SortMarker::Ascending;
    if (m_sortField.compare(field, Qt::CaseInsensitive) == 0 && m_sortMarker == SortMarker::Ascending)
        next = SortMarker::Descending;
    setSortMarker(field, next);
    emit sortMarkerChanged(field, next);
}

// ---------------------------------------------------------------------------------------------
// Find

void DataGrid::showFindBar()
{
    m_findBar->show();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

// Searches the cells row by row, starting after the current one and going round past the end.
bool DataGrid::findNext(const QString &text)
{
    if (!m_model || text.isEmpty())
        return false;
    QHeaderView *h = m_view->horizontalHeader();
    QVector<int> cols;   // visible columns in the order shown
    // Goes by position on screen, so the search follows the order the user sees after columns were
    // moved.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            cols << c;
    }
    const int rows = m_model->rowCount();
    if (cols.isEmpty() || rows == 0)
        return false;
    const qint64 n = qint64(rows) * cols.size();
    const QModelIndex cur = m_view->currentIndex();
    qint64 start = 0;
    // Cells are numbered as row times visible columns plus position. With 3 columns and 4 rows,
    // the cell in row 1, position 2 is number 5, so the search starts at 6, which is row 2,
    // position 0. After 11 it wraps to 0 and reaches cell 5 last. A current cell in a hidden
    // column counts as position 0.
    if (cur.isValid())
        start = qint64(cur.row()) * cols.size() + std::max(0, int(cols.indexOf(cur.column()))) + 1;
    for (qint64 k = 0; k < n; ++k) {
        const qint64 p = (start + k) % n;
        const int row = int(p / cols.size());
        const int col = cols[int(p % cols.size())];
        // Compares with the text as displayed, not the stored value, and without regard to case.
        if (m_model->displayText(row, col).contains(text, Qt::CaseInsensitive)) {
            const QModelIndex idx = m_model->index(row, col);
            // This moves the DataSet too, through currentRowChanged. When the DataSet refuses to
            // leave its row, the view is put back, and the comparison below then returns false
            // although the text was found.
            m_view->setCurrentIndex(idx);
            m_view->scrollTo(idx);
            return m_view->currentIndex() == idx;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Column groups

void DataGrid::setColumnGroup(const QString &title, const QStringList &fields)
{
    for (auto it = m_groups.begin(); it != m_groups.end();)
        it = it.value() == title ? m_groups.erase(it) : std::next(it);
    for (const QString &f : fields)
        m_groups.insert(f.toLower(), title);
    QHeaderView *h = m_view->horizontalHeader();
    h->updateGeometry();
    h->viewport()->update();
    m_view->relayout();
}

QString DataGrid::columnGroup(const QString &field) const
{
    return m_groups.value(field.toLower());
}

// ---------------------------------------------------------------------------------------------
// Colours

void DataGrid::setColourRule(const QString &field, DataSetModel::ColourRule rule)
{
    if (m_model)
        m_model->setColourRule(field, std::move(rule));
}
