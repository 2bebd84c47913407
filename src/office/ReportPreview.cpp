/*
 * Shows a report as a scrolling column of pages, with a bar for moving, zooming, searching,
 * printing and saving as PDF. The renderer measures and paints; the view turns its pages into
 * cached images, and the dialog decides how far to measure and when the images are stale.
 * Measuring for the current printer starts in restart, goes on in timer slices through countSome,
 * and can be forced to the end by countAll. Each step passes through pagesChanged, which brings
 * the page boxes and the scroll range up to date. Dialog pages count from 1, view and renderer
 * pages from 0.
 */
#include "office/ReportPreview.h"
#include "office/ReportRenderer.h"
#include "platform/Prompt.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
constexpr int Gap = 12;            // pixels between pages and around them
constexpr int ImagesKept = 8;      // painted pages kept for scrolling back
constexpr int SliceMs = 25;        // counting between events
}

// The pages one under the other, each painted when it comes into view and kept for a while.
class ReportPageView : public QAbstractScrollArea {
public:
    // None uses the stored zoom factor; Width and Page are worked out again from the viewport each
    // time scale() is asked.
    enum class Fit { None, Width, Page };

    // The renderer is borrowed: neither the view nor the dialog deletes it, so it must outlive
    // both.
    ReportPageView(ReportRenderer *r, QWidget *parent) : QAbstractScrollArea(parent), m_r(r)
    {
        setObjectName(QStringLiteral("ReportPageView"));
        setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(40);
        horizontalScrollBar()->setSingleStep(40);
        // Also fires when relayout shrinks the range and the scroll bar pulls its value in, so the
        // page box follows that too.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (onScroll)
                onScroll();
        });
    }

    std::function<void()> onScroll;
    // Counts images really rendered; a page drawn from the cache doesn't raise it.
    int painted = 0;
    // Row handed to paintPage, -1 for none. It is painted into the cached images, so a change
    // shows only after dropImages.
    int mark = -1;

    void setZoom(double zoom, Fit fit)
    {
        m_zoom = zoom;
        m_fit = fit;
        relayout();
    }
    // View pixels per unit of paperRect. With Fit::Width, a viewport 1024 wide leaves 1000 between
    // the gaps, so paper 10000 wide gives 0.1. The floor of 0.01 keeps the scale positive when the
    // viewport is smaller than its gaps.
    double scale() const
    {
        const QRectF paper = m_r->paperRect();
        if (paper.isEmpty())
            return 1;
        const double w = viewport()->width() - 2 * Gap, h = viewport()->height() - 2 * Gap;
        switch (m_fit) {
        case Fit::Width:
            return std::max(0.01, w / paper.width());
        case Fit::Page:
            return std::max(0.01, std::min(w / paper.width(), h / paper.height()));
        case Fit::None:
            break;
        }
        // At zoom 1 an inch on paper takes a logical inch on screen: 96 / 1200 gives 0.08 pixels
        // per printer dot.
        return m_zoom * logicalDpiX() / printerDpi();
    }
    // At least one pixel each way, so an image can always be made and image() never scales by zero
    // width.
    QSize pageSize() const
    {
        const QRectF paper = m_r->paperRect();
        const double s = scale();
        return QSize(std::max(1, int(paper.width() * s)), std::max(1, int(paper.height() * s)));
    }
    // The pages' count changed, or the zoom: the scroll range follows, painted pages are dropped
    // when their size changed.
    void relayout()
    {
        const QSize ps = pageSize();
        // Cached images are keyed by page number alone, so they hold for one size only. When just
        // the page count grew, they stay.
        if (ps != m_imageSize) {
            m_images.clear();
            m_order.clear();
            m_imageSize = ps;
        }
        const int pages = m_r->pageCount();
        // One gap above each page and one below the last: three pages 500 high need 3 * 512 + 12 =
        // 1548, and a viewport 800 high then scrolls from 0 to 748.
        const int total = pages * (ps.height() + Gap) + Gap;
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setRange(0, std::max(0, ps.width() + 2 * Gap - viewport()->width()));
        viewport()->update();
    }
    void dropImages()
    {
        m_images.clear();
        m_order.clear();
        viewport()->update();
    }
    int pageTop(int page) const { return Gap + page * (pageSize().height() + Gap); }
    // The page at the top part of the view (from 0).
    int currentPage() const
    {
        const int h = pageSize().height() + Gap;
        // The page lying a third of the way down counts as current. With pages 500 high, scrolled
        // to 400 in a viewport of 600, y is 600 and 600 / 512 gives page 1, the second. The inner
        // max keeps clamp's bounds in order when there are no pages yet.
        const int y = verticalScrollBar()->value() + viewport()->height() / 3;
        return std::clamp(y / h, 0, std::max(0, m_r->pageCount() - 1));
    }
    // Takes a page from 0 and leaves its gap visible above it. The scroll bar limits the value to
    // its range, so relayout has to run first when pages were added.
    void scrollToPage(int page)
    {
        verticalScrollBar()->setValue(pageTop(page) - Gap);
        viewport()->update();
    }
    // Changes the scale at zoom Fit::None but lays nothing out; the caller must bring about a
    // relayout afterwards, as restart does through pagesChanged.
    void setPrinterDpi(double dpi) { m_printerDpi = dpi; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        const QSize ps = pageSize();
        const int pages = m_r->pageCount();
        const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
        // Centres a page narrower than the viewport; a wider one starts at the gap and moves with
        // the horizontal scroll bar.
        const int x = std::max(Gap, (viewport()->width() - ps.width()) / 2) - horizontalScrollBar()->value();
        // Skips pages wholly above the view. Scrolled to 1000 with pages 500 high, 988 / 512 gives
        // 1, and that page runs from 524 to 1024.
        const int first = std::max(0, (top - Gap) / (ps.height() + Gap));
        for (int i = first; i < pages && pageTop(i) < bottom; ++i) {
            const QRect where(x, pageTop(i) - top, ps.width(), ps.height());
            p.fillRect(where.translated(3, 3), QColor(0, 0, 0, 80));
            p.drawImage(where.topLeft(), image(i));
        }
    }
    void resizeEvent(QResizeEvent *) override { relayout(); }

