// The tester window, driven through its controls on the offscreen platform: layout and
// keyboard, the test run's lines and failures, and the value shown for a clicked line.
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QWindow>
#include <memory>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/result_list_model.h"
#include "app/run_options_panel.h"
#include "app/window_texts.h"
#include "engine/com/server.h"
#include "platform/com/runtime.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    // Returning false passes the event on, so the watched widget still paints as usual; returning
    // true would swallow it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Fifteen rows: five matches with two groups each, so the line of match n sits at row 3n (row 9 is
// match 3, row 12 is match 4). The matched texts begin with a blank themselves, which is why two
// blanks follow the bracket in the match lines and one in the indented sub-match lines.
const QStringList kWorkedExample = {
    "[0]  amet, consectetuer", "          [0] amet",       "          [1] consectetuer",
    "[1]  adipiscing elit",    "          [0] adipiscing", "          [1] elit",
    "[2]  aliquam erat",       "          [0] aliquam",    "          [1] erat",
    "[3]  ad minim",           "          [0] ad",         "          [1] minim",
    "[4]  aliquip ex",         "          [0] aliquip",    "          [1] ex",
};

}  // namespace

// Qt Test calls the private slots: initTestCase and cleanupTestCase once around the whole run,
// init and cleanup around every test and every row of its data function. Each test thus starts
// with a new, shown window, an emptied placement store and no recorded error texts. A slot ending
// in _data fills the table that the slot of the same name reads with QFETCH.
class WindowTest : public QObject {
    Q_OBJECT

  public:
    explicit WindowTest(QString settingsDir) : settingsDir_(std::move(settingsDir)) {}

  private:
    // Root of the redirected settings, kept so that the last test can check where the placement is
    // really stored.
    QString settingsDir_;
    // Held from initTestCase to cleanupTestCase, so that the registration begins and ends between
    // CoInitialize and CoUninitialize.
    std::unique_ptr<com::ClassRegistration> engineClass_;
    // The window under test. A test that builds its own TForm1 resets this one first, because the
    // global Form1 stands for one window at a time.
    std::unique_ptr<TForm1> form_;
    QStringList shown_;  // texts of the error boxes that would have been shown
    // Put back in cleanupTestCase, because the presenter installed by initTestCase captures this
    // object.
    ErrorBox::Presenter previousPresenter_;

