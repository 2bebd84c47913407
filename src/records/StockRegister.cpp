/*
 * Runs a register of equipment loans: a list of registrations (m_heads) and, for the current one,
 * its lines (m_lines), each line an instrument with its take-out and return. buildFrame creates
 * the window and wires the registrations, buildLinePopup adds the menu to the grid made there, and
 * openAll then opens the data and loads the first lines. A line is posted before the registration
 * is left or saved, and a line typed under an unsaved registration stores that registration first,
 * because the line needs its key. Checks end in refuse(), which throws SilentAbort; postLine,
 * saveRegistration and ensureStored turn that into a return value. m_quiet decides whether a
 * refusal is shown to the user or kept in m_refusal, and m_loading holds back line loading while
 * the list itself is opened.
 */
#include "records/StockRegister.h"
#include "common/Guard.h"
#include "common/RegisterNavigation.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/TypedDate.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/KeyNumbering.h"
#include "data/Sql.h"
#include "equipment/LoanLines.h"
#include "office/GridExport.h"
#include "records/RegistrationPrint.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Sets a quiet flag for a scope and puts the old value back.
struct QuietScope {
    // The initialisers copy the old value before the body overwrites it, so scopes can nest:
    // postLine(true) sets the flag, storeLine may reach ensureStored, which sets it again, and on
    // the way back the flag is still on until postLine's own scope ends.
    QuietScope(bool &flag, bool on) : m_flag(flag), m_old(flag) { m_flag = on; }
    // Also runs when a post throws, so a refused quiet post does not leave later refusals silent.
    ~QuietScope() { m_flag = m_old; }
    // A reference to the caller's flag, which has to outlive the scope.
    bool &m_flag;
    bool m_old;
};

// The first column serves as both key and text of a row, so choosing an entry gives the name
// itself and not a number standing for it.
LookupBoxes::Rows names(const QString &sql)
{
    LookupBoxes::Rows rows;
    Sql q;
    // The loop reads the rows once from first to last, so nothing has to be kept for going back.
    q.setForwardOnly(true);
    q.exec(sql);
    while (q.next())
        rows.append({q.value(0), q.value(0).toString()});
    return rows;
}

// The LEFT JOIN keeps a line whose instrument no longer exists; its instrument columns are then
// null. l.SheBeiBianHao holds the instrument's key (it is joined to d.BianHao), while the
// instrument's own column of the same name comes back as TongYiBianHao, so that the two do not
// clash in one row.
const char *const LinesSelect =
    "SELECT l.ChuRuKuJiLuID, l.ChuRuKuDengJiID, l.SheBeiBianHao, l.LingYongRiQi, l.LingYongWeiZhi, l.GuiHuanRiQi, "
    "l.GuiHuanWeiZhi, l.GuiHuanRen, l.YiQiZhuangTai, d.SheBeiBianHao AS TongYiBianHao, d.ChuChangBianHao, "
    "d.SheBeiMingCheng, d.XingHaoGuiGe, d.SheBeiZhuangTai, d.XiaCiJianDingRiQi "
    "FROM C_ChuRuKuJiLu l LEFT JOIN D_YiQiSheBei d ON d.BianHao = l.SheBeiBianHao "
    "WHERE l.ChuRuKuDengJiID = :ChuRuKuDengJiID ORDER BY l.ChuRuKuJiLuID";
}

