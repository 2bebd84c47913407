/*
 * Lays out a chooser dialog: a strip of search boxes and buttons over a read-only grid with a
 * popup menu. ChooserLayout creates the widgets on a given dialog and links the buttons and menu
 * entries to the caller's actions, each run inside guard. TChoose_Base_Form owns such a layout and
 * a dataset, and routes the actions to virtual handlers that do nothing until overridden. A
 * derived chooser sets the SQL before it calls FormCreate, which opens the list.
 */
#include "common/Choose_Base_Frm.h"
#include "common/Guard.h"
#include "data/DataSet.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ChooserLayout::ChooserLayout(QDialog *form, DataSet *ds, const QString &gridName) : m_form(form)
{
    auto *top = new QWidget(form);
    top->setObjectName(QStringLiteral("Panel_Top"));
    top->setFixedHeight(41);
    m_top = new QHBoxLayout(top);
    m_top->setContentsMargins(15, 4, 15, 4);
    add = new QPushButton(QStringLiteral("增 加"), top);
    add->setObjectName(QStringLiteral("RzBitB_Add"));
    choose = new QPushButton(QStringLiteral("确 定"), top);
    choose->setObjectName(QStringLiteral("RzBitB_Choose"));
    cancel = new QPushButton(QStringLiteral("取 消"), top);
    cancel->setObjectName(QStringLiteral("RzBitB_Cancel"));
    const QString flat = QStringLiteral("QPushButton { border: 1px solid %1; background: %2; padding: 3px 12px; }"
                                        "QPushButton:hover { background: white; }")
                             .arg(TBase_Form::colorFromBgr(TBase_Form::FlatFrameColor).name(),
                                  TBase_Form::colorFromBgr(TBase_Form::FlatFaceColor).name());
    // With auto-default off, none of these three buttons becomes the dialog's default, so Enter in
    // a search box does not press one of them.
    for (QPushButton *b : {add, choose, cancel}) {
        b->setFlat(true);
        b->setStyleSheet(flat);
        b->setAutoDefault(false);
    }
    // The stretch comes first and the search boxes are later inserted before it, which puts them
    // at the left and the buttons at the right.
    m_top->addStretch();
    m_top->addWidget(add);
    m_top->addWidget(choose);
    m_top->addWidget(cancel);

    grid = new DataGrid(form);
    grid->setObjectName(gridName);
    grid->setDataSet(ds);
    grid->setReadOnly(true);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->view()->setStyleSheet(
        QStringLiteral("QTableView { background: %1; }").arg(TBase_Form::colorFromBgr(TBase_Form::GridColor).name()));

    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 15);
    layout->addWidget(top);
    auto *gl = new QHBoxLayout;
    gl->setContentsMargins(15, 0, 15, 0);
    gl->addWidget(grid);
    layout->addLayout(gl, 1);
    form->resize(612, 573);

    popup = new QMenu(form);
    popup->setObjectName(QStringLiteral("BarPM_Choose"));
    check = popup->addAction(QStringLiteral("选　定"));
    check->setObjectName(QStringLiteral("BarBt_Check"));
    popup->addSeparator();
    addChoose = popup->addAction(QStringLiteral("新　增"));
    addChoose->setObjectName(QStringLiteral("BarBt_Add_Choose"));
    delChoose = popup->addAction(QStringLiteral("删　除"));
    delChoose->setObjectName(QStringLiteral("BarBt_Del_Choose"));
    QTableView *view = grid->view();
    QMenu *menu = popup;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so the viewport does the
    // mapping. The lambda holds the view and menu pointers rather than the ChooserLayout, and so
    // does not depend on that object's lifetime.
    QObject::connect(view, &QWidget::customContextMenuRequested, form,
                     [view, menu](const QPoint &p) { menu->popup(view->viewport()->mapToGlobal(p)); });
}

