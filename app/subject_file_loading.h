#pragma once
// A file as the subject: Ctrl+O opens one, and a file dropped on the subject field loads it.
// The file's text replaces the subject as one edit of the field, so Ctrl+Z brings the previous
// text back; a file that cannot be read or is too large is refused in the error box and the
// subject stays as it was. Text that was not UTF-8 is said so in the count line.
class TForm1;
class QString;

namespace SubjectFileLoading {

// Adds the Ctrl+O action to the window and the file drop to its subject field.
void Install(TForm1& form);

// Reads `path` into the subject (throws as SubjectFile::Read does, the subject unchanged).
void Load(TForm1& form, const QString& path);

}  // namespace SubjectFileLoading
