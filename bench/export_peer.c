/* bench/export_peer: the yardstick of bench/export. Streams the rows of one SELECT straight from
 * SQLite or PostgreSQL into a workbook through libxlsxwriter in constant-memory mode, with the
 * sheet the grid export writes for the register list: the title in B1 (宋体 18, row 30 high),
 * row 2 (20 high) with the record line, the column titles in row 3 and the data from row 4 with
 * thin borders (宋体 10), money as "#,##0.00", dates as dates ("yyyy-mm-dd", with the time of day
 * "yyyy-mm-dd hh:mm:ss" when they carry one), the footer on the second
 * row below the table, widths from the texts (CJK 2, ASCII 1). Memory stays flat in the rows.
 *
 *   export_peer (--sqlite FILE | --pg CONNINFO) --sql SELECT --kinds KINDS --captions A|B|C --out FILE
 *
 * KINDS has one letter per column: t text, d date, n number, m money, b yes/no (是/否). */
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

#define MAX_COLS 64

static lxw_worksheet *ws;
static lxw_format *cell, *money, *date, *dateTime;

/* Days from 1899-12-30 (the sheet's day 0 from March 1900 on) to y-m-d. */
static long serialDay(int y, int m, int d)
{
    /* days from civil, Howard Hinnant's algorithm */
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = era * 146097 + doe - 719468; /* from 1970-01-01 */
    return days + 25569;
}
static const char *kinds;
static int cols;
static double units[MAX_COLS];

/* Width units of a UTF-8 text: ASCII 1, everything else 2. */
static void measure(int c, const char *s)
{
    double n = 0;
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        if (*p < 0x80)
            n += 1;
        else if ((*p & 0xC0) != 0x80)
            n += 2;
    }
    if (n > units[c])
        units[c] = n;
}

