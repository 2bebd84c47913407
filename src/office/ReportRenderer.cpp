#include "office/ReportRenderer.h"
#include "office/Barcode.h"
#include "platform/Prompt.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

struct ReportRenderer::RowLayout {
    QList<QStringList> cells;   // wrapped lines per column
    int lines = 1;
    bool totals = false;
};

struct ReportRenderer::Piece {
    int row = 0;        // index into m_rows
    int firstLine = 0;
    int lineCount = 0;
    double y = 0;
    double height = 0;
};

struct ReportRenderer::Page {
    bool title = false;
    double tableTop = 0;   // where the column titles stand
    QList<Piece> pieces;
    double summaryY = -1;  // the summary band on this page
};

namespace {
// The lines of text in a box of this width: words kept whole where they fit, broken anywhere
// else; "\n" breaks a line.
QStringList wrapText(const QString &text, const QFont &font, QPaintDevice *device, double width)
{
    if (text.isEmpty())
        return {QString()};
    const QFontMetricsF fm(font, device);
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width)
        return {text};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font, device);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        QString part = t.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back() == QLatin1Char(' ')))
            part.chop(1);
        out << part;
    }
    layout.endLayout();
    return out.isEmpty() ? QStringList{QString()} : out;
}
}

ReportRenderer::ReportRenderer(const Report &report, const QAbstractItemModel *model)
    : m_report(report), m_model(model), m_today(QDate::currentDate())
{
}

ReportRenderer::~ReportRenderer() = default;

int ReportRenderer::pageCount() const
{
    return int(m_pages.size());
}

QString ReportRenderer::expand(const QString &text, const QHash<QString, QString> &variables)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        const auto it = variables.constFind(name);
        if (it != variables.cend()) {
            out += *it;
            i = close + 1;
        } else {
            out += QLatin1Char('[');   // not a variable: keep it and look on after the bracket
            i = open + 1;
        }
    }
    return out;
}

double ReportRenderer::mm(double millimetres) const
{
    return millimetres * m_dpi / 25.4;
}

