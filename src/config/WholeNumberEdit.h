#pragma once
#include <QSpinBox>

// A whole number shown with thousands separators and a negative one in brackets ("1,000",
// "(5)"); typed as digits, with or without the separators, a minus sign or brackets.
class WholeNumberEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit WholeNumberEdit(QWidget *parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;
};
