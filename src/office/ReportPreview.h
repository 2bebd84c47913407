#pragma once
#include <QDialog>
#include <QPrinter>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QToolButton;
class ReportRenderer;
class ReportPageView;

// The preview of a report (objectName ReportPreview): pages painted as they come into view,
// page 1 at once while the rest are counted in slices between events. Zoom, paging, find
// (forward from the page shown through the rows' cell texts), page setup (measured again),
// print and PDF of a range of pages; dialogs through the prompt seam.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(ReportRenderer *renderer, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrinter *printer() { return &m_printer; }
    // The page shown (from 1) and the pages counted so far; whether counting is done.
    int currentPage() const;
    int pageCount() const;
    bool isCounted() const;
    // Pages painted for the screen since the preview opened (each paint of a page counts).
    int pagesPainted() const;

    void showPage(int page);   // from 1
    void find();               // the find box's text, from the page shown on
    void printPages();         // the print dialog, then the pages chosen
    void savePdf();            // a file name, then the pages of the range boxes
    void pageSetup();

private:
    void countSome();
    void restart();
    void pagesChanged();
    void countAll();
    QToolButton *tool(const char *name, const QString &text, const QString &tip = QString());

    ReportRenderer *m_r;
    QPrinter m_printer{QPrinter::HighResolution};
    ReportPageView *m_view = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_count = nullptr;
    QComboBox *m_zoom = nullptr;
    QLineEdit *m_find = nullptr;
    QSpinBox *m_from = nullptr, *m_to = nullptr;
    QTimer *m_counter = nullptr;
    int m_foundRow = -1;
    QString m_foundText;
};
