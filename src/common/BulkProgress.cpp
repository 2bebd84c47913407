#include "common/BulkProgress.h"
#include <QApplication>
#include <QProgressDialog>

BulkProgress::BulkProgress(QWidget *window, const QString &label, const QString &objectName)
{
    m_dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, 0, window);
    m_dialog->setObjectName(objectName);
    m_dialog->setWindowTitle(QStringLiteral("Tessaly"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);   // a reset at the end would forget a cancel
}

BulkProgress::~BulkProgress() = default;

bool BulkProgress::operator()(int done, int total)
{
    if (m_dialog->maximum() != total)
        m_dialog->setMaximum(total);
    m_dialog->setValue(done);   // takes the click on 取消
    QApplication::processEvents();
    return !m_dialog->wasCanceled();
}
