/*
 * Runs the instrument register: a single window whose list, record page, detail tabs, picture and
 * boxes of latest values follow the current instrument. The opener reuses the window for the same
 * record key and replaces it for another. The frame is built from a description, into which the
 * window hangs its own actions as hooks. A save passes checkRecord and writeRecord, while hooks on
 * the record's data set guard the code and store the picture in the row's transaction. m_lastCode,
 * the code as last loaded or stored, tells these steps whether the code was changed. A refusal
 * already shown to the user ends as SilentAbort.
 */
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "common/Base_Frm.h"
#include "common/CategoryPane.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "core/Utf8.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/KeyNumbering.h"
#include "data/ListRecordLink.h"
#include "equipment/AttachedFiles.h"
#include "equipment/EquipmentBulkActions.h"
#include "equipment/EquipmentCascade.h"
#include "equipment/InstrumentCodes.h"
#include "equipment/InstrumentInput.h"
#include "equipment/InstrumentPicture.h"
#include "equipment/InstrumentRegisterDescription.h"
#include "widgets/DataGrid.h"
#include "widgets/FieldBinder.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/RecordPage.h"
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Utf8::S;

// A QPointer turns null when the window is destroyed, so the opener and the accessor see no
// dangling pointer.
QPointer<TForm_EquipmentCurtain> g_form;
// What the latest window was opened with. It outlives that window, so the opener compares it only
// while g_form is set.
TParaPack g_pack;

}

// ---------------------------------------------------------------------------------------------
// Opener

TForm_EquipmentCurtain *Form_EquipmentCurtain() { return g_form.data(); }
const TParaPack &EquipmentRegisterPack() { return g_pack; }

void OpenEquipmentRegister(TParaPack pack)
{
    if (g_form && g_pack.recordKey != pack.recordKey) {
        // Another instrument was asked for: this window goes, its changes saved when the user says so.
        if (!g_form->askSaveChanges()) {
            // A save the user asked for failed: the window stays, in front, with the input.
            TForm_EquipmentCurtain *open = g_form.data();
            ShowMDIChild<TForm_EquipmentCurtain>(open);
            return;
        }
        // The code below counts on g_form being null after this: only then is a new window made
        // for the new key.
        MdiChild::free(g_form.data());
    }
    TForm_EquipmentCurtain *w = g_form.data();
    // This function makes and fills a new window; g_pack is written nowhere else, so it describes
    // the window that was made last.
    ShowMDIChild<TForm_EquipmentCurtain>(w, [&pack]() {
        auto *f = new TForm_EquipmentCurtain;
        try {
            g_pack = pack;
            // While this is set, recordShown does nothing, so opening the list and locating the
            // row do not each reload the details. The single RefreshEquipmentDetails at the end
            // makes up for it.
            f->setInitialising(true);
            f->setImportRunning(false);
            // The pack's category counts only together with a record key; without one, -1 is
            // passed on.
            f->InitEquipmentRegister(pack.recordKey > 0 ? pack.categoryId : -1);
            if (pack.recordKey > 0)
                f->ADOD_EquipmentCurtain()->locate(QStringLiteral("BianHao"), pack.recordKey);
            // A page index outside the tabs is ignored: with five tabs, only 0 to 4 select one.
            if (pack.pageIndex >= 0 && pack.pageIndex < f->RzPC_List()->count())
                f->RzPC_List()->setCurrentIndex(pack.pageIndex);
            f->setInitialising(false);
            f->RefreshEquipmentDetails();
        } catch (...) {
            // The half-made window has not been handed over yet, so it must be deleted here before
            // the error goes on to the caller.
            delete f;
            throw;
        }
        return f;
    });
    g_form = w;
}

// ---------------------------------------------------------------------------------------------
// The window from its description

