// bench/export: times the grid export of a list (GridExport over a DataSet in memory, as a window
// exports its grid) beside libxlsxwriter writing the same cells directly from prepared strings
// and numbers with the same formats. The list is an instrument-like table made in a temporary
// SQLite file, or with --sqlite / --pg the instrument register's list of a seeded database
// (bench/seed): the first --rows instruments by 统一编号 with the list's own columns.
//
//   bench_export [--rows 100000] [--runs 3] [--dir /tmp] [--sqlite FILE | --pg CONNINFO]
#include "BenchDb.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "office/GridExport.h"
#include "office/XlsxWriter.h"
#include "widgets/DataSetModel.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

const char *const ConnName = "bench_export";

const QStringList TableColumns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "ChuChangBianHao",
                             "ShiYouBuMen", "SheBeiZhuangTai", "JianDingRiQi", "XiaCiJianDingRiQi", "JianDingZhouQi",
                             "DanJia", "JiLiang", "BeiZhu"};
const QStringList TableCaptions = {"编号", "统一编号", "仪器名称", "型号规格", "出厂编号", "使用部门", "仪器状态", "检定日期",
                              "下次检定日期", "检定周期", "单价", "计量", "备注"};

// The register's list: its columns that D_YiQiSheBei holds itself, in the list's order.
const QStringList RegisterColumns = {"SheBeiBianHao", "GuZiBianHao", "SheBeiMingCheng", "SheBeiPinPai", "ChuChangBianHao",
                                     "XingHaoGuiGe", "JingDu", "SheBeiDengJi", "ShengChanRiQi", "DanJia", "GouRuRiQi",
                                     "ShengChanChangJia", "SheBeiZhuangTai", "ZheJiuNianXian", "PeiShuDanWei",
                                     "CunFanWeiZi", "JianDingYaoQiu", "JianDingZhouQi", "BeiZhu"};
const QStringList RegisterCaptions = {"统一编号", "固资编号", "仪器名称", "仪器品牌", "出厂编号", "型号规格", "仪器精度",
                                      "仪器等级", "出厂日期", "原值(元)", "购买日期", "生产厂家", "仪器状态", "折旧年限",
                                      "管理部门", "存放位置", "检定要求", "检定周期(月)", "备注"};

