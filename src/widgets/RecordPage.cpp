/*
 * Turns tables of cells into a page of group boxes and ties its editors to fields. build() lays
 * out one grid per group and calls make() for each cell that has a column; make() creates the
 * widget, names it and records it in the builder's tables. bind() then walks the recorded editors
 * and reads each column back from the objectName. The tables hold plain pointers, good only while
 * the page's widgets live.
 */
#include "widgets/RecordPage.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TreeLookupCombo.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace RecordPage {

namespace {
QString prefix(Editor e)
{
    switch (e) {
    case Editor::Line: return QStringLiteral("DBE_");
    case Editor::Combo:
    case Editor::List:
    case Editor::Tree: return QStringLiteral("DBCB_");
    case Editor::Date: return QStringLiteral("DBDE_");
    case Editor::Memo: return QStringLiteral("DBM_");
    case Editor::Shown: return QStringLiteral("Edit_");
    default: return QString();
    }
}
}

QWidget *Builder::make(const Cell &cell, QWidget *parent)
{
    const QString column = QString::fromLatin1(cell.column);
    QWidget *w = nullptr;
    // Kinds that break out of the switch are named, recorded and given a chooser below. Those that
    // return inside it skip all that, so a chooser set on a Checks or Button cell has no effect.
    switch (cell.editor) {
    case Editor::Line: w = new QLineEdit(parent); break;
    case Editor::Combo:
    case Editor::List: {
        auto *c = new QComboBox(parent);
        c->setEditable(cell.editor == Editor::Combo);
        // Otherwise Enter on typed text would add it to the list as a new item.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(20);
        w = c;
        break;
    }
    case Editor::Tree: w = new TreeLookupCombo(parent); break;
    case Editor::Date: w = new NullableDateEdit(parent); break;
    case Editor::Memo: {
        auto *m = new QPlainTextEdit(parent);
        m->setMinimumHeight(48);
        m->setTabChangesFocus(true);   // Tab walks on through the page
        w = m;
        break;
    }
    case Editor::Shown: {
        auto *e = new QLineEdit(parent);
        e->setReadOnly(true);
        m_shown.insert(column, e);
        w = e;
        break;
    }
    case Editor::Checks: {
        auto *holder = new QWidget(parent);
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        const QStringList columns = column.split(QLatin1Char('|'));
        const QStringList texts = QString::fromUtf8(cell.text ? cell.text : "").split(QLatin1Char('|'));
        // Column "A|B" with text "One|Two" gives DBChk_A and DBChk_B, recorded under "a" and "b".
        // With fewer texts than columns, value(i) yields an empty label.
        for (int i = 0; i < columns.size(); ++i) {
            auto *c = new QCheckBox(texts.value(i), holder);
            c->setObjectName(QStringLiteral("DBChk_") + columns.at(i));
            m_editors.insert(columns.at(i).toLower(), c);
            h->addWidget(c);
        }
        h->addStretch();
        return holder;
    }
    case Editor::Button: {
        auto *b = new QPushButton(QString::fromUtf8(cell.text ? cell.text : ""), parent);
        b->setObjectName(column);
        // In a dialog, an auto-default button could be pressed by Enter typed in a box.
        b->setAutoDefault(false);
        m_buttons.insert(column, b);
        return b;
    }
    case Editor::Locate: {
        auto *row = new QWidget(parent);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *box = new QLineEdit(row);
        box->setObjectName(column);
        h->addWidget(box, 1);
        auto *b = new QPushButton(QString::fromUtf8(cell.text ? cell.text : ""), row);
        b->setObjectName(QString::fromLatin1(cell.button ? cell.button : ""));
        b->setAutoDefault(false);
        h->addWidget(b);
        m_locates.insert(column, box);
        m_buttons.insert(b->objectName(), b);
        return row;
    }
    // The maker must return a widget, since build() puts the result into the grid at once.
    case Editor::Custom: return custom ? custom(cell, parent) : new QWidget(parent);
    }
    // bind() takes the column from what follows the first underscore, so a name given by the cell
    // decides which column its box is bound to.
    w->setObjectName(cell.name ? QString::fromLatin1(cell.name) : prefix(cell.editor) + column);
    if (cell.editor != Editor::Shown)
        m_editors.insert(column.toLower(), w);
    if (!cell.chooser)
        return w;
    // Box and chooser share one grid slot through this holder. m_editors keeps the inner box, so
    // editor() returns that and not the holder.
    auto *holder = new QWidget(parent);
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    w->setParent(holder);
    h->addWidget(w, 1);
    auto *b = new QPushButton(QStringLiteral("…"), holder);
    b->setObjectName(cell.chooserName ? QString::fromLatin1(cell.chooserName) : QStringLiteral("Bt_Choose_") + column);
    if (cell.chooserHint)
        b->setToolTip(QString::fromUtf8(cell.chooserHint));
    b->setAutoDefault(false);
    b->setFixedWidth(24);
    h->addWidget(b);
    m_choosers << b;
    m_chooserByColumn.insert(column.toLower(), b);
    return holder;
}