// m_heads gets its value in setUpRegistrations, after this constructor. The handlers set here read
// it when they run, so no line may be appended before buildFrame is through.
StockRegister::StockRegister(Kind kind, QWidget *parent)
    : RegisterFrame(parent), m_kind(kind), m_mayChange(HasPrivilege(204)), m_lines(new DataSet(this))
{
    m_lines->setObjectName(QStringLiteral("ADOT_ChuRuKuJiLu"));
    m_lines->setSql(QString::fromLatin1(LinesSelect));
    m_lines->setKeyField(QStringLiteral("ChuRuKuJiLuID"));
    // The lines of one registration are read whole; the register pages its registrations instead.
    m_lines->setPaging(DataSet::Paging::Never);
    // The instrument's own columns only show; the line's dates, places and returner are typed in.
    for (const char *f : {"ChuRuKuJiLuID", "ChuRuKuDengJiID", "SheBeiBianHao", "YiQiZhuangTai", "TongYiBianHao", "ChuChangBianHao",
                          "SheBeiMingCheng", "XingHaoGuiGe", "SheBeiZhuangTai", "XiaCiJianDingRiQi"})
        m_lines->setFieldReadOnly(QLatin1String(f), true);
    // This and the two marks below are worked out from the two dates of the row, not from the
    // stored YiQiZhuangTai, so what the grid shows follows the dates even where the stored state
    // differs.
    m_lines->addCalcField(QStringLiteral("Cal_YiQiZhuangTai"), QStringLiteral("状态"), [](const DataSet &ds, int row) {
        return QVariant(LoanLines::stateText(
            LoanLines::stateOf(ds.valueAt(row, QStringLiteral("LingYongRiQi")), ds.valueAt(row, QStringLiteral("GuiHuanRiQi")))));
    });
    m_lines->addCalcField(QStringLiteral("Cal_ChuKu"), QStringLiteral("出库"), [](const DataSet &ds, int row) {
        return QVariant(LoanLines::outMark(
            LoanLines::stateOf(ds.valueAt(row, QStringLiteral("LingYongRiQi")), ds.valueAt(row, QStringLiteral("GuiHuanRiQi")))));
    });
    m_lines->addCalcField(QStringLiteral("Cal_RuKu"), QStringLiteral("入库"), [](const DataSet &ds, int row) {
        return QVariant(LoanLines::inMark(
            LoanLines::stateOf(ds.valueAt(row, QStringLiteral("LingYongRiQi")), ds.valueAt(row, QStringLiteral("GuiHuanRiQi")))));
    });

    // A new line starts as taken out today, at midnight because the column is used as a plain day.
    // The registration's key is still null when the registration has not been stored; storeLine
    // fills it in then.
    m_lines->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("ChuRuKuDengJiID"), m_heads->value(QStringLiteral("ChuRuKuDengJiID")));
        ds.setValue(QStringLiteral("LingYongRiQi"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        ds.setValue(QStringLiteral("YiQiZhuangTai"), int(LoanLines::Out));
    };
    // storeLine writes the row with its own statements before the data set finishes the post. An
    // exception from it leaves post() and reaches postLine.
    m_lines->beforePost = [this](DataSet &ds) { storeLine(ds); };
    connect(m_lines, &DataSet::stateChanged, this, [this] { updateEnabled(); });
    connect(m_lines, &DataSet::currentChanged, this, [this] { updateEnabled(); });
    // The state follows the dates as they are typed.
    connect(m_lines, &DataSet::dataChanged, this, [this](int row, int field) {
        // Leaves out changes that name no field, that belong to another row, or that come while
        // nothing is being edited, such as those of a reload.
        if (field < 0 || row != m_lines->recNo() || !m_lines->isEditing())
            return;
        const QString name = m_lines->field(field).name;
        // Setting the state below is itself a change of a field. Its name is neither of the two
        // dates, so if it comes back to this handler it ends here instead of going round.
        if (name.compare(QLatin1String("LingYongRiQi"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("GuiHuanRiQi"), Qt::CaseInsensitive) != 0)
            return;
        const int state = LoanLines::stateOf(m_lines->value(QStringLiteral("LingYongRiQi")), m_lines->value(QStringLiteral("GuiHuanRiQi")));
        // Written when it differs, so correcting a date without changing the state does not touch
        // the field again.
        if (m_lines->value(QStringLiteral("YiQiZhuangTai")) != QVariant(state))
            m_lines->setValue(QStringLiteral("YiQiZhuangTai"), state);
    });
}

// Called from buildFrame after build(), because list(), binder() and pages() hand out what build()
// has set up.
void StockRegister::setUpRegistrations()
{
    m_heads = list();
    m_binder = binder();
    m_tabs = pages();
    // Read in pages from the start: hundreds of thousands of registrations are usual, and
    // finding that out by reading the first ten thousand costs more than the first page.
    m_heads->setPaging(DataSet::Paging::Always);
    // Rows with equal sort values need a unique last criterion. Without it their order could
    // differ from one page read to the next, and a registration could appear twice or be passed
    // over.
    m_heads->setTieBreak({QStringLiteral("ChuRuKuDengJiID")});
    connect(m_heads, &DataSet::stateChanged, this, [this] { updateEnabled(); });
    // The stock register proposes a number for a new registration; the borrow register leaves
    // m_proposed empty, so its number has to be typed. m_proposed is kept to tell later whether
    // the user left the proposal as it was.
    m_heads->onNewRecord = [this](DataSet &ds) {
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        ds.setValue(QStringLiteral("DengJiRiQi"), today);
        m_proposed.clear();
        if (m_kind == Kind::StockInOut) {
            m_proposed = NextDanJuBianHao({QString(), QStringLiteral("DengJiNum"), QStringLiteral("ChuRuKuDengJiID"),
                                           QStringLiteral("D_ChuRuKuDengJi"), QStringLiteral("DengJiRiQi"), today});
            ds.setValue(QStringLiteral("DengJiNum"), m_proposed);
        }
    };
    // Runs as part of the write, for new and edited registrations alike. The entry stamps are set
    // on insert and left alone by later edits, which set the modify stamps.
    m_heads->beforeWrite = [this](DataSet &ds) {
        const QDateTime now = QDateTime::currentDateTime();
        if (ds.state() == DataSet::Insert) {
            const QString number = ds.value(QStringLiteral("DengJiNum")).toString();
            // Two users can be offered the same number. The first to store it keeps it; the
            // second, who left the proposal untouched, gets a freshly drawn one here. A number
            // typed over the proposal differs from m_proposed and is stored as typed.
            if (!m_proposed.isEmpty() && number == m_proposed) {
                // Another user may have taken the proposal meanwhile: the number of the month
                // now, inside the write, with the numbering writers of other users held off.
                KeyNumbering::lockTable(QStringLiteral("D_ChuRuKuDengJi"), ds.database());
                // The number is drawn for the registration's own date, which may have been changed
                // since the proposal was made for today. A missing or unreadable date counts as
                // now.
                QDateTime day = sqlDateTime(ds.value(QStringLiteral("DengJiRiQi")));
                if (!day.isValid())
                    day = now;
                ds.setValue(QStringLiteral("DengJiNum"),
                            NextDanJuBianHao({QString(), QStringLiteral("DengJiNum"), QStringLiteral("ChuRuKuDengJiID"),
                                              QStringLiteral("D_ChuRuKuDengJi"), QStringLiteral("DengJiRiQi"), day}));
            }
            ds.setValue(QStringLiteral("InputPeople"), CurrentZhangHao());
            ds.setValue(QStringLiteral("InputDate"), now);
        } else {
            ds.setValue(QStringLiteral("ModifyPeople"), CurrentZhangHao());
            ds.setValue(QStringLiteral("ModifyDate"), now);
        }
    };
}

// Before a registration is written: the typed date, the number (present, not taken).
void StockRegister::checkRecord()
{
    // Each stop() below ends in an exception, so a failed check leaves this method at once and the
    // checks after it can rely on the earlier ones.
    DataSet &ds = *m_heads;
    // Has to come before the typed dates are committed: it compares the text in the box with the
    // value the box holds, and a text that is no date must be refused while it still stands there
    // to be mended.
    checkTypedDate();
    m_binder->commitTypedDates();
    const QString number = ds.value(QStringLiteral("DengJiNum")).toString().trimmed();
    // Shows the message and then brings up the first page, because a box on a hidden page cannot
    // take the focus. In quiet mode refuse() skips this function and keeps just the text.
    auto stop = [this](const QString &text, QWidget *focus) {
        refuse(text, [this, text, focus] {
            ShowMessageForm(1, text);
            m_tabs->setCurrentIndex(0);
            if (focus)
                focus->setFocus();
        });
    };
    if (number.isEmpty())
        stop(m_kind == Kind::StockInOut ? QStringLiteral("登记编号不能为空，请输入！") : QStringLiteral("登记编号不能为空！"),
             m_number);
    // Asked of the borrow register alone. The box is found by the object name that buildFrame's
    // layout gives it, so renaming there breaks the focus here.
    if (m_kind == Kind::Borrow && ds.value(QStringLiteral("ProjectName")).toString().trimmed().isEmpty())
        stop(QStringLiteral("工程名称不能为空！"), findChild<QLineEdit *>(QStringLiteral("DBEd_ProjectName")));
    const bool isNew = ds.state() == DataSet::Insert;
    // The trimmed number goes back into the record: \" A1 \" is stored as \"A1\", and the
    // comparison with m_proposed in beforeWrite sees the same text as the one below.
    if (number != ds.value(QStringLiteral("DengJiNum")).toString())
        ds.setValue(QStringLiteral("DengJiNum"), number);
    // A kept proposal is drawn again at the write; only a typed number is looked up here.
    const bool kept = isNew && !m_proposed.isEmpty() && number == m_proposed;
    // A new registration with a typed number is looked up, and so is an edited one whose number
    // changed. An edit that leaves the number alone is not, since the lookup would find the
    // registration itself and refuse it. A valid result means that some row already has the
    // number.
    if (!kept && (isNew || number != m_rememberedNumber)
        && Sql::scalar(QStringLiteral("Select DengJiNum From D_ChuRuKuDengJi Where DengJiNum = :DengJiNum"),
                       {{QStringLiteral(":DengJiNum"), number}})
               .isValid())
        stop(QStringLiteral("该登记编号已存在,请重新输入!"), m_number);
}

void StockRegister::recordStored()
{
    // With the proposal forgotten, a later edit of this registration is not mistaken for one that
    // still awaits its number. The number is read back from the record because beforeWrite may
    // have replaced the one on screen.
    m_proposed.clear();
    m_rememberedNumber = m_heads->value(QStringLiteral("DengJiNum")).toString();
    updateEnabled();
}

// Another registration: the line being edited is stored first, or the registration stays.
void StockRegister::postDetails()
{
    // While the list is being opened or reread no line is posted. Otherwise a refused line has
    // already been reported by postLine, so the exception only has to stop the move.
    if (!m_loading && !postLine())
        throw SilentAbort();
}

void StockRegister::recordShown()
{
    // During openAll and reread the lines are loaded once at the end, not for each registration
    // passed on the way. A registration being edited keeps its lines; addRegistration loads the
    // empty set for a new one itself.
    if (m_loading || m_heads->isEditing())
        return;
    // checkRecord compares with this number to see whether an edit changed it.
    m_rememberedNumber = m_heads->value(QStringLiteral("DengJiNum")).toString();
    loadLines();
}

namespace {
// The first column of the borrow register's lines carries an ellipsis button on the current
// line: a click runs the register's chooser, as a double click does.
class EllipsisDelegate : public QStyledItemDelegate {
public:
    // The view is the delegate's parent and deletes it; setting a delegate on a view does not hand
    // over ownership.
    EllipsisDelegate(QTableView *view, std::function<void()> run) : QStyledItemDelegate(view), m_view(view), m_run(std::move(run)) {}

    // Painting and hit testing share this rectangle, so the button reacts exactly where it is
    // drawn. A cell from x 0 to 99, 24 high, gives a button from x 81 to 98 and 22 high, one pixel
    // clear of the cell at top, bottom and right.
    static QRect buttonRect(const QRect &cell) { return QRect(cell.right() - 18, cell.top() + 1, 18, cell.height() - 2); }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell is painted by the view's general delegate first, so this column looks like the
        // others, and the button goes over it.
        m_view->itemDelegate()->paint(p, option, index);
        if (index.row() != m_view->currentIndex().row() || !m_view->isEnabled())
            return;
        const QRect r = buttonRect(option.rect);
        p->save();
        p->fillRect(r, option.palette.button());
        p->setPen(option.palette.color(QPalette::Mid));
        // An outline drawn with a thin pen reaches one pixel beyond the rectangle's width and
        // height. Taking one off each keeps it inside the filled area.
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->setPen(option.palette.color(QPalette::ButtonText));
        p->drawText(r, Qt::AlignCenter, QStringLiteral("…"));
        p->restore();
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        const QEvent::Type t = event->type();
        // Clicks beside the button or on another row than the current one go on to the base class.
        // The view is the timer's context, so a pending run is dropped if the view is destroyed
        // first.
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick)
            && index.row() == m_view->currentIndex().row()
            && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            // Once per click: the press runs it (after the click has settled in the view); the
            // release and a second click of a double click are taken here too.
            if (t == QEvent::MouseButtonPress)
                QTimer::singleShot(0, m_view, m_run);
            // Taking the event keeps the base class from acting on the same click.
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    QTableView *m_view;
    std::function<void()> m_run;
};

// A double click under the first columns of a grid without lines (there is no cell to click).
class EmptyGridDoubleClick : public QObject {
public:
    EmptyGridDoubleClick(QTableView *view, std::function<void()> run) : QObject(view), m_view(view), m_run(std::move(run))
    {
        // Mouse events of an item view arrive at its viewport, so the filter sits there and not on
        // the view.
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // With lines in the grid the event passes on, and the doubleClicked connection in
        // buildLinePopup deals with it. The filter covers just the empty grid, so one double click
        // does not run the action twice.
        if (event->type() != QEvent::MouseButtonDblClick || !m_view->model() || m_view->model()->rowCount() > 0)
            return false;
        // The header is asked which column lies at this x; right of the last column it answers -1.
        const int column = m_view->horizontalHeader()->logicalIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        if (column >= 0 && column < 4)
            m_run();
        // Taken when it lay under the first four columns, the same limit as for a double click on
        // a line; elsewhere the viewport gets it as usual.
        return column >= 0 && column < 4;
    }

private:
    QTableView *m_view;
    std::function<void()> m_run;
};
}

