#pragma once
#include "common/Choose_Base_Frm.h"
#include "data/Sql.h"
#include <QSet>

class QTimer;

// The instruments in store (no open registration line): a search over the four shown columns,
// the current row chosen by 确 定, 选　定 or a double click.
class TChoose_YiQiSheBei_Form : public TChoose_Base_Form {
    Q_OBJECT
public:
    explicit TChoose_YiQiSheBei_Form(QWidget *parent = nullptr);

    // The key taken by the choice; 0 for none.
    int chosenKey() const { return m_chosen; }
    // Shows the instruments matching text now (typing waits for a pause first).
    void FilterChooseList(const QString &text);
    // The text whose list is shown.
    QString shownSearch() const { return m_shown; }

    // Pause after the last key before the list is searched.
    static constexpr int SearchDelayMs = 250;

protected:
    TChoose_YiQiSheBei_Form(bool multiple, QWidget *parent);
    void RzBitB_ChooseClick() override;
    // The condition of the shown list ("1 = 1" for an empty search) and its values.
    QString condition(SqlParams &params) const;

    int m_chosen = 0;
    QString m_shown;
    QTimer *m_delay;
};

// The same instruments with a tick column: 确 定 returns every ticked instrument of the list
// shown, in list order. The ticks belong to this dialog alone.
class TChoose_YiQiSheBei_CheckBox_Form : public TChoose_YiQiSheBei_Form {
    Q_OBJECT
public:
    explicit TChoose_YiQiSheBei_CheckBox_Form(QWidget *parent = nullptr);

    // The keys joined by "," (no blanks); empty for none.
    QString chosenKeys() const { return m_keys; }
    bool isTicked(int key) const { return m_ticks.contains(key); }
    // Ticks or clears the row of the list.
    void toggleRow(int row);

protected:
    void RzBitB_ChooseClick() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<int> m_ticks;
    QString m_keys;
};

// The single chooser modally: the chosen instrument's BianHao, 0 when cancelled or none.
int ChooseEquipment(QWidget *parent = nullptr);
// The multiple chooser modally: the ticked BianHao values joined by ",", empty when cancelled.
QString ChooseEquipments(QWidget *parent = nullptr);
