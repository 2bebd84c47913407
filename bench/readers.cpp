// The workbook readers on a large sheet: writes an instrument-like sheet of --rows rows and 26
// columns with libxlsxwriter (inline strings in constant-memory mode, or --shared strings), then
// reads it in a process of its own, as an import does: the first pass (check) and the reading
// pass, every cell of the 26 columns. Prints each pass's time, the rows, the sheet entry's sizes
// and compression ratio, and the reading process's peak resident memory.
//
//   bench/readers [--rows 1000000] [--shared] [--dir DIR] [--keep]
//   bench/readers --read FILE
#include "office/WorkbookReader.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

// The peak resident memory in kB, or -1 when it cannot be read. The one caller divides by 1024 in
// integers, so 153600 prints as 150 MB and -1 as 0 MB.
qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Title in row 0, row 1 empty, column headings in row 2, instruments from row 3 on. Column 12 has
// a blank heading and no values, so a row holds at most 25 filled cells.
bool write(const QString &path, int rows, bool shared)
{
    lxw_workbook_options options = {};
    // With constant memory on, strings are written into the sheet itself and rows must come in
    // ascending order. With it off, strings go to the workbook's shared table and the cells are
    // kept in memory until closing; that cost falls on this process, not on the one that reads.
    options.constant_memory = shared ? 0 : 1;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "仪器");
    lxw_format *day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    const char *names[] = {"数字万用表", "游标卡尺", "压力表", "电子天平", "示波器", "温度计"};
    const char *titles[] = {"统一编号", "固资编号", "仪器名称", "仪器品牌", "出厂编号", "型号规格", "仪器精度",
                            "仪器等级", "出厂日期", "原值(元)", "购买日期", "生产厂家", "", "仪器状态",
                            "存放位置", "管理部门", "使用部门", "借用人", "借用日期", "电话", "检定周期(月)",
                            "最后检定日期", "检定单位", "检定结果", "检定结论", "检定人"};
    worksheet_write_string(ws, 0, 0, "仪器设备台帐", nullptr);
    for (int c = 0; c < 26; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), titles[c], nullptr);
    char buf[64];
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 3);
        // buf is reused for three columns of each row. That works because libxlsxwriter has copied
        // or written the string when the call returns.
        std::snprintf(buf, sizeof buf, "TY-%07d", r + 1);
        worksheet_write_string(ws, row, 0, buf, nullptr);
        // Steps of 7 keep the numbers distinct: rows 0, 1 and 2 get GZ00000003, GZ00000010 and
        // GZ00000017.
        std::snprintf(buf, sizeof buf, "GZ%08d", r * 7 + 3);
        worksheet_write_string(ws, row, 1, buf, nullptr);
        worksheet_write_string(ws, row, 2, names[r % 6], nullptr);
        worksheet_write_string(ws, row, 3, "品牌", nullptr);
        // Serial numbers start over after 999,983 rows, so in the default sheet of 1,000,000 rows
        // the last 17 repeat the first 17.
        std::snprintf(buf, sizeof buf, "SN%06d", r % 999983);
        worksheet_write_string(ws, row, 4, buf, nullptr);
        worksheet_write_string(ws, row, 5, "0-150mm", nullptr);
        worksheet_write_string(ws, row, 6, "0.02mm", nullptr);
        worksheet_write_string(ws, row, 7, "一级", nullptr);
        // Columns 8, 10, 18 and 21 are plain numbers that become dates only through the day
        // format; the reading pass counts cells recognised as dates separately.
        worksheet_write_number(ws, row, 8, 40000 + r % 3000, day);
        worksheet_write_number(ws, row, 9, 1234.5 + r % 1000, money);
        worksheet_write_number(ws, row, 10, 41000 + r % 3000, day);
        worksheet_write_string(ws, row, 11, "某某仪器厂", nullptr);
        worksheet_write_string(ws, row, 13, "在用", nullptr);
        worksheet_write_string(ws, row, 14, "三楼计量室", nullptr);
        worksheet_write_string(ws, row, 15, "设备科", nullptr);
        // Only rows divisible by 3 have a department. An empty string without a format writes no
        // cell, so row 0 has 25 filled cells and rows 1 and 2 have 24.
        worksheet_write_string(ws, row, 16, r % 3 ? "" : "质检部", nullptr);
        worksheet_write_string(ws, row, 17, "张三", nullptr);
        worksheet_write_number(ws, row, 18, 44000 + r % 1000, day);
        worksheet_write_string(ws, row, 19, "0571-88888888", nullptr);
        worksheet_write_number(ws, row, 20, 12, nullptr);
        worksheet_write_number(ws, row, 21, 45000 + r % 365, day);
        worksheet_write_string(ws, row, 22, "省计量院", nullptr);
        worksheet_write_string(ws, row, 23, "合格", nullptr);
        worksheet_write_string(ws, row, 24, "准用", nullptr);
        worksheet_write_string(ws, row, 25, "李四", nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Runs in the child process. Returns 0 after both passes, or 1 with the reader's error printed
// when the file is refused before or during reading.
int read(const QString &path)
{
    // The list ends at the first row from number 4 on that lacks one of the two texts. Numbers
    // count from 1, so the three head rows are exempt; without that the sparse title row would end
    // the list at once. In the sheet written above both texts are filled in each instrument row,
    // so reading goes on to the last.
    const WorkbookReader::EndRow end = [](const SheetRow &row) {
        return row.number >= 4 && (row.text(1).trimmed().isEmpty() || row.text(3).trimmed().isEmpty());
    };
    QElapsedTimer t;
    t.start();
    auto r = WorkbookReader::open(path);
    r->setColumns(26);
    // The columns are set before the first pass, and a workbook that failed to open is never
    // checked, since ok() is asked first.
    if (!r->ok() || !r->check(end)) {
        std::printf("refused: %s\n", qPrintable(r->error().text()));
        return 1;
    }
    // Includes opening the workbook, as the timer was started before it.
    const qint64 checkMs = t.elapsed();
    t.restart();
    qint64 rows = 0, cells = 0, dates = 0;
    SheetRow row;
    for (int s = 0; s < r->sheetCount(); ++s) {
        // Given the same end rule as the first pass, so both stop at the same row.
        r->openSheet(s, end);
        // One SheetRow is filled again for each row, so nothing may hold on to its cells past the
        // next call.
        while (r->nextRow(row)) {
            ++rows;
            for (const SheetCell &c : std::as_const(row.cells)) {
                if (!c.isEmpty())
                    ++cells;
                if (c.dateTime.isValid())
                    ++dates;
            }
        }
    }
    // nextRow also returns false when reading fails, so only ok() tells a complete pass from a
    // broken one. Without this test a damaged sheet would be reported as a short one.
    if (!r->ok()) {
        std::printf("refused: %s\n", qPrintable(r->error().text()));
        return 1;
    }
    std::printf("first pass   %8lld ms\nreading pass %8lld ms   rows %lld, cells %lld, dates %lld\npeak memory  %8lld MB (VmHWM of the reading process)\n",
                checkMs, qint64(t.elapsed()), rows, cells, dates, peakKb() / 1024);
    return 0;
}

}