QFont ReportRenderer::font(double pointSize, bool bold) const
{
    QFont f;
    f.setFamilies(m_report.fontFamilies);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QHash<QString, QString> ReportRenderer::variablesFor(int page) const
{
    QHash<QString, QString> v = m_report.variables;
    v.insert(QStringLiteral("#Page"), QString::number(page + 1));
    v.insert(QStringLiteral("#Pages"), QString::number(m_pages.size()));
    v.insert(QStringLiteral("#Year"), QString::number(m_today.year()));
    v.insert(QStringLiteral("#Month"), QString::number(m_today.month()));
    v.insert(QStringLiteral("#Day"), QString::number(m_today.day()));
    return v;
}

QString ReportRenderer::cellText(int row, int modelColumn) const
{
    if (!m_model || modelColumn < 0 || modelColumn >= m_model->columnCount())
        return QString();
    if (const auto *dsm = qobject_cast<const DataSetModel *>(m_model))
        return dsm->displayText(row, modelColumn);
    return m_model->data(m_model->index(row, modelColumn), Qt::DisplayRole).toString();
}

QString ReportRenderer::cellText(int row, const ReportColumn &column) const
{
    if (column.modelColumn == ReportColumn::RowNumber)
        return QString::number(row + 1);
    const QString text = cellText(row, column.modelColumn);
    return column.trimmed ? text.trimmed() : text;
}

double ReportRenderer::bandHeight(const ReportBand &band) const
{
    double h = 0;
    for (const ReportLine &line : band) {
        double lh = line.height > 0 ? mm(line.height) : 0;
        if (lh <= 0)
            for (const ReportText &t : line.items)
                lh = std::max(lh, QFontMetricsF(font(t.pointSize, t.bold), m_device).lineSpacing() * 1.15);
        h += lh;
    }
    return h;
}

void ReportRenderer::setUpPrinter(QPrinter *printer) const
{
    const double m = m_report.margin;
    printer->setPageLayout(QPageLayout(QPageSize(m_report.pageSize), m_report.orientation, QMarginsF(m, m, m, m),
                                       QPageLayout::Millimeter));
    printer->setDocName(m_report.documentName);
}

int ReportRenderer::paginate(QPrinter *printer)
{
    m_device = printer;
    m_dpi = printer->resolution();
    const QRect paint = printer->pageLayout().paintRectPixels(int(m_dpi));
    m_width = paint.width();
    m_height = paint.height();
    const QFont body = font(m_report.bodyPointSize, false);
    const QFont head = font(m_report.headerPointSize, m_report.headerBold);
    m_lineHeight = QFontMetricsF(body, printer).lineSpacing();
    const double headLine = QFontMetricsF(head, printer).lineSpacing();
    m_pad = mm(0.8);

    if (m_report.layout == ReportLayout::Labels) {
        m_rows.clear();
        const int rows = m_model ? m_model->rowCount() : 0;
        const int per = labelsPerPage();
        const int pages = std::max(1, (rows + per - 1) / per);
        m_pages.assign(size_t(pages), Page{});
        m_pages.front().title = true;
        return pages;
    }

    // Columns and their titles.
    m_colX.clear();
    m_colW.clear();
    m_titleLines.clear();
    m_groupLines.clear();
    m_groupW.clear();
    const QList<ReportColumn> &cols = m_report.columns;
    double x = 0;
    int groupLines = 0;
    for (int c = 0; c < cols.size(); ++c) {
        const double w = mm(cols.at(c).width);
        m_colX << x;
        m_colW << w;
        x += w;
        m_titleLines << wrapText(cols.at(c).title, head, printer, w - 2 * m_pad);
        const QString &group = cols.at(c).group;
        double runW = 0;
        if (!group.isEmpty() && (c == 0 || cols.at(c - 1).group != group))
            for (int k = c; k < cols.size() && cols.at(k).group == group; ++k)
                runW += mm(cols.at(k).width);
        m_groupW << runW;
        m_groupLines << (runW > 0 ? wrapText(group, head, printer, runW - 2 * m_pad) : QStringList());
        groupLines = std::max(groupLines, int(m_groupLines.back().size()));
    }
    m_groupHeight = groupLines > 0 ? groupLines * headLine + 2 * m_pad : 0;
    m_titleRowHeight = 0;
    for (int c = 0; c < cols.size(); ++c)
        m_titleRowHeight = std::max(m_titleRowHeight, m_titleLines.at(c).size() * headLine + 2 * m_pad
                                                          + (cols.at(c).group.isEmpty() ? 0 : m_groupHeight));

    // Rows: every cell wrapped to its column.
    m_rows.clear();
    const int rowCount = m_model ? m_model->rowCount() : 0;
    m_rows.reserve(size_t(rowCount) + 1);
    for (int r = 0; r < rowCount; ++r) {
        RowLayout row;
        for (int c = 0; c < m_report.columns.size(); ++c) {
            row.cells << wrapText(cellText(r, m_report.columns.at(c)), body, printer, m_colW.at(c) - 2 * m_pad);
            row.lines = std::max(row.lines, int(row.cells.back().size()));
        }
        m_rows.push_back(row);
    }
    bool anyTotal = false;
    for (const ReportColumn &c : std::as_const(m_report.columns))
        anyTotal = anyTotal || c.total != ReportTotal::None;
    if (anyTotal) {
        RowLayout totals;
        totals.totals = true;
        for (int c = 0; c < m_report.columns.size(); ++c) {
            const ReportColumn &col = m_report.columns.at(c);
            QString text;
            if (col.total == ReportTotal::Count) {
                text = QString::number(rowCount);
            } else if (col.total == ReportTotal::Sum) {
                double sum = 0;
                for (int r = 0; r < rowCount && col.modelColumn >= 0; ++r) {
                    bool ok = false;
                    const double v = m_model->data(m_model->index(r, col.modelColumn), Qt::EditRole).toDouble(&ok);
                    if (ok)
                        sum += v;
                }
                text = QString::number(sum, 'f', col.decimals);
            } else if (c == 0) {
                text = m_report.totalsLabel;
            }
            totals.cells << wrapText(text, body, printer, m_colW.at(c) - 2 * m_pad);
            totals.lines = std::max(totals.lines, int(totals.cells.back().size()));
        }
        m_rows.push_back(totals);
    }

    // Pages.
    m_pages.clear();
    const double titleH = bandHeight(m_report.title);
    const double headerH = bandHeight(m_report.pageHeader);
    const double limit = m_height - bandHeight(m_report.pageFooter);
    double y = 0;
    auto newPage = [&](bool first) {
        Page pg;
        pg.title = first;
        pg.tableTop = (first ? titleH : 0) + headerH;
        y = pg.tableTop + m_titleRowHeight;
        m_pages.push_back(pg);
    };
    newPage(true);
    const int freshFit = std::max(1, int(std::floor((limit - headerH - m_titleRowHeight - 2 * m_pad) / m_lineHeight)));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const int total = m_rows[size_t(i)].lines;
        int done = 0;
        while (done < total) {
            Page &pg = m_pages.back();
            const int fit = int(std::floor((limit - y - 2 * m_pad) / m_lineHeight));
            const int remaining = total - done;
            int take = 0;
            if (fit >= remaining)
                take = remaining;
            else if (!pg.pieces.isEmpty() && (remaining <= freshFit || fit < 1))
                take = 0;   // the row goes whole (or its rest goes) to the next page
            else
                take = std::max(1, fit);   // taller than a page: as much as fits here
            if (take == 0) {
                newPage(false);
                continue;
            }
            Piece piece;
            piece.row = i;
            piece.firstLine = done;
            piece.lineCount = take;
            piece.y = y;
            piece.height = take * m_lineHeight + 2 * m_pad;
            pg.pieces << piece;
            y += piece.height;
            done += take;
            if (done < total)
                newPage(false);
        }
    }
    const double summaryH = bandHeight(m_report.summary);
    if (summaryH > 0) {
        if (y + summaryH > limit && (!m_pages.back().pieces.isEmpty() || m_pages.size() > 1))
            newPage(false);
        m_pages.back().summaryY = y;
    }
    return int(m_pages.size());
}