void seed(QSqlDatabase db, int rows)
{
    Sql::execute("CREATE TABLE T_List (BianHao INTEGER PRIMARY KEY, SheBeiBianHao VARCHAR(50), SheBeiMingCheng VARCHAR(100), "
                 "XingHaoGuiGe VARCHAR(100), ChuChangBianHao VARCHAR(50), ShiYouBuMen VARCHAR(50), SheBeiZhuangTai VARCHAR(20), "
                 "JianDingRiQi DATETIME, XiaCiJianDingRiQi DATETIME, JianDingZhouQi INTEGER, DanJia NUMERIC, JiLiang INTEGER, "
                 "BeiZhu VARCHAR(200))",
                 {}, db);
    const QStringList names = {"数字万用表", "游标卡尺", "电子天平", "压力表", "温度计", "示波器", "千分尺", "扭力扳手"};
    const QStringList depts = {"计量室", "质检部", "生产一车间", "生产二车间", "研发中心"};
    const QStringList states = {"正常", "正常", "正常", "维修", "停用"};
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO T_List VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate base(2023, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        const QDate d = base.addDays(i % 700);
        q.bindValue(0, i);
        q.bindValue(1, QString("YQ-%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindValue(2, names.at(i % names.size()));
        q.bindValue(3, QString("XH-%1/%2").arg(i % 97).arg(i % 13));
        q.bindValue(4, QString("SN%1").arg(i * 7919 % 1000000));
        q.bindValue(5, depts.at(i % depts.size()));
        q.bindValue(6, states.at(i % states.size()));
        q.bindValue(7, d.toString("yyyy-MM-dd") + " 00:00:00");
        q.bindValue(8, d.addYears(1).toString("yyyy-MM-dd") + " 00:00:00");
        q.bindValue(9, 12);
        q.bindValue(10, (i % 5000) * 1.25);
        q.bindValue(11, i % 3 == 0 ? 0 : 1);
        q.bindValue(12, i % 4 == 0 ? QString("定期校准，送检单位：省计量院") : QString());
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    t.commit();
}

GridExport::Member member(int columns)
{
    return GridExport::instrumentRegisterDetail("仪器设备台帐", XlsxWriter::columnName(columns - 1), "YQ-000001", "数字万用表");
}

// The same sheet written straight through libxlsxwriter from prepared cells.
struct Prepared {
    std::vector<std::string> text;   // rows x cols; numbers as empty text
    std::vector<double> number;
    std::vector<char> isNumber;
    std::vector<std::string> captions;
    std::vector<char> money;   // per column
    int rows = 0;
    int cols = 0;
};

Prepared prepare(const DataSetModel &model)
{
    Prepared p;
    p.rows = model.rowCount();
    p.cols = model.columnCount();
    const DataSet *ds = model.dataSet();
    p.text.resize(size_t(p.rows) * p.cols);
    p.number.resize(p.text.size());
    p.isNumber.resize(p.text.size());
    for (int c = 0; c < p.cols; ++c) {
        p.captions.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString());
        p.money.push_back(model.moneyFormat(model.fieldAt(c)) ? 1 : 0);
    }
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.cols; ++c) {
            const size_t i = size_t(r) * p.cols + c;
            const int fi = ds->fieldIndex(model.fieldAt(c));
            const FieldType t = ds->field(fi).type;
            const QVariant v = ds->valueAt(r, fi);
            if ((t == FieldType::Int || t == FieldType::Double || t == FieldType::Money) && !v.isNull()) {
                p.isNumber[i] = 1;
                p.number[i] = v.toDouble();
            } else {
                p.text[i] = model.displayText(r, c).toStdString();
            }
        }
    return p;
}

bool writeDirect(const Prepared &p, const std::string &path)
{
    lxw_workbook_options opt = {LXW_TRUE, nullptr, LXW_FALSE};
    lxw_workbook *wb = workbook_new_opt(path.c_str(), &opt);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    auto fmt = [&](double size, bool border, const char *num) {
        lxw_format *f = workbook_add_format(wb);
        format_set_font_name(f, "宋体");
        format_set_font_size(f, size);
        if (border)
            format_set_border(f, LXW_BORDER_THIN);
        if (num)
            format_set_num_format(f, num);
        return f;
    };
    lxw_format *title = fmt(18, false, nullptr);
    lxw_format *line = fmt(10, false, nullptr);
    lxw_format *cell = fmt(10, true, nullptr);
    lxw_format *money = fmt(10, true, "#,##0.00");
    worksheet_set_row(ws, 0, 30, nullptr);
    worksheet_write_string(ws, 0, 1, "仪器设备台帐", title);
    worksheet_set_row(ws, 1, 20, nullptr);
    worksheet_write_string(ws, 1, 0, "统一编号：YQ-000001　仪器名称：数字万用表", line);
    for (int c = 0; c < p.cols; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), p.captions[size_t(c)].c_str(), cell);
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.cols; ++c) {
            const size_t i = size_t(r) * p.cols + c;
            if (p.isNumber[i])
                worksheet_write_number(ws, lxw_row_t(r + 3), lxw_col_t(c), p.number[i], p.money[size_t(c)] ? money : cell);
            else if (!p.text[i].empty())
                worksheet_write_string(ws, lxw_row_t(r + 3), lxw_col_t(c), p.text[i].c_str(), cell);
            else
                worksheet_write_blank(ws, lxw_row_t(r + 3), lxw_col_t(c), cell);
        }
    worksheet_write_string(ws, lxw_row_t(p.rows + 4), 0, "制单员：bench", line);
    worksheet_write_string(ws, lxw_row_t(p.rows + 4), 2, "打印日期：2024-3-5", line);
    for (int c = 0; c < p.cols; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);   // the export's model lives in the widgets layer
    int rows = 100000;
    int runs = 3;
    QString dirArg;
    bench::Target target;
    bool seeded = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (bench::takeTarget(args, i, target, seeded))
            continue;
        if (args[i] == "--rows" && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--dir" && i + 1 < args.size())
            dirArg = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_export [--rows N] [--runs N] [--dir DIR] [--sqlite FILE | --pg CONNINFO]\n");
            return 2;
        }
    }
    QTemporaryDir tmp(dirArg.isEmpty() ? QDir::tempPath() + "/bench_export-XXXXXX" : dirArg + "/bench_export-XXXXXX");
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    try {
        ConnectionSpec spec;
        if (seeded) {
            spec = bench::spec(target);
        } else {
            spec.sqlitePath = tmp.filePath("list.db");
        }
        QSqlDatabase db = Db::open(spec, QString::fromLatin1(Db::MainName), !seeded);
        QElapsedTimer t;
        t.start();
        const QStringList &Columns = seeded ? RegisterColumns : TableColumns;
        const QStringList &Captions = seeded ? RegisterCaptions : TableCaptions;
        DataSet ds;
        if (seeded) {
            ds.setSql(QStringLiteral("SELECT %1 FROM (SELECT %1, BianHao FROM D_YiQiSheBei ORDER BY SheBeiBianHao, BianHao "
                                     "LIMIT %2) l")
                          .arg(Columns.join(", "))
                          .arg(rows));
            ds.setOrderBy("SheBeiBianHao, BianHao");
            for (const char *f : {"ShengChanRiQi", "GouRuRiQi"})
                ds.setFieldType(f, FieldType::DateTime);
        } else {
            seed(db, rows);
            std::printf("seeded %d rows in %.0f ms\n", rows, double(t.elapsed()));
            ds.setSql("SELECT " + Columns.join(", ") + " FROM T_List");
            ds.setOrderBy("BianHao");
            ds.setFieldType("JiLiang", FieldType::Bool);
            ds.setFieldType("JianDingRiQi", FieldType::DateTime);
            ds.setFieldType("XiaCiJianDingRiQi", FieldType::DateTime);
        }
        ds.setFieldType("DanJia", FieldType::Money);
        for (int c = 0; c < Columns.size(); ++c)
            ds.setFieldCaption(Columns[c], Captions[c]);
        t.restart();
        ds.open();
        std::printf("list of %d rows, %d columns opened in %.0f ms\n", ds.recordCount(), int(Columns.size()),
                    double(t.elapsed()));
        DataSetModel model(&ds);
        model.setColumns(Columns);
        model.setMoneyFormat("DanJia");
        const Prepared prepared = prepare(model);

        std::vector<double> ours, direct;
        for (int run = 0; run < runs; ++run) {
            const QString a = tmp.filePath(QString("ours%1.xlsx").arg(run));
            const QString b = tmp.filePath(QString("direct%1.xlsx").arg(run));
            QString error;
            t.restart();
            if (!GridExport::write(model, member(int(Columns.size())), "bench", a, QDate(2024, 3, 5), &error))
                throw std::runtime_error(error.toStdString());
            ours.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            if (!writeDirect(prepared, b.toStdString()))
                throw std::runtime_error("direct write failed");
            direct.push_back(t.nsecsElapsed() / 1e6);
            std::printf("run %d: GridExport %.0f ms (%lld bytes), libxlsxwriter %.0f ms (%lld bytes)\n", run + 1, ours.back(),
                        QFile(a).size(), direct.back(), QFile(b).size());
            QFile::remove(a);
            QFile::remove(b);
        }
        const double mo = median(ours), md = median(direct);
        std::printf("median: GridExport %.0f ms, libxlsxwriter %.0f ms\nratio %.2f\n", mo, md, mo / md);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 1;
    }
    Db::close();
    return 0;
}
