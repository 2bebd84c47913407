/*
 * Runs the export of standards' attached files from a small dialog. The constructor fixes what is
 * exported in m_source, browse() supplies the folder, and start() hands both to m_worker. The
 * worker reports back through two signals: progress moves the bar, and finished leads to ended(),
 * which resets the buttons and tells the user the result. The enabled state of 开始 is part of the
 * logic, since isExporting() reads it. Every way out of the dialog stops the worker and waits for
 * it.
 */
#include "standards/Export_BiaoZhunFile_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "platform/Prompt.h"
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

FileTable standardFiles()
{
    FileTable t;
    t.table = QStringLiteral("C_BiaoZhun_File");
    t.nameWithExtension = false;   // FileName holds no extension: written as FileName + FileExt
    return t;
}

}

TExport_BiaoZhunFile_Form::TExport_BiaoZhunFile_Form(const QList<int> &categoryIds, QWidget *parent)
    : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TExport_BiaoZhunFile_Form"));
    setWindowTitle(QStringLiteral("导出标准文件"));
    // Files are found through their owner: standards in D_BiaoZhunInfo whose CatalogID is in the
    // given categories, keyed by BiaoZhunID. The source is filled once and reused by each start.
    m_source.files = standardFiles();
    m_source.ownerTable = QStringLiteral("D_BiaoZhunInfo");
    m_source.ownerKey = QStringLiteral("BiaoZhunID");
    m_source.ownerCategory = QStringLiteral("CatalogID");
    m_source.categories = categoryIds;

    auto *pathLabel = new QLabel(QStringLiteral("导出路径："), this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("cxTxtEd_ExportDirStr"));
    m_path->setReadOnly(true);
    pathLabel->setBuddy(m_path);
    auto *browseButton = new QPushButton(QStringLiteral("…"), this);
    browseButton->setObjectName(QStringLiteral("RzRFBt_ExportDirStr"));
    // An auto-default button in a dialog would be pressed by Enter; this is switched off here and
    // for the three buttons below.
    browseButton->setAutoDefault(false);
    auto *barLabel = new QLabel(QStringLiteral("进度条："), this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("RzProgressBar"));
    // The worker's progress value goes to the bar unchanged, so it has to be on this 0 to 100
    // scale.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_start = new QPushButton(QStringLiteral("开始"), this);
    m_start->setObjectName(QStringLiteral("RzBt_Star"));
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_stop->setObjectName(QStringLiteral("RzBt_Stop"));
    m_stop->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("RzBt_Cancel"));
    for (QPushButton *b : {m_start, m_stop, m_cancel})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(pathLabel, 0, 0);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browseButton);
    grid->addLayout(pathRow, 0, 1);
    grid->addWidget(barLabel, 1, 0);
    grid->addWidget(m_bar, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_cancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    resize(460, 140);

    connect(browseButton, &QPushButton::clicked, this, [this] { guard(this, [this] { browse(); }); });
    connect(m_start, &QPushButton::clicked, this, [this] { guard(this, [this] { start(); }); });
    connect(m_stop, &QPushButton::clicked, this, [this] { stop(); });
    connect(m_cancel, &QPushButton::clicked, this, &TExport_BiaoZhunFile_Form::reject);
    connect(&m_worker, &AttachmentExport::Worker::progress, m_bar, &QProgressBar::setValue);
    connect(&m_worker, &AttachmentExport::Worker::finished, this,
            [this](const AttachmentExport::Outcome &o) { guard(this, [&] { ended(o); }); });
}

TExport_BiaoZhunFile_Form::~TExport_BiaoZhunFile_Form()
{
    // The worker is a member and is destroyed right after this body, so it must have ended by
    // then; stop() comes first to keep the wait short.
    m_worker.stop();
    m_worker.wait();
}

void TExport_BiaoZhunFile_Form::showEvent(QShowEvent *e)
{
    TBase_Form::showEvent(e);
    m_path->setFocus();
}

void TExport_BiaoZhunFile_Form::browse()
{
    const QString dir = Prompt::current()->directory(QStringLiteral("\"选择\"文件导出路径"), m_path->text());
    // An empty answer means no folder was chosen, and the earlier path stays.
    if (!dir.isEmpty())
        m_path->setText(QDir::toNativeSeparators(dir));
}

bool TExport_BiaoZhunFile_Form::isExporting() const
{
    // The button state covers the gap in which the worker has already finished but ended() has not
    // yet run.
    return m_worker.isRunning() || !m_start->isEnabled();
}

void TExport_BiaoZhunFile_Form::start()
{
    const QString folder = m_path->text().trimmed();
    // Without a folder nothing starts and the buttons keep their state.
    if (folder.isEmpty()) {
        ShowWarning(QStringLiteral("请选择导出路径！"));
        m_path->setFocus();
        return;
    }
    m_bar->setValue(0);
    // The buttons change before the worker starts, so ended() cannot be overtaken by these lines
    // and leave 开始 disabled.
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // Undoes the conversion made in browse(): on Windows the shown C:\out goes to the worker as
    // C:/out.
    m_worker.start(m_source, QDir::fromNativeSeparators(folder));
}

void TExport_BiaoZhunFile_Form::stop()
{
    // 开始 comes back only when the worker has ended, so two exports never write one folder.
    m_worker.stop();
    m_stop->setEnabled(false);
}

void TExport_BiaoZhunFile_Form::ended(const AttachmentExport::Outcome &o)
{
    // The worker is waited for before 开始 is enabled, so a new start cannot meet one still running.
    m_worker.wait();
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    // Errors are tested before the stopped flag, so a failure is reported even if the user also
    // pressed 停止. With a failed file name the message also gives the counts, for example 3 files
    // written of 10; without one it gives only the error.
    if (!o.error.isEmpty()) {
        // A partial export must not pass for a finished one.
        ShowError(o.failedName.isEmpty()
                      ? QStringLiteral("文件导出未完成：%1。").arg(o.error)
                      : QStringLiteral("文件导出在“%1”处停止：%2。已导出 %3 个文件，共 %4 个。")
                            .arg(o.failedName, o.error).arg(o.written).arg(o.total));
        return;
    }
    // The user stopped it himself, so neither an error nor the completion message appears.
    if (o.stopped)
        return;
    ShowInfo(QStringLiteral("文件导出完成。"));
}

void TExport_BiaoZhunFile_Form::reject()
{
    // The base class closes the dialog only after the worker has ended; the window does not
    // respond while it waits.
    if (m_worker.isRunning()) {
        m_worker.stop();
        m_worker.wait();   // ends after the file in hand
    }
    TBase_Form::reject();
}

void OpenExportAttachmentsDialog(const QList<int> &categoryIds, QWidget *parent)
{
    TExport_BiaoZhunFile_Form dlg(categoryIds, parent);
    Prompt::current()->execDialog(&dlg);
}
