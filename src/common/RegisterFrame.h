#pragma once
#include "common/CategoryPane.h"
#include "common/DetailListHost.h"
#include "common/DictionaryNotifier.h"
#include "widgets/DataGrid.h"
#include "widgets/LookupBoxes.h"
#include "widgets/RecordPage.h"
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DataSet;
class DetailListSet;
class FieldBinder;
class ListRecordLink;
class QPushButton;
class QSplitter;
class QTabWidget;

// A register as one object made from one description: a strip of buttons, an optional category
// pane, an optional record page over the current row, the list, detail tabs under the current row
// and the close questions. The window derives from the frame, fills a Description, calls build(),
// sets up what is truly its own (field types, its own boxes, its checks and derived fields in the
// hooks below) and calls start(). The description's shape:
//
//   Description d;
//   d.className = "TForm_StandardGoodsCurtain";  d.caption = "工具台帐";
//   d.strip = {{"RzBt_Add", "增   加", Action::Add, {}, LoginEdit, Lacking::Ignore},      // the frame's action
//              {"RzBt_Delete", "删   除", Action::Own, [this] { deleteRecord(); }, LoginEdit, Lacking::Ignore},
//              {"RzBt_Query", "查  询", Action::Own, opens("TBiaoZhunWuZhi_Query_Form")},
//              {"RzBt_First", "首记录", Action::First}, ..., {"RzBt_Exit", "退   出", Action::Exit}};
//   d.tree = Tree{setup, {202, 202, 202, 202} /* add, add below, delete, rename */, true, showIds};
//   d.page = {" 输入数据 ", {RecordPage groups...}, {"Edit_Locate", "RzBt_Locate", "WuZhiBianHao"}};
//   d.list = {" 工具列表 ", {{"WuZhiBianHao", "设备编码", 0, {"WuZhiBianHao"}},
//             {"BiaoZhunName", "标准名称", 500, {}, [](const DataSet &ds, int row) { /* HasFiles: blue */ }}}};
//   d.link = {{"ADOD_BiaoZhunWuZhi", select, "WuZhiBianHao", "D_BiaoZhunWuZhi", "BianHao", true}, {}, "BianHao"};
//   d.lookups = {{"ADOD_WuZhiZhuangTai", "ZhuangTai", "SELECT BianHao, WuZhiZhuangTai FROM ...", "Lookup_ZT"}};
//   d.details = {{" 检定记录 ", calibrationGrid}, {" 备注 ", nullptr, {remarks groups}, "Panel_BeiZhu"}};
//   d.detailLists = toolDetailSets;   // a DetailListSet: it follows the record, its save questions follow
//   d.close = {{nullptr, "数据还没保存，是/否保存？"}, {otherSet, "…数据已更改，是/否保存？", Box::YesNo}};
//   d.focus = {"WuZhiBianHao"};
//
// A register whose record is a buffer written only on its own 保存 (repair requests): the record
// set writes nothing, writeRecord() stores it, its close question has three answers and is asked
// before the list leaves the record too (CloseQuestion::onLeave), the list stands below the
// record page (List::below) and the list is read again under the record's input (reread()).
//
// What the frame does once for every register: the strip's rights and enabling, 首条 / 上条 / 下条 /
// 末条 with their messages, save / cancel / exit, the locate box, the list's titles, widths,
// footers, colours and sort markers, the link between list and record (ListRecordLink), the
// editors of the record page bound to their columns, the lookup lists (read again when a
// dictionary editor says so and when the window comes back to the front), the DetailListHost side
// of the detail lists, the close questions (a grid cell being typed into gives its text first),
// the splitter above the detail tabs kept where the user left it, the focus box, and the rights
// read again at a re-login.
class RegisterFrame : public QWidget, public DetailListHost {
    Q_OBJECT
public:
    // A right: Everyone; a privilege id (HasPrivilege); LoginEdit, the login's AllowEdit.
    static constexpr int Everyone = 0;
    static constexpr int LoginEdit = -1;
    static bool holds(int right);

