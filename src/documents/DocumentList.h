#pragma once
#include "documents/DocumentQueries.h"
#include <QAbstractListModel>
#include <QVector>
#include <functional>
#include <optional>

// The entries of the document store's file list: caption, key and icon by DocumentIconIndex.
// Kept compact, so a search over a large store lists at once; a caption typed into is handed to
// the renamer, and shows what it stored, or its old text when the renamer refused.
class DocumentList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FileIdRole = Qt::UserRole + 1, KindRole };

    explicit DocumentList(QObject *parent = nullptr);

    void setEntries(const QVector<DocumentQueries::Entry> &entries);
    // Appends one entry; returns its row.
    int append(const DocumentQueries::Entry &entry);
    const DocumentQueries::Entry &entry(int row) const { return m_rows.at(row); }
    int fileId(int row) const { return m_rows.at(row).id; }

    // The stored caption, or none when the name could not be stored.
    std::function<std::optional<QString>(int fileId, const QString &typed)> renamer;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The large icon of a kind (-1: none).
    static QIcon kindIcon(int kind);

private:
    QVector<DocumentQueries::Entry> m_rows;
    QVector<signed char> m_kinds;
};