// Fills a description and hands it to build(), which calls the page layout below. That layout
// holds frame by reference, so it may not be kept and run after this method has returned.
void StockRegister::buildFrame(const Frame &frame)
{
    Description d;
    d.className = frame.className;
    d.caption = frame.caption;
    d.fontPixels = 15;
    // True when there is a current registration that has a key, so a new one not yet stored does
    // not count.
    const auto hasKey = [this] { return !m_heads->isEmpty() && !m_heads->value(QStringLiteral("ChuRuKuDengJiID")).isNull(); };
    d.strip = {{"Tb_Add", "增 加", Action::Own, [this] { addRegistration(); }, 204},
               {"Tb_Save", "保 存", Action::Own, [this] { saveRegistration(); }},
               {"Tb_Cancel", "取 消", Action::Own, [this] { cancelRegistration(); }},
               {"Tb_Delete", "删 除", Action::Own, [this] { deleteRegistration(); }, 204, Lacking::Disable, hasKey},
               {"Tb_Print", "打 印", Action::Own, [this] { printRegistration(); }},
               {"Tb_First", "首 条", Action::First}, {"Tb_Prior", "上 条", Action::Prior},
               {"Tb_Next", "下 条", Action::Next},   {"Tb_Last", "末 条", Action::Last},
               {"Tb_Exit", "退 出", Action::Exit}};
    d.page.caption = QStringLiteral("详细信息");
    d.page.custom = frame.custom;
    d.page.layout = [this, &frame](RecordPage::Builder &page, QWidget *parent) {
        auto *detail = new QWidget(parent);
        detail->setObjectName(QStringLiteral("Panel_Detail"));
        auto *dl = new QVBoxLayout(detail);
        auto *caption = new QLabel(frame.caption, detail);
        caption->setObjectName(QStringLiteral("Lb_Caption"));
        caption->setAlignment(Qt::AlignCenter);
        dl->addWidget(caption);
        dl->addWidget(page.build(QStringLiteral("Panel_Head"), frame.head));
        if (frame.betweenHeadAndLines) {
            frame.betweenHeadAndLines->setParent(detail);
            dl->addWidget(frame.betweenHeadAndLines);
        }
        // The line row gets the stretch of 1, so extra height goes to the grid.
        dl->addLayout(buildLineRow(detail), 1);
        dl->addWidget(page.build(QStringLiteral("Panel_Foot"), frame.foot));
        // The lines take the height; the boxes keep theirs, the remark a few lines.
        for (const char *name : {"Panel_Head", "Panel_Foot"})
            detail->findChild<QWidget *>(QLatin1String(name))->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // A frame without a remark column has no such editor; the limit is then skipped.
        if (QWidget *memo = page.editor(QStringLiteral("BeiZhu")))
            memo->setMaximumHeight(60);
        // The registers' own names for the plain boxes.
        for (QWidget *w : page.editors())
            if (w->objectName().startsWith(QLatin1String("DBE_")))
                w->setObjectName(QStringLiteral("DBEd_") + w->objectName().mid(4));
        // The boxes are renamed before the page is handed over: DBE_ProjectName loses its first
        // four characters and becomes DBEd_ProjectName, the name checkRecord searches for.
        return detail;
    };
    // The editable drop-downs offer the names of their dictionary, read once for the boxes that share it.
    for (const auto &[columns, listSql] : frame.names) {
        // Shared by the lookups of one dictionary. The first column's reader runs the query and
        // fills it, the others return what is in it, so the first has to be read before them. With
        // two columns on one dictionary the query runs once per reading instead of twice.
        auto rows = std::make_shared<LookupBoxes::Rows>();
        // A copy of its own, since the readers are kept in the description beyond this loop.
        const QString sql = listSql;
        for (int i = 0; i < columns.size(); ++i) {
            Lookup l{columns[i], columns[i]};
            l.read = i == 0 ? std::function<LookupBoxes::Rows()>([rows, sql] { return *rows = names(sql); })
                            : std::function<LookupBoxes::Rows()>([rows] { return *rows; });
            d.lookups.push_back(l);
        }
    }
    d.list.caption = QStringLiteral("列表信息");
    d.list.editable = true;
    for (const auto &c : frame.list)
        d.list.columns.push_back({c.first, c.second, 0, {QLatin1String(c.first)}});
    // Registrations by key: the order both back ends keep.
    d.link.list = {QStringLiteral("ADOT_ChuRuKuDengJi"), QStringLiteral("SELECT * FROM D_ChuRuKuDengJi"), QStringLiteral("ChuRuKuDengJiID"),
                   QStringLiteral("D_ChuRuKuDengJi"), QStringLiteral("ChuRuKuDengJiID"), true};
    d.link.key = QStringLiteral("ChuRuKuDengJiID");
    d.editRight = 204;
    // A line being edited is stored before the registration moves, even at either end.
    d.navigation.before = [this] { return !m_heads->isEmpty() && postLine(); };
    // The line first: storing the registration would store it unasked.
    d.close = {{m_lines, QStringLiteral("出入库记录数据已更改，是/否保存？"), Box::Confirm, OnCancel::Drop,
                [this] {
                    // postLine reports a refusal by returning false. The exception carries it out
                    // of this step, so a line that was not stored does not count as saved.
                    if (!postLine())
                        throw SilentAbort();
                }},
               {nullptr, QStringLiteral("数据已更改，是/否保存？"), Box::Confirm, OnCancel::Drop, [this] {
                    if (!saveRegistration())
                        throw SilentAbort();
                }}};
    // From here on the widgets exist. button(), box(), page() and m_lineGrid are used below and
    // would find nothing earlier.
    build(std::move(d));
    button(QStringLiteral("Tb_Add"))->parentWidget()->setObjectName(QStringLiteral("Panel_Toolbar"));
    setUpRegistrations();
    // Stays null when the number has no plain line edit. The places that set the focus to it test
    // for that.
    m_number = qobject_cast<QLineEdit *>(box(QStringLiteral("DengJiNum")));
    for (const auto &c : frame.list)
        m_heads->setFieldCaption(QLatin1String(c.first), QString::fromUtf8(c.second));
    showLineColumns(frame.lines);

    // A date the box cannot take stays as typed, to be mended, and is never stored.
    for (QWidget *w : page()->editors())
        if (auto *date = qobject_cast<NullableDateEdit *>(w))
            date->setKeepsRefusedText(true);
}

