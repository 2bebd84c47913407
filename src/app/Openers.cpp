#include "app/Openers.h"
#include "admin/ABOUT_Frm.h"
#include "admin/Sys_UIConfigure_Frm.h"
#include "app/Tessaly_Main_Frm.h"
#include <QHash>

namespace Openers {

static QHash<QString, Opener> &table()
{
    static QHash<QString, Opener> t;
    return t;
}

void add(const QString &target, Opener open) { table().insert(target, std::move(open)); }
bool has(const QString &target) { return table().contains(target); }

bool run(const QString &target, TForm_Main *main)
{
    auto it = table().constFind(target);
    if (it == table().constEnd())
        return false;
    (*it)(main);
    return true;
}

static Wizard g_wizard;
void setWizard(Wizard w) { g_wizard = std::move(w); }
Wizard wizard() { return g_wizard; }

void registerAll()
{
    add(QStringLiteral("ShowUIConfigure"), [](TForm_Main *m) {
        if (ShowUIConfigure(m)) {
            m->RefreshUIConfigure();
            m->LayoutLogoLabels();
        }
    });
    add(QStringLiteral("Tfrm_about"), [](TForm_Main *m) { ShowAbout(m); });
}

}