TForm_EquipmentCurtain::TForm_EquipmentCurtain(QWidget *parent) : RegisterFrame(parent)
{
    // Set before build(), so that the ready questions in the description find both actions
    // present.
    importWorkbook = [this] { ImportEquipmentFromExcel(this); };
    batchDelete = [this] { BatchDeleteEquipment(this); };
    // Creates the tabs, page and buttons that the lines below look up; none of them can run
    // earlier.
    build(describe());
    // 备注: the instrument's remarks in full; 设备图片: its picture. Made once their tabs are in
    // the window, so that they start in its font.
    QWidget *remarks = detailTabs()->widget(InstrumentDetailLists::PageBeiZhu);
    m_remarks = new QPlainTextEdit(remarks);
    m_remarks->setObjectName(QStringLiteral("DBRichEdit_BeiZhu"));
    remarks->layout()->addWidget(m_remarks);
    QWidget *picture = detailTabs()->widget(InstrumentDetailLists::PagePicture);
    m_picture = new InstrumentPicture(picture);
    picture->layout()->addWidget(m_picture);
    // The box keeps the name it had as a typed text box.
    page()->editor(QStringLiteral("JianDingRiQi"))->setObjectName(QStringLiteral("DBE_JianDingRiQi"));
    // Needs the finished tabs, so it comes after build(). The askDetails hook already refers to
    // it, but reads the member only when it is called.
    m_detailLists = new InstrumentDetailLists(this, detailTabs(), this);
    setUpDataSets();
    setUpOwnBoxes();
    setWindowState(windowState() | Qt::WindowMaximized);
}

TForm_EquipmentCurtain::~TForm_EquipmentCurtain()
{
    // Cleared here as well as in closed(), so the flag drops even if the window is destroyed
    // without being closed.
    YiQiTaiZhangOpen = false;
}

RegisterFrame::Description TForm_EquipmentCurtain::describe()
{
    // The hooks capture only the window and read its members when they are called, so they may
    // name things that do not exist yet at this point.
    InstrumentRegisterDescription::Hooks h;
    h.add = [this] { addRecord(); };
    h.remove = [this] { deleteRecord(); };
    h.importWorkbook = [this] { importWorkbook(); };
    h.importReady = [this] { return bool(importWorkbook); };
    h.batchDelete = [this] { batchDelete(); };
    // Something listed to delete.
    h.batchDeleteReady = [this] { return bool(batchDelete) && list()->isOpen() && !list()->isEmpty(); };
    h.showCategories = [this](const QList<int> &ids) { openListFor(ids); };
    h.orderTail = [this](const QString &field) { return InstrumentCodes::listTieBreak(field, list()->database()); };
    h.save = [this] { saveRecord(); };
    h.askDetails = [this] { return m_detailLists->askSave(); };
    return InstrumentRegisterDescription::describe(h);
}

void TForm_EquipmentCurtain::setUpDataSets()
{
    DataSet *rec = record();
    InstrumentRegisterDescription::describeFields(*list(), *rec);
    rec->onNewRecord = [this](DataSet &ds) {
        // The defaults take the category from the tree's current node, so addRecord has to select
        // one before it appends.
        InstrumentInput::setNewRecordDefaults(ds, NodeData(categoryPane()->currentNode()).Id, CurrentZhangHao());
    };
    // The code once more, in the writing transaction, so that two users cannot both store it.
    rec->beforeWrite = [this](DataSet &ds) {
        const QString code = ds.value(QStringLiteral("SheBeiBianHao")).toString();
        // A changed row that keeps its code skips this look-up; a new row goes through it whatever
        // its code.
        if (ds.state() == DataSet::Insert || !InstrumentCodes::same(code, m_lastCode))
            InstrumentCodes::guardInTransaction(code, ds.value(QStringLiteral("BianHao")), ds.database());
    };
    // The picture is written in the row's own transaction, after the row: a row the database
    // refuses leaves the picture change pending for the next save. A new row has no picture yet.
    rec->afterWrite = [this](DataSet &ds) {
        const int key = currentInstrumentKey();
        // Only a changed row of a known instrument stores its picture; an insert passes by here
        // without touching it.
        if (ds.state() == DataSet::Edit && key > 0)
            m_picture->store(key);
    };
    connect(rec, &DataSet::dataChanged, this, [rec](int, int field) { InstrumentInput::followCalibrationDate(*rec, field); });
    link()->addDerivedField(QStringLiteral("BeiZhuCut"), &InstrumentInput::remarksCut);
    link()->recordLoaded = [this] {
        // The loaded code is the yardstick for "changed" in checkRecord and beforeWrite; with no
        // record it is empty.
        m_lastCode = record()->isOpen() && !record()->isEmpty() ? record()->value(QStringLiteral("SheBeiBianHao")).toString() : QString();
    };
}

