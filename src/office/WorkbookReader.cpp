/*
 * Looks at a file's first bytes to pick the reader for it, then drives that reader row by row.
 * openSheet() resets the per-sheet state and calls startSheet(); nextRow() pulls stored rows
 * through readStoredRow() and puts empty rows in the gaps between them. check() runs both over the
 * sheets as a dry pass, after which the same sheets can be opened again. The first failure is kept
 * in m_error, and from then on openSheet() and nextRow() return false.
 */
#include "office/WorkbookReader.h"
#include "office/XlsReader.h"
#include "office/XlsxReader.h"
#include <QFile>
#include <QFileInfo>
#include <utility>

const SheetCell &SheetRow::cell(int column) const
{
    // Static because a reference is returned: column 0, a negative column and one past the stored
    // cells all yield this object.
    static const SheetCell empty;
    return column >= 1 && column <= cells.size() ? cells.at(column - 1) : empty;
}

bool SheetRow::isEmpty() const
{
    for (const SheetCell &c : cells)
        if (!c.isEmpty())
            return false;
    return true;
}

QString ReadError::text() const
{
    QString where;
    if (!sheet.isEmpty() && row > 0)
        where = QStringLiteral("（工作表“%1”第 %2 行）").arg(sheet).arg(row);
    else if (!sheet.isEmpty())
        where = QStringLiteral("（工作表“%1”）").arg(sheet);
    return QStringLiteral("无法读取文件“%1”%2：%3。").arg(file, where, reason);
}

// A file refused before any reader could take it.
class RefusedWorkbook : public WorkbookReader {
public:
    // No sheet is open yet, so the reason is recorded without a sheet or row.
    RefusedWorkbook(const QString &path, const QString &reason) : WorkbookReader(path, {}) { fail(reason); }

protected:
    bool startSheet(int) override { return false; }
    bool readStoredRow(SheetRow &) override { return false; }
};

WorkbookReader::WorkbookReader(const QString &path, const WorkbookLimits &limits)
    : m_path(path), m_limits(limits)
{
    m_error.file = QFileInfo(path).fileName();
}

WorkbookReader::~WorkbookReader() = default;

std::unique_ptr<WorkbookReader> WorkbookReader::open(const QString &path, const WorkbookLimits &limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::make_unique<RefusedWorkbook>(path, QStringLiteral("文件打不开（%1）").arg(f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("PK\x03\x04"))
        return std::make_unique<XlsxReader>(path, limits);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return std::make_unique<XlsReader>(path, limits);
    if (head.startsWith("PK\x05\x06"))   // an archive with nothing in it
        return std::make_unique<RefusedWorkbook>(path, QStringLiteral("压缩包中没有任何内容，不是 Excel 工作簿"));
    return std::make_unique<RefusedWorkbook>(path, QStringLiteral("不是 Excel 工作簿（.xlsx 或 .xls）"));
}

void WorkbookReader::fail(const QString &reason, int row)
{
    failIn(m_sheet, reason, row);
}

void WorkbookReader::failIn(int index, const QString &reason, int row)
{
    if (m_error.isError())
        return;
    // isError() tests the reason, so an empty one has to be replaced or the failure would go
    // unseen.
    m_error.reason = reason.isEmpty() ? QStringLiteral("文件已损坏") : reason;
    m_error.sheet = index >= 0 && index < m_sheets.size() ? m_sheets.at(index).name : QString();
    m_error.row = m_error.sheet.isEmpty() ? 0 : row;
    m_sheetDone = true;
}

SheetCell &WorkbookReader::cellAt(SheetRow &row, int column)
{
    // Growing may move the cells, so a reference from an earlier call must not be used after this
    // one.
    if (row.cells.size() < column)
        row.cells.resize(column);
    return row.cells[column - 1];
}

bool WorkbookReader::check(const EndRow &endRow)
{
    SheetRow row;
    for (int i = 0; ok() && i < sheetCount(); ++i) {
        if (!openSheet(i, endRow))
            break;
        while (nextRow(row)) {
        }
        if (ok())
            finishCheck();
    }
    // With no sheet open, a later fail() names no sheet.
    m_sheet = -1;
    m_sheetDone = true;
    return ok();
}

bool WorkbookReader::openSheet(int index, const EndRow &endRow)
{
    if (!ok() || index < 0 || index >= sheetCount())
        return false;
    m_sheet = index;
    m_endRow = endRow;
    m_sheetDone = false;
    m_nextNumber = 1;
    m_havePending = false;
    m_endRowNumber = 0;
    if (!startSheet(index)) {
        m_sheetDone = true;
        return false;
    }
    return ok();
}

bool WorkbookReader::nextRow(SheetRow &row)
{
    if (m_sheetDone || !ok())
        return false;
    if (!m_havePending) {
        if (!readStoredRow(m_pending)) {
            m_sheetDone = true;
            return false;
        }
        m_havePending = true;
    }
    // With row 5 pending and 3 due, rows 3 and 4 go out empty and the pending row waits until
    // m_nextNumber reaches 5.
    if (m_pending.number > m_nextNumber) {
        row.clear(m_nextNumber);   // a row the sheet does not store
    } else {
        std::swap(row, m_pending);   // the reader refills the old row's storage
        m_havePending = false;
    }
    ++m_nextNumber;
    // Filler rows are put to the test too. The ending row is left in row, but the caller gets
    // false.
    if (m_endRow && m_endRow(row)) {
        m_endRowNumber = row.number;
        m_sheetDone = true;
        return false;
    }
    return true;
}