static void write_cell(lxw_row_t row, int c, const char *v)
{
    char buf[32];
    if (!v) {
        worksheet_write_blank(ws, row, (lxw_col_t)c, cell);
        return;
    }
    switch (kinds[c]) {
    case 'n':
    case 'm': {
        const double d = strtod(v, NULL);
        worksheet_write_number(ws, row, (lxw_col_t)c, d, kinds[c] == 'm' ? money : cell);
        snprintf(buf, sizeof buf, kinds[c] == 'm' ? "%.4f" : "%g", d);
        measure(c, buf);
        return;
    }
    case 'b':
        v = (v[0] == '1' || v[0] == 't') ? "是" : "否";
        worksheet_write_string(ws, row, (lxw_col_t)c, v, cell);
        measure(c, v);
        return;
    case 'd': {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        if (sscanf(v, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) < 3) {
            worksheet_write_string(ws, row, (lxw_col_t)c, v, cell);
            measure(c, v);
            return;
        }
        long day = serialDay(y, mo, d);
        if (day < 61)
            --day;
        const int timed = h || mi || se;
        worksheet_write_number(ws, row, (lxw_col_t)c, (double)day + (h * 3600 + mi * 60 + se) / 86400.0, timed ? dateTime : date);
        measure(c, timed ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd");
        return;
    }
    default:
        worksheet_write_string(ws, row, (lxw_col_t)c, v, cell);
        measure(c, v);
    }
}

int main(int argc, char **argv)
{
    const char *sqlitePath = NULL, *pg = NULL, *sql = NULL, *captions = NULL, *out = NULL;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--sqlite"))
            sqlitePath = argv[i + 1];
        else if (!strcmp(argv[i], "--pg"))
            pg = argv[i + 1];
        else if (!strcmp(argv[i], "--sql"))
            sql = argv[i + 1];
        else if (!strcmp(argv[i], "--kinds"))
            kinds = argv[i + 1];
        else if (!strcmp(argv[i], "--captions"))
            captions = argv[i + 1];
        else if (!strcmp(argv[i], "--out"))
            out = argv[i + 1];
    }
    if ((!sqlitePath == !pg) || !sql || !kinds || !captions || !out || strlen(kinds) > MAX_COLS) {
        fprintf(stderr, "usage: export_peer (--sqlite FILE | --pg CONNINFO) --sql SELECT --kinds KINDS --captions A|B --out FILE\n");
        return 2;
    }
    cols = (int)strlen(kinds);

    lxw_workbook_options opt;
    memset(&opt, 0, sizeof opt);
    opt.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(out, &opt);
    if (!wb)
        return 1;
    ws = workbook_add_worksheet(wb, NULL);
    lxw_format *title = workbook_add_format(wb), *line = workbook_add_format(wb);
    cell = workbook_add_format(wb);
    money = workbook_add_format(wb);
    date = workbook_add_format(wb);
    dateTime = workbook_add_format(wb);
    format_set_font_name(title, "宋体");
    format_set_font_size(title, 18);
    lxw_format *all[] = {line, cell, money, date, dateTime};
    for (int i = 0; i < 5; ++i) {
        format_set_font_name(all[i], "宋体");
        format_set_font_size(all[i], 10);
    }
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_border(money, LXW_BORDER_THIN);
    format_set_num_format(money, "#,##0.00");
    format_set_border(date, LXW_BORDER_THIN);
    format_set_num_format(date, "yyyy-mm-dd");
    format_set_border(dateTime, LXW_BORDER_THIN);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");

    worksheet_set_row(ws, 0, 30, NULL);
    worksheet_write_string(ws, 0, 1, "仪器设备台帐", title);
    worksheet_set_row(ws, 1, 20, NULL);
    worksheet_write_string(ws, 1, 0, "统一编号：YQ-000001　仪器名称：数字万用表", line);
    char *caps = strdup(captions);
    int c = 0;
    for (char *save = NULL, *t = strtok_r(caps, "|", &save); t && c < cols; t = strtok_r(NULL, "|", &save), ++c) {
        worksheet_write_string(ws, 2, (lxw_col_t)c, t, cell);
        measure(c, t);
    }
    free(caps);

    lxw_row_t row = 3;
    if (sqlitePath) {
        sqlite3 *db;
        sqlite3_stmt *st;
        if (sqlite3_open_v2(sqlitePath, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK
            || sqlite3_prepare_v2(db, sql, -1, &st, NULL) != SQLITE_OK) {
            fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int k = 0; k < cols; ++k)
                write_cell(row, k, (const char *)sqlite3_column_text(st, k));
            ++row;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    } else {
        PGconn *conn = PQconnectdb(pg);
        if (PQstatus(conn) != CONNECTION_OK) {
            fprintf(stderr, "pg: %s\n", PQerrorMessage(conn));
            return 1;
        }
        PQclear(PQexec(conn, "SET jit = off"));
        /* Row by row, so memory stays flat as in the SQLite loop. */
        if (!PQsendQuery(conn, sql) || !PQsetSingleRowMode(conn)) {
            fprintf(stderr, "pg: %s\n", PQerrorMessage(conn));
            return 1;
        }
        PGresult *r;
        while ((r = PQgetResult(conn))) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                for (int k = 0; k < cols; ++k)
                    write_cell(row, k, PQgetisnull(r, 0, k) ? NULL : PQgetvalue(r, 0, k));
                ++row;
            } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                fprintf(stderr, "pg: %s\n", PQresultErrorMessage(r));
                return 1;
            }
            PQclear(r);
        }
        PQfinish(conn);
    }
    worksheet_write_string(ws, row + 1, 0, "制单员：bench", line);
    worksheet_write_string(ws, row + 1, 2, "打印日期：2024-3-5", line);
    for (int k = 0; k < cols; ++k) {
        double w = units[k] + 1.5;
        worksheet_set_column(ws, (lxw_col_t)k, (lxw_col_t)k, w > 100 ? 100 : w, NULL);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        return 1;
    printf("%u rows\n", (unsigned)(row - 3));
    return 0;
}
