/*
 * Paints itself as a closed combo box and offers a tree of nodes in a popup. setNodes() turns a
 * flat list of rows with parent ids into the model, coping with duplicates, unknown parents and
 * rings. The choice is one persistent index, m_current, which choose() sets for mouse, keys and
 * code alike and announces by signals. Ids are matched through keyOf(), so lookups compare their
 * text. A new list replaces the whole model, and the choice is then looked up again by its id.
 */
#include "widgets/TreeLookupCombo.h"
#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>

namespace {
// Ids are compared as text, so the number 5 and the string "5" are the same node. Null, invalid
// and empty ids share the empty key, which stands for no node.
QString keyOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}
}

TreeLookupCombo::TreeLookupCombo(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_model = new QStandardItemModel(this);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *pl = new QVBoxLayout(m_popup);
    pl->setContentsMargins(1, 1, 1, 1);
    m_view = new QTreeView(m_popup);
    m_view->setObjectName(QStringLiteral("TreeLookupCombo_List"));
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setUniformRowHeights(true);
    pl->addWidget(m_view);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        choose(i, true);
        hidePopup();
    });
}

TreeLookupCombo::~TreeLookupCombo() = default;

void TreeLookupCombo::load(const QString &sql, const SqlParams &params, QSqlDatabase db)
{
    QVector<Node> nodes;
    Sql q(db);
    q.setForwardOnly(true);
    // The query has to return its columns in the order of Node's members, with the text third.
    q.exec(sql, params);
    while (q.next())
        nodes.push_back({q.value(0), q.value(1), q.value(2).toString()});
    setNodes(nodes);
}

void TreeLookupCombo::setNodes(const QVector<Node> &nodes)
{
    // Read before clear(), which removes the rows that m_current points into.
    const QVariant keep = currentId();
    m_model->clear();
    m_current = QPersistentModelIndex();
    m_firstId = QVariant();

    // Index by key; a key listed twice keeps its first row.
    QHash<QString, int> byKey;
    // Holds row numbers, not ids; -1 puts a row at the top level.
    QVector<int> parent(nodes.size(), -1);
    for (int i = 0; i < nodes.size(); ++i) {
        const QString k = keyOf(nodes[i].id);
        if (!k.isEmpty() && !byKey.contains(k))
            byKey.insert(k, i);
    }
    QVector<bool> used(nodes.size(), false);
    for (int i = 0; i < nodes.size(); ++i) {
        const QString k = keyOf(nodes[i].id);
        // Rows with an empty key and repeats of a key are left out of the tree. The first row that
        // is kept supplies firstId(), whatever its place in the tree.
        used[i] = !k.isEmpty() && byKey.value(k) == i;
        if (used[i] && !m_firstId.isValid())
            m_firstId = nodes[i].id;
        // The lookup runs after all keys are known, so a parent may be listed after its child. An
        // unknown or empty parent id, or a row naming itself, gives -1.
        const int p = byKey.value(keyOf(nodes[i].parentId), -1);
        parent[i] = (used[i] && p != i) ? p : -1;
    }
    // Break rings: walk up from each row; meeting a row of the walk in progress means a ring,
    // which is cut above the last row walked.
    enum { Unseen, Walking, Done };
    QVector<char> state(nodes.size(), Unseen);
    QVector<int> path;
    for (int i = 0; i < nodes.size(); ++i) {
        if (!used[i] || state[i] != Unseen)
            continue;
        path.clear();
        int cur = i;
        while (cur >= 0 && state[cur] == Unseen) {
            state[cur] = Walking;
            path.push_back(cur);
            cur = parent[cur];
        }
        // If row 0 has parent 1, row 1 has parent 2 and row 2 has parent 0, the walk from 0
        // collects 0, 1, 2 and meets 0 again. Row 2 loses its parent and becomes the top, with 1
        // below it and 0 below 1. Uncut, the ring would hang under no top-level row and not show
        // at all.
        if (cur >= 0 && state[cur] == Walking)
            parent[path.last()] = -1;
        // Marking the path as done lets later walks stop when they reach it, so each row is walked
        // once.
        for (int n : std::as_const(path))
            state[n] = Done;
    }

    // Items are all made before they are linked, because a child may come before its parent.
    // Linking in list order keeps siblings in the order given.
    QVector<QStandardItem *> items(nodes.size(), nullptr);
    for (int i = 0; i < nodes.size(); ++i) {
        if (!used[i])
            continue;
        auto *it = new QStandardItem(nodes[i].text);
        it->setData(nodes[i].id, IdRole);
        it->setEditable(false);
        items[i] = it;
    }
    for (int i = 0; i < nodes.size(); ++i) {
        if (!items[i])
            continue;
        if (parent[i] >= 0)
            items[parent[i]]->appendRow(items[i]);
        else
            m_model->appendRow(items[i]);
    }
    m_view->expandAll();
    if (keep.isValid())
        setCurrentId(keep);
    update();
}

int TreeLookupCombo::count() const
{
    int n = 0;
    // The invalid index stands for the root, which is not counted itself; only its descendants
    // are.
    QList<QModelIndex> todo{QModelIndex()};
    while (!todo.isEmpty()) {
        const QModelIndex p = todo.takeLast();
        const int rows = m_model->rowCount(p);
        n += rows;
        for (int r = 0; r < rows; ++r)
            todo << m_model->index(r, 0, p);
    }
    return n;
}

QVariant TreeLookupCombo::firstId() const
{
    return m_firstId;
}

QVariant TreeLookupCombo::currentId() const
{
    return m_current.isValid() ? m_current.data(IdRole) : QVariant();
}

QString TreeLookupCombo::currentText() const
{
    return m_current.isValid() ? m_current.data(Qt::DisplayRole).toString() : QString();
}

