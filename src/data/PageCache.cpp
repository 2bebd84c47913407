#include "data/PageCache.h"
#include <algorithm>

QVector<QVariant> Page::values(int row, int terms) const
{
    QVector<QVariant> out;
    out.reserve(terms);
    for (int t = 0; t < terms; ++t)
        out << order[size_t(row) * terms + t];
    return out;
}

int PageCache::boundFor(int pageRows)
{
    return std::max(8, 16384 / std::max(1, pageRows));
}

int PageCache::rowsHeld() const
{
    int n = 0;
    for (const auto &p : m_pages)
        n += p.second->count;
    return n;
}

PageCache::Gap PageCache::gapAt(int row, int rows) const
{
    Gap g;
    const auto it = m_pages.upper_bound(row);
    g.before = it != m_pages.begin() ? std::prev(it)->second.get() : nullptr;
    g.after = it != m_pages.end() ? it->second.get() : nullptr;
    g.start = g.before ? g.before->start + g.before->count : 0;
    g.end = g.after ? g.after->start : rows;
    return g;
}

Page &PageCache::insert(std::unique_ptr<Page> page, int currentRow)
{
    page->used = ++m_tick;
    Page &kept = *page;
    m_pages[page->start] = std::move(page);
    evict(&kept, currentRow);
    return kept;
}

void PageCache::evict(const Page *keep, int currentRow)
{
    while (m_pages.size() > m_bound) {
        auto victim = m_pages.end();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
            const Page &p = *it->second;
            if (&p == keep || p.pinned || (currentRow >= p.start && currentRow < p.start + p.count))
                continue;
            if (victim == m_pages.end() || p.used < victim->second->used)
                victim = it;
        }
        if (victim == m_pages.end())
            return;
        m_pages.erase(victim);
    }
}

void PageCache::removeRow(int row, int terms)
{
    auto at = std::prev(m_pages.upper_bound(row));
    Page &p = *at->second;
    const int r = row - p.start;
    p.rows.eraseRow(r);
    p.order.erase(p.order.begin() + qsizetype(size_t(r) * terms), p.order.begin() + qsizetype(size_t(r + 1) * terms));
    --p.count;
    std::vector<std::unique_ptr<Page>> later;
    for (auto it = std::next(at); it != m_pages.end();) {
        later.push_back(std::move(it->second));
        it = m_pages.erase(it);
    }
    if (p.count == 0)
        m_pages.erase(at);
    for (auto &l : later) {
        --l->start;
        m_pages[l->start] = std::move(l);
    }
}