QLineEdit *ChooserLayout::addSearchBox(const QString &labelName, const QString &labelText, const QString &boxName,
                                       int width, QLabel **label)
{
    QWidget *top = m_top->parentWidget();
    auto *lab = new QLabel(labelText, top);
    lab->setObjectName(labelName);
    auto *box = new QLineEdit(top);
    box->setObjectName(boxName);
    box->setFixedWidth(width);
    // A search is a name or a code: the longest dictionary text, not a page of text (SQLite
    // refuses LIKE patterns of 50,000 bytes).
    box->setMaxLength(SearchMaxLength);
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; }").arg(TBase_Form::colorFromBgr(TBase_Form::GridColor).name()));
    lab->setBuddy(box);
    if (m_boxes == 0)
        box->setFocus();   // the chooser opens ready for the search text
    // m_boxes counts inserted widgets, two for each search box: the first label and box take
    // positions 0 and 1, the next pair 2 and 3, always ahead of the stretch.
    m_top->insertWidget(m_boxes++, lab);
    m_top->insertWidget(m_boxes++, box);
    if (label)
        *label = lab;
    return box;
}

void ChooserLayout::bind(const std::function<void()> &chooseAction, const std::function<void()> &addAction,
                         const std::function<void()> &removeAction)
{
    QDialog *form = m_form;
    // The returned lambda holds its own copy of the action. The parameters of bind are references
    // that may be gone by the time a button is clicked. Each call of bind adds connections, so a
    // second call would make one click run two actions.
    auto run = [form](const std::function<void()> &action) { return [form, action] { guard(form, action); }; };
    QObject::connect(choose, &QPushButton::clicked, form, run(chooseAction));
    QObject::connect(check, &QAction::triggered, form, run(chooseAction));
    QObject::connect(add, &QPushButton::clicked, form, run(addAction));
    QObject::connect(addChoose, &QAction::triggered, form, run(addAction));
    QObject::connect(delChoose, &QAction::triggered, form, run(removeAction));
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
}

void ChooserLayout::bindDoubleClick(const std::function<void()> &chooseAction)
{
    QDialog *form = m_form;
    QObject::connect(grid->view(), &QAbstractItemView::doubleClicked, form,
                     [form, chooseAction] { guard(form, chooseAction); });
}

// Choosing and cancelling stay possible without the right; only the button and the menu entries
// that change the list are switched.
void ChooserLayout::allowChanges(bool may)
{
    add->setEnabled(may);
    addChoose->setEnabled(may);
    delChoose->setEnabled(may);
}

// Members are initialised in the order of their declaration, so m_ds must stay declared before
// m_layout, which hands it to the grid.
TChoose_Base_Form::TChoose_Base_Form(QWidget *parent)
    : TBase_Form(parent), m_ds(new DataSet(this)), m_layout(this, m_ds, QStringLiteral("DBG_Choose"))
{
    setObjectName(QStringLiteral("TChoose_Base_Form"));
    m_ds->setObjectName(QStringLiteral("DSet_Choose"));
    m_search = m_layout.addSearchBox(QStringLiteral("Label_MC"), QStringLiteral("查询："), QStringLiteral("RzEd_DingWei"),
                                     200, &m_label);
    // These are copies of the layout's pointers, giving derived choosers direct access to the same
    // widgets, since m_layout itself is private.
    m_grid = m_layout.grid;
    m_add = m_layout.add;
    m_choose = m_layout.choose;
    m_cancel = m_layout.cancel;
    m_popup = m_layout.popup;
    m_check = m_layout.check;
    m_addChoose = m_layout.addChoose;
    m_delChoose = m_layout.delChoose;
    // The lambdas make the virtual call at the time of the click, so overrides are reached
    // although the binding happens in the base constructor.
    m_layout.bind([this] { RzBitB_ChooseClick(); }, [this] { RzBitB_AddClick(); }, [this] { BarBt_Del_ChooseClick(); });
}

void TChoose_Base_Form::FormCreate()
{
    // Without SQL nothing is opened and no error appears; a list already open is left as it is, so
    // a repeated call does nothing.
    if (!m_ds->isOpen() && !m_ds->sql().isEmpty())
        m_ds->open();
}