// Changes need privilege 204, read again at every re-login.
void StockRegister::rightsChanged()
{
    // Read afresh on every call; the locks below and the button states in updateEnabled follow
    // from this one value.
    m_mayChange = mayEdit();
    // Without the privilege every field only shows, in the boxes and in the list.
    if (m_heads->isOpen() && !m_mayChange) {
        // Locks the fields that are still open and notes them in m_locked. A field that was
        // read-only on its own account is not noted, so getting the privilege back does not open
        // it. A second call without the privilege finds them all locked already and adds no name
        // twice.
        for (const QString &f : m_heads->fieldNames())
            if (!m_heads->field(m_heads->fieldIndex(f)).readOnly) {
                m_heads->setFieldReadOnly(f, true);
                m_locked << f;
            }
    } else if (m_mayChange) {
        for (const QString &f : std::as_const(m_locked))
            m_heads->setFieldReadOnly(f, false);
        m_locked.clear();
    }
    // Text and date boxes become read-only, which still lets their text be selected and copied.
    // Other editors have no common read-only switch and are disabled instead.
    for (QWidget *w : page()->editors()) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(!m_mayChange);
        else if (auto *date = qobject_cast<NullableDateEdit *>(w))
            date->setReadOnly(!m_mayChange);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setReadOnly(!m_mayChange);
        else
            w->setEnabled(m_mayChange);
    }
    if (m_lineGrid->dataSet())
        m_lineGrid->setReadOnly(!m_mayChange);
    // Last, because the buttons depend on m_mayChange as set above.
    updateEnabled();
}

