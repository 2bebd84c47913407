// bench/registrations: times the out-of-store register on a large database: opening it, 100
// scans into its scan-out box (median and worst, each code typed and ended with Enter as a
// scanner does), the multiple instrument chooser opening and one search. The scanned lines and
// their registration are deleted again at the end.
#include "BenchDb.h"
#include "common/Sys_Privilege.h"
#include "core/AppDirs.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace bench;

namespace {
double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void usage()
{
    err(QStringLiteral("usage: bench/registrations (--sqlite FILE | --pg CONNINFO) [--search TEXT]"));
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    QString search = QStringLiteral("万用表");
    const auto option = [&](const QStringList &args, int &i) {
        if (args.at(i) == QLatin1String("--search") && i + 1 < args.size()) {
            search = args.at(++i);
            return true;
        }
        return false;
    };
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("registrations"), target, option, usage);
    if (exitCode >= 0)
        return exitCode;
    try {
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        const int lines = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu")).toInt();
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        std::printf("instruments %d, registration lines %d\n", instruments, lines);

        QElapsedTimer t;
        t.start();
        TParaPack pack;
        pack.recordKey = -1;
        OpenStockInOutRegister(pack);
        settle();
        std::printf("open register        %8.1f ms\n", ms(t));
        TTaiZhang_ChuRuKuJiLu_Form *w = TaiZhang_ChuRuKuJiLu_Form();
        w->findChild<QPushButton *>(QStringLiteral("Tb_Add"))->click();
        settle();

        QStringList codes;
        Sql q;
        q.exec(QStringLiteral("SELECT SheBeiBianHao FROM v_YiQiRuKu WHERE SheBeiBianHao IS NOT NULL ORDER BY BianHao LIMIT 100"));
        while (q.next())
            codes << q.value(0).toString();
        auto *box = w->findChild<QLineEdit *>(QStringLiteral("cxTextEd_ScanCodeForChuKu"));
        w->show();
        QList<double> times;
        for (const QString &code : codes) {
            t.restart();
            QTest::keyClicks(box, code);
            QTest::keyClick(box, Qt::Key_Return);
            settle();
            times << ms(t);
        }
        std::sort(times.begin(), times.end());
        const QVariant reg = w->registrations()->value(QStringLiteral("ChuRuKuDengJiID"));
        const int stored = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :r"),
                                       {{QStringLiteral(":r"), reg}}).toInt();
        if (!times.isEmpty())
            std::printf("scan out (%d, %d stored) median %6.1f ms, worst %6.1f ms\n", int(times.size()), stored,
                        times.at(times.size() / 2), times.last());

        t.restart();
        {
            TChoose_YiQiSheBei_CheckBox_Form chooser;
            chooser.show();
            settle();
            std::printf("open chooser         %8.1f ms (%d rows)\n", ms(t), chooser.DSet_Choose()->recordCount());
            t.restart();
            chooser.FilterChooseList(search);
            settle();
            std::printf("chooser search       %8.1f ms (%d rows)\n", ms(t), chooser.DSet_Choose()->recordCount());
        }
        w->freeNow();
        settle();
        Sql::execute(QStringLiteral("DELETE FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :r"), {{QStringLiteral(":r"), reg}});
        Sql::execute(QStringLiteral("DELETE FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID = :r"), {{QStringLiteral(":r"), reg}});
    } catch (const std::exception &e) {
        err(QStringLiteral("registrations: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(Db::MainName));
    return 0;
}
