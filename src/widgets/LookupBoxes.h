#pragma once
#include "widgets/TreeLookupCombo.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QComboBox;

// The lookup lists of a record page by the names the dictionary editors and choosers use. Each
// fills its box from a reader: (stored value, text) items of a list, or the nodes of a tree list;
// an editable box keeps the text typed into it, and the refill is never taken for typing. Names
// without a box of their own are known, so that a reload of them is no error.
class LookupBoxes {
public:
    using Rows = QList<QPair<QVariant, QString>>;
    enum class Kind { Unknown, NoBox, List, Tree };

    void add(const QString &name, QComboBox *box, std::function<Rows()> read);
    void addTree(const QString &name, TreeLookupCombo *tree, std::function<QVector<TreeLookupCombo::Node>()> read);
    void addName(const QString &name);

    // Reads the named list again (the name without regard to case); what kind it was.
    Kind reload(const QString &name);
    void reloadAll();

private:
    struct Entry {
        QString name;
        QComboBox *box = nullptr;
        TreeLookupCombo *tree = nullptr;
        std::function<Rows()> read;
        std::function<QVector<TreeLookupCombo::Node>()> readTree;
    };
    static void fill(Entry &e);
    QList<Entry> m_entries;
};
