#pragma once
#include "office/WorkbookReader.h"
#include <memory>

// An .xlsx workbook through libzip and expat. The workbook, its relationships, styles and shared
// strings are read when it opens; a worksheet is parsed as it inflates, one row at a time, and
// never held whole. Documents with a DTD or entity declarations are refused, as are entries that
// inflate past the limits.
class XlsxReader : public WorkbookReader {
public:
    explicit XlsxReader(const QString &path, const WorkbookLimits &limits = {});
    ~XlsxReader() override;

    struct Impl;

protected:
    bool startSheet(int index) override;
    bool readStoredRow(SheetRow &row) override;
    // Inflates the rest of the sheet's entry unparsed, so that damage below the end row (a wrong
    // checksum, a bomb) still refuses the file.
    bool finishCheck() override;

private:
    friend struct Impl;
    std::unique_ptr<Impl> d;
};
