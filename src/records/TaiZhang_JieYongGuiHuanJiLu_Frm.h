#pragma once
#include "records/StockRegister.h"

// The borrow and return register: the same registrations for projects, lines entered through
// the line dialogs. Open to every user; without privilege 204 it only shows.
class TTaiZhang_JieYongGuiHuanJiLu_Form : public StockRegister {
    Q_OBJECT
public:
    explicit TTaiZhang_JieYongGuiHuanJiLu_Form(QWidget *parent = nullptr);
    void init();
    void addLine();
    void modifyLine();
    // The current line put into editing with the instrument of the single chooser (a new line
    // when the registration has none); it is stored when it is left, saved or closed.
    void chooseForLine();
};

namespace RecordWindows {
void openBorrowRegister();
}
