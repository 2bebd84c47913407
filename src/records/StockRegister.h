#pragma once
#include "common/RegisterFrame.h"
#include "equipment/LoanLines.h"
#include "widgets/RecordPage.h"
#include <QVariant>
#include <functional>
#include <memory>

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
// columns of their own instruments), the frame (button strip, the 详细信息 page with the header
// boxes and the line grid, the 列表信息 list), the checks of a save, deletes and export.
// Lines are edited in place in the grid and written through LoanLines only: a line being edited
// is stored before anything moves away from it. Changes need privilege 204; without it the window
// shows the registrations read-only.
class StockRegister : public RegisterFrame {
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
    // Stores a line being edited in the grid; false when a check or the database refused it (the
    // message shown, or with quiet kept for lastRefusal(); the input stays).
    bool postLine(bool quiet = false);
    // Stores a line and a registration being edited without a box (a scan is waiting): false
    // with the reason when a check or the database refused them; the input stays.
    bool storePendingQuietly(QString &reason);
    // Why the last quiet store was refused.
    QString lastRefusal() const { return m_refusal.isEmpty() ? QStringLiteral("登记表数据未能保存") : m_refusal; }
    // The close questions for a line and a registration being edited: false when the user wanted
    // a save and it failed.
    bool askSaveChanges();
    // Re-reads registrations (keeping the current one) and its lines.
    void reread(const QVariant &keepKey = QVariant());
    // Posts a registration that is new or being edited, in a transaction of its own; the key
    // of the current registration (invalid when none could be had: the message was shown).
    // quiet: a check's message is kept for lastRefusal() instead of a box (a scan must not open one).
    QVariant ensureStored(bool quiet = false);

protected:
    StockRegister(Kind kind, QWidget *parent);
    // Lays the window out: the strip, the 详细信息 page (caption, header boxes, what the register
    // puts between them and the lines, the line grid with its buttons, the foot boxes) and the
    // 列表信息 list. The boxes are described as record page groups; line boxes are named DBEd_.
    // The registrations' and the lines' columns {field, title}; the list sorts by its titles.
    struct Frame {
        QString className, caption;
        QList<QPair<const char *, const char *>> list, lines;
        QVector<RecordPage::Group> head, foot;
        QWidget *betweenHeadAndLines = nullptr;
        std::function<QWidget *(const RecordPage::Cell &, QWidget *)> custom;
        // Editable drop-downs {columns, SELECT of the names}, read again when the window comes to the front.
        QList<QPair<QStringList, QString>> names;
    };
    void buildFrame(const Frame &frame);
    QWidget *box(const QString &column) const;
    // The line grid's popup menu (its items click the buttons beside the grid) and its double
    // click on the first four columns.
    void buildLinePopup(bool withModify, const std::function<void()> &doubleClick);
    void openAll();
    void loadLines();
    void updateEnabled();
    // The current line with this instrument and its columns (putting the line into editing).
    void setLineInstrument(int instrument);

    Kind m_kind;
    bool m_mayChange;
    DataSet *m_heads = nullptr;   // the frame's list and record
    DataSet *m_lines;
    FieldBinder *m_binder = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_lineGrid = nullptr;
    QLineEdit *m_number = nullptr;
    QWidget *m_addFocus = nullptr;   // where 增 加 puts the focus (the number box when unset)
    QPushButton *m_addLine, *m_modifyLine, *m_deleteLine, *m_export;
    QString m_rememberedNumber;
    QString m_proposed;   // the number proposed to a new registration
    bool m_loading = false;
    bool m_quiet = false;
    QString m_refusal;
    QStringList m_locked;   // the registrations' fields made read-only for want of the privilege

private:
    QLayout *buildLineRow(QWidget *parent);
    // Before a line is stored: the line rule's checks (the message and the focus on the column it
    // names), the registration's key, the write.
    void storeLine(DataSet &ds);
    [[noreturn]] void refuseLine(LoanLines::Problem problem);
    // A refusal told quietly (kept for lastRefusal()) or in a box; ends the action.
    [[noreturn]] void refuse(const QString &text, const std::function<void()> &loud);
    // A date typed into the 登记日期 box that is no date stops the save; the typed text stays.
    void checkTypedDate();
    void focusLineColumn(const QString &field);
    void setUpRegistrations();
    void showLineColumns(const QList<QPair<const char *, const char *>> &lines);

    // RegisterFrame
    void checkRecord() override;
    void recordStored() override;
    void recordShown() override;
    void postDetails() override;
    void rightsChanged() override;
};
