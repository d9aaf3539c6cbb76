// A file as the window's subject: the load puts the file's text in the subject field as one edit
// that Ctrl+Z takes back, a refused file leaves the subject as it was and says why in the error
// box, text that was not UTF-8 is noted in the count line, and a file dropped on the field loads.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/run_options_panel.h"
#include "app/subject_file_loading.h"
#include "support/subject_file.h"

namespace {

// Drives a real window through file loads and checks the subject field, its undo history, the
// count line and the error box. Write puts the given bytes in a temporary folder, and Load runs
// the loading inside ErrorBox::RunHandler, so a failure ends as text in shown_ instead of a box on
// screen. Each test starts from "ancien texte", set with setPlainText, which resets the undo
// history; the only step Ctrl+Z can take back is therefore one made by the test. The window is
// destroyed before the previous presenter is put back.
class SubjectFileWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ =
            ErrorBox::SetPresenter([this](const QString&, const QString& text) { shown_ << text; });
        form_ = std::make_unique<TForm1>();
        form_->show();
        form_->edtText->setPlainText(QStringLiteral("ancien texte"));
    }
    void TearDown() override {
        form_.reset();
        ErrorBox::SetPresenter(previous_);
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // A failed open is only recorded and the path is still returned. The file is closed when
        // the function returns, so its bytes are on disk before a caller loads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The subject field's Ctrl+Z, as the user presses it.
    void PressUndo() {
        form_->edtText->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        // sendEvent handles the key before it returns, so the caller can compare the text at once.
        QApplication::sendEvent(form_->edtText, &press);
    }
    void Load(const QString& path) {
        ErrorBox::RunHandler([&] { SubjectFileLoading::Load(*form_, path); });
    }
    QString Subject() const { return form_->edtText->toPlainText(); }
    QString CountLine() const { return form_->pnlOptions->lblSummary->text(); }

    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
    QStringList shown_;
    ErrorBox::Presenter previous_;
};

TEST_F(SubjectFileWindow, CtrlOIsAnActionOfTheWindow) {
    bool found = false;
    for (const QAction* action : form_->actions())
        found = found || action->shortcut() == QKeySequence(Qt::ControlModifier | Qt::Key_O);
    EXPECT_TRUE(found);
}

TEST_F(SubjectFileWindow, LoadReplacesTheSubjectAndUndoBringsItBack) {
    // The first three bytes are the UTF-8 byte order mark, which must not reach the subject; C3 A8
    // must arrive as the single character U+00E8.
    Load(Write(QStringLiteral("sujet.txt"), QByteArray("\xEF\xBB\xBF"
                                                       "premi\xC3\xA8re\nseconde")));
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(u'|').toStdString();
    EXPECT_EQ(Subject(), QStringLiteral("premi\u00E8re\nseconde"));
    EXPECT_EQ(form_->SubjectText(), QStringLiteral("premi\u00E8re\nseconde"));
    EXPECT_TRUE(CountLine().isEmpty()) << CountLine().toStdString();
    // One undo must be enough: a load done as a clear and then an insert would leave the field
    // empty here.
    PressUndo();
    EXPECT_EQ(Subject(), QStringLiteral("ancien texte"));
}

TEST_F(SubjectFileWindow, TextThatIsNotUtf8IsReadAndNoted) {
    // E9 opens a three-byte sequence in UTF-8 and "t" cannot continue it, so the bytes are read as
    // Windows-1252, where E9 is U+00E9.
    Load(Write(QStringLiteral("latin.txt"), QByteArray("\xE9t\xE9")));
    EXPECT_EQ(Subject(), QStringLiteral("\u00E9t\u00E9"));
    EXPECT_TRUE(CountLine().contains(SubjectFile::NoteFor(SubjectFile::Encoding::Windows1252)))
        << CountLine().toStdString();
}

TEST_F(SubjectFileWindow, ARefusedFileLeavesTheSubjectAsItWas) {
    const QString path = dir_.filePath(QStringLiteral("grand.txt"));
    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(SubjectFile::kMaxBytes + 1));  // sparse: refused by its size
    big.close();
    Load(path);
    Load(dir_.filePath(QStringLiteral("absent.txt")));
    // Stops the test here if a message is missing, because both are read by index below, in the
    // order of the loads.
    ASSERT_EQ(shown_.size(), 2);
    EXPECT_TRUE(shown_[0].contains(QStringLiteral("\u00AB grand.txt \u00BB est trop grand")))
        << shown_[0].toStdString();
    EXPECT_TRUE(
        shown_[1].startsWith(QStringLiteral("Impossible de lire le fichier \u00AB absent.txt")))
        << shown_[1].toStdString();
    EXPECT_EQ(Subject(), QStringLiteral("ancien texte"));
    EXPECT_TRUE(CountLine().isEmpty()) << CountLine().toStdString();
    // The history was empty before the loads, so even an edit that put the same text back would
    // show here.
    EXPECT_FALSE(form_->edtText->document()->isUndoAvailable());
}

TEST_F(SubjectFileWindow, AFileDroppedOnTheSubjectLoads) {
    const QString path =
        Write(QStringLiteral("d\u00E9pos\u00E9.txt"), QByteArray("d\xC3\xA9pos\xC3\xA9"));
    // The drag events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* viewport = form_->edtText->viewport();
    const QPointF middle = QRectF(viewport->rect()).center();
    // The enter event goes before the drop, as in a real drag, and both go to the viewport, the
    // child widget that covers the text area.
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Subject(), QStringLiteral("d\u00E9pos\u00E9"));
    PressUndo();
    EXPECT_EQ(Subject(), QStringLiteral("ancien texte"));
}

}  // namespace

int main(int argc, char* argv[]) {
    // The platform is chosen when QApplication is constructed, so the variable has to be set
    // before that.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The placement store lives in a temporary folder: the user's settings are never touched.
    QTemporaryDir settings;
    // QSettings keeps one path per format and scope, hence the two calls. They come before any
    // window, because a path set later does not move a store already opened.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
