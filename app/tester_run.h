#pragma once
// What pressing "Tester" does: the described run (TForm1::btnGOClick, inside the error box's
// guard), and around it, never inside it, the additions: the pattern into the history, the
// count-and-time line ("arrêté après …" for a run stopped by "Arrêter" or Escape), the matches
// highlighted in the subject from the run's places, and the pattern's fault selected in the
// pattern field once the error box is closed. The additions run inside a guard of their own.
class TForm1;

namespace TesterRun {

void Run(TForm1& form);

}  // namespace TesterRun