    // What a strip button or a list menu item does. The frame's: First .. Last move in the list
    // (with the navigation's messages), Save stores the detail lists and the record, Cancel drops
    // the record's input, Exit closes the window, Add stores, then starts a new record of the one
    // record set and puts the focus into the focus box. Own: the row's run.
    enum class Action { Own, Add, Save, Cancel, Exit, First, Prior, Next, Last };
    // A user without the row's right finds the button off, or finds it doing nothing.
    enum class Lacking { Disable, Ignore };
    struct StripRow {
        const char *objectName{};
        const char *text{};
        Action action = Action::Own;
        std::function<void()> run{};   // Own
        int right = Everyone;
        Lacking lacking = Lacking::Disable;
        std::function<bool()> enabledWhen{};   // besides the right; asked whenever the record moves or changes
        QString hint{};                        // tool tip
        bool takesCells = true;                // a grid cell being typed into gives its text first
    };
    // Opens another window by its opener's name (WindowOpeners), for an Own row.
    static std::function<void()> opens(const QString &target);

    struct Tree {
        CategoryPane::Setup setup{};
        struct ItemRights {
            int add = Everyone, addChild = Everyone, remove = Everyone, rename = Everyone;
        } rights;
        bool deleteOnlyEmpty = true;   // a category goes only while the list shows nothing
        // Lists the records filed under these categories (the selected node's id and those below).
        std::function<void(const QList<int> &ids)> show{};
        QString lookup{};   // the lookup list read again when categories change
        int width = 200;
    };

    struct Locate {
        QString box{}, button{};   // a Locate cell of the record page
        QString field{};           // the list's column the typed text must equal
    };
    struct Page {
        QString caption{};                     // the record page's tab, " 输入数据 "
        QVector<RecordPage::Group> groups{};   // none: a register without a record page
        Locate locate{};
        QStringList money{};   // boxes shown as "#,#00.00", typed as plain numbers
        QStringList whole{};           // boxes of whole numbers (cycles in months), refused in words otherwise
        QStringList clearOnDelete{};   // drop-downs whose column the Delete key empties
        std::function<QWidget *(const RecordPage::Cell &, QWidget *)> custom{};   // Custom cells
        // A record page the window lays out itself (its groups built with the frame's builder,
        // its own widgets between them); the frame binds the builder's editors as usual.
        std::function<QWidget *(RecordPage::Builder &, QWidget *parent)> layout{};
        bool present() const { return !groups.isEmpty() || layout; }
    };

    struct Column {
        const char *field{};
        const char *title{};
        int width = 0;                       // 0: the grid's own
        QStringList sortKeys{};              // a sort marker on the title: one column, or a pair that both follow it
        DataSetModel::ColourRule colour{};   // the text colour of its cells, from the row's own values
        bool editable = true;                // in an editable list
        DataGrid::FooterKind footer = DataGrid::FooterKind::None;
        QString footerText{};                // FooterKind::Text
        DataGrid::FooterFormat footerFormat{};
        Qt::Alignment footerAlignment = {};  // {}: the grid's own
        bool footerBold = false;
    };
    struct List {
        QString caption{};   // the list's tab (a register with a record page)
        QVector<Column> columns{};
        QStringList sortable{};                   // columns without sort keys that sort by themselves
        bool editable = false;                  // cells may be typed into (with the edit right)
        bool yesNoText = false;                 // yes/no cells as 是/否 rather than check boxes
        DataSetModel::ColourRule rowColour{};   // for the cells without a rule of their own
        QColor footerColour{};                  // the footer strip's background; invalid: the grid's
        QVector<StripRow> menu{};               // the list's context menu PopupMenu_List
        std::function<void()> doubleClick{};
        // The list as the first of the detail tabs (RzPC_List), below the record page and in sight
        // with it, rather than the second page beside it.
        bool below = false;
        // The order and marker of a list without a marker (and after a category is chosen).
        QString defaultSort{};
        // Appended to every order the list is read in (the sorted field given), so that equal
        // values keep one order on both back ends.
        std::function<QString(const QString &field)> orderTail{};
    };

    struct DataSetSpec {
        QString objectName{};
        QString sql{};   // without ORDER BY
        QString order{};
        QString updateTable{}, updateKey{};   // none: the set writes nothing
        bool keyByDatabase = true;
    };
    struct Link {
        DataSetSpec list{};
        DataSetSpec record{};     // no SELECT: the list is the record
        QString key{};            // the record's SELECT takes it as ":" + key
        QStringList shared{};     // fields of both: grid edits go through the record
        QStringList readOnly{};   // the record's columns nobody types into (computed ones)
    };

