#pragma once
#include "common/FilesPage.h"
#include "common/ParaPack.h"
#include "common/PicturePage.h"
#include "common/RegisterFrame.h"
#include "common/StandardHistory.h"
#include "common/Sys_Functions.h"
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <optional>

class DataGrid;
class DataSet;
class QPushButton;

// A register of records filed in a catalogue tree with a history, attached files and a picture:
// the standards register, and the certificates register as a second description of the same
// parts. Tree + list + three detail tabs (files, history, picture) without a record page, on the
// register frame. Entry and editing go through modal dialogs (CatalogRecordDialog) opened by the
// window; the list is reread and the saved record located afterwards. What differs between the
// two registers is the Spec: tables, texts, list columns and order, rights (0: everyone).
//
// The window's own controls: the history grid DBG_<history> with its panel Panel_History and
// button RzBt_DeleteHistory; the picture page with the buttons RzBt_ZoomPicture,
// RzBt_ImportPicture, RzBt_PrintPicture, RzBt_CopyPicture, RzBt_PastePicture,
// RzBt_DeletePicture; the files page (FilesPage) of the current record.
class CatalogRegister : public RegisterFrame {
    Q_OBJECT
public:
    // The opener of a catalogue register of class T, one window at a time: asked again for the key
    // it shows, the window only comes to the front; asked for another key, the open window goes
    // through its own closing path first (its save question, the write-back and release of its
    // files; Cancel or a failed save keeps it open, in front, and nothing new opens) and only then
    // is a new one made. `opening` opens and positions a new window for the pack.
    template <class T>
    static void showFor(QPointer<T> &form, TParaPack &shown, const TParaPack &pack,
                        const std::function<void(T *, const TParaPack &)> &opening)
    {
        if (form && shown.recordKey != pack.recordKey) {
            T *open = form.data();
            auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget());
            const bool closed = sub ? sub->close() : open->close();
            if (!closed) {
                ShowMDIChild<T>(open);
                return;
            }
            MdiChild::free(open);   // closed: freed now, so the new window is the only one
        }
        T *w = form.data();
        ShowMDIChild<T>(w, [&] {
            auto *f = new T;
            try {
                shown = pack;
                opening(f, pack);
            } catch (...) {
                delete f;
                throw;
            }
            return f;
        });
        form = w;
    }

    struct Rights {
        int add = Everyone, edit = Everyone, remove = Everyone, view = Everyone;
    };
    struct HistoryColumn {
        const char *field, *title;
        int width;
    };
    struct Spec {
        QString className, caption;
        StandardHistory::Tables tables;
        QString listName, historyName;     // DSet_BiaoZhunInfo, DSet_BiaoZhun_JiLu
        QString historyGrid;               // DBG_BiaoZhun_JiLu
        QString numberColumn, nameColumn;  // BiaoZhunBianHao, BiaoZhunName
        QString stateColumn;               // a state holding "作废" shows the name red; empty: none
        CategoryPane::Setup tree;
        Rights rights;
        QVector<Column> columns;
        QStringList sortable;              // columns sorting by themselves
        bool colours = true;               // the name blue with files, red when withdrawn
        std::function<QString(const QList<int> &)> listSql, listRowSql;
        QString listOrder;                 // with no sort marker
        QStringList computed;              // the list's columns that are not stored
        QString historySql;                // :<recordKey>, without ORDER BY
        QVector<HistoryColumn> historyColumns;
        QString filesTab, historyTab, pictureTab;
        // The files tab's page (mayAdd is the window's: the record is not being edited or
        // inserted); unset: the plain page over tables.files by the rights above.
        std::optional<FilesPageSpec> filesPage;
        QString emptyNameText;             // the list's post with an empty name
        QString deleteQuestion;            // before " \n" + number + " 的记录吗?"
        QString historyDeleteQuestion;
        // The dialogs: the key of the last record saved, 0 for none.
        std::function<int(int categoryId, QWidget *parent)> addDialog;
        std::function<int(int key, const StandardHistory::Values &shown, QWidget *parent)> modifyDialog;   // shown: the list's row
        QVector<StripRow> stripTail;       // the register's own buttons (导入, 导出附件)
        // A read-only list without title buttons, sort markers, colours, double-click or popup,
        // and no rows typed into it.
        bool plainList = false;
        QString requiredColumn;            // the list's post refuses it empty (emptyNameText); empty: the name
        // The history tab first (history, files, picture), its 删除 at the right beside the tabs,
        // hidden while the files are in front.
        bool historyFirst = false;
        bool zoom = false;                 // 放大 shows the picture viewer (double-click on the picture too)
        bool locateAfterAdd = true;        // after 增加 the last record saved is current
        // A category holding records is not deleted (checked again inside the delete; this
        // warning when one was filed meanwhile); empty: a category goes with its records.
        QString filedCategoryText;
    };

    // Positions a newly opened window: the category, then the record.
    void position(int categoryId, int recordKey);

    DataSet *history() const { return m_history; }
    DataGrid *historyGrid() const { return m_historyGrid; }
    FilesPage *filesPage() const { return m_files; }
    PicturePage *picturePage() const { return m_picture; }
    const Spec &spec() const { return m_spec; }
    bool holdsRight(int right) const;

    // The strip's actions.
    void addRecord();
    void modifyRecord();
    void deleteRecord();
    void deleteHistoryRow();
    // A new row typed into the list (Insert in the grid).
    void insertRow();
    // The list, the history, the files and the picture for the current record.
    void refreshDetails();

protected:
    explicit CatalogRegister(Spec spec, QWidget *parent = nullptr);
    void open(int categoryId = -1);

    void checkRecord() override;
    void loadDetails(const QVariant &key) override;
    void postDetails() override;
    void rightsChanged() override;
    void closed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Description describe();
    void listFor(const QList<int> &ids);
    void reloadAndLocate(const QVariant &key);
    void updatePictureButtons();
    int currentKeyValue() const;
    bool onRoot() const;

    Spec m_spec;
    DataSet *m_history = nullptr;
    DataGrid *m_historyGrid = nullptr;
    QWidget *m_historyPanel = nullptr;
    FilesPage *m_files = nullptr;
    PicturePage *m_picture = nullptr;
    QWidget *m_filesTab = nullptr, *m_historyTab = nullptr, *m_pictureTab = nullptr;
    QHash<QString, QPushButton *> m_pictureButtons;
    QList<int> m_ids;
    bool m_add = false, m_edit = false, m_remove = false, m_view = false;
};
