#pragma once
#include "office/SheetImport.h"
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress of a long bulk run over a window (an import, a batch delete): window-modal, with
// 取消 taken whenever the run reports (between its row groups). Shown after half a second.
class BulkProgress {
public:
    BulkProgress(QWidget *window, const QString &label, const QString &objectName);
    ~BulkProgress();
    // Shows done of total; false once 取消 was pressed.
    bool operator()(int done, int total);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// How a sheet import ended, told to the user: a refused file or a stopped row in the "输出错误"
// box (and the daily log), a cancel with the rows stored, else "成功完成数据导入！" or "没有数据导入！".
void TellImportEnd(const SheetImport::Outcome &outcome);