void TForm_EquipmentCurtain::setUpOwnBoxes()
{
    // An impossible calibration date is told in the register's own words, on the input page.
    binder()->setInvalidDateHandler(qobject_cast<NullableDateEdit *>(page()->editor(QStringLiteral("JianDingRiQi"))),
                                    [this](const QString &) {
                                        ShowMessageForm(1, S("无效日期,请重新输入！"));
                                        showField(QStringLiteral("JianDingRiQi"));
                                    });
    // This box is made by the window and not by the description, so it is bound to its field here.
    binder()->bind(m_remarks, QStringLiteral("BeiZhu"));
    connect(m_picture, &InstrumentPicture::changed, this, [this] {
        // The picture is no field of the record. Putting the row into edit mode gives the next
        // save a row to post, and only with that post does afterWrite store the picture.
        if (record()->isOpen() && !record()->isEmpty() && !record()->isEditing())
            record()->edit();
    });
    // Delete empties the borrower.
    qobject_cast<QComboBox *>(page()->editor(QStringLiteral("JieYongRen")))->lineEdit()->installEventFilter(this);
    connect(detailTabs(), &QTabWidget::currentChanged, this, &TForm_EquipmentCurtain::onDetailTabChanged);
    connect(page()->button(QStringLiteral("RzBt_Attachments")), &QPushButton::clicked, this, [this] {
        guard(this, [&] {
            if (!record()->isOpen() || record()->isEmpty())
                return;
            // Pending input is stored before the attachments open. A refusal in checkRecord
            // throws, and then the attachment list is not shown.
            if (mayEdit() && recordEditing())
                PostDetailsAndPicture();
            const int key = currentInstrumentKey();
            if (key > 0)
                ShowAttachmentList(key, 2, S("仪器设备图片、附件"), this);
        });
    });
    // Chooser buttons: the chooser, its lookup reopened, the chosen name written into the record.
    for (const auto &c : InstrumentRegisterDescription::choosers()) {
        // Copied out of the loop's element and captured by value, since the click comes long after
        // the loop has ended.
        const QString column = QLatin1String(c.column), lookup = QLatin1String(c.lookup);
        auto open = c.open;
        connect(page()->chooser(column), &QPushButton::clicked, this,
                [this, column, lookup, open] { guard(this, [&] { choose(lookup, column, open); }); });
    }
}

// ---------------------------------------------------------------------------------------------
// Opening, rights

void TForm_EquipmentCurtain::InitEquipmentRegister(int categoryId)
{
    start(categoryId);
    YiQiTaiZhangOpen = true;
    auto *strip = detailStrip();
    // The buttons are looked up by object name, so a name changed in the description has to be
    // changed here too.
    m_detailLists->build({strip, button(QStringLiteral("RzBt_DetailAdd")), button(QStringLiteral("RzBt_DetailEdit")),
                          button(QStringLiteral("RzBt_DetailDelete")), button(QStringLiteral("RzBt_DetailExport"))},
                         mayEdit());
}

QWidget *TForm_EquipmentCurtain::detailStrip() const
{
    // findChild gives null when no widget has this name, and the callers use the result untested,
    // so the strip must exist under exactly this name.
    return findChild<QWidget *>(QStringLiteral("Panel_DetailButtons"));
}

void TForm_EquipmentCurtain::rightsChanged()
{
    const bool on = mayEdit();
    // The calibration date needs privilege 203 on top of the right to edit the register.
    m_mayEditCalDate = on && HasPrivilege(203);
    const QStringList fixed = InstrumentQueries::fixedRecordColumns();
    // For a user who may edit but lacks 203, JianDingRiQi is locked, the fixed columns are locked
    // and the rest is open. Without the right to edit, every column is locked.
    for (const QString &name : InstrumentQueries::recordColumns())
        record()->setFieldReadOnly(name, name == QLatin1String("JianDingRiQi") ? !m_mayEditCalDate : !on || fixed.contains(name));
    // The instrument's key and its category stay locked in the list for everybody.
    for (const QString &name : InstrumentQueries::listColumns())
        list()->setFieldReadOnly(name, !on || name == QLatin1String("BianHao") || name == QLatin1String("CatalogID"));
    // These columns are filled by showLatest from the detail records and are not typed. They are
    // locked after the loop above, so a column named in both sets ends up locked.
    for (const QString &c : InstrumentQueries::latestColumns())
        list()->setFieldReadOnly(c, true);
    // Computed from the full remarks through the link, so input here would have no column to go
    // to.
    list()->setFieldReadOnly(QStringLiteral("BeiZhuCut"), true);
    const int tab = detailTabs()->currentIndex();
    // The strip is hidden on the picture and PageShiYong tabs. onDetailTabChanged applies the same
    // condition, so the two must be changed together.
    detailStrip()->setVisible(on && tab != InstrumentDetailLists::PagePicture && tab != InstrumentDetailLists::PageShiYong);
    m_picture->setMayEdit(on);
    m_detailLists->applyPrivileges(on);
}