QWidget *StockRegister::box(const QString &column) const
{
    // Null before the page is built and for a column without a box. Callers cast the result with
    // qobject_cast, which passes null through, and test it.
    return page() ? page()->editor(column) : nullptr;
}

QLayout *StockRegister::buildLineRow(QWidget *parent)
{
    auto *linesRow = new QHBoxLayout;
    m_lineGrid = new DataGrid(parent);
    m_lineGrid->setObjectName(QStringLiteral("DBG_ChuRuKuJiLu"));
    // Set here so that the grid has its data set from the start; showLineColumns sets it again
    // with the columns of the register.
    m_lineGrid->setDataSet(m_lines);
    linesRow->addWidget(m_lineGrid, 1);
    auto *side = new QVBoxLayout;
    m_addLine = new QPushButton(QStringLiteral("新增"), parent);
    m_addLine->setObjectName(QStringLiteral("Bt_AddLine"));
    m_modifyLine = new QPushButton(QStringLiteral("修改"), parent);
    m_modifyLine->setObjectName(QStringLiteral("Bt_ModifyLine"));
    m_deleteLine = new QPushButton(QStringLiteral("删除"), parent);
    m_deleteLine->setObjectName(QStringLiteral("Bt_DeleteLine"));
    m_export = new QPushButton(QStringLiteral("导出"), parent);
    m_export->setObjectName(QStringLiteral("Bt_Export"));
    m_export->setToolTip(QStringLiteral("导出到Excel文件"));
    for (QPushButton *b : {m_addLine, m_modifyLine, m_deleteLine, m_export}) {
        // In a dialog an auto-default button is pressed by Enter, so Enter in a box could add or
        // delete a line.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();
    linesRow->addLayout(side);
    return linesRow;
}

// Needs the grid and the buttons of buildLineRow, so it can be called once buildFrame is through.
// The double-click action is given by the caller and also serves the empty grid and the ellipsis
// button.
void StockRegister::buildLinePopup(bool withModify, const std::function<void()> &doubleClick)
{
    // Its items click the buttons beside the grid.
    auto *menu = new QMenu(m_lineGrid);
    menu->setObjectName(QStringLiteral("PM_ChuRuKuJiLu"));
    QList<QPair<const char *, const char *>> items{{"N_AddLine", "新增出入库记录"}};
    // Runs parallel to items: entry i of the menu clicks button i, so the two lists must be
    // extended together and in the same order.
    QList<QPushButton *> buttons{m_addLine};
    if (withModify) {
        items.push_back({"N_ModifyLine", "修改出入库记录"});
        buttons.push_back(m_modifyLine);
    }
    items.push_back({"N_DeleteLine", "删除出入库记录"});
    buttons.push_back(m_deleteLine);
    QList<QAction *> actions;
    for (int i = 0; i < items.size(); ++i) {
        QAction *a = menu->addAction(QString::fromUtf8(items[i].second));
        a->setObjectName(QLatin1String(items[i].first));
        // Going through the button keeps one path for both ways in; click() does nothing on a
        // disabled button.
        connect(a, &QAction::triggered, buttons[i], &QPushButton::click);
        actions << a;
    }
    m_lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lineGrid->view(), &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &pos) { menu->popup(m_lineGrid->view()->viewport()->mapToGlobal(pos)); });
    // The items take the buttons' states each time the menu opens, so updateEnabled has no need to
    // know the menu.
    connect(menu, &QMenu::aboutToShow, this, [actions, buttons] {
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setEnabled(buttons[i]->isEnabled());
    });
    QTableView *view = m_lineGrid->view();
    // The privilege is tested at the click, since it can change while the window is open. Columns
    // from the fifth on are left to ordinary editing.
    connect(view, &QAbstractItemView::doubleClicked, this, [this, doubleClick](const QModelIndex &index) {
        if (index.column() < 4 && m_mayChange)
            guard(this, doubleClick);
    });
    // Not stored anywhere: the view is its parent and deletes it.
    new EmptyGridDoubleClick(view, [this, doubleClick] {
        if (m_mayChange)
            guard(this, doubleClick);
    });
    if (m_kind == Kind::Borrow && m_mayChange)
        view->setItemDelegateForColumn(0, new EllipsisDelegate(view, [this, doubleClick] { guard(this, doubleClick); }));
}