QStandardItem *TreeLookupCombo::itemOf(const QVariant &id) const
{
    const QString k = keyOf(id);
    if (k.isEmpty())
        return nullptr;
    QList<QModelIndex> todo{QModelIndex()};
    while (!todo.isEmpty()) {
        const QModelIndex p = todo.takeFirst();
        // The search goes level by level and can stop at the first match, since setNodes() keeps
        // one row per key.
        for (int r = 0; r < m_model->rowCount(p); ++r) {
            const QModelIndex i = m_model->index(r, 0, p);
            if (keyOf(i.data(IdRole)) == k)
                return m_model->itemFromIndex(i);
            todo << i;
        }
    }
    return nullptr;
}

bool TreeLookupCombo::setCurrentId(const QVariant &id)
{
    QStandardItem *it = itemOf(id);
    // An id that is not in the tree clears the choice and returns false. An empty id clears it
    // too, but that counts as success.
    choose(it ? it->index() : QModelIndex(), false);
    return it || keyOf(id).isEmpty();
}

QVariant TreeLookupCombo::shownParentId(const QVariant &id) const
{
    QStandardItem *it = itemOf(id);
    // This is the parent in the tree as built, which can differ from the parent id given: a row
    // with an unknown parent, or one cut from a ring, has none.
    return (it && it->parent()) ? it->parent()->data(IdRole) : QVariant();
}

void TreeLookupCombo::choose(const QModelIndex &index, bool byUser)
{
    // Compared before m_current is overwritten. When the user picks the node already chosen,
    // activated is sent without currentIdChanged; when both are due, the change comes first.
    const bool changed = QModelIndex(m_current) != index;
    m_current = QPersistentModelIndex(index);
    update();
    if (changed)
        emit currentIdChanged(currentId());
    if (byUser && index.isValid())
        emit activated(currentId());
}

QModelIndex TreeLookupCombo::step(const QModelIndex &from, int delta) const
{
    // The nodes in the order the expanded list shows them.
    QList<QModelIndex> order;
    // A std::function, because the lambda has to call itself by name. Each node is listed before
    // its children.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &p) {
        for (int r = 0; r < m_model->rowCount(p); ++r) {
            const QModelIndex i = m_model->index(r, 0, p);
            order << i;
            walk(i);
        }
    };
    walk(QModelIndex());
    if (order.isEmpty())
        return QModelIndex();
    const int at = order.indexOf(from);
    // With nothing chosen, a step down starts at the first node and a step up at the last.
    if (at < 0)
        return delta > 0 ? order.first() : order.last();
    // Clamped at both ends: with 10 nodes, a step down from position 9 gives 9 again, which
    // keyPressEvent() takes as no move.
    return order.value(qBound(0, at + delta, int(order.size()) - 1));
}

void TreeLookupCombo::showPopup()
{
    if (m_model->rowCount() == 0 && !isEnabled())
        return;
    m_view->expandAll();
    // sizeHintForRow() gives -1 for an empty model, so the font height sets a lower bound.
    const int rowH = qMax(m_view->sizeHintForRow(0), fontMetrics().height() + 4);
    // One row is the least and m_rows the most. Three nodes at a row height of 20 give 64, if
    // m_rows allows three.
    const int h = rowH * qMax(1, qMin(m_rows, qMax(1, count()))) + 4;
    const int w = qMax(width(), m_width);
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // Opens above the box when there is no room below, and the x is kept inside the usable
        // screen area.
        if (pos.y() + h > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - h);
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - w)));
    }
    m_popup->setGeometry(QRect(pos, QSize(w, h)));
    // This moves only the highlight of the list; m_current stays as it is until choose() runs.
    if (m_current.isValid()) {
        m_view->setCurrentIndex(m_current);
        m_view->scrollTo(m_current);
    } else if (m_model->rowCount() > 0) {
        m_view->setCurrentIndex(m_model->index(0, 0));
    }
    m_popup->show();
    m_view->setFocus();
}

void TreeLookupCombo::hidePopup()
{
    m_popup->hide();
    update();
}

bool TreeLookupCombo::isPopupVisible() const
{
    return m_popup->isVisible();
}

bool TreeLookupCombo::eventFilter(QObject *watched, QEvent *e)
{
    // These keys are taken before the view sees them. The arrows still reach the view and move its
    // highlight, so Escape or F4 closes the list with the choice unchanged.
    if (watched == m_view && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(m_view->currentIndex(), true);
            hidePopup();
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hidePopup();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TreeLookupCombo::paintEvent(QPaintEvent *)
{
    // No real combo box is inside; the style draws the frame, arrow and text from the option, with
    // the arrow side shown as open while the popup is visible.
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = false;
    opt.frame = true;
    opt.currentText = currentText();
    if (isPopupVisible())
        opt.state |= QStyle::State_On;
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TreeLookupCombo::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        if (isPopupVisible())
            hidePopup();
        else
            showPopup();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void TreeLookupCombo::keyPressEvent(QKeyEvent *e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    switch (e->key()) {
    case Qt::Key_F4:
    case Qt::Key_Space:
        showPopup();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (alt) {
            showPopup();
            return;
        }
        // Arrows on the closed box choose at once, as a user action. At either end step() returns
        // the same node, and the test keeps activated from being sent again.
        if (const QModelIndex i = step(m_current, e->key() == Qt::Key_Down ? 1 : -1); i.isValid() && i != m_current)
            choose(i, true);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

QSize TreeLookupCombo::sizeHint() const
{
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    // Room for twenty letters x, to which the style adds frame and arrow. The nodes play no part,
    // so loading other texts does not change the layout.
    const QSize text(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 20, fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this);
}

QSize TreeLookupCombo::minimumSizeHint() const
{
    return sizeHint();
}