// The program plays two parts: without --read it writes the workbook and starts itself again with
// --read, and the second process does the reading.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before the other options, so the child never gets as far as writing a workbook or
    // starting a further process.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--read"))
        return read(args.at(2));
    int rows = 1000000;
    bool shared = false, keep = false;
    QString dir;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            rows = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--shared"))
            shared = true;
        else if (args.at(i) == QLatin1String("--keep"))
            keep = true;
        else if (args.at(i) == QLatin1String("--dir") && i + 1 < args.size())
            dir = args.at(++i);
    }
    // QTemporaryDir replaces the XXXXXX with characters that make the name unique, so several runs
    // can share one --dir.
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/readers-XXXXXX") : dir + QStringLiteral("/readers-XXXXXX"));
    tmp.setAutoRemove(!keep);
    const QString path = tmp.filePath(QStringLiteral("large.xlsx"));
    QElapsedTimer t;
    t.start();
    if (!write(path, rows, shared)) {
        std::printf("could not write %s\n", qPrintable(path));
        return 1;
    }
    // The shift by 20 bits turns bytes into whole MB: 157,286,400 bytes print as 150.
    std::printf("%d rows x 26 columns, %s strings, written in %lld ms: %s (%lld MB)\n", rows,
                shared ? "shared" : "inline", qint64(t.elapsed()), qPrintable(path), QFile(path).size() >> 20);
    int err = 0;
    // For information only: when the archive or the entry cannot be opened, the line is left out
    // and the reading still takes place. The name is the one libxlsxwriter gives the first sheet.
    if (zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err)) {
        zip_stat_t st;
        if (zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st) == 0)
            std::printf("sheet entry  %lld MB inflated, %lld MB compressed, ratio %.1f\n", qint64(st.size >> 20),
                        qint64(st.comp_size >> 20), double(st.size) / double(std::max<zip_uint64_t>(st.comp_size, 1)));
        // Closes the archive without writing anything back, which suits one that was only looked
        // into.
        zip_discard(z);
    }
    // The child writes to the same output. Text still in this process's buffer would otherwise
    // appear after the child's lines when the output goes to a file or a pipe.
    std::fflush(stdout);
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedChannels);
    // VmHWM covers the whole life of a process, so reading in this one would include the memory
    // used for writing, most of all with --shared.
    reader.start(app.applicationFilePath(), {QStringLiteral("--read"), path});
    // -1 waits without a time limit, where the default would give up after 30 seconds. The
    // workbook must also outlast the child, and tmp is deleted only when main returns.
    reader.waitForFinished(-1);
    return reader.exitCode();
}