    // Reads the model and not the painted list, so rows scrolled out of sight are included.
    QStringList Lines() const {
        QStringList lines;
        for (int row = 0; row < form_->Matches().Count(); ++row)
            lines << form_->Matches().Line(row);
        return lines;
    }
    // The simulated click is delivered before mouseClick returns, so callers can read Lines() and
    // shown_ right after this call without waiting. Both fields are replaced; the option switches
    // stay as they are.
    void Run(const QString& pattern, const QString& subject) {
        form_->edtPattern->setText(pattern);
        form_->edtText->setPlainText(subject);
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
    }
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list widget. The row must be scrolled into view for the click to hit it.
    void ClickLine(int row) {
        const QRect rect = form_->lstMatches->visualRect(form_->Matches().index(row));
        QTest::mouseClick(form_->lstMatches->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // All points are relative to the bar, and y grows downwards: a positive distance drags down, a
    // negative one up.
    static void Drag(QSplitterHandle* bar, int by) {
        const QPoint from = bar->rect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + QPoint(0, by));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, by));
    }
    // QApplication::focusWidget() stays null while no window of the application is active, so
    // tests that type through the focus or compare it call this first.
    void Activate() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

  private slots:
    void initTestCase() {
        QVERIFY(com::SUCCEEDED(com::CoInitialize(nullptr)));
        engineClass_ = vantello::engine::com_server::RegisterRegExpClass();
        // Error texts are collected instead of being shown, so no modal box can block the run.
        // Tests compare shown_ with the exact list they expect, usually an empty one.
        previousPresenter_ =
            ErrorBox::SetPresenter([this](const QString& caption, const QString& text) {
                QCOMPARE(caption, QStringLiteral("Vantello"));
                shown_ << text;
            });
    }
    void cleanupTestCase() {
        // The teardown reverses initTestCase: the class registration is released while COM is
        // still initialised.
        ErrorBox::SetPresenter(previousPresenter_);
        engineClass_.reset();
        com::CoUninitialize();
    }
    void init() {
        shown_.clear();
        // Has to come before the constructor, which reads the stored placement. The window
        // destroyed by the previous test has written its own placement there.
        QSettings(QStringLiteral("Korvath"), QStringLiteral("Vantello")).clear();  // a first start
        form_ = std::make_unique<TForm1>();
        QCOMPARE(Form1, form_.get());
        form_->show();
        // Frame margins, layout and painting settle once the platform has exposed the window, and
        // the tests measure all three.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() {
        // Does nothing when the test has already destroyed the window itself. Form1 must be null
        // in either case, so a window left over from a test shows up here.
        form_.reset();
        QCOMPARE(Form1, nullptr);
    }

    void startsWithTheDefaultsAndTheFocusInThePattern() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Vantello"));
        QCOMPARE(form_->edtPattern->text(), WindowTexts::kDefaultPattern);
        QCOMPARE(form_->edtText->toPlainText(), WindowTexts::kSampleText);
        QCOMPARE(form_->Matches().Count(), 0);
        QVERIFY(form_->edtValeur->toPlainText().isEmpty());
        QVERIFY(form_->edtValeur->isReadOnly());
        // Asks the window for its focus widget, not the application, so the check holds without
        // the window being active.
        QCOMPARE(form_->focusWidget(), form_->edtPattern);
        QVERIFY(shown_.isEmpty());
    }

    // At the first start, nothing stored, the outer rectangle is centred on the desktop.
    void firstStartIsCentredOnTheDesktop() {
        // Distance of the outer rectangle from the centred position, with the same integer halving
        // on both axes. On a desktop 800 wide starting at 0, a window 500 wide belongs at (800 -
        // 500) / 2 = 150, so a left edge of 150 gives 0.
        const auto offCentre = [this] {
            const QRect desktop = form_->screen()->virtualGeometry();
            return QPoint(form_->Left() - (desktop.x() + (desktop.width() - form_->Width()) / 2),
                          form_->Top() - (desktop.y() + (desktop.height() - form_->Height()) / 2));
        };
        // The lambda is evaluated again on every retry, because the position can still change
        // while window events are being processed.
        QTRY_COMPARE(offCentre(), QPoint(0, 0));
    }

    // The creation handler restores what the last run stored, before the window is shown.
    void creationRestoresTheStoredPlacement_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<TForm::TWindowState>("restored");
        QTest::addColumn<QRect>("bounds");  // outer bounds before the show
        QTest::newRow("normal") << "Normal" << TForm::wsNormal << QRect(31, 42, 640, 480);
        // The default QRect is invalid, which sends this row into the branch that expects the
        // design size. Both rows store the same four numbers, so the difference comes from the
        // state alone.
        QTest::newRow("maximised") << "Maximized" << TForm::wsMaximized << QRect();
    }
    void creationRestoresTheStoredPlacement() {
        QFETCH(QString, state);
        QFETCH(TForm::TWindowState, restored);
        QFETCH(QRect, bounds);
        // Destroying the window stores its placement, so it has to go before the test writes its
        // own values; the other way round they would be overwritten.
        form_.reset();
        {
            // The inner scope ends the QSettings object, which writes out its pending changes
            // before the constructor below reads the store.
            QSettings store(QStringLiteral("Korvath"), QStringLiteral("Vantello"));
            store.setValue("WindowState", state);
            store.setValue("WindowLeft", "31");
            store.setValue("WindowTop", "42");
            store.setValue("WindowWidth", "640");
            store.setValue("WindowHeight", "480");
        }
        // Not shown in this test, so the values compared are those the constructor has set, before
        // any window system has a say.
        TForm1 window;
        QCOMPARE(window.WindowState(), restored);
        if (bounds.isValid()) {
            QCOMPARE(QRect(window.Left(), window.Top(), window.Width(), window.Height()), bounds);
        } else {
            QCOMPARE(window.size(), QSize(492, 373));  // the bounds are not read
        }
        QCOMPARE(window.edtText->toPlainText(), WindowTexts::kSampleText);
    }

    void designClientSizeBeforeTheFirstShow() {
        form_.reset();
        TForm1 hidden;
        // size() is the client area without a frame. The outer minimum of 500 x 400 has not yet
        // raised it, because that happens with the show.
        QCOMPARE(hidden.size(), QSize(492, 373));
    }

    void firstStartKeepsTheDesignClientSizeUnlessTheMinimumNeedsMore() {
        // The offscreen frame is 2 px all round: 492 x 373 plus the frame is below 500 x 400 outer,
        // so the minimum raises the client area, by the frame and no further.
        const QMargins frame = form_->windowHandle()->frameMargins();
        // With 2 px all round, the minimum leaves 500 - 4 = 496 by 400 - 4 = 396 for the client
        // area, and both exceed the design size. With 10 px at each side it would leave 480, below
        // 492, so the design width would stand and the outer width would be 512. Taking the frame
        // from the window handle keeps the test valid for either case.
        QTRY_COMPARE(form_->size(), QSize(492, 373).expandedTo(QSize(500, 400).shrunkBy(frame)));
        QCOMPARE(QSize(form_->Width(), form_->Height()),
                 QSize(492, 373).grownBy(frame).expandedTo(QSize(500, 400)));
    }

    void windowAndBandsKeepTheirMinimumSizes() {
        form_->resize(10, 10);
        // Width() and Height() include the frame, so the minimum is checked on the outer rectangle
        // although resize() sets the client area.
        QCOMPARE(QSize(form_->Width(), form_->Height()), QSize(500, 400));
        QCOMPARE(form_->Panel1->height(), 24);
        QCOMPARE(form_->Panel2->height(), 100);
        QCOMPARE(form_->Panel6->height(), 50);
        // The bars are 3 px apart from their bands (Qt widens the grab area around them).
        QCOMPARE(form_->Panel3->y() - (form_->Panel2->y() + form_->Panel2->height()), 3);
        QCOMPARE(form_->Panel6->y() - (form_->Panel3->y() + form_->Panel3->height()), 3);
        QCOMPARE(form_->Splitter1->contentsRect().height(), 3);
        QCOMPARE(form_->Splitter2->contentsRect().height(), 3);
        QCOMPARE(form_->Panel3->minimumHeight(), 100);
        QCOMPARE(form_->Splitter1->cursor().shape(), Qt::SplitVCursor);
        QCOMPARE(form_->Splitter2->cursor().shape(), Qt::SplitVCursor);
    }

    void onlyTheResultBandFollowsTheHeight() {
        const int resultBand = form_->Panel3->height();
        form_->resize(form_->width() + 60, form_->height() + 120);
        // The whole gain of 120 must land in the result band. The layout follows through events,
        // hence the retry; once it has settled, the other sizes can be compared directly.
        QTRY_COMPARE(form_->Panel3->height(), resultBand + 120);
        QCOMPARE(form_->Panel2->height(), 100);
        QCOMPARE(form_->Panel6->height(), 50);
        // The window also grew 60 px wider, and these two keep their widths.
        QCOMPARE(form_->Panel4->width(), 86);
        QCOMPARE(form_->Label3->width(), 70);
    }

    void splittersResizeTheirBandsDownToTheMinimum_data() {
        QTest::addColumn<bool>("upper");  // Splitter2 (subject band) or Splitter1 (value band)
        QTest::addColumn<int>("dragBy");
        QTest::addColumn<int>("subjectBand");
        QTest::addColumn<int>("valueBand");
        // Starting heights are 100 for the subject band and 50 for the value band. Dragging
        // Splitter2 down by 40 gives 100 + 40 = 140. Dragging it up by 60 would give 40, so the
        // minimum of 100 holds.
        QTest::newRow("subject band taller") << true << 40 << 140 << 50;
        QTest::newRow("subject band not below 100") << true << -60 << 100 << 50;
        // Splitter1 lies above the value band, so dragging up enlarges it: 50 + 30 = 80. Dragging
        // down by 40 would leave 10, so the minimum of 50 holds.
        QTest::newRow("value band taller") << false << -30 << 100 << 80;
        QTest::newRow("value band not below 50") << false << 40 << 100 << 50;
    }
    void splittersResizeTheirBandsDownToTheMinimum() {
        QFETCH(bool, upper);
        QFETCH(int, dragBy);
        QFETCH(int, subjectBand);
        QFETCH(int, valueBand);
        Drag(upper ? form_->Splitter2 : form_->Splitter1, dragBy);
        QTRY_COMPARE(form_->Panel2->height(), subjectBand);
        QCOMPARE(form_->Panel6->height(), valueBand);
    }

    // Each bar changes its own band and the result band, never the third band: once the result
    // band is at its minimum the bar stops.
    void aBarStopsAtTheResultBandsMinimum_data() {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("dragBy");
        QTest::newRow("value bar dragged far up") << false << -600;
        QTest::newRow("subject bar dragged far down") << true << 600;
    }
    void aBarStopsAtTheResultBandsMinimum() {
        QFETCH(bool, upper);
        QFETCH(int, dragBy);
        // Extra height gives the result band something to lose: the next two drags take 150 and 40
        // px from it, and it must still be above its minimum before the drag under test.
        form_->resize(form_->width(), form_->height() + 300);
        Drag(form_->Splitter2, 150);
        Drag(form_->Splitter1, -40);
        QTRY_COMPARE(form_->Panel2->height(), 250);
        const int subjectBand = form_->Panel2->height();
        const int valueBand = form_->Panel6->height();
        QCOMPARE(valueBand, 90);
        // The sum of the three bands stays constant while a bar moves. With a total of 640 and a
        // value band of 90, the subject bar can push its band to 640 - 100 - 90 = 450 and no
        // further.
        const int total = subjectBand + form_->Panel3->height() + valueBand;
        // 600 px is meant to be more than the result band can give, so the bar has to stop at the
        // limit and not at the end of the drag.
        Drag(upper ? form_->Splitter2 : form_->Splitter1, dragBy);
        QTRY_COMPARE(form_->Panel3->height(), 100);
        if (upper) {
            QCOMPARE(form_->Panel6->height(), valueBand);
            QCOMPARE(form_->Panel2->height(), total - 100 - valueBand);
        } else {
            QCOMPARE(form_->Panel2->height(), subjectBand);
            QCOMPARE(form_->Panel6->height(), total - 100 - subjectBand);
        }
    }

    void tabVisitsTheFieldsInOrder() {
        Activate();
        // The two option switches stand between "Tester" and "Quitter".
        const QList<QWidget*> order = {form_->edtPattern,
                                       form_->edtText,
                                       form_->btnGO,
                                       form_->pnlOptions->chkIgnoreCase,
                                       form_->pnlOptions->chkMultiline,
                                       form_->btnQuitter,
                                       form_->lstMatches,
                                       form_->edtValeur,
                                       form_->edtPattern};
        QCOMPARE(QApplication::focusWidget(), order.front());
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each step builds on the one
            // just checked.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    void enterStartsNoTest_data() {
        QTest::addColumn<bool>("inPattern");
        QTest::newRow("pattern field") << true;
        QTest::newRow("subject field") << false;
    }
    void enterStartsNoTest() {
        QFETCH(bool, inPattern);
        Activate();
        // The cast gives both branches of the conditional a common type; the two field classes
        // have no implicit conversion to each other.
        QWidget* field = inPattern ? static_cast<QWidget*>(form_->edtPattern) : form_->edtText;
        field->setFocus();
        QSignalSpy clicks(form_->btnGO, &QPushButton::clicked);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(clicks.count(), 0);
        // Catches a run started by some way other than the button's click signal, since a run on
        // the default texts would fill the list.
        QCOMPARE(form_->Matches().Count(), 0);
    }

    void enterPressesAFocusedButton_data() {
        QTest::addColumn<bool>("tester");
        QTest::addColumn<int>("key");
        QTest::newRow("Tester, Return") << true << int(Qt::Key_Return);
        QTest::newRow("Tester, keypad Enter") << true << int(Qt::Key_Enter);
        QTest::newRow("Quitter, Return") << false << int(Qt::Key_Return);
    }
    void enterPressesAFocusedButton() {
        QFETCH(bool, tester);
        QFETCH(int, key);
        Activate();
        QPushButton* button = tester ? form_->btnGO : form_->btnQuitter;
        button->setFocus();
        QCOMPARE(QApplication::focusWidget(), button);
        QSignalSpy clicks(button, &QPushButton::clicked);
        // A real keypad Enter arrives with the keypad modifier, so the simulated one carries it
        // too.
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(button, Qt::Key(key), modifiers);
        QCOMPARE(clicks.count(), 1);
        // One signal shows that the press arrived once; the effect shows that the handler ran: the
        // lines of the default example for Tester, a hidden window for Quitter.
        if (tester) {
            QCOMPARE(Lines(), kWorkedExample);
        } else {
            QVERIFY(!form_->isVisible());
        }
    }

    void resizeRepaintsTheSubjectFieldAtOnce() {
        // The filter goes on the viewport because a scroll area's content is painted there. Being
        // a local, the counter is destroyed before the window, and Qt then drops the filter by
        // itself.
        PaintCounter counter;
        form_->edtText->viewport()->installEventFilter(&counter);
        // A repaint that was merely scheduled would still be waiting in the event queue at the
        // next line, so a count above zero proves that painting happened inside the call.
        form_->FormResize(form_.get());  // no event processing in between: painted synchronously
        QVERIFY(counter.paints > 0);
        const int before = counter.paints;
        // Now the same through a genuine resize, whose events arrive later; hence the earlier
        // count and the retry.
        form_->resize(form_->width() + 30, form_->height() + 30);
        QTRY_VERIFY(counter.paints > before);
    }

    void workedExampleAndItsValues_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::newRow("match 0 keeps its leading blank") << 0 << " amet, consectetuer";
        QTest::newRow("sub-match 0") << 1 << "amet";
        QTest::newRow("sub-match 1") << 2 << "consectetuer";
        QTest::newRow("last match") << 12 << " aliquip ex";
    }
    void workedExampleAndItsValues() {
        QFETCH(int, row);
        QFETCH(QString, value);
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        QCOMPARE(Lines(), kWorkedExample);
        // The run alone shows no value; it appears with the click.
        QVERIFY(form_->edtValeur->toPlainText().isEmpty());
        ClickLine(row);
        QCOMPARE(form_->edtValeur->toPlainText(), value);
        QVERIFY(shown_.isEmpty());
    }

    // Each row gives the complete list, so surplus lines fail as well as missing ones. Matching
    // goes on behind the previous match: "a." on "abacad" gives ab, ac and ad.
    void runsListTheirLines_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing matches") << "xyz"
                                         << "abc" << QStringList{"-- rien --"};
        QTest::newRow("no groups, no sub-match lines")
            << "a."
            << "abacad" << QStringList{"[0] ab", "[1] ac", "[2] ad"};
        // The optional group takes no part in the match, yet its line is listed with an empty text
        // after the bracket and blank.
        QTest::newRow("a group without part: Empty ends in '] '")
            << "(x)?b"
            << "b" << QStringList{"[0] b", "          [0] "};
        QTest::newRow("sub-match numbers restart per match")
            << "(a)(b)"
            << "abab" << QStringList{"[0] ab", "          [0] a", "          [1] b",
                                     "[1] ab", "          [0] a", "          [1] b"};
        // The subject has eleven digits. The last line's number is two digits wide, so the part
        // before the text has no fixed length.
        QTest::newRow("eleventh match is numbered 10")
            << "\\d"
            << "01234567890" << QStringList{"[0] 0", "[1] 1", "[2] 2", "[3] 3", "[4] 4", "[5] 5",
                                            "[6] 6", "[7] 7", "[8] 8", "[9] 9", "[10] 0"};
        QTest::newRow("a match spanning a line break") << "a\\s+b"
                                                       << "xa\nby" << QStringList{"[0] a\nb"};
        // The class excludes the ordinary blank alone, so the no-break space stays inside the
        // first match and the ordinary blank before the omega separates the two.
        QTest::newRow("text stays UTF-16, no-break space included")
            << "[^ ]+" << QString::fromUtf8("caf\u00e9\u00a0\u2603 \u03c9")
            << QStringList{QString::fromUtf8("[0] caf\u00e9\u00a0\u2603"),
                           QString::fromUtf8("[1] \u03c9")};
    }
    void runsListTheirLines() {
        QFETCH(QString, pattern);
        QFETCH(QString, subject);
        QFETCH(QStringList, lines);
        Run(pattern, subject);
        QCOMPARE(Lines(), lines);
        QVERIFY(shown_.isEmpty());
    }

    void aSecondRunReplacesTheList() {
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        // A list that was appended to would hold 30 lines here, not 15.
        QCOMPARE(Lines(), kWorkedExample);
    }

    // Shift+Enter puts a line separator into the subject field, which the field shows as a line
    // break: the run gets a line break there, as for Enter.
    void shiftEnterInTheSubjectIsALineBreak() {
        Activate();
        form_->edtPattern->setText("a\\nb");
        form_->edtText->clear();
        form_->edtText->setFocus();
        QTest::keyClick(form_->edtText, Qt::Key_A);
        QTest::keyClick(form_->edtText, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(form_->edtText, Qt::Key_B);
        QTest::keyClick(form_->edtText, Qt::Key_Return);
        QTest::keyClick(form_->edtText, Qt::Key_C);
        // Confirms the premise: five keys gave two paragraphs, the first holding a, the line
        // separator and b, the second holding c. The two patterns then match across the separator
        // and across the paragraph break.
        QCOMPARE(form_->edtText->document()->blockCount(), 2);  // Shift+Enter made no paragraph
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        QCOMPARE(Lines(), QStringList{"[0] a\nb"});
        form_->edtPattern->setText("b\\nc");
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        QCOMPARE(Lines(), QStringList{"[0] b\nc"});
    }

    // The pattern is read whole, far past a line edit's default maximum of 32,767 characters.
    void aLongPatternIsReadWhole() {
        const QString pattern = QString(40000, u'x') + u'y';
        form_->edtPattern->setText(pattern);
        QCOMPARE(form_->edtPattern->text().size(), pattern.size());
        // The subject holds one x more than the pattern, so the match starts at offset 1. A
        // pattern cut to 32,767 characters would be all x, match at offset 0 and list a shorter
        // line.
        Run(pattern, u'x' + pattern);
        QCOMPARE(Lines(), QStringList{"[0] " + pattern});
    }

    void aNewRunShowsItsFirstLine() {
        QString words;
        for (int i = 0; i < 3000; ++i) words += QStringLiteral("w%1 ").arg(i);
        Run("\\w+", words);
        form_->lstMatches->scrollToBottom();
        // Without this the test would prove nothing: the list has to be scrolled before the second
        // run.
        QVERIFY(form_->lstMatches->verticalScrollBar()->value() > 0);
        // 3000 words in pairs give 1500 matches of three lines each, 4500 rows after the 3000 of
        // the first run. The longer list could keep the old scroll position, so a value of 0 means
        // it was reset.
        Run("(\\w+) (\\w+)", words);
        QCOMPARE(form_->lstMatches->verticalScrollBar()->value(), 0);
        QCOMPARE(form_->lstMatches->indexAt(QPoint(1, 1)).row(), 0);
    }

    void valuesKeepBracketsAndLineBreaksAndEmptiness_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        // The line reads "[0] [a] b]", with a closing bracket and blank both after the number and
        // inside the value. Cutting at the last such place would leave "b]".
        QTest::newRow("a value holding ']'") << "\\[.*\\]"
                                             << "[a] b]" << 0 << "[a] b]";
        QTest::newRow("a value over two lines") << "a\\s+b"
                                                << "a\nb" << 0 << "a\nb";
        QTest::newRow("an empty sub-match empties the field") << "(x)?b"
                                                              << "b" << 1 << "";
    }
    void valuesKeepBracketsAndLineBreaksAndEmptiness() {
        QFETCH(QString, pattern);
        QFETCH(QString, subject);
        QFETCH(int, row);
        QFETCH(QString, value);
        // The field starts with text, so the row expecting an empty value cannot pass merely
        // because nothing was written.
        form_->edtValeur->setPlainText("previous");
        Run(pattern, subject);
        ClickLine(row);
        QCOMPARE(form_->edtValeur->toPlainText(), value);
    }

    // A value with line breaks keeps its row one line high, like every other row.
    void everyRowIsOneLineHigh() {
        Run("a\\s+b|c", "a\n\nb c c");
        QCOMPARE(Lines(), QStringList({"[0] a\n\nb", "[1] c", "[2] c"}));
        // Row 0 holds two line breaks; sized by its text it would be three lines high and push the
        // other rows down.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(form_->lstMatches->visualRect(form_->Matches().index(row)).height(), 13);
        ClickLine(0);
        QCOMPARE(form_->edtValeur->toPlainText(), QStringLiteral("a\n\nb"));
    }

    void theNoMatchLineLeavesTheValueAlone() {
        Run("xyz", "abc");
        // Written after the run, so that the click alone is tested.
        form_->edtValeur->setPlainText("kept");
        ClickLine(0);
        QCOMPARE(form_->edtValeur->toPlainText(), QStringLiteral("kept"));
        QVERIFY(shown_.isEmpty());
    }

    void aRejectedPatternEmptiesListAndValue() {
        // Fills list and value first, so that the checks after the rejected pattern show that both
        // were emptied.
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        ClickLine(2);
        QCOMPARE(form_->edtValeur->toPlainText(), QStringLiteral("consectetuer"));
        Run("a)", WindowTexts::kSampleText);
        QCOMPARE(shown_, QStringList{"Syntax error in regular expression."});
        QCOMPARE(form_->Matches().Count(), 0);
        QVERIFY(form_->edtValeur->toPlainText().isEmpty());
        // The window goes on working.
        Run(WindowTexts::kDefaultPattern, WindowTexts::kSampleText);
        QCOMPARE(Lines(), kWorkedExample);
    }

    void aRefusedLineKeepsTheLinesBeforeIt() {
        // Room for four lines: match 0, its two sub-matches and the line of match 1. The fifth is
        // refused, and the single recorded text shows that the run stops there instead of
        // reporting each of the eleven lines left. The limit goes away with this window's model.
        form_->Matches().SetCapacity(4);
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        QCOMPARE(shown_, QStringList{QString::fromUtf8("Impossible d'insérer une ligne.")});
        QCOMPARE(Lines(), kWorkedExample.mid(0, 4));
    }

    void noSelectedLineDoesNothing() {
        Activate();
        form_->edtValeur->setPlainText("kept");
        form_->lstMatches->setFocus();
        // The list is empty here, so Backspace has no first line to select. The direct call that
        // follows reaches the click handler with no line selected.
        QTest::keyClick(form_->lstMatches, Qt::Key_Backspace);
        form_->lstMatchesClick(form_->lstMatches);
        QCOMPARE(form_->edtValeur->toPlainText(), QStringLiteral("kept"));
        QVERIFY(shown_.isEmpty());
    }

    void typeAheadSelectsAndShowsALine() {
        Activate();
        QTest::mouseClick(form_->btnGO, Qt::LeftButton);
        form_->lstMatches->setFocus();
        // The typed characters form a prefix: "[" fits row 0 already, "[3" first fits row 9, the
        // line of match 3. The value follows the keyboard selection just as it does a click.
        QTest::keyClicks(form_->lstMatches, "[3");
        QCOMPARE(form_->lstMatches->currentIndex().row(), 9);
        QCOMPARE(form_->edtValeur->toPlainText(), QStringLiteral(" ad minim"));
        // Backspace drops the "3"; with nothing left it selects the first line.
        QTest::keyClick(form_->lstMatches, Qt::Key_Backspace);
        QCOMPARE(form_->lstMatches->currentIndex().row(), 0);
        // Moves the selection off row 0, so that the second Backspace has a visible effect.
        form_->lstMatches->setCurrentIndex(form_->Matches().index(4));
        QTest::keyClick(form_->lstMatches, Qt::Key_Backspace);
        QCOMPARE(form_->lstMatches->currentIndex().row(), 0);
        QCOMPARE(form_->edtValeur->toPlainText(), QStringLiteral(" amet, consectetuer"));
        // After a pause the search starts afresh: a sub-match line is found by its blanks.
        QTest::qWait(550);
        QTest::keyClicks(form_->lstMatches, "  ");
        QCOMPARE(form_->lstMatches->currentIndex().row(), 1);
        QVERIFY(shown_.isEmpty());
    }

    void quitterClosesAndTheDestructionStoresThePlacement() {
        // Taken before closing, while the platform still reports a frame; it is the reference for
        // the four stored numbers.
        const QRect outer = form_->frameGeometry();
        QTest::mouseClick(form_->btnQuitter, Qt::LeftButton);
        QVERIFY(!form_->isVisible());
        // Storing is done by the destructor, so the window must be gone before the store is read.
        form_.reset();
        QSettings store(QStringLiteral("Korvath"), QStringLiteral("Vantello"));
        QVERIFY(store.fileName().startsWith(settingsDir_));
        QCOMPARE(store.value("WindowState").toString(), QStringLiteral("Normal"));
        // The outer rectangle the window had while shown, though the platform reports no frame for
        // the hidden window that the destruction handler sees.
        QCOMPARE(store.value("WindowLeft").toString(), QString::number(outer.left()));
        QCOMPARE(store.value("WindowTop").toString(), QString::number(outer.top()));
        QCOMPARE(store.value("WindowWidth").toString(), QString::number(outer.width()));
        QCOMPARE(store.value("WindowHeight").toString(), QString::number(outer.height()));
        QVERIFY(shown_.isEmpty());
    }
};

// The order matters: the platform plugin is chosen when QApplication is constructed, and the
// settings paths must be set before the first QSettings object exists. The temporary folder is
// declared first and so outlives both the application and the test object. The exit code is the
// number of failed tests.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The placement store lives in a temporary folder: the user's settings are never touched.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    WindowTest test(settings.path());
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
