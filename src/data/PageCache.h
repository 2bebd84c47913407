#pragma once
#include "data/ColumnStore.h"
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

// A run of consecutive rows of a paged list.
struct Page {
    int start = 0;
    int count = 0;
    ColumnStore rows;
    std::vector<QVariant> order;   // per row the values of the order terms, as read
    bool exactEnds = true;         // false: rows went missing meanwhile; no keyset from its ends
    bool pinned = false;           // holds a posted change: kept until the list is read again
    quint64 used = 0;

    // The order values of a row of the page (terms of them per row).
    QVector<QVariant> values(int row, int terms) const;
};

// The pages of a paged list held in memory, by first row, at most bound() of them: holding one
// more drops the least recently used, never a pinned page or the page of the current row.
class PageCache {
public:
    // The bound for pages of this many rows: some 16,384 rows, at least 8 pages.
    static int boundFor(int pageRows);
    explicit PageCache(int bound = 8) : m_bound(size_t(std::max(1, bound))) {}

    int bound() const { return int(m_bound); }
    int size() const { return int(m_pages.size()); }
    bool isEmpty() const { return m_pages.empty(); }
    int rowsHeld() const;

    // The page holding row, now the most recently used; null when none does. Inline: every
    // value read from a paged list comes this way.
    Page *find(int row)
    {
        auto it = m_pages.upper_bound(row);
        if (it == m_pages.begin())
            return nullptr;
        Page &p = *std::prev(it)->second;
        if (row >= p.start + p.count)
            return nullptr;
        p.used = ++m_tick;
        return &p;
    }
    // Where row is not held: the held pages either side (null when none) and the rows between.
    struct Gap {
        const Page *before = nullptr;
        const Page *after = nullptr;
        int start = 0;   // the first row after `before` (0 without it)
        int end = 0;     // the first row of `after` (rows without it)
    };
    Gap gapAt(int row, int rows) const;
    // Holds the page as the most recently used, then drops pages over the bound.
    Page &insert(std::unique_ptr<Page> page, int currentRow);
    // The row leaves its page (which must be held); the pages after it move up one row.
    void removeRow(int row, int terms);
    void clear() { m_pages.clear(); }

private:
    void evict(const Page *keep, int currentRow);

    std::map<int, std::unique_ptr<Page>> m_pages;
    size_t m_bound;
    quint64 m_tick = 0;
};