QWidget *Builder::build(const QString &objectName, const QVector<Group> &groups)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *pl = new QHBoxLayout(page);
    pl->setContentsMargins(4, 4, 4, 4);
    QVector<QGroupBox *> boxes;
    for (const Group &g : groups) {
        auto *box = new QGroupBox(page);
        box->setObjectName(QString::fromLatin1(g.objectName));
        pl->addWidget(box, 1);
        boxes << box;
    }
    for (int gi = 0; gi < groups.size(); ++gi) {
        QGroupBox *box = boxes[gi];
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(3);
        // Every box column takes an equal share of the width.
        int cells = 2;
        for (const Row &row : groups[gi].rows)
            cells = std::max(cells, int(row.size()));
        // Slot c takes two grid columns, the label in c * 2 and the box in c * 2 + 1. Three slots
        // put boxes in columns 1, 3 and 5; only those stretch, so labels keep their natural width.
        for (int c = 0; c < cells; ++c)
            grid->setColumnStretch(c * 2 + 1, 1);
        int r = 0;
        bool memoLast = false;
        for (const Row &row : groups[gi].rows) {
            for (int col = 0; col < row.size(); ++col) {
                const Cell &cell = row[col];
                // The slot still counts, so a cell after it keeps its place: a box following one
                // empty slot lands in grid column 3.
                if (!cell.column)
                    continue;   // an empty slot
                QWidget *w = make(cell, box);
                if (cell.caption && *cell.caption) {
                    auto *label = new QLabel(QString::fromUtf8(cell.caption), box);
                    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    if (cell.required)
                        label->setStyleSheet(QStringLiteral("color: blue;"));
                    grid->addWidget(label, r, col * 2);
                    // Shown cells, and Checks cells with several columns, are not in m_editors
                    // under this key and get no caption entry.
                    if (m_editors.contains(QString::fromLatin1(cell.column).toLower()))
                        m_captions.insert(QString::fromLatin1(cell.column), QString::fromUtf8(cell.caption));
                    // The width comes from the column stretch alone, not from what the box would like.
                    w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
                }
                grid->addWidget(w, r, col * 2 + 1, 1, cell.span);
                // Each placed cell overwrites this, so the last one in the group decides. After
                // three rows r is 3: a closing memo stretches row 2, otherwise the empty row 3
                // stretches.
                memoLast = cell.editor == Editor::Memo;
            }
            ++r;
        }
        // A memo at the end takes the height left; otherwise an empty row below the boxes does.
        grid->setRowStretch(memoLast ? r - 1 : r, 1);
    }
    return page;
}

QString columnOf(const QWidget *editor)
{
    const QString name = editor->objectName();
    // Only the first underscore splits: "DBE_UNIT_ID" gives "UNIT_ID". Without one, indexOf() is
    // -1 and the whole name comes back.
    return name.mid(name.indexOf(QLatin1Char('_')) + 1);
}

void bind(FieldBinder &binder, const Builder &page)
{
    // The hash has no fixed order, so nothing may rely on which editor is bound first.
    for (QWidget *w : page.editors()) {
        const QString column = columnOf(w);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            binder.bind(e, column);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            binder.bind(c, column);
        else if (auto *d = qobject_cast<NullableDateEdit *>(w))
            binder.bind(d, column);
        else if (auto *k = qobject_cast<QCheckBox *>(w))
            binder.bind(k, column);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            binder.bind(p, column);
    }
}

}