double ReportRenderer::paintBand(QPainter &p, const ReportBand &band, double y, int page) const
{
    const QHash<QString, QString> vars = variablesFor(page);
    for (const ReportLine &line : band) {
        double lh = line.height > 0 ? mm(line.height) : 0;
        if (lh <= 0)
            for (const ReportText &t : line.items)
                lh = std::max(lh, QFontMetricsF(font(t.pointSize, t.bold), m_device).lineSpacing() * 1.15);
        for (const ReportText &t : line.items) {
            const double x = mm(t.x);
            const double w = t.width > 0 ? mm(t.width) : m_width - x;
            p.setFont(font(t.pointSize, t.bold));
            p.drawText(QRectF(x, y, w, lh), int(t.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                       expand(t.text, vars));
        }
        y += lh;
    }
    return y;
}

void ReportRenderer::paintTitles(QPainter &p, double y) const
{
    if (m_report.columns.isEmpty())
        return;
    p.setFont(font(m_report.headerPointSize, m_report.headerBold));
    const double lh = QFontMetricsF(p.font(), m_device).lineSpacing();
    auto centred = [&](const QRectF &cell, const QStringList &lines) {
        if (m_report.gridLines)
            p.drawRect(cell);
        const double top = cell.y() + (cell.height() - lines.size() * lh) / 2;
        for (int k = 0; k < lines.size(); ++k)
            p.drawText(QRectF(cell.x() + m_pad, top + k * lh, cell.width() - 2 * m_pad, lh),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(k));
    };
    for (int c = 0; c < m_report.columns.size(); ++c) {
        if (m_report.columns.at(c).group.isEmpty()) {
            centred(QRectF(m_colX.at(c), y, m_colW.at(c), m_titleRowHeight), m_titleLines.at(c));
            continue;
        }
        if (m_groupW.at(c) > 0)
            centred(QRectF(m_colX.at(c), y, m_groupW.at(c), m_groupHeight), m_groupLines.at(c));
        centred(QRectF(m_colX.at(c), y + m_groupHeight, m_colW.at(c), m_titleRowHeight - m_groupHeight), m_titleLines.at(c));
    }
}

void ReportRenderer::paintPiece(QPainter &p, const Piece &piece) const
{
    const RowLayout &row = m_rows[size_t(piece.row)];
    for (int c = 0; c < m_report.columns.size(); ++c) {
        const QRectF cell(m_colX.at(c), piece.y, m_colW.at(c), piece.height);
        if (m_report.gridLines)
            p.drawRect(cell);
        const QStringList &lines = row.cells.at(c);
        const Qt::Alignment h = m_report.columns.at(c).align & Qt::AlignHorizontal_Mask;
        // Every cell starts at the top of its row.
        const double top = piece.y + m_pad;
        for (int k = piece.firstLine; k < piece.firstLine + piece.lineCount && k < lines.size(); ++k)
            p.drawText(QRectF(cell.x() + m_pad, top + (k - piece.firstLine) * m_lineHeight, cell.width() - 2 * m_pad,
                              m_lineHeight),
                       int(h) | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(k));
    }
}

bool ReportRenderer::render(QPrinter *printer)
{
    paginate(printer);
    QPainter p;
    if (!p.begin(printer))
        return false;
    QPen pen(Qt::black);
    pen.setWidthF(mm(0.2));
    const double titleH = bandHeight(m_report.title);
    const double footerH = bandHeight(m_report.pageFooter);
    for (int i = 0; i < int(m_pages.size()); ++i) {
        if (i > 0 && !printer->newPage()) {
            p.end();
            return false;
        }
        const Page &pg = m_pages[size_t(i)];
        p.setPen(pen);
        if (m_report.layout == ReportLayout::Labels) {
            paintLabels(p, i);
            paintBand(p, m_report.pageFooter, m_height - footerH, i);
            continue;
        }
        if (pg.title)
            paintBand(p, m_report.title, 0, i);
        paintBand(p, m_report.pageHeader, pg.title ? titleH : 0, i);
        paintTitles(p, pg.tableTop);
        p.setFont(font(m_report.bodyPointSize, false));
        for (const Piece &piece : pg.pieces)
            paintPiece(p, piece);
        if (pg.summaryY >= 0)
            paintBand(p, m_report.summary, pg.summaryY, i);
        paintBand(p, m_report.pageFooter, m_height - footerH, i);
    }
    return p.end();
}

bool ReportRenderer::writePdf(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(&printer);
    return render(&printer);
}

void ReportRenderer::preview(QWidget *parent)
{
    // A grid cell still being typed into is printed with the rest (or, refused, prints nothing).
    if (!DataGrid::commitOpenEditors(parent))
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    if (!m_report.documentName.isEmpty())
        dialog.setWindowTitle(m_report.documentName);
    // Page setup in the preview may change the page: lay out again for every request.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { render(p); });
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    Prompt::current()->execDialog(&dialog);
}

bool ReportRenderer::print(QWidget *parent)
{
    if (!DataGrid::commitOpenEditors(parent))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPrint"));
    if (Prompt::current()->execDialog(&dialog) != QDialog::Accepted)
        return false;
    return render(&printer);
}

int ReportRenderer::labelsPerPage() const
{
    return std::max(1, m_report.labels.columns) * std::max(1, m_report.labels.rows);
}

void ReportRenderer::paintLabels(QPainter &p, int page) const
{
    const ReportLabels &l = m_report.labels;
    const int cols = std::max(1, l.columns), rowsPerPage = std::max(1, l.rows);
    const double top = bandHeight(m_report.pageHeader);
    if (top > 0)
        paintBand(p, m_report.pageHeader, 0, page);
    const double avail = m_height - top - bandHeight(m_report.pageFooter);
    const double w = std::min(mm(l.width), m_width / cols);
    const double h = std::min(mm(l.height), avail / rowsPerPage);
    const int first = page * labelsPerPage();
    const int count = m_model ? m_model->rowCount() : 0;
    const double pad = mm(2);
    const QFont codeFont = font(m_report.bodyPointSize + 1, true);
    const QFont textFont = font(m_report.bodyPointSize, false);
    const double codeLine = QFontMetricsF(codeFont, m_device).lineSpacing();
    const double textLine = QFontMetricsF(textFont, m_device).lineSpacing();
    for (int i = 0; i < labelsPerPage() && first + i < count; ++i) {
        const int row = first + i;
        const QRectF box((i % cols) * w, top + (i / cols) * h, w, h);
        if (m_report.gridLines) {
            QPen guide(Qt::gray);
            guide.setWidthF(mm(0.1));
            p.setPen(guide);
            p.drawRect(box);
            p.setPen(QPen(Qt::black));
        }
        const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
        const QString code = cellText(row, l.codeColumn);
        double y = inner.top();
        if (const std::optional<Barcode::Bars> bars = Barcode::code128(code)) {
            // Whole device pixels per module keep every bar as wide as its neighbours.
            double module = inner.width() / bars->size.width();
            if (module >= 1)
                module = std::floor(module);
            const double barH = std::min(mm(l.barHeight), inner.height() - codeLine - textLine * l.textColumns.size());
            const double x0 = std::round(inner.left() + (inner.width() - module * bars->size.width()) / 2);
            const double scaleY = std::max(1.0, barH) / bars->size.height();
            for (const QRectF &b : bars->bars)
                p.fillRect(QRectF(x0 + b.x() * module, std::round(y + b.y() * scaleY), b.width() * module, b.height() * scaleY),
                           Qt::black);
            y += std::max(1.0, barH);
        }
        p.setFont(codeFont);
        const QFontMetricsF cm(codeFont, m_device);
        p.drawText(QRectF(inner.left(), y, inner.width(), codeLine), Qt::AlignHCenter | Qt::AlignVCenter,
                   cm.elidedText(code, Qt::ElideRight, inner.width()));
        y += codeLine;
        p.setFont(textFont);
        const QFontMetricsF tm(textFont, m_device);
        for (int c : l.textColumns) {
            if (y + textLine > inner.bottom() + 0.5)
                break;
            p.drawText(QRectF(inner.left(), y, inner.width(), textLine), Qt::AlignHCenter | Qt::AlignVCenter,
                       tm.elidedText(cellText(row, c), Qt::ElideRight, inner.width()));
            y += textLine;
        }
    }
}
