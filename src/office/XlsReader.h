#pragma once
#include "office/WorkbookReader.h"
#include <memory>

// A legacy .xls workbook (BIFF5 and BIFF8) through libfreexl. The library loads every sheet's
// cells when the file opens, sized by what each sheet states, so the container and the records are
// walked first (structure, stated dimensions, string count) and a file past the limits never
// reaches it. The same walk gives what the library leaves out: a formula's cached value, and
// booleans and errors told apart (the library reads formulas as empty and errors as 1).
// Numbers come as their plain value: the library tells date formats from others but no more.
class XlsReader : public WorkbookReader {
public:
    explicit XlsReader(const QString &path, const WorkbookLimits &limits = {});
    ~XlsReader() override;

    struct Impl;

protected:
    bool startSheet(int index) override;
    bool readStoredRow(SheetRow &row) override;

private:
    friend struct Impl;
    std::unique_ptr<Impl> d;
};