    // A lookup list by the name the dictionary editors and choosers reload it by: the box of its
    // column on the record page, filled from its SELECT (stored value, text; one column: both), a
    // reader, or a tree; a list column (a lookup field of the list) showing its names.
    struct Lookup {
        QString name{};
        QString column{};   // empty: no box
        QString sql{};
        QString listField{};   // empty: the list shows none
        std::function<LookupBoxes::Rows()> read{};
        std::function<QVector<TreeLookupCombo::Node>()> tree{};
    };

    // A detail tab: a widget of the window's, or a page of the record's boxes (groups).
    struct Tab {
        QString caption{};
        QWidget *widget = nullptr;
        QVector<RecordPage::Group> page{};
        QString pageName{};
    };
    // Where the detail tabs stand: below the record page (in its tab), or below the pages (or the
    // list of a register without a record page), beside both.
    enum class DetailsUnder { RecordPage, Pages };

    // The question box: the message form (OK / Cancel), a question (Yes / No, Yes the default), a
    // warning (OK / Cancel, Cancel the default), a question with a way back (Yes / No / Cancel, No
    // the default; Cancel keeps the window and the input).
    enum class Box { Confirm, YesNo, OkCancel, YesNoCancel };
    // What the answer Cancel (No) does: drops the input now, or leaves it (it goes with the window).
    enum class OnCancel { Drop, Keep };
    struct CloseQuestion {
        DataSet *set = nullptr;   // none: the register's record (its list row or record page)
        QString text{};
        Box box = Box::Confirm;
        OnCancel onCancel = OnCancel::Drop;
        std::function<void()> save{};   // OK: stores it (default: posts it, the record through its checks); throws to stay open
        bool whileEditing = false;      // asked while the set is being edited, changed values or not
        int right = Everyone;           // asked only of a user with this right
        std::function<bool()> ask{};    // asks its own questions in place of the above; false keeps the window
        // Asked too before the list leaves the record (a move, a click on another row, a re-sort):
        // Cancel, or a save that failed, keeps the list where it is.
        bool onLeave = false;
    };

    struct Navigation {
        QString atStart = QStringLiteral("已经是首记录!");
        QString atEnd = QStringLiteral("已经是最后一条记录!");
        int formKind = 1;         // the message form's kind
        bool warningBox = false;  // a warning box in place of the message form
        bool saveFirst = false;   // the record and its lists are stored before every move
        // Asked before every move, boundary or not; false: nothing moves and nothing is said.
        std::function<bool()> before{};
    };

    struct Focus {
        QString field{};             // the box 增加 puts the focus into
        QStringList highlighted{};   // boxes drawn in the colour while they have the focus
        QColor colour = QColor(255, 255, 0);
    };

    struct Description {
        QString className{}, caption{};
        QSize minimumSize{};
        int fontPixels = 13;
        QVector<StripRow> strip{};
        std::optional<Tree> tree{};
        Page page{};
        List list{};
        Link link{};
        QVector<Lookup> lookups{};
        std::optional<DictionaryNotifier::Register> dictionaries{};   // whose dictionary editors reload the lookups
        int editRight = Everyone;                                     // without it the record page and the list are read only
        QVector<Tab> details{};
        // The detail lists as descriptions: they follow the record, are stored before it and
        // before the list moves, and their save questions follow the description's own.
        DetailListSet *detailLists = nullptr;
        DetailsUnder detailsUnder = DetailsUnder::RecordPage;
        QVector<StripRow> detailStrip{};   // buttons above the detail tabs (DetailsUnder::Pages)
        // The detail tabs' height for the shown page and the window's height, until the user drags
        // the splitter; none: the splitter's own.
        std::function<int(int page, int windowHeight)> detailHeight{};
        QVector<CloseQuestion> close{};
        Navigation navigation{};
        Focus focus{};
    };

    explicit RegisterFrame(QWidget *parent = nullptr);
    ~RegisterFrame() override;

    const Description &description() const { return m_d; }

