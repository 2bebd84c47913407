#pragma once
#include <QString>

// The record handed by value to the register openers: where to position the opened window.
struct TParaPack {
    QString text;            // a text field (unused by most registers)
    int recordKey = -1;      // the record to position on; -1 (or anything not above 0): none
    int categoryId = 0;      // the category node to select
    QString text2, text3, text4;
    int pageIndex = 0;       // the detail page to show
    QString scannedCode;     // scan-in: the code whose return is booked at once
};
