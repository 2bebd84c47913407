#pragma once
// Reading back the PDFs a test wrote, through poppler's pdftotext and pdfinfo.
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>

// QSKIP returns from the function it is expanded in, so this has to be a macro placed in the test
// function itself. The including file must bring in Qt Test.
#define NEED_POPPLER()                                                                                                \
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty()) \
    QSKIP("poppler-utils not installed")

// Text of a PDF through poppler's pdftotext, page breaks as form feeds.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // An empty result stands for a timeout or a failed run as well as for a PDF without text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every word of a PDF's first page with its box (points), through pdftotext -bbox.
struct PdfWord {
    QString text;
    QRectF box;
};
inline QList<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", "-l", "1", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<PdfWord> out;
    // Captures 1 to 4 are two opposite corners, not a size: 10, 20, 50, 32 gives a box 40 wide and
    // 12 high. Capture 5 is the raw markup, so escaped characters stay escaped.
    static const QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << PdfWord{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return out;
}

// Matches whole words only and sorts by left edge, so the first box is the leftmost whatever its
// height on the page.
inline QList<QRectF> boxesOf(const QList<PdfWord> &words, const QString &text)
{
    QList<QRectF> out;
    for (const PdfWord &w : words)
        if (w.text == text)
            out << w.box;
    std::sort(out.begin(), out.end(), [](const QRectF &a, const QRectF &b) { return a.x() < b.x(); });
    return out;
}

// The fonts a PDF embeds, as pdffonts lists them; empty when pdffonts is missing.
inline QString pdfFonts(const QString &path)
{
    QProcess p;
    p.start("pdffonts", {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    if (!p.waitForFinished(30000))
        return -1;
    // "Pages:" is six characters long, so "Pages:   3" leaves "   3", which trims to 3.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}
