#include "app/subject_file_loading.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTextCursor>
#include <QUrl>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/run_options_panel.h"
#include "support/subject_file.h"

namespace SubjectFileLoading {
namespace {

// The one local file a drop carries, or an empty string (not a file, or several).
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    return urls.first().toLocalFile();
}

// On the subject field's viewport, where its drops arrive: a dropped file is loaded rather
// than its name inserted. Any other drop (text) goes to the field as before.
class FileDrop : public QObject {
  public:
    FileDrop(TForm1& form, QObject* parent) : QObject(parent), form_(form) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDropEvent*>(event);
                if (DroppedFile(drag->mimeData()).isEmpty()) break;
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QString path = DroppedFile(drop->mimeData());
                if (path.isEmpty()) break;
                drop->acceptProposedAction();
                ErrorBox::RunHandler([this, &path] { Load(form_, path); });
                return true;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    TForm1& form_;
};

// The busy cursor over a load, restored however it ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void Install(TForm1& form) {
    auto* open = new QAction(QStringLiteral("Ouvrir un fichier comme texte\u2026"), &form);
    open->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_O));
    open->setShortcutContext(Qt::WindowShortcut);
    form.addAction(open);
    QObject::connect(open, &QAction::triggered, &form, [&form] {
        ErrorBox::RunHandler([&form] {
            const QString path = QFileDialog::getOpenFileName(
                &form, QStringLiteral("Ouvrir un fichier comme texte"));
            if (!path.isEmpty()) Load(form, path);
        });
    });
    form.edtText->viewport()->installEventFilter(new FileDrop(form, form.edtText));
}

void Load(TForm1& form, const QString& path) {
    QLabel& countLine = *form.pnlOptions->lblSummary;
    const QString before = countLine.text();
    SubjectFile::Decoded decoded;
    {
        const BusyCursor busy;
        countLine.setText(QStringLiteral("chargement du fichier\u2026"));
        countLine.repaint();
        try {
            decoded = SubjectFile::Read(path);
        } catch (...) {
            countLine.setText(before);
            throw;
        }
        countLine.setText(before);
        // One edit of the document, kept in its undo history (setPlainText would clear it).
        QTextCursor cursor(form.edtText->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(decoded.text);
        cursor.endEditBlock();
    }
    form.edtText->moveCursor(QTextCursor::Start);
    const QString note = SubjectFile::NoteFor(decoded.encoding);
    if (!note.isEmpty()) {
        const QString shown = countLine.text();
        countLine.setText(shown.isEmpty() ? note : shown + QStringLiteral(" \u00B7 ") + note);
    }
}

}  // namespace SubjectFileLoading
