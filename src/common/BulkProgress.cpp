#include "common/BulkProgress.h"
#include "common/Sys_Functions.h"
#include "platform/Prompt.h"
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

void TellImportEnd(const SheetImport::Outcome &o)
{
    const auto errorBox = [](const QString &text) {
        Prompt::current()->message(Prompt::Icon::Critical, QStringLiteral("输出错误"), text, QMessageBox::Ok, QMessageBox::Ok);
    };
    using End = SheetImport::Outcome::End;
    switch (o.end) {
    case End::Refused:
        WriteDailyLogQuietly(o.logText);
        errorBox(o.fileError.text());
        break;
    case End::Stopped:
        WriteDailyLogQuietly(o.logText);
        errorBox(o.stopText());
        break;
    case End::Cancelled:
        ShowInfo(QStringLiteral("导入已取消，已导入 %1 行。").arg(o.stored));
        break;
    case End::Finished:
        ShowInfo(o.stored > 0 ? QStringLiteral("成功完成数据导入！") : QStringLiteral("没有数据导入！"));
        break;
    }
}