void StockRegister::showLineColumns(const QList<QPair<const char *, const char *>> &lines)
{
    QStringList fields;
    for (const auto &c : lines)
        fields << QLatin1String(c.first);
    // Limits the grid to the register's own columns. It comes before the captions and date
    // formats, which are set on the columns the model then has.
    m_lineGrid->setDataSet(m_lines, fields);
    for (const auto &c : lines) {
        m_lineGrid->model()->setColumnCaption(QLatin1String(c.first), QString::fromUtf8(c.second));
        // The data set gets the same captions as the grid, so both call a field by one name.
        m_lines->setFieldCaption(QLatin1String(c.first), QString::fromUtf8(c.second));
    }
    for (const char *f : {"XiaCiJianDingRiQi", "LingYongRiQi", "GuiHuanRiQi"})
        m_lineGrid->model()->setDateFormat(QLatin1String(f), QStringLiteral("yyyy-MM-dd"));
    m_lineGrid->setReadOnly(!m_mayChange);
}

void StockRegister::openAll()
{
    // Opening moves the list to its first registration. The flag makes recordShown ignore that,
    // and the lines are loaded once at the end.
    m_loading = true;
    start();
    m_loading = false;
    // Has to follow start(): the registrations' fields are locked only when the list is open.
    rightsChanged();
    m_rememberedNumber = m_heads->isEmpty() ? QString() : m_heads->value(QStringLiteral("DengJiNum")).toString();
    loadLines();
}

void StockRegister::loadLines()
{
    // An empty list or a registration without a key asks for -1, so the query still runs and the
    // lines are open but empty. A line can then be appended to a registration that is not stored
    // yet.
    const QVariant key = m_heads->isEmpty() ? QVariant() : m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    // The lines are read again from the database, so callers that want a line under edit kept post
    // it first, as addRegistration and saveRegistration do.
    m_lines->close();
    m_lines->requery({{QStringLiteral(":ChuRuKuDengJiID"), key.isNull() ? QVariant(-1) : key}});
    updateEnabled();
}

void StockRegister::updateEnabled()
{
    const bool hasKey = !m_heads->isEmpty() && !m_heads->value(QStringLiteral("ChuRuKuDengJiID")).isNull();
    const bool hasLines = m_lines->isOpen() && !m_lines->isEmpty();
    // A line just appended has no key. It can be deleted, which merely cancels it, but not
    // modified, so the two buttons test different conditions.
    const bool lineKey = hasLines && !m_lines->value(QStringLiteral("ChuRuKuJiLuID")).isNull();
    // The borrow register's dialog adds to a stored registration only.
    m_addLine->setEnabled(m_mayChange && (m_kind == Kind::Borrow ? hasKey : !m_heads->isEmpty()));
    m_modifyLine->setEnabled(m_mayChange && lineKey);
    m_deleteLine->setEnabled(m_mayChange && hasLines);
    // Goes before the loop, so that save and cancel end up following the privilege alone, whatever
    // updateStrip has set.
    updateStrip();
    for (const char *n : {"Tb_Save", "Tb_Cancel"})
        if (QPushButton *b = button(QLatin1String(n)))
            b->setEnabled(m_mayChange);
}

void StockRegister::focusLineColumn(const QString &field)
{
    m_tabs->setCurrentIndex(0);
    // An empty name means the first column. A column that the grid does not show gives a negative
    // number, and put() then does nothing.
    const int col = field.isEmpty() ? 0 : m_lineGrid->model()->columnOf(field);
    auto put = [this, col] {
        if (col < 0 || m_lines->recNo() < 0)
            return;
        m_lineGrid->view()->setCurrentIndex(m_lineGrid->model()->index(m_lines->recNo(), col));
        m_lineGrid->view()->setFocus();
    };
    put();
    // A post refused while the grid was moving to another row: the grid puts its current cell
    // back on the line after this, so once more when it has.
    QTimer::singleShot(0, m_lineGrid, put);
}

// Does not return: both branches end in SilentAbort, and the callers go on as if their check had
// passed only when it was not called. Quiet mode keeps the text for storePendingQuietly to hand
// on, the loud one runs the caller's message and focus change first.
void StockRegister::refuse(const QString &text, const std::function<void()> &loud)
{
    if (m_quiet) {
        m_refusal = text;
        throw SilentAbort();
    }
    loud();
    throw SilentAbort();
}

void StockRegister::checkTypedDate()
{
    auto *d = qobject_cast<NullableDateEdit *>(box(QStringLiteral("DengJiRiQi")));
    // A read-only box cannot hold a text the user has typed, so there is nothing to refuse.
    if (!d || d->isReadOnly())
        return;
    const QString typed = d->dateEdit()->text();
    // A text that matches the box's value, or that the parser does not call invalid, passes. What
    // remains is typed text that is no date, which would otherwise be lost without a word.
    if (typed == d->text() || TypedDate::parse(typed).kind != TypedDate::Kind::Invalid)
        return;
    const QString text = NullableDateEdit::refusalText(QStringLiteral("登记日期"), typed);
    refuse(text, [this, d, text] {
        ShowWarning(text);
        m_tabs->setCurrentIndex(0);
        d->setFocus();
    });
}

