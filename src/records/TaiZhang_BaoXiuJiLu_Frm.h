#pragma once
#include "common/RegisterFrame.h"

// Repair requests: one request edited at a time in the boxes of the content page (a buffer that
// writes nothing itself) and stored only on 保存; the list below shows the requests the account
// may see. Browse shows the list's request read-only; 新增 and 修改 open the boxes.
class TTaiZhang_BaoXiuJiLu_Form : public RegisterFrame {
    Q_OBJECT
public:
    enum class Mode { Browse, New, Modify };

    explicit TTaiZhang_BaoXiuJiLu_Form(QWidget *parent = nullptr);

    // Privileges, buttons, departments and the list, as on opening and 刷新.
    void LoadRepairReports();
    // The checks, then the write; false when a check or the write failed.
    bool SaveRepairReport();
    void addRequest();
    void modifyRequest();
    void deleteRequest();
    void chooseInstrument();

    Mode mode() const { return m_mode; }
    // The boxes hold input not yet written.
    bool isDirty() const;

private:
    void setMode(Mode m);
    void checkBoxes();
    // Reads the list again after a request was stored, at that request or at the current row;
    // false when none was.
    bool catchUp(bool atStored);

    // RegisterFrame
    void writeRecord(DataSet &record) override;
    void recordShown() override;
    void recordStored() override;

    Mode m_mode = Mode::Browse;
    bool m_filling = false;
    bool m_stored = false;   // a request was stored and the list has not been read since
    QVariant m_storedKey;
};

namespace RecordWindows {
void openRepairRequests();
}
