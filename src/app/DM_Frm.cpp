#include "app/DM_Frm.h"

static TDM_Form *g_dm = nullptr;

TDM_Form::TDM_Form(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM_Form"));
    g_dm = this;
}

TDM_Form::~TDM_Form()
{
    if (g_dm == this)
        g_dm = nullptr;
}

TDM_Form *TDM_Form::instance() { return g_dm; }