private:
    double printerDpi() const { return m_printerDpi > 0 ? m_printerDpi : 1200; }
    // The reference points into the hash and holds only until the cache next changes, so
    // paintEvent draws it at once. Needs m_imageSize, which relayout sets.
    const QImage &image(int page)
    {
        auto it = m_images.find(page);
        if (it != m_images.end())
            return *it;
        QImage img(m_imageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter ip(&img);
            ip.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            // Taken from the image's whole-pixel width, not from scale(), so the page fills the
            // image after rounding. The translation after it is in paper units and moves the
            // origin to the corner of the paint area.
            const double s = double(m_imageSize.width()) / m_r->paperRect().width();
            ip.scale(s, s);
            ip.translate(m_r->paintRect().topLeft() - m_r->paperRect().topLeft());
            m_r->paintPage(ip, page, QStringLiteral("…"), mark);
        }
        ++painted;
        // Pages leave in the order they were painted; a cache hit doesn't move a page back in the
        // queue. The new page is last in the list, so the trimming before the insert can't pick
        // it.
        m_order.removeAll(page);
        m_order << page;
        while (m_order.size() > ImagesKept)
            m_images.remove(m_order.takeFirst());
        return *m_images.insert(page, img);
    }

    ReportRenderer *m_r;
    double m_zoom = 1;
    // Matches the first entry of the zoom box, which is current before its signal is connected, so
    // no zoom has to be applied at the start.
    Fit m_fit = Fit::Width;
    // Zero or less means not set, and printerDpi() then uses 1200.
    double m_printerDpi = 0;
    QSize m_imageSize;
    QHash<int, QImage> m_images;
    // The keys of m_images, oldest painting first; the two are always cleared together.
    QList<int> m_order;
};

