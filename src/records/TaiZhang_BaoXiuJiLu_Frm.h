#pragma once
#include "common/Base_Frm.h"
#include "widgets/DataGrid.h"

class DataSet;
class NullableDateEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// Repair requests: one request edited at a time in the boxes of the content page and written
// only on 保存; the list below shows the requests the account may see.
class TTaiZhang_BaoXiuJiLu_Form : public TBase_Form {
    Q_OBJECT
public:
    enum class Mode { Browse, New, Modify };

    explicit TTaiZhang_BaoXiuJiLu_Form(QWidget *parent = nullptr);

    // Privileges, buttons, departments and the list, as on opening and 刷新.
    void LoadRepairReports();
    // The checks, then the write; false when a check or the write failed.
    bool SaveRepairReport();
    void addRequest();
    void modifyRequest();
    void deleteRequest();
    void chooseInstrument();

    Mode mode() const { return m_mode; }
    // The boxes hold input not yet written.
    bool isDirty() const { return m_dirty; }
    DataSet *list() const { return m_list; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    // The question before an action that would drop unsaved input; false stops the action.
    bool askToSave();
    void showRow(int row);
    void setMode(Mode m);
    void clearBoxes();
    void fillBoxes(int row);
    void applyPrivileges();
    void reloadList(const QVariant &key, int fallbackRow);
    void move(int step);
    void resort(const QString &field, DataGrid::SortMarker marker);
    void markDirty();

    Mode m_mode = Mode::Browse;
    bool m_dirty = false;
    bool m_filling = false;
    bool m_following = false;
    QString m_sortField;   // the list's sort marker (none: newest first)
    DataGrid::SortMarker m_sortMarker = DataGrid::SortMarker::None;
    int m_shownRow = -1;
    QVariant m_key;
    QVariant m_instrument;

    QTabWidget *m_content;
    QTabWidget *m_listTabs;
    QPushButton *m_add, *m_modify, *m_save, *m_delete, *m_refresh, *m_close;
    QPushButton *m_first, *m_prior, *m_next, *m_last, *m_choose;
    QLineEdit *m_code, *m_name, *m_model, *m_reporter;
    QComboBox *m_department, *m_formFilled;
    NullableDateEdit *m_date;
    QPlainTextEdit *m_cause;
    DataSet *m_list;
    DataGrid *m_grid;
};

namespace RecordWindows {
void openRepairRequests();
}
