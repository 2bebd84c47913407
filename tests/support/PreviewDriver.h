#pragma once
// The report preview (ReportPreview) driven as a person drives it: its tool buttons clicked, its
// print button answered with a file as the printer chosen.
#include "ScriptedPrompt.h"
#include "office/ReportPreview.h"
#include <QPrintDialog>
#include <QToolButton>
#include <QtTest>

inline bool clickPreviewTool(QDialog *preview, const char *name)
{
    auto *b = preview->findChild<QToolButton *>(QString::fromLatin1(name));
    if (!b)
        return false;
    if (!preview->isVisible())
        preview->show();
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// The print button, the print dialog answered with the file as the printer (every page).
inline bool printPreviewToPdf(ScriptedPrompt &prompt, QDialog *preview, const QString &path)
{
    prompt.dialog([path](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        if (!pd)
            return int(QDialog::Rejected);
        pd->printer()->setOutputFormat(QPrinter::PdfFormat);
        pd->printer()->setOutputFileName(path);
        return int(QDialog::Accepted);
    });
    return clickPreviewTool(preview, "printButton");
}
