#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataGrid;
class DataSet;
class DetailGrids;
class DetailListSet;
class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class DetailListHost;

// The detail records of the current instrument in the register's tabs RzPC_List: the lists are
// descriptions served by a DetailListSet and shown by DetailGrids (the accessory calibrations
// follow the current accessory); what is the instrument's own stays here: the calibration date
// order, whole-day dates, the files marks of the calibrations, the double clicks of the
// calibration grid, the repair requests a repair ends, the accessory tab's split and the exports.
// The register owns it and calls it from its detail hooks; the strip below the record (新增,
// 修改, 删除, 导出) works on the shown tab. Of the register it knows only its DetailListHost side.
//
// objectNames: datasets DSet_<name>, grids DBG_<name>, menus PopupMenu_<name> with the items
// N_Export_<name>, N_Add_<name>, N_Delete_<name>, where <name> is JianDingJiLv, JieYongJiLv,
// WeiXiuJiLv, BaoYangJiLu, HeChaJiLu, SuiJiZiLiao, FuJian, F_JianDingJiLv, TingYongJiLv,
// BaoFeiJiLv, GuiHuanJiLv; the accessory tab's splitter Splitter_FuJian.
class InstrumentDetailLists : public QObject {
    Q_OBJECT
public:
    // The lists; the accessory calibrations are the lower grid of the accessory tab.
    enum List {
        JianDing, JieYong, WeiXiu, BaoYang, HeCha, SuiJiZiLiao, FuJian, FuJianJianDing, TingYong, BaoFei, GuiHuan,
        ListCount
    };

    // Indexes of the detail tabs.
    enum Page {
        PageJianDing, PageShiYong, PageWeiXiu, PageBaoYang, PageHeCha, PageSuiJiZiLiao, PageFuJian,
        PageTingYong, PageBaoFei, PageGuiHuan, PageBeiZhu, PagePicture, PageCount
    };

    // The strip below the record; its buttons work on the shown tab.
    struct Strip {
        QWidget *panel = nullptr;
        QPushButton *add = nullptr, *edit = nullptr, *remove = nullptr, *exportList = nullptr;
    };

    // The lists fill the pages of `tabs` (one page per Page, made by the host).
    InstrumentDetailLists(DetailListHost *host, QTabWidget *tabs, QObject *parent);
    ~InstrumentDetailLists() override;

    // Fills the tab pages and wires the detail strip.
    void build(const Strip &strip, bool mayEdit);
    // Reopens the lists for the instrument. For the instrument already shown only the shown tab's
    // lists are read again; a list with unsaved input for that instrument is left as it is.
    void refresh(int instrumentKey);
    // Posts every list in edit or insert state, in the register's order; the first refusal stops.
    void postAll();
    // The close questions of the lists with unsaved input; OK posts, Cancel drops the input.
    // False when a save the user asked for failed: that list keeps its input and the rest are
    // not asked.
    bool askSave();
    // Without privilege 202 every grid is read only and no row can be added or deleted.
    void applyPrivileges(bool mayEdit);

    DataSet *dataSet(List list) const;
    DataGrid *grid(List list) const;
    QMenu *menu(List list) const;
    // The list of the shown tab (the accessories on 主要附件); -1 on 备注 and 设备图片.
    int shownList() const;
    // The instrument the lists were opened for.
    int instrumentKey() const;

    // The actions of the menus and the strip.
    void addRow(List list);
    void editRow(List list);
    void deleteRow(List list);
    void exportList(List list);
    // A double click in the calibration grid on the column of this field: the calibration-body
    // chooser on JianDingDanWei, the record's attached files on CalFuJian.
    void calibrationDoubleClick(const QString &field);
    // The calibration grid's 附件 column: "双击打开(有)" when the record has files, else "双击打开(无)".
    QString attachmentText(const QVariant &calibrationKey) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadFileMarks();
    void checkCalibration(DataSet &ds);
    void refuseCalibration(const QString &text);
    QWidget *pageOf(List list) const;

    DetailListHost *m_host;
    QWidget *m_window;
    QTabWidget *m_tabs;
    QWidget *m_strip = nullptr;
    DetailListSet *m_set = nullptr;
    DetailGrids *m_grids = nullptr;
    QSplitter *m_accessorySplit = nullptr;
    QPointer<QWidget> m_accessoryPage;
    QSet<int> m_withFiles;   // calibration keys of the instrument that have files
    bool m_mayEdit = false;
};
