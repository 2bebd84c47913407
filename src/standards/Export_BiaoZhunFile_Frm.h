#pragma once
#include "common/AttachmentExport.h"
#include "common/Base_Frm.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

// 导出标准文件: the attached files of the standards in a category and below it, written into a
// folder the user chooses, in the background, with a bar and 开始 / 停止.
class TExport_BiaoZhunFile_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TExport_BiaoZhunFile_Form(const QList<int> &categoryIds, QWidget *parent = nullptr);
    ~TExport_BiaoZhunFile_Form() override;

    void browse();   // RzRFBt_ExportDirStr
    void start();    // 开始
    void stop();     // 停止
    bool isExporting() const;
    void reject() override;   // 取消 and the close box: a running export is stopped and waited for

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ended(const AttachmentExport::Outcome &outcome);

    AttachmentExport::Source m_source;
    AttachmentExport::Worker m_worker;
    QLineEdit *m_path;
    QProgressBar *m_bar;
    QPushButton *m_start, *m_stop, *m_cancel;
};

// The files of the standards filed under these categories (a category and those below it).
void OpenExportAttachmentsDialog(const QList<int> &categoryIds, QWidget *parent = nullptr);
