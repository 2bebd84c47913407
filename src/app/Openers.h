#pragma once
#include <QString>
#include <functional>

class TForm_Main;

// The windows the main menu can open, by the name of the window (or opener) the menu item calls.
// Each folder's windows are registered by app/ at start; an item whose window is not registered
// stays disabled.
namespace Openers {
using Opener = std::function<void(TForm_Main *)>;
void add(const QString &target, Opener open);
bool has(const QString &target);
bool run(const QString &target, TForm_Main *main);   // false when nothing is registered
void registerAll();                               // fills the table with every window built

// The set-up wizard: true when it was finished with OK (the settings were written and the
// database they name opens).
using Wizard = std::function<bool(TForm_Main *)>;
void setWizard(Wizard w);
Wizard wizard();
}
