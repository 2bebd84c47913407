#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A Windows-style profile file (ConfigParam.ini) edited in place: section and key names match
// without regard to case, every other line (comments, unknown keys, blank lines) is kept
// byte for byte and in order, and only lines whose text changes are rewritten.
//
// On disk the text is GBK, as the old files are; a file whose bytes are valid UTF-8 (or that
// starts with a UTF-8 mark) is read as UTF-8 and kept in UTF-8. A value GBK cannot hold
// switches the whole file to UTF-8 rather than writing "?" in its place.
// Saved atomically with mode 0600 (it holds the database password); a file of another user
// keeps the rights it has.
class IniFile
{
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    // The trimmed value of the first matching key in the first matching section;
    // `defaultValue` when the key is missing (an empty value is returned as empty).
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;

    // Changes the value only when it differs exactly from the stored text (a missing key
    // counts as empty). A new key goes after the section's last line, a new section at the
    // end. Returns false, changing nothing, for names or values the format cannot hold
    // (line breaks, an empty key, "=" in a key, "]" in a section name).
    bool setValue(const QString &section, const QString &key, const QString &value);

    bool isModified() const { return m_modified; }

    // Writes the file when something changed; true when nothing needed writing.
    // Refuses to write over a file that exists but could not be read.
    bool save();

private:
    enum class Kind { Other, Section, Key };
    enum class Encoding { Gbk, Utf8 };
    struct Line
    {
        QByteArray raw;  // bytes as read, without the line end
        QByteArray eol;  // "\r\n", "\n" or empty (last line)
        QString text;    // decoded text
        bool modified = false;
        Kind kind = Kind::Other;
        QString name;    // section name or key name, trimmed
        QString value;   // key value, trimmed
    };

    void parse(Line &line) const;
    QByteArray encode(const QString &text) const;
    int findSection(const QString &section) const;
    int sectionEnd(int header) const;
    int findKey(int header, const QString &key) const;
    void insertLine(int at, const QString &text);

    QString m_path;
    std::vector<Line> m_lines;
    QByteArray m_eol = QByteArrayLiteral("\r\n");
    Encoding m_readEncoding = Encoding::Gbk;
    Encoding m_encoding = Encoding::Gbk;
    bool m_bom = false;
    bool m_modified = false;
    bool m_unreadable = false;
};
