#pragma once
#include "common/DetailListSet.h"
#include <QString>
#include <QVariant>

// The three detail lists of the current tool or fixture (calibration, borrow, stop-use and
// scrapping) as descriptions on a DetailListSet, without widgets. What they need of the register
// comes through the host's functions; adding and deleting rows need AllowEdit unless the host
// says otherwise.
class ToolDetailSets : public DetailListSet {
    Q_OBJECT
public:
    enum List { Calibration, Borrow, Scrapping, ListCount };
    using Host = DetailListSet::Host;

    explicit ToolDetailSets(Host host, QObject *parent = nullptr);

    DataSet *dataSet(List list) const { return DetailListSet::dataSet(list); }
    // The rows of this record (SBBH = key; 0 while the record is new, so the lists are empty).
    // A list holding unsaved input of that same record keeps it.
    void load(const QVariant &key) { refresh(key); }
    void reload() { refresh(recordKey()); }
    QVariant loadedKey() const { return recordKey(); }
    // Asks, then deletes the list's current row in a transaction; on an error "删除出错!" and the
    // row stays. Nothing happens on an empty list or without the right.
    bool deleteCurrent(List list) { return remove(list); }

    static QString deleteQuestion(List list);
    static QString saveQuestion(List list);
};
