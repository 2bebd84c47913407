#pragma once
#include "data/KeyNumbering.h"
#include <QObject>

class DataSet;
class RecordBuffer;

// The data module: shares the main connection; holds the document numbering and record hooks.
class TDM_Form : public QObject {
    Q_OBJECT
public:
    explicit TDM_Form(QObject *parent = nullptr);
    static TDM_Form *instance();
    ~TDM_Form() override;

    // The next document number of the month of the given date.
    QString NextDanJuBianHao(const TDanJuBianHaoPara &para) const { return ::NextDanJuBianHao(para); }
    // Copies the current row of source into the buffer, field by field by name; a buffer field
    // the source lacks throws std::out_of_range (the field-not-found error).
    static void CopyRowToMemTable(const DataSet &source, RecordBuffer &buffer);

    void RecordSavedHook(const QString &key, const QString &table) { Q_UNUSED(key) Q_UNUSED(table) }
    void RecordDeletingHook(const QString &key) { Q_UNUSED(key) }
};
