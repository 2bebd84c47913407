/*
 * Keeps a global pointer to the data module for instance(), and copies data set rows into memory
 * buffers by field name.
 */
#include "app/DM_Frm.h"
#include "data/DataSet.h"
#include "data/RecordBuffer.h"
#include <stdexcept>

static TDM_Form *g_dm = nullptr;

TDM_Form::TDM_Form(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM_Form"));
    g_dm = this;
}

TDM_Form::~TDM_Form()
{
    // A module created later may have taken over g_dm; its pointer is kept.
    if (g_dm == this)
        g_dm = nullptr;
}

TDM_Form *TDM_Form::instance() { return g_dm; }

void TDM_Form::CopyRowToMemTable(const DataSet &source, RecordBuffer &buffer)
{
    // The buffer's fields drive the copy, so extra source fields are skipped.
    for (int i = 0; i < buffer.fieldCount(); ++i) {
        const QString name = buffer.field(i).name;
        if (!source.hasField(name))
            throw std::out_of_range("field not found: " + name.toStdString());
        buffer.setValue(name, source.value(name));
    }
}