void StockRegister::refuseLine(LoanLines::Problem problem)
{
    // Its registration was deleted by another user: the window shows what is left, once this
    // post has unwound.
    if (problem == LoanLines::Problem::RegistrationGone)
        QTimer::singleShot(0, this, [this] { reread(); });
    // Does not come back to the caller, because refuse() throws in both modes. The reread
    // scheduled above is queued beforehand and so happens in quiet mode too.
    const QString text = LoanLines::message(problem, true);
    refuse(text, [this, problem, text] {
        ShowWarning(text);
        // Puts the cursor where the line can be mended. An instrument that is already out leads to
        // the return date, as does a return before the take-out.
        switch (problem) {
        case LoanLines::Problem::NoInstrument: focusLineColumn(QString()); break;
        case LoanLines::Problem::NoTakeOut: focusLineColumn(QStringLiteral("LingYongRiQi")); break;
        case LoanLines::Problem::ReturnBeforeTakeOut:
        case LoanLines::Problem::AlreadyOut: focusLineColumn(QStringLiteral("GuiHuanRiQi")); break;
        default: break;
        }
    });
}

// Runs before the data set's own post and does the writing itself. It checks the values, stores
// the registration if it has no key yet, then inserts or updates the line. Any refusal leaves by
// an exception, so the line stays in edit.
void StockRegister::storeLine(DataSet &ds)
{
    LoanLines::Line l;
    l.instrument = ds.value(QStringLiteral("SheBeiBianHao"));
    l.takeOut = ds.value(QStringLiteral("LingYongRiQi"));
    l.takeOutPlace = ds.value(QStringLiteral("LingYongWeiZhi"));
    l.returned = ds.value(QStringLiteral("GuiHuanRiQi"));
    l.returnPlace = ds.value(QStringLiteral("GuiHuanWeiZhi"));
    l.returner = ds.value(QStringLiteral("GuiHuanRen"));
    // Checked before anything is written, so a line with a wrong date does not cause a new
    // registration to be stored.
    if (const LoanLines::Problem p = LoanLines::check(l.instrument, l.takeOut, l.returned); p != LoanLines::Problem::None)
        refuseLine(p);
    try {
        if (ds.state() == DataSet::Insert) {
            l.registration = ds.value(QStringLiteral("ChuRuKuDengJiID"));
            if (l.registration.isNull()) {
                // The registration follows the mode of the line: if the line is stored quietly, a
                // refusal of its registration is kept as text too.
                l.registration = ensureStored(m_quiet);
                if (!l.registration.isValid())
                    throw SilentAbort();
                // Put into the row before the insert. If the insert is then refused, the next try
                // finds the key and does not store the registration again.
                ds.setValue(QStringLiteral("ChuRuKuDengJiID"), l.registration);
            }
            // Typed in the grid: no one entered it through the windows that stamp a line.
            ds.setValue(QStringLiteral("ChuRuKuJiLuID"), LoanLines::insertLine(l, std::nullopt));
        } else {
            LoanLines::updateLine(ds.value(QStringLiteral("ChuRuKuJiLuID")), l, std::nullopt);
        }
    } catch (const LoanLines::Refused &r) {
        // Raised by insertLine or updateLine for what shows up at the write, and reported in the
        // same way as the check above.
        refuseLine(r.problem());
    }
    // Worked out once more from the dates that were written, so the row agrees with them whatever
    // state it carried before.
    ds.setValue(QStringLiteral("YiQiZhuangTai"), LoanLines::stateOf(l.takeOut, l.returned));
}

// True means that no line is left pending, also when there was none to begin with. False means
// refused, with the line still open. Only SilentAbort is turned into false; other exceptions, such
// as database errors, pass to the caller.
bool StockRegister::postLine(bool quiet)
{
    if (!m_lines->isOpen() || !m_lines->isEditing())
        return true;
    // A line opened for editing but left unchanged is closed without a write. A new line is posted
    // even if untouched, so that storeLine can check it.
    if (m_lines->state() == DataSet::Edit && !m_lines->isModified()) {
        m_lines->cancel();
        return true;
    }
    if (quiet)
        m_refusal.clear();
    const QuietScope scope(m_quiet, quiet);
    try {
        m_lines->post();
    } catch (const SilentAbort &) {
        return false;
    }
    updateEnabled();
    return true;
}

bool StockRegister::storePendingQuietly(QString &reason)
{
    m_refusal.clear();
    bool stored = false;
    try {
        stored = postLine(true);
        // Posting a line under a new registration has stored that registration already through
        // ensureStored; it is then no longer in edit and is skipped here.
        if (stored && m_heads->isEditing() && m_heads->isModified()) {
            const QuietScope scope(m_quiet, true);
            try {
                m_heads->post();
            } catch (const SilentAbort &) {
                stored = false;
            }
        }
    } catch (const FieldValueError &e) {
        m_refusal = e.message();
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        m_refusal = QStringLiteral("存盘出错！");
    }
    if (!stored)
        reason = lastRefusal();
    return stored;
}