// This and the functions down to renameCatalog only pass calls on; except for action(), they go to
// the category pane, which holds the tree and its rules.
QTreeWidget *TForm_EquipmentCurtain::RzTv_Catalog() const { return categoryPane()->tree(); }
TTreeUtils *TForm_EquipmentCurtain::treeUtils() const { return categoryPane()->treeUtils(); }
QAction *TForm_EquipmentCurtain::action(const QString &objectName) const { return findChild<QAction *>(objectName); }
void TForm_EquipmentCurtain::updateTreeMenu() { categoryPane()->updateMenu(); }
void TForm_EquipmentCurtain::addCatalog(bool asChild) { categoryPane()->addCategory(asChild); }
void TForm_EquipmentCurtain::deleteCatalog() { categoryPane()->deleteCategory(); }
void TForm_EquipmentCurtain::renameCatalog() { categoryPane()->renameCategory(); }

void TForm_EquipmentCurtain::openListFor(const QList<int> &ids)
{
    m_listedIds = ids;
    // Both statements are built from the same ids and set before open(), so the list and its
    // single-row query cover the same instruments.
    list()->setSql(InstrumentQueries::listSql(ids));
    list()->setRowSql(InstrumentQueries::listRowSql(ids));
    list()->open();
}

// ---------------------------------------------------------------------------------------------
// The record

int TForm_EquipmentCurtain::currentInstrumentKey() const
{
    // 0 stands for no current instrument; callers test for a key above 0 before they load or store
    // by it.
    const QVariant k = link()->currentKey();
    return k.isNull() ? 0 : k.toInt();
}

void TForm_EquipmentCurtain::checkRecord()
{
    DataSet *rec = record();
    // A new row stored by 增加 is not checked, nor is a row written by the import.
    if (!m_importRunning && rec->isOpen() && rec->state() == DataSet::Edit) {
        // refuse() throws, so after a refusal nothing below runs and the typed code stays as it is
        // for the user to correct.
        if (const auto refusal = InstrumentCodes::checkRecord(rec->value(QStringLiteral("SheBeiBianHao")).toString(),
                                                              rec->value(QStringLiteral("SheBeiMingCheng")).toString(), m_lastCode,
                                                              rec->value(QStringLiteral("BianHao")), rec->database()))
            refuse(*refusal);
    }
    // Codes are stored without surrounding blanks.
    const QVariant code = rec->value(QStringLiteral("SheBeiBianHao"));
    // This applies to new and imported rows as well. The comparison comes first so that a clean
    // code causes no write: " A-12 " becomes "A-12", while "A-12" is left untouched.
    if (!code.isNull() && InstrumentCodes::stored(code.toString()) != code.toString())
        rec->setValue(QStringLiteral("SheBeiBianHao"), InstrumentCodes::stored(code.toString()));
}

void TForm_EquipmentCurtain::writeRecord(DataSet &rec)
{
    try {
        rec.post();   // the picture goes with the row (afterWrite)
    } catch (const InstrumentCodes::CodeTaken &) {
        refuse(InstrumentCodes::takenRefusal());   // another user stored the code since the check
    } catch (const DbError &e) {
        // A clash can also be reported by the database after the guard has passed. The user gets
        // the same words and the same field either way; any other error goes on unchanged.
        if (InstrumentCodes::isClash(e))
            refuse(InstrumentCodes::takenRefusal());
        throw;
    }
}

// Never returns: the message is shown, the field brought up, and the SilentAbort ends the running
// save without a second message. Code after a call to it is reached only when there was no
// refusal.
void TForm_EquipmentCurtain::refuse(const InstrumentCodes::Refusal &refusal)
{
    ShowMessageForm(1, refusal.text);
    showField(refusal.field);
    throw SilentAbort();
}