ReportPreview::ReportPreview(ReportRenderer *renderer, QWidget *parent) : QDialog(parent), m_r(renderer)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(renderer->report().documentName.isEmpty() ? QStringLiteral("打印预览") : renderer->report().documentName);
    // Comes before anything that reads m_printer: the view takes its resolution and restart
    // measures for its page.
    m_r->setUpPrinter(&m_printer);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    QToolButton *first = tool("firstPage", QStringLiteral("首页"));
    QToolButton *prior = tool("priorPage", QStringLiteral("上一页"));
    m_page = new QSpinBox(this);
    m_page->setObjectName(QStringLiteral("pageBox"));
    m_page->setRange(1, 1);
    // Without this, typing 12 would go to page 1 before page 12.
    m_page->setKeyboardTracking(false);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("pageCountLabel"));
    QToolButton *next = tool("nextPage", QStringLiteral("下一页"));
    QToolButton *last = tool("lastPage", QStringLiteral("末页"));
    QToolButton *zoomOut = tool("zoomOut", QStringLiteral("缩小"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoomBox"));
    // The item data carries the meaning: -1 and -2 select the fits, positive values are zoom
    // factors. The two fits must stay at indexes 0 and 1, since stepping treats index 2 as the
    // first percentage.
    m_zoom->addItem(QStringLiteral("适合宽度"), -1.0);
    m_zoom->addItem(QStringLiteral("整页"), -2.0);
    for (int z : {25, 50, 75, 100, 125, 150, 200, 300})
        m_zoom->addItem(QString::number(z) + QLatin1Char('%'), z / 100.0);
    QToolButton *zoomIn = tool("zoomIn", QStringLiteral("放大"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("findBox"));
    m_find->setPlaceholderText(QStringLiteral("查找"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(160);
    QToolButton *findNext = tool("findNext", QStringLiteral("查找下一个"), QStringLiteral("F3"));
    QToolButton *setup = tool("pageSetup", QStringLiteral("页面设置"));
    m_from = new QSpinBox(this);
    m_from->setObjectName(QStringLiteral("fromPage"));
    m_from->setRange(1, 1);
    m_to = new QSpinBox(this);
    m_to->setObjectName(QStringLiteral("toPage"));
    // 0 is the minimum, which the box shows as its special text for the last page; savePdf hands
    // it to render as it is.
    m_to->setRange(0, 1);
    m_to->setSpecialValueText(QStringLiteral("末页"));
    m_to->setValue(0);
    QToolButton *print = tool("printButton", QStringLiteral("打印"), QStringLiteral("Ctrl+P"));
    QToolButton *pdf = tool("pdfButton", QStringLiteral("保存为PDF"));
    QToolButton *close = tool("closeButton", QStringLiteral("关闭"));

    bar->addWidget(first);
    bar->addWidget(prior);
    bar->addWidget(m_page);
    bar->addWidget(m_count);
    bar->addWidget(next);
    bar->addWidget(last);
    bar->addSpacing(12);
    bar->addWidget(zoomOut);
    bar->addWidget(m_zoom);
    bar->addWidget(zoomIn);
    bar->addSpacing(12);
    bar->addWidget(m_find);
    bar->addWidget(findNext);
    bar->addSpacing(12);
    bar->addWidget(setup);
    bar->addSpacing(12);
    auto *range = new QLabel(QStringLiteral("页码范围"), this);
    bar->addWidget(range);
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(m_to);
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addStretch();
    bar->addWidget(close);

    m_view = new ReportPageView(m_r, this);
    m_view->setPrinterDpi(m_printer.resolution());
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(bar);
    top->addWidget(m_view, 1);
    resize(1000, 760);
    setWindowState(windowState() | Qt::WindowMaximized);

    connect(first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(prior, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(last, &QToolButton::clicked, this, [this] {
        // The last page is known only once the whole report is measured.
        countAll();
        showPage(pageCount());
    });
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        // A value that is already the current page doesn't snap a partly scrolled page back to its
        // top.
        if (page != currentPage())
            showPage(page);
    });
    auto applyZoom = [this] {
        const double z = m_zoom->currentData().toDouble();
        m_view->setZoom(z > 0 ? z : 1, z == -1.0 ? ReportPageView::Fit::Width : z == -2.0 ? ReportPageView::Fit::Page
                                                                                           : ReportPageView::Fit::None);
    };
    connect(m_zoom, &QComboBox::currentIndexChanged, this, applyZoom);
    auto step = [this](int by) {
        // From a fitted zoom, the nearest percentage of the scale shown.
        int i = m_zoom->currentIndex();
        if (i < 2) {
            // Undoes the conversion in scale(): 0.1 pixels per dot at 1200 dpi on a 96 dpi screen
            // is 1.25. The loop then stops at the largest percentage not above it, here 125%, so
            // zooming in goes to 150% and out to 100%.
            const double shown = m_view->scale() * m_printer.resolution() / m_view->logicalDpiX();
            i = 2;
            while (i + 1 < m_zoom->count() && m_zoom->itemData(i + 1).toDouble() <= shown)
                ++i;
        }
        // The lower bound 2 keeps zooming out from stepping into the two fit entries.
        m_zoom->setCurrentIndex(std::clamp(i + by, 2, m_zoom->count() - 1));
    };
    connect(zoomIn, &QToolButton::clicked, this, [step] { step(1); });
    connect(zoomOut, &QToolButton::clicked, this, [step] { step(-1); });
    connect(m_find, &QLineEdit::returnPressed, this, &ReportPreview::find);
    connect(findNext, &QToolButton::clicked, this, &ReportPreview::find);
    connect(setup, &QToolButton::clicked, this, &ReportPreview::pageSetup);
    connect(print, &QToolButton::clicked, this, &ReportPreview::printPages);
    connect(pdf, &QToolButton::clicked, this, &ReportPreview::savePdf);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, m_find, [this] { m_find->setFocus(Qt::ShortcutFocusReason); m_find->selectAll(); });
    m_view->onScroll = [this] {
        // Keeps a scroll from coming back through valueChanged as a request to show a page.
        const QSignalBlocker b(m_page);
        m_page->setValue(currentPage());
    };

    m_counter = new QTimer(this);
    m_counter->setInterval(0);
    connect(m_counter, &QTimer::timeout, this, &ReportPreview::countSome);
    // Needs the view, the page boxes, the count label and the timer, so it follows their creation.
    restart();
    m_view->setFocus();
}

ReportPreview::~ReportPreview() = default;

QToolButton *ReportPreview::tool(const char *name, const QString &text, const QString &shortcut)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    if (!shortcut.isEmpty()) {
        b->setShortcut(QKeySequence(shortcut));
        b->setToolTip(text + QStringLiteral(" (") + shortcut + QLatin1Char(')'));
    }
    return b;
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage() + 1;
}

int ReportPreview::pageCount() const
{
    return m_r->pageCount();
}

// Finished counting isn't enough: the count must also belong to the printer's present page layout.
bool ReportPreview::isCounted() const
{
    return m_r->isPaginated() && m_r->isPaginatedFor(&m_printer);
}

int ReportPreview::pagesPainted() const
{
    return m_view->painted;
}

// Measures from the start for the printer's page: page 1 at once, the rest between events.
void ReportPreview::restart()
{
    // Order matters: the view needs the new resolution before pagesChanged lays it out, and page 1
    // must be measured before there is anything to scroll to. With m_foundRow at -1, repeating a
    // search starts at the first row of the page shown.
    m_r->beginPaginate(&m_printer);
    m_view->setPrinterDpi(m_printer.resolution());
    m_r->measureUntil(1);
    m_foundRow = -1;
    m_view->mark = -1;
    m_view->dropImages();
    pagesChanged();
    m_view->scrollToPage(0);
    // A report that ended within the first page needs no timer.
    if (!m_r->isPaginated())
        m_counter->start();
}

void ReportPreview::countSome()
{
    // One slice per timer event, so the window keeps responding while the page count grows.
    const bool done = m_r->measure(SliceMs);
    pagesChanged();
    if (done) {
        m_counter->stop();
        m_view->dropImages();   // [#Pages] is known now
    }
}

void ReportPreview::countAll()
{
    if (m_r->isPaginated())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Blocks without handling events until the count ends. The finishing work is left to
    // countSome, which stops the timer and drops the images.
    while (!m_r->measure(1000)) {
    }
    QGuiApplication::restoreOverrideCursor();
    countSome();
}

void ReportPreview::pagesChanged()
{
    const int pages = std::max(1, m_r->pageCount());
    const bool done = m_r->isPaginated();
    {
        // Narrowing the range can change the value too, so both calls are kept from reaching
        // showPage.
        const QSignalBlocker b(m_page);
        m_page->setRange(1, pages);
        m_page->setValue(currentPage());
    }
    m_from->setMaximum(pages);
    m_to->setMaximum(pages);
    m_count->setText(QStringLiteral("/ 共 %1 页").arg(m_r->pageCount()) + (done ? QString() : QStringLiteral("…")));
    m_view->relayout();
}

void ReportPreview::showPage(int page)
{
    // Measures only as far as the wanted page, not the whole report.
    if (page > m_r->pageCount())
        m_r->measureUntil(page);
    pagesChanged();
    // Comes after measuring, so the limit is the real count: 50 in a report of 30 pages becomes
    // 30, and going back from page 1 gives 0, which becomes 1.
    page = std::clamp(page, 1, std::max(1, m_r->pageCount()));
    m_view->scrollToPage(page - 1);
    const QSignalBlocker b(m_page);
    // Set last, because near the end the scroll range may stop short. With three pages 300 high in
    // a viewport of 800, page 3 scrolls only to 148, where currentPage() says 2; the box still
    // shows the 3 that was asked for.
    m_page->setValue(page);
}

void ReportPreview::find()
{
    const QString text = m_find->text();
    if (text.isEmpty())
        return;
    // On from the last row found while it is on the page shown, else from the page's first row.
    const int shown = currentPage() - 1;
    int from = m_r->firstRow(shown);
    // Repeating the same text moves on one row: after a hit in row 40 the search starts at 41.
    // Scrolling to another page makes it start from that page instead.
    if (text == m_foundText && m_foundRow >= 0 && m_r->pageOfRow(m_foundRow) == shown)
        from = m_foundRow + 1;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    int found = -1;
    {
        // In order through one statement; while counting, the count's own walk reads ahead.
        const std::shared_ptr<void> walk = m_r->isPaginated() ? m_r->walkRows(from) : nullptr;
        const int rows = m_r->rowsToPrint();
        for (int r = from; r < rows; ++r)
            if (m_r->rowContains(r, text)) {
                found = r;
                break;
            }
    }
    int page = -1;
    if (found >= 0) {
        // The hit may lie beyond the pages measured so far; measuring goes on until its row has a
        // page or the count ends. The walk was released with the block above.
        while (m_r->pageOfRow(found) < 0 && !m_r->isPaginated())
            m_r->measure(SliceMs);
        page = m_r->pageOfRow(found);
    }
    QGuiApplication::restoreOverrideCursor();
    m_foundText = text;
    // Covers both no matching row and a match that got no page.
    if (page < 0) {
        m_foundRow = -1;
        Prompt::current()->message(Prompt::Icon::Information, QStringLiteral("Tessaly"),
                                   QStringLiteral("从第%1页起未找到“%2”。").arg(shown + 1).arg(text), QMessageBox::Ok,
                                   QMessageBox::Ok);
        return;
    }
    m_foundRow = found;
    // The mark is set before the images are dropped and the page is shown, so the repaint includes
    // it.
    m_view->mark = found;
    m_view->dropImages();
    showPage(page + 1);
}

void ReportPreview::printPages()
{
    // The print dialog needs the full page count for its upper limit.
    countAll();
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("ReportPrint"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, std::max(1, m_r->pageCount()));
    if (Prompt::current()->execDialog(&dialog) != QDialog::Accepted)
        return;
    // From 1 to 0 stands for the whole report, with the same 0 the page box uses for the last
    // page.
    int from = 1, to = 0;
    switch (m_printer.printRange()) {
    case QPrinter::PageRange:
        from = m_printer.fromPage();
        to = m_printer.toPage();
        break;
    case QPrinter::CurrentPage:
        from = to = currentPage();
        break;
    default:
        break;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Asked before render, so the answer describes the layout the view was counted for, whatever
    // render does to the renderer's state.
    const bool sameLayout = m_r->isPaginatedFor(&m_printer);
    const bool ok = m_r->render(&m_printer, from, to);
    QGuiApplication::restoreOverrideCursor();
    if (!sameLayout)
        restart();   // the paper was changed in the print dialog
    if (!ok)
        Prompt::current()->message(Prompt::Icon::Warning, QStringLiteral("Tessaly"), QStringLiteral("打印未能开始。"),
                                   QMessageBox::Ok, QMessageBox::Ok);
}

void ReportPreview::savePdf()
{
    QString name = m_r->report().documentName.isEmpty() ? QStringLiteral("报表") : m_r->report().documentName;
    // A slash in the document name would be read as a folder separator in the suggested path.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = Prompt::current()->saveFileName(QStringLiteral("保存为PDF"), name + QStringLiteral(".pdf"),
                                                         QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    countAll();
    // A printer of its own, so m_printer keeps its output settings; only the page layout is
    // carried over.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(m_printer.pageLayout());
    pdf.setDocName(m_r->report().documentName);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sameLayout = m_r->isPaginatedFor(&pdf);
    // The range boxes in the bar apply here; printPages takes its range from the print dialog.
    const bool ok = m_r->render(&pdf, m_from->value(), m_to->value());
    QGuiApplication::restoreOverrideCursor();
    // Counts again for m_printer, because the view shows that printer's pages, not the PDF's.
    if (!sameLayout)
        restart();
    if (!ok)
        Prompt::current()->message(Prompt::Icon::Warning, QStringLiteral("Tessaly"),
                                   QStringLiteral("无法写入文件：") + path, QMessageBox::Ok, QMessageBox::Ok);
}

void ReportPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("ReportPageSetup"));
    if (Prompt::current()->execDialog(&dialog) != QDialog::Accepted)
        return;
    // Accepting the dialog without a change of layout keeps the count, the painted pages and the
    // scroll position.
    if (!m_r->isPaginatedFor(&m_printer))
        restart();
}
