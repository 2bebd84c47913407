#pragma once
#include "common/Add_Base_Frm.h"
#include "common/StandardHistory.h"
#include "widgets/RecordPage.h"
#include <QHash>

class FieldBinder;

// The entry and edit dialogs of a register with a history (standards, certificates), described:
// a record page over the dialog's record buffer MT_Info (every column of the record table but
// the picture), the name box of the base dialog on top, 保存 and 取消 below. The save goes through
// StandardHistory: a new record with its first history row, or the edited record with its history
// row as the question answered before anything was written says.
class CatalogRecordDialog : public TAdd_Basal_Form {
    Q_OBJECT
public:
    struct Spec {
        QString className, caption;
        StandardHistory::Tables tables;
        QString nameColumn, nameCaption;          // BiaoZhunName, "标准名称："
        QVector<RecordPage::Group> page;           // the editors below the name
        QHash<QString, QString> objectNames;       // column -> the editor's objectName
        QString emptyNameText;                    // "请输入标准名称！"
        QString filingQuestion;                   // the edit's "是新备案回来的标准吗？"
        int editRight = 0;                        // a save needs it (0: anyone)
        // The checks before a save, in order, each refused with its warning and the focus in its
        // box: empty after trimming, then (unique) held by another record, for a new record
        // always, for an edit when the value changed (compared as codes: blanks, A-Z case).
        // A clash found inside the save itself tells clashText (as information when clashInfo).
        // None: the name is required, and that is all. Checked values are stored trimmed.
        struct Check {
            QString column, emptyText;
            bool unique = false;
            QString takenText, clashText;
            bool clashInfo = false;
        };
        QVector<Check> checks;
        QHash<QString, int> typedLengths;         // column -> the longest input typed, below its width
        QSize size{760, 470};
    };

    // A new record in the category; the dialog stays open for the next one after each save.
    CatalogRecordDialog(Spec spec, int categoryId, QWidget *parent = nullptr);
    // The stored record, its values copied into the buffer.
    CatalogRecordDialog(Spec spec, int key, const StandardHistory::Values &current, QWidget *parent = nullptr);

    bool isEdit() const { return m_key > 0 && m_edit; }
    int lastSavedKey() const { return m_lastSaved; }
    QWidget *editor(const QString &column) const;
    void save();

private:
    void build();
    StandardHistory::Values values() const;
    bool passesChecks();
    void focusColumn(const QString &column);

    Spec m_spec;
    int m_categoryId = 0;
    int m_key = 0;
    bool m_edit = false;
    int m_lastSaved = 0;
    StandardHistory::Values m_opened;   // the edited record's values as the dialog opened
    RecordPage::Builder m_page;
    FieldBinder *m_binder = nullptr;
};
