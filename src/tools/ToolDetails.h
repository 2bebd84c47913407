#pragma once
#include "data/DataSet.h"
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

// The three detail sets of the current tool or fixture (calibration, borrow, stop-use and
// scrapping), without widgets: their record sets, the guard before a row goes in, the owner
// stamped into new rows, the deletes and the close questions. What they need of the register
// comes through the host's functions.
class ToolDetailSets : public QObject {
    Q_OBJECT
public:
    enum List { Calibration, Borrow, Scrapping, ListCount };

    struct Host {
        std::function<QVariant()> recordKey;          // BianHao of the current record; null when none
        std::function<bool()> recordEditing;          // the record holds unsaved input
        std::function<void()> postRecord;             // stores it with its checks; throws to refuse
        std::function<void(const QString &)> showField;
    };

    explicit ToolDetailSets(Host host, QObject *parent = nullptr);

    DataSet *dataSet(List list) const { return m_sets[list]; }
    // The rows of this record (SBBH = key; 0 while the record is new, so the lists are empty).
    void load(const QVariant &recordKey);
    void reload();
    QVariant loadedKey() const { return m_key; }

    // Posts the lists holding input, calibration first, then borrow, then scrapping.
    void postAll();
    // A new row at the end of the list, while AllowEdit holds: the record is stored first when
    // it is being edited; a record without a key yet refuses with "请先输入台帐数据！".
    // False when nothing was added.
    bool append(List list);
    // Asks, then deletes the list's current row in a transaction and reads the lists again; on
    // an error "删除出错!" and the row stays. Nothing happens on an empty list or without AllowEdit.
    bool deleteCurrent(List list);
    // The close questions of the lists holding input, in list order: OK posts, Cancel drops the
    // input. False when a save the user asked for failed (that list keeps its input).
    bool askSave();

    static QString deleteQuestion(List list);
    static QString saveQuestion(List list);

private:
    Host m_host;
    std::array<DataSet *, ListCount> m_sets{};
    QVariant m_key;
};
