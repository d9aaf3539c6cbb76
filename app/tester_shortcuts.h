#pragma once
// The window's keyboard additions: F5 and Ctrl+Enter press "Tester" from anywhere in the window.
// Ctrl+R opens "Remplacer…", F1 "Détails". Enter alone still starts nothing in the fields.
class TForm1;

namespace TesterShortcuts {

void Install(TForm1& form);

}  // namespace TesterShortcuts