void TForm_EquipmentCurtain::recordShown()
{
    if (!m_initialising)
        RefreshEquipmentDetails();
}

void TForm_EquipmentCurtain::recordStored()
{
    // The stored code becomes the new yardstick. After a change from A to B has been saved, a
    // later edit that keeps B must not count as a change of code.
    m_lastCode = record()->value(QStringLiteral("SheBeiBianHao")).toString();
}

void TForm_EquipmentCurtain::postDetails()
{
    // Without the right to edit, nothing typed in the detail lists is posted.
    if (mayEdit())
        m_detailLists->postAll();
}

void TForm_EquipmentCurtain::PostDetailsAndPicture()
{
    saveRecord();   // the picture goes with the row (afterWrite)
}

void TForm_EquipmentCurtain::choose(const QString &lookup, const QString &column, QString (*chooser)(QWidget *))
{
    if (!mayEdit() || !record()->isOpen() || record()->isEmpty())
        return;
    const QString name = chooser(this);
    // Read again even if nothing was chosen, since the chooser may have changed its entries, and
    // before the name is written, so that the lookup already knows it.
    reloadLookup(lookup);
    if (name.isEmpty())
        return;
    // A record that is only being viewed has to enter edit mode before it takes the value; one
    // already being edited keeps its other input.
    if (!record()->isEditing())
        record()->edit();
    record()->setValue(column, name);
    if (QWidget *w = page()->editor(column))
        w->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Details and the read-only boxes

void TForm_EquipmentCurtain::RefreshEquipmentDetails()
{
    const int key = currentInstrumentKey();
    m_detailLists->refresh(key);
    showLatest(key);
    // The picture of the previous instrument, with any unsaved change to it, is dropped first. The
    // new one is loaded only if its tab is showing; otherwise onDetailTabChanged loads it when the
    // tab is opened.
    m_picture->reset();
    if (detailTabs()->currentIndex() == InstrumentDetailLists::PagePicture && key > 0)
        m_picture->load(key);
}

void TForm_EquipmentCurtain::showLatest(int key)
{
    const auto &boxes = page()->shown();
    // Every box is emptied first, so one without a new value cannot go on showing the previous
    // instrument's.
    for (QLineEdit *e : boxes)
        e->clear();
    if (key <= 0)
        return;
    // An empty cycle becomes -1 so that it stays distinct from a stored 0: null gives -1, 12 gives
    // 12.
    auto cycle = [this](const char *column) {
        const QVariant v = record()->value(QLatin1String(column));
        return v.isNull() ? -1 : v.toInt();
    };
    // The cycles are read from the record as it stands in the window, not from the database.
    const InstrumentQueries::LatestBoxes latest =
        InstrumentQueries::latestBoxes(key, {cycle("JianDingZhouQi"), cycle("BaoYangZhouQi"), cycle("HeChaZhouQi")});
    // A text whose name has no box on the page is skipped.
    for (auto it = latest.texts.cbegin(); it != latest.texts.cend(); ++it)
        if (QLineEdit *e = boxes.value(it.key()))
            e->setText(it.value());
    // Records added since the list was read show in its row too.
    link()->setListValues(key, latest.listValues);
}

void TForm_EquipmentCurtain::onDetailTabChanged(int index)
{
    guard(this, [&] {
        detailStrip()->setVisible(mayEdit() && index != InstrumentDetailLists::PagePicture && index != InstrumentDetailLists::PageShiYong);
        const int key = currentInstrumentKey();
        m_detailLists->refresh(key);
        // A picture that was changed but not yet stored must not be replaced by the stored one, so
        // it is loaded only when unchanged.
        if (index == InstrumentDetailLists::PagePicture && key > 0 && !m_picture->isChanged())
            m_picture->load(key);
        // Changing the tab also saves the pending input.
        PostDetailsAndPicture();
    });
}

// ---------------------------------------------------------------------------------------------
// Strip actions

void TForm_EquipmentCurtain::addRecord()
{
    if (!mayEdit())
        return;
    // Saves the current record before the record set moves to the new row; if checkRecord refuses
    // it, nothing is appended.
    PostDetailsAndPicture();
    // On the root the row goes to the first category.
    if (!categoryPane()->selectCategoryForNewRecord())
        return;
    DataSet *rec = record();
    // append() needs an open set, and with no instrument loaded there may be none. The key -1
    // opens it without asking for an existing instrument.
    if (!rec->isOpen())
        rec->requery({{QStringLiteral(":BianHao"), -1}});
    rec->append();
    try {
        // Stored at once with its defaults; numbered inside the inserting transaction.
        KeyNumbering::insertWithNumber(QStringLiteral("D_YiQiSheBei"), [] { return KeyNumbering::nextInstrumentId(); }, [rec](int id) {
            // The number arrives only inside the inserting transaction, so it is set right before
            // the post. post() is called directly and so passes by checkRecord, but the
            // beforeWrite guard still runs for the insert.
            rec->setValue(QStringLiteral("BianHao"), id);
            rec->post();
        });
    } catch (...) {
        // The unsaved row is dropped and the list's current record loaded again, so the page does
        // not stay on a row that was never stored. The error then goes on.
        rec->cancel();
        link()->loadRecord();
        throw;
    }
    // The new row has to be in the list before the record is loaded through the link, and the
    // details come after both because they go by the link's key.
    link()->appendFromRecord();
    link()->loadRecord();
    RefreshEquipmentDetails();
    showField(QStringLiteral("SheBeiBianHao"));
}

void TForm_EquipmentCurtain::cancelRecord()
{
    if (!mayEdit())
        return;
    link()->cancel();
    // The picture is not part of the record's fields; the refresh resets it, and with it a picture
    // change not yet stored.
    RefreshEquipmentDetails();
}

void TForm_EquipmentCurtain::deleteRecord()
{
    DataSet *l = list();
    // A negative row number means that no row is current, even though the list has rows.
    if (!mayEdit() || !l->isOpen() || l->isEmpty() || l->recNo() < 0)
        return;
    const QString code = l->value(QStringLiteral("SheBeiBianHao")).toString();
    if (!ConfirmBox(S("确定要删除统一编号为: ") + QChar(13) + code + S(" 的记录吗?")))
        return;
    // The key is taken before the delete and before anything moves the list.
    const int key = l->value(QStringLiteral("BianHao")).toInt();
    try {
        EquipmentCascade::deleteInstrument(key);
    } catch (const std::exception &e) {
        // The technical text goes to the log; the user sees only the short message.
        WriteDailyLogQuietly(QString::fromUtf8(e.what()));
        // Nothing was deleted: the input typed into the row stays.
        ShowMessageForm(1, S("删除出错!"));
        throw SilentAbort();
    }
    // The row is gone: what was typed into it and into its detail lists goes with it instead of
    // being posted on the move (a detail row would be stored for the deleted key).
    for (int i = InstrumentDetailLists::ListCount - 1; i >= 0; --i) {
        DataSet *ds = m_detailLists->dataSet(InstrumentDetailLists::List(i));
        // Lists without a data set, with a closed one or without pending input need nothing.
        if (ds && ds->isOpen() && ds->isEditing())
            ds->cancel();
    }
    link()->forgetCurrent();
}

bool TForm_EquipmentCurtain::eventFilter(QObject *watched, QEvent *event)
{
    auto *borrower = qobject_cast<QComboBox *>(page()->editor(QStringLiteral("JieYongRen")));
    // The filter sits on the combo box's inner line edit, so that is what the watched object is
    // compared with.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && borrower
        && watched == borrower->lineEdit()) {
        DataSet *rec = record();
        // Read-only covers the user's rights as rightsChanged set them; without the right the name
        // stays.
        if (rec->isOpen() && !rec->isEmpty() && !rec->field(QStringLiteral("JieYongRen")).readOnly) {
            // An exception must not pass through Qt's event handling, so the change runs inside
            // guard.
            guard(this, [&] {
                rec->setValue(QStringLiteral("JieYongRen"), QVariant());
                // Shows the emptied field in the box again.
                binder()->refresh();
            });
        }
        // The key is consumed even when the field is locked; otherwise the line edit would go on
        // to delete a single character itself.
        return true;
    }
    return RegisterFrame::eventFilter(watched, event);
}

void TForm_EquipmentCurtain::closed()
{
    YiQiTaiZhangOpen = false;
}
