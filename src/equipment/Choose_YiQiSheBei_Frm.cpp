/*
 * Lets the user pick instruments from v_YiQiRuKu, either one row or a ticked set, and hands back
 * their BianHao keys. Typing restarts a short timer, whose timeout calls FilterChooseList to
 * rebuild the query from condition() and read the list again. The single form takes the current
 * row. The tick form keeps a set of keys apart from the rows and reads the ticked ones back from
 * the database on confirmation. ChooseEquipment and ChooseEquipments run the forms modally and
 * turn a cancelled dialog into 0 or an empty string.
 */
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "basicdata/DictionaryChooser.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "platform/Prompt.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {
// Only the shown columns (and the key): never the picture or the long texts.
const char *const ListSelect =
    "SELECT BianHao, SheBeiBianHao, SheBeiMingCheng, XingHaoGuiGe, ChuChangBianHao FROM v_YiQiRuKu";
// Each name serves twice in condition(): as the column searched and, with a colon in front, as the
// name of its bound value.
const char *const SearchColumns[] = {"SheBeiBianHao", "ChuChangBianHao", "SheBeiMingCheng", "XingHaoGuiGe"};
}

TChoose_YiQiSheBei_Form::TChoose_YiQiSheBei_Form(QWidget *parent) : TChoose_YiQiSheBei_Form(false, parent)
{
}

// With multiple set, the columns are left to the derived constructor, which has to add its tick
// field before FormCreate runs. The flag also picks the object name.
TChoose_YiQiSheBei_Form::TChoose_YiQiSheBei_Form(bool multiple, QWidget *parent)
    : TChoose_Base_Form(parent), m_delay(new QTimer(this))
{
    setObjectName(multiple ? QStringLiteral("TChoose_YiQiSheBei_CheckBox_Form") : QStringLiteral("TChoose_YiQiSheBei_Form"));
    setWindowTitle(QStringLiteral("选择仪器设备"));
    m_ds->setSql(QString::fromLatin1(ListSelect));
    m_ds->setOrderBy(QStringLiteral("BianHao"));
    m_ds->setKeyField(QStringLiteral("BianHao"));
    // Nothing here is added or deleted: the strip and the menu keep the choice alone.
    m_add->hide();
    m_addChoose->setVisible(false);
    m_delChoose->setVisible(false);
    for (QAction *a : m_popup->actions())
        if (a->isSeparator())
            a->setVisible(false);
    m_choose->setDefault(true);

    // Each change of the text restarts the single-shot timer, so a quickly typed word costs one
    // query, SearchDelayMs after its last letter, instead of one per letter.
    m_delay->setSingleShot(true);
    m_delay->setInterval(SearchDelayMs);
    connect(m_search, &QLineEdit::textChanged, m_delay, qOverload<>(&QTimer::start));
    connect(m_delay, &QTimer::timeout, this, [this] { guard(this, [this] { FilterChooseList(m_search->text()); }); });

    if (!multiple) {
        FormCreate();
        m_ds->setFieldCaption(QStringLiteral("SheBeiBianHao"), QStringLiteral("统一编号"));
        m_ds->setFieldCaption(QStringLiteral("SheBeiMingCheng"), QStringLiteral("设备名称"));
        m_ds->setFieldCaption(QStringLiteral("XingHaoGuiGe"), QStringLiteral("型号规格"));
        m_ds->setFieldCaption(QStringLiteral("ChuChangBianHao"), QStringLiteral("出厂编号"));
        m_grid->setColumns({QStringLiteral("SheBeiBianHao"), QStringLiteral("SheBeiMingCheng"),
                            QStringLiteral("XingHaoGuiGe"), QStringLiteral("ChuChangBianHao")});
        // The widths go by position and must follow the column order given to setColumns just
        // above.
        const int widths[] = {130, 250, 150, 150};
        for (int i = 0; i < 4; ++i)
            m_grid->view()->setColumnWidth(i, widths[i]);
        bindDoubleClick([this] { RzBitB_ChooseClick(); });
    }
}