    DataSet *list() const { return m_list; }
    // The record's set: the list itself for a register of one record set.
    DataSet *record() const { return m_rec; }
    ListRecordLink *link() const { return m_link; }
    FieldBinder *binder() const { return m_binder; }
    RecordPage::Builder *page() const { return m_page.get(); }
    CategoryPane *categoryPane() const { return m_pane; }
    DataGrid *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }
    QTabWidget *detailTabs() const { return m_details; }
    QPushButton *button(const QString &objectName) const;
    bool mayEdit() const { return m_mayEdit; }

    // The frame's actions, for the window's own ones to use.
    void saveRecord();          // the detail lists, then the record (with the edit right)
    void storeRecord();         // the record alone (through its checks)
    void move(Action action);   // First .. Last
    void locate();
    bool locateRecord(const QVariant &key);
    // Reads the list again (its SELECT and values as now set) at the row of the same key, or of
    // this one when given; with keepRecord the record stays as it is, input and all, instead of
    // being read again for the row.
    void reread(const QVariant &key = QVariant(), bool keepRecord = false);
    // The questions asked before the list leaves the record (CloseQuestion::onLeave); false when
    // the user stayed, or a save he asked for failed.
    bool askBeforeLeaving();
    void reloadAllLookups();
    // The close questions; false when a save the user asked for failed (the window stays).
    bool askClose();
    // Reads the rights again and opens or closes what they govern (also at every re-login).
    void applyRights();
    void updateStrip();
    // A grid cell of the window still being typed into gives its text to its row; false when it
    // refused it. Runs before every strip action but Cancel and before the close questions.
    bool commitOpenCells();

    // DetailListHost
    QWidget *hostWidget() override { return this; }
    int currentKey() const override;
    bool recordEditing() const override;
    void postRecord() override { saveRecord(); }
    void showField(const QString &column) override;
    QString fieldText(const QString &column) const override;
    void reloadLookup(const QString &name) override;

protected:
    // Builds the window from the description: the datasets (not opened), the widgets, the wiring.
    void build(Description description);
    // Opens the register: the lookups, then the tree (selecting categoryId when it is not
    // negative) or the list.
    void start(int categoryId = -1);

    // The window's own, all optional.
    virtual void checkRecord() {}                          // before the record is written; throws SilentAbort to refuse
    virtual void writeRecord(DataSet &record);   // writes the checked record (default: post)
    virtual void recordShown() {}                          // the list moved, the record followed
    virtual void recordStored() {}                         // the record was written
    virtual void loadDetails(const QVariant &key);         // the detail lists follow the record (null: none)
    virtual void postDetails();                            // the detail lists store their input (throw to stay)
    virtual void rightsChanged() {}
    virtual void lookupsReloaded() {}
    virtual void closed() {}                               // the close questions passed; the window goes

    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeDataSets();
    void buildLayout();
    QWidget *buildRecordPage(QWidget *parent);
    void buildList();
    void bindEditors();
    void setUpLookups();
    void wire();
    void connectRow(QObject *sender, const StripRow &row);
    void runRow(const StripRow &row);
    void addRecord();
    void cancelRecord();
    void showCategory();
    void sortChanged(const QString &field, DataGrid::SortMarker marker);
    bool applyOrder(const QString &field, bool ascending);
    bool pending(const CloseQuestion &q) const;
    enum class Answer { Stored, Dropped, Stay };
    Answer ask(const CloseQuestion &q);
    void leaveRecord();   // askBeforeLeaving, throwing SilentAbort when the list must stay
    bool has(int right) const;
    int detailPage() const;
    void layoutDetails();

    Description m_d;
    DataSet *m_list = nullptr;
    DataSet *m_rec = nullptr;
    ListRecordLink *m_link = nullptr;
    FieldBinder *m_binder = nullptr;
    std::unique_ptr<RecordPage::Builder> m_page;
    LookupBoxes m_lookups;
    CategoryPane *m_pane = nullptr;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    QTabWidget *m_details = nullptr;
    QSplitter *m_detailSplit = nullptr;
    QHash<QString, QPushButton *> m_buttons;
    QList<QPair<QObject *, StripRow>> m_gated;       // buttons and menu items with rules
    QList<int> m_ids;                                // the categories listed
    QPair<QString, DataGrid::SortMarker> m_marker;   // the marker the list was read with
    mutable QHash<int, bool> m_rights;               // privileges as last read
    bool m_mayEdit = false;
    bool m_started = false;
    bool m_shownOnce = false;
    bool m_closing = false;
};
