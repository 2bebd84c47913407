/*
 * Shows a fixed-size modal box with the program's name and version, a memory figure and the
 * operating system. The constructor lays out labels that hold only captions, then appends the
 * values that the two static-style helpers read from the Linux kernel. A helper throws when its
 * system call fails, and the constructor turns that into a message, so the box still opens.
 */
#include "admin/ABOUT_Frm.h"
#include "platform/Prompt.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

QString Tfrm_about::memoryText()
{
    struct sysinfo si {};
    if (sysinfo(&si) != 0)
        throw std::runtime_error("sysinfo");
    // totalram counts units of mem_unit bytes. Widening before the multiplication avoids overflow
    // where unsigned long has 32 bits. With 8589934592 units of 1 byte the text is "8,388,608 KB".
    const unsigned long long kb = static_cast<unsigned long long>(si.totalram) * si.mem_unit / 1024;
    return QLocale(QLocale::English).toString(kb) + QStringLiteral(" KB");
}

QString Tfrm_about::osText()
{
    struct utsname u {};
    if (uname(&u) != 0)
        throw std::runtime_error("uname");
    // The spaces indent the release on its second line, beneath the caption.
    return QString::fromLocal8Bit(u.sysname) + QStringLiteral("\n          ") + QString::fromLocal8Bit(u.release);
}

Tfrm_about::Tfrm_about(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_about"));
    const QString title = QStringLiteral("Tessaly");
    setWindowTitle(QStringLiteral("关于 ") + title);
    setWindowIcon(QApplication::windowIcon());

    auto *side = new QLabel(QStringLiteral("V6.5"), this);
    side->setObjectName(QStringLiteral("Lab_Version"));
    side->setAlignment(Qt::AlignCenter);
    side->setFixedWidth(90);
    side->setStyleSheet(QStringLiteral("background:#2f5f9e; color:white; font-weight:bold; font-size:14pt;"));
    m_soft = new QLabel(QStringLiteral("软件名称："), this);
    m_soft->setObjectName(QStringLiteral("Lab_SoftName"));
    m_memory = new QLabel(QStringLiteral("可用内存："), this);
    m_memory->setObjectName(QStringLiteral("Lab_Memory"));
    m_os = new QLabel(QStringLiteral("操作系统："), this);
    m_os->setObjectName(QStringLiteral("Lab_OS"));
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *info = new QVBoxLayout;
    info->addWidget(m_soft);
    info->addWidget(m_memory);
    info->addWidget(m_os);
    info->addStretch();
    info->addWidget(ok, 0, Qt::AlignRight);
    auto *top = new QHBoxLayout(this);
    top->addWidget(side);
    top->addLayout(info, 1);
    setFixedSize(420, 200);

    // Values are appended one at a time, so a failure keeps those already set; if the memory call
    // fails, the system label keeps its bare caption.
    try {
        m_soft->setText(m_soft->text() + title);
        m_memory->setText(m_memory->text() + memoryText());
        m_os->setText(m_os->text() + osText());
    } catch (const std::exception &) {
        Prompt::current()->message(Prompt::Icon::NoIcon, QStringLiteral("提示"), QStringLiteral("某些信息不能取得"),
                                   QMessageBox::Ok, QMessageBox::Ok);
    }
}

void ShowAbout(QWidget *parent)
{
    Tfrm_about dlg(parent);
    Prompt::current()->execDialog(&dlg);
}
