/*
 * Builds the Qt application, registers the message forms and openers, runs the main window's
 * start-up and enters the event loop; a failed start-up ends the process with code 1.
 */
#include "app/DM_Frm.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    TessalyApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessaly"));

    // Standard buttons read 确定 / 取消 / 是 / 否.
    QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    RegisterMessageForms();
    Openers::registerAll();

    TForm_Main mainWindow;
    if (!mainWindow.startUp())
        return 1;
    // Declared after the main window, so it is destroyed first.
    TDM_Form dataModule;
    mainWindow.showMaximized();
    return QApplication::exec();
}
