#pragma once
// What pressing "Tester" does: the described run (TForm1::btnGOClick, inside the error box's
// guard), and around it, never inside it, the additions: the count-and-time line.
class TForm1;

namespace TesterRun {

void Run(TForm1& form);

}  // namespace TesterRun
