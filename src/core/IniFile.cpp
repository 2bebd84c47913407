/*
 * Holds a settings file in memory as a list of lines, so that lines nobody touched go back as they
 * came. The constructor settles the encoding, splits the bytes and has parse sort each line into
 * section, key or other. Lookups go from findSection to findKey; setValue edits the line found or
 * adds one through insertLine. Nothing reaches the disk before save. There m_readEncoding tells
 * what the raw bytes are in and m_encoding what to write; when they differ, every line is encoded
 * anew.
 */
#include "core/IniFile.h"

#include "core/Gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isValidUtf8(const QByteArray &bytes, QString *decoded)
{
    QStringDecoder dec(QStringDecoder::Utf8);
    *decoded = dec.decode(bytes);
    return !dec.hasError();
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

bool ownedByAnother(const QString &path)
{
    // stat follows a symbolic link, so the owner of its target counts. When it fails, as for a
    // missing file, the answer is false and save treats the file as the user's own.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid();
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Makes save refuse to replace content that was never loaded; a missing file leaves the
        // flag false and can be created.
        m_unreadable = true;
        return;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_unreadable = true;
        return;
    }

    if (data.startsWith(utf8Bom)) {
        m_bom = true;
        data.remove(0, utf8Bom.size());
        m_readEncoding = Encoding::Utf8;
    } else {
        QString ignored;
        bool ascii = true;
        for (char c : data) {
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        // Plain ASCII reads the same either way and stays GBK, so a Chinese value added later is
        // written in GBK.
        if (!ascii && isValidUtf8(data, &ignored))
            m_readEncoding = Encoding::Utf8;
    }
    m_encoding = m_readEncoding;

    // Neither GBK nor UTF-8 uses the bytes 0x0A and 0x0D inside a character.
    bool eolSeen = false;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype nl = data.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.raw = data.mid(start);
            start = data.size();
        } else {
            qsizetype end = nl;
            // For "a\r\n" nl is 2 and end becomes 1: raw is "a" and eol both line end bytes. The
            // end > start test keeps an empty first line from reading before the data.
            if (end > start && data.at(end - 1) == '\r')
                --end;
            line.raw = data.mid(start, end - start);
            line.eol = data.mid(end, nl + 1 - end);
            start = nl + 1;
            if (!eolSeen) {
                m_eol = line.eol;
                eolSeen = true;
            }
        }
        line.text = m_readEncoding == Encoding::Utf8 ? QString::fromUtf8(line.raw) : fromGbk(line.raw);
        parse(line);
        m_lines.push_back(std::move(line));
    }
}

void IniFile::parse(Line &line) const
{
    line.kind = Kind::Other;
    line.name.clear();
    line.value.clear();
    const QString t = line.text.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = t.mid(1, close - 1).trimmed();
        }
        return;
    }
    if (t.startsWith(u';'))
        return;
    // The first "=" divides the line: "a=b=c" has the name "a" and the value "b=c".
    const qsizetype eq = line.text.indexOf(u'=');
    if (eq < 0)
        return;
    line.kind = Kind::Key;
    line.name = line.text.left(eq).trimmed();
    line.value = line.text.mid(eq + 1).trimmed();
}

QByteArray IniFile::encode(const QString &text) const
{
    return m_encoding == Encoding::Utf8 ? text.toUtf8() : toGbk(text);
}

int IniFile::findSection(const QString &section) const
{
    const QString wanted = section.trimmed();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, wanted))
            return int(i);
    }
    return -1;
}

// Gives the index just past the section: the next header, or the line count for the last section.
int IniFile::sectionEnd(int header) const
{
    size_t i = size_t(header) + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return int(i);
}

int IniFile::findKey(int header, const QString &key) const
{
    const QString wanted = key.trimmed();
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[size_t(i)].kind == Kind::Key && sameName(m_lines[size_t(i)].name, wanted))
            return i;
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    const int k = findKey(header, key);
    return k < 0 ? defaultValue : m_lines[size_t(k)].value;
}

void IniFile::insertLine(int at, const QString &text)
{
    // The line before the new one must end, or the two would run together.
    if (at > 0 && m_lines[size_t(at - 1)].eol.isEmpty()) {
        m_lines[size_t(at - 1)].eol = m_eol;
        m_lines[size_t(at - 1)].modified = true;
    }
    Line line;
    line.text = text;
    line.eol = m_eol;
    line.modified = true;
    parse(line);
    m_lines.insert(m_lines.begin() + at, std::move(line));
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // Refuses names that parse would read back as something else: a key starting with "[" would
    // return as a header, one starting with ";" as a comment.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || k.isEmpty() || k.contains(u'=')
        || k.startsWith(u'[') || k.startsWith(u';') || sec.contains(u']'))
        return false;

    const int header = findSection(sec);
    const int found = header < 0 ? -1 : findKey(header, k);
    const QString current = found < 0 ? QString() : m_lines[size_t(found)].value;
    // A missing key has an empty current value, so setting it to empty adds neither key nor
    // section.
    if (current == value)
        return true;

    // Lines are compared trimmed when read, so surrounding blanks would not survive.
    const QString stored = value.trimmed();

    // A character GBK lacks comes back from the round trip as "?", so the texts differ.
    // m_readEncoding is left alone, which tells save to encode the other lines anew too.
    if (m_encoding == Encoding::Gbk && fromGbk(toGbk(sec + k + stored)) != sec + k + stored)
        m_encoding = Encoding::Utf8;

    if (found >= 0) {
        Line &line = m_lines[size_t(found)];
        // Keeps the text up to "=" and the blanks after it: "Port = 80" set to 90 becomes "Port =
        // 90".
        const qsizetype eq = line.text.indexOf(u'=');
        const QString after = line.text.mid(eq + 1);
        qsizetype lead = 0;
        while (lead < after.size() && after.at(lead).isSpace())
            ++lead;
        line.text = line.text.left(eq + 1) + after.left(lead) + stored;
        line.modified = true;
        parse(line);
    } else if (header >= 0) {
        int at = sectionEnd(header);
        // Steps back over blank lines that part this section from the next. With the header at 0,
        // a key at 1, a blank at 2 and the next header at 3, the new key goes in at 2.
        while (at - 1 > header && m_lines[size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        insertLine(at, k + u'=' + stored);
    } else {
        insertLine(int(m_lines.size()), u'[' + sec + u']');
        insertLine(int(m_lines.size()), k + u'=' + stored);
    }
    m_modified = true;
    return true;
}

bool IniFile::save()
{
    if (!m_modified)
        return true;
    if (m_unreadable)
        return false;

    QByteArray out;
    if (m_bom)
        out += utf8Bom;
    const bool reencode = m_encoding != m_readEncoding;
    for (const Line &line : m_lines) {
        out += (line.modified || reencode) ? encode(line.text) : line.raw;
        out += line.eol;
    }

    // Another user's file keeps its rights (QSaveFile carries them over): it is theirs to share.
    const bool own = !ownedByAnother(m_path);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (own)
        file.setPermissions(owner);
    if (file.write(out) != out.size() || !file.commit())
        return false;
    // A failure here comes after the new content is in place; m_modified stays true, so a later
    // save writes again.
    if (own && !QFile::setPermissions(m_path, owner))
        return false;

    // From here raw must match the disk, because the next save copies it for unmodified lines.
    for (Line &line : m_lines) {
        if (line.modified || reencode) {
            line.raw = encode(line.text);
            line.modified = false;
        }
    }
    m_readEncoding = m_encoding;
    m_modified = false;
    return true;
}
