#pragma once

// Sets a program-wide flag while at least one of its holders lives (a register of a kind is open).
class OpenFlag {
public:
    OpenFlag(bool &flag, int &count) : m_flag(flag), m_count(count) { m_flag = ++m_count > 0; }
    ~OpenFlag() { m_flag = --m_count > 0; }
    OpenFlag(const OpenFlag &) = delete;
    OpenFlag &operator=(const OpenFlag &) = delete;

private:
    bool &m_flag;
    int &m_count;
};