// Builds one OR term per search column inside brackets, so a caller can append AND to the result.
// Every term has its own parameter, but all four carry the same pattern. A search for "ab" gives
// four terms and four entries in params; an empty search gives "1 = 1" and adds none.
QString TChoose_YiQiSheBei_Form::condition(SqlParams &params) const
{
    if (m_shown.isEmpty())
        return QStringLiteral("1 = 1");
    const QString pattern = DictChoose::containsPattern(m_shown);
    QStringList terms;
    for (const char *c : SearchColumns) {
        const QString param = QStringLiteral(":") + QLatin1String(c);
        terms << DictChoose::likeCondition(QLatin1String(c), param);
        params.push_back({param, pattern});
    }
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void TChoose_YiQiSheBei_Form::FilterChooseList(const QString &text)
{
    // A direct call may come while the timer is running; stopping it keeps the same text from
    // being searched a second time.
    m_delay->stop();
    // condition() reads m_shown, so the new text has to be stored before it is called.
    m_shown = text;
    SqlParams params;
    const QString where = condition(params);
    m_ds->close();
    // An empty search drops the WHERE clause altogether, which fits the empty params that
    // condition() leaves in that case.
    m_ds->setSql(QString::fromLatin1(ListSelect) + (m_shown.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    m_ds->requery(params);
}

void TChoose_YiQiSheBei_Form::RzBitB_ChooseClick()
{
    // A closed or empty list still closes the dialog as accepted, with key 0, which callers of
    // ChooseEquipment read as no choice.
    m_chosen = m_ds->isOpen() && !m_ds->isEmpty() ? m_ds->value(QStringLiteral("BianHao")).toInt() : 0;
    accept();
}

// ---------------------------------------------------------------------------------------------

TChoose_YiQiSheBei_CheckBox_Form::TChoose_YiQiSheBei_CheckBox_Form(QWidget *parent) : TChoose_YiQiSheBei_Form(true, parent)
{
    // The tick is worked out from m_ticks by key, not by row number, so it stays with its
    // instrument when a search reads the list again.
    m_ds->addCalcField(
        QStringLiteral("Cal_Check"), QStringLiteral("选择"),
        [this](const DataSet &ds, int row) { return QVariant(m_ticks.contains(ds.valueAt(row, QStringLiteral("BianHao")).toInt())); },
        FieldType::Bool);
    FormCreate();
    m_ds->setFieldCaption(QStringLiteral("SheBeiBianHao"), QStringLiteral("统一编号"));
    m_ds->setFieldCaption(QStringLiteral("SheBeiMingCheng"), QStringLiteral("设备名称"));
    m_ds->setFieldCaption(QStringLiteral("XingHaoGuiGe"), QStringLiteral("型号规格"));
    m_ds->setFieldCaption(QStringLiteral("ChuChangBianHao"), QStringLiteral("出厂编号"));
    m_grid->setColumns({QStringLiteral("Cal_Check"), QStringLiteral("SheBeiBianHao"), QStringLiteral("ChuChangBianHao"),
                        QStringLiteral("SheBeiMingCheng"), QStringLiteral("XingHaoGuiGe")});
    const int widths[] = {50, 130, 130, 260, 160};
    for (int i = 0; i < 5; ++i)
        m_grid->view()->setColumnWidth(i, widths[i]);
    // No popup menu and no choice by double click here: a click on 选择 ticks, as does the space bar.
    m_grid->view()->setContextMenuPolicy(Qt::NoContextMenu);
    // Column 0 is Cal_Check because setColumns names it first; moving that column means changing
    // this test and toggleRow.
    connect(m_grid->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            toggleRow(index.row());
    });
    m_grid->view()->installEventFilter(this);
}

// Flips the tick of the instrument in this row. Only m_ticks changes; the data set is not edited.
void TChoose_YiQiSheBei_CheckBox_Form::toggleRow(int row)
{
    // The space bar passes row -1 when the grid has no current cell, so the range test is needed
    // here.
    if (!m_ds->isOpen() || row < 0 || row >= m_ds->recordCount())
        return;
    const int key = m_ds->valueAt(row, QStringLiteral("BianHao")).toInt();
    // remove() reports whether the key was there: with 7 ticked, a second call on its row takes 7
    // out, and a third puts it back.
    if (!m_ticks.remove(key))
        m_ticks.insert(key);
    // The data set does not know that the tick changed, so the model has to announce the cell for
    // the view to repaint it.
    DataSetModel *model = m_grid->model();
    const QModelIndex cell = model->index(row, 0);
    emit model->dataChanged(cell, cell, {Qt::CheckStateRole, Qt::DisplayRole});
}

bool TChoose_YiQiSheBei_CheckBox_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        toggleRow(m_grid->view()->currentIndex().row());
        return true;
    }
    return TChoose_YiQiSheBei_Form::eventFilter(watched, event);
}

void TChoose_YiQiSheBei_CheckBox_Form::RzBitB_ChooseClick()
{
    // Cleared before the checks, so a refused attempt leaves no keys from an earlier one.
    m_keys.clear();
    if (m_ticks.isEmpty()) {
        ShowWarning(QStringLiteral("请选择仪器设备！"));
        return;
    }
    // The ticked rows of the list shown, in its order; an instrument taken out meanwhile by
    // another user has left the set and is not returned.
    SqlParams params;
    // The condition is bracketed or "1 = 1", so the AND appended below applies to the whole search
    // and not to its last OR term.
    QString where = condition(params);
    QStringList keys;
    // A QSet has no fixed order; the ORDER BY of the query settles the order of the keys returned.
    for (int k : m_ticks)
        keys << QString::number(k);   // integers of this dialog, no user text
    Sql q;
    q.exec(QString::fromLatin1(ListSelect) + QStringLiteral(" WHERE ") + where + QStringLiteral(" AND BianHao IN (")
               + keys.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY BianHao"),
           params);
    QStringList found;
    while (q.next())
        found << QString::number(q.value(0).toInt());
    // Ticks hidden by the present search do not count. If 3 and 8 are ticked but neither matches
    // the text, the warning appears and the dialog stays open.
    if (found.isEmpty()) {
        ShowWarning(QStringLiteral("请选择仪器设备！"));
        return;
    }
    m_keys = found.join(QLatin1Char(','));
    accept();
}

// ---------------------------------------------------------------------------------------------

int ChooseEquipment(QWidget *parent)
{
    TChoose_YiQiSheBei_Form dlg(parent);
    if (Prompt::current()->execDialog(&dlg) != QDialog::Accepted)
        return 0;
    return dlg.chosenKey();
}

QString ChooseEquipments(QWidget *parent)
{
    TChoose_YiQiSheBei_CheckBox_Form dlg(parent);
    if (Prompt::current()->execDialog(&dlg) != QDialog::Accepted)
        return QString();
    return dlg.chosenKeys();
}
