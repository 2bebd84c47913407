#pragma once
#include "common/Base_Frm.h"
#include <QVariant>
#include <functional>

class DataGrid;
class DataSet;
class FieldBinder;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

// What the out-of-store / into-store register and the borrow and return register share: the
// registrations (D_ChuRuKuDengJi, by key) with their lines (C_ChuRuKuJiLu and the instrument
// columns of their own instruments), the toolbar, the checks of a save, deletes and export.
// Lines are written through LoanLines only. Changes need privilege 204; without it the window
// shows the registrations read-only.
class StockRegister : public TBase_Form {
    Q_OBJECT
public:
    enum class Kind { StockInOut, Borrow };

    DataSet *registrations() const { return m_heads; }
    DataSet *lines() const { return m_lines; }
    bool mayChange() const { return m_mayChange; }

    // Toolbar actions.
    void addRegistration();
    bool saveRegistration();   // false when a check stopped it (message shown, input kept)
    void cancelRegistration();
    void deleteRegistration();
    void deleteLine();
    void exportLines();
    void printRegistration();
    void moveTo(int step);   // -2 first, -1 prior, 1 next, 2 last
    // Re-reads registrations (keeping the current one) and its lines.
    void reread(const QVariant &keepKey = QVariant());
    // Posts a registration that is new or being edited, in a transaction of its own; the key
    // of the current registration (invalid when none could be had: the message was shown).
    // quiet: a check's message goes to notice() instead of a box (a scan must not open one).
    QVariant ensureStored(bool quiet = false);

protected:
    StockRegister(Kind kind, QWidget *parent);
    void closeEvent(QCloseEvent *e) override;
    // Where a quiet check's message goes; a box unless the window has a status line.
    virtual void notice(const QString &text);
    QWidget *buildToolbar();
    void openAll();
    void loadLines();
    void updateEnabled();
    QLineEdit *headerBox(const QString &name, const QString &field);
    // The line grid with its 新增 / 修改 / 删除 / 导出 buttons beside it.
    QLayout *buildLineRow(QWidget *parent);
    // The line grid's popup menu (its items click the buttons beside the grid) and its double
    // click on the first four columns.
    void buildLinePopup(bool withModify, const std::function<void()> &doubleClick);

    Kind m_kind;
    bool m_mayChange;
    DataSet *m_heads;
    DataSet *m_lines;
    FieldBinder *m_binder;
    QTabWidget *m_tabs;
    DataGrid *m_lineGrid;
    DataGrid *m_listGrid;
    QLineEdit *m_number = nullptr;
    QPushButton *m_addLine, *m_modifyLine, *m_deleteLine, *m_export;
    QString m_rememberedNumber;
    QString m_proposed;   // the number proposed to a new registration
    bool m_loading = false;
    bool m_quiet = false;
};