// The line has to be in edit or insert. The instrument's columns come from the join, which runs
// when the lines are read, so they are filled in by hand here; otherwise the row would show the
// previous instrument until the next reload.
void StockRegister::setLineInstrument(int instrument)
{
    Sql q;
    q.exec(QStringLiteral("SELECT SheBeiBianHao, ChuChangBianHao, SheBeiMingCheng, XingHaoGuiGe, SheBeiZhuangTai, XiaCiJianDingRiQi "
                          "FROM D_YiQiSheBei WHERE BianHao = :b"),
           {{QStringLiteral(":b"), instrument}});
    const bool found = q.next();
    m_lines->setValue(QStringLiteral("SheBeiBianHao"), instrument);
    // In the order of the SELECT above: value 0, the instrument's SheBeiBianHao, goes to
    // TongYiBianHao, and value 5 to XiaCiJianDingRiQi. An instrument that is not found clears all
    // six.
    const char *const shown[] = {"TongYiBianHao", "ChuChangBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "SheBeiZhuangTai", "XiaCiJianDingRiQi"};
    for (int i = 0; i < 6; ++i)
        m_lines->setValue(QLatin1String(shown[i]), found ? q.value(i) : QVariant());
}

void StockRegister::addRegistration()
{
    if (!m_mayChange)
        return;
    // What is pending is stored before a new registration opens; if the line is refused, the
    // current registration stays.
    m_heads->postIfEditing();
    if (!postLine())
        return;
    m_tabs->setCurrentIndex(0);
    m_heads->append();
    // recordShown does nothing while a registration is being edited, so the previous one's lines
    // are replaced by an empty set here.
    loadLines();
    if (QWidget *w = m_addFocus ? m_addFocus : m_number)
        w->setFocus();
}

bool StockRegister::saveRegistration()
{
    // The line goes first. If it belongs to a new registration, posting it stores the registration
    // as well, and the test below then finds nothing left to write and reports success.
    if (!postLine())
        return false;
    if (!m_heads->isEditing())
        return true;
    try {
        m_heads->post();
    } catch (const SilentAbort &) {
        return false;
    }
    loadLines();
    return true;
}

void StockRegister::cancelRegistration()
{
    m_heads->cancel();
    // The proposal belonged to the cancelled registration. Loading the lines then shows those of
    // whichever registration is current now.
    m_proposed.clear();
    loadLines();
}

// Gives the key of the current registration, storing it first if it is in edit. Every failure
// returns an invalid QVariant, which is what storeLine tests for.
QVariant StockRegister::ensureStored(bool quiet)
{
    if (m_heads->isEmpty())
        return QVariant();
    if (quiet)
        m_refusal.clear();
    if (m_heads->isEditing()) {
        // Its own transaction: a line refused later never takes the registration with it.
        const QuietScope scope(m_quiet, quiet);
        try {
            m_heads->post();
        } catch (const SilentAbort &) {
            return QVariant();
        }
    }
    // Read after the post, because a new registration has no key before it is stored.
    const QVariant key = m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    if (key.isNull()) {
        if (quiet) {
            m_refusal = QStringLiteral("请先输入表单数据！");
            return QVariant();
        }
        ShowMessageForm(1, QStringLiteral("请先输入表单数据！"));
        if (m_number)
            m_number->setFocus();
        return QVariant();
    }
    return key;
}

void StockRegister::deleteRegistration()
{
    if (!m_mayChange || m_heads->isEmpty())
        return;
    // Nothing has been stored yet, so dropping the record is enough and no question is asked.
    if (m_heads->state() == DataSet::Insert) {
        cancelRegistration();
        return;
    }
    const QString name = m_kind == Kind::StockInOut ? m_heads->value(QStringLiteral("JieYongBuMen")).toString()
                                                    : m_heads->value(QStringLiteral("ProjectName")).toString();
    const QString text = (m_kind == Kind::StockInOut ? QStringLiteral("确定要删除使用部门为:") : QStringLiteral("确定要删除工程名称为:"))
                         + QStringLiteral(" \r") + name + QStringLiteral(" 的出入库记录吗?");
    if (!ConfirmBox(text))
        return;
    // Taken before the delete, so that the error path can find the registration again after
    // rereading.
    const QVariant key = m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    try {
        LoanLines::deleteRegistration(key);
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowMessageForm(1, QStringLiteral("删除出错!"));
        reread(key);
        return;
    }
    // A pending edit of the deleted registration is dropped before the list is read again; it has
    // no row left to go to.
    m_heads->cancel();
    reread();
}

void StockRegister::deleteLine()
{
    if (!m_mayChange || !m_lines->isOpen() || m_lines->isEmpty())
        return;
    if (m_lines->state() == DataSet::Insert) {
        m_lines->cancel();   // not stored yet
        updateEnabled();
        return;
    }
    if (!ConfirmBox(QStringLiteral("确定要删除当前出入库记录吗？")))
        return;
    // The line is deleted by its key, not by its position in the grid.
    const QVariant line = m_lines->value(QStringLiteral("ChuRuKuJiLuID"));
    try {
        Transaction t;
        Sql::execute(QStringLiteral("DELETE FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id"), {{QStringLiteral(":id"), line}});
        t.commit();
    } catch (const std::exception &e) {
        WriteDailyLog(QString::fromUtf8(e.what()));
        ShowMessageForm(1, QStringLiteral("删除出错！"));
    }
    // Reloaded after success and failure alike, so the grid shows what is stored.
    loadLines();
}

void StockRegister::reread(const QVariant &keepKey)
{
    QVariant key = keepKey;
    // Without a key from the caller the current registration is kept. One in edit gives none,
    // since it may be new and without a key.
    if (!key.isValid() && !m_heads->isEmpty() && !m_heads->isEditing())
        key = m_heads->value(QStringLiteral("ChuRuKuDengJiID"));
    if (m_heads->isEditing())
        m_heads->cancel();
    // Opening and locating both change the current registration. With the flag set they neither
    // post nor load lines, and the remembered number and the lines are brought up to date by hand
    // below.
    m_loading = true;
    m_heads->close();
    m_heads->open();
    // If the registration has been deleted meanwhile, nothing matches and the list stays on a
    // registration that still exists, or is empty.
    if (key.isValid() && !key.isNull())
        m_heads->locate(QStringLiteral("ChuRuKuDengJiID"), key);
    m_loading = false;
    m_rememberedNumber = m_heads->isEmpty() ? QString() : m_heads->value(QStringLiteral("DengJiNum")).toString();
    loadLines();
}

void StockRegister::exportLines()
{
    GridExport::Member m;
    m.title = m_kind == Kind::StockInOut ? QStringLiteral("仪器设备出入库登记表") : QStringLiteral("仪器设备借用归还登记表");
    GridExport::run(*m_lineGrid, m, CurrentZhangHao(), this);
}

void StockRegister::printRegistration()
{
    if (m_heads->isEmpty())
        return;
    // The lines are passed as the data set holds them, and the kind of register chooses the sheet.
    RegistrationPrint::preview(m_kind == Kind::StockInOut ? RegistrationPrint::Sheet::StockInOut : RegistrationPrint::Sheet::Borrow,
                               this, m_lines);
}

bool StockRegister::askSaveChanges()
{
    return askClose();
}
