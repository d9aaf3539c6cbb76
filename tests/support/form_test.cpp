#include "platform/vcl/form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <functional>

#include "tests/support/temp_config.h"

namespace {

// A form whose window system draws a frame of its own choosing while the form is shown, the
// way a window manager does; `frame` may be given before the show or later, with no move or
// resize event to announce it.
class FramedForm : public TForm {
  public:
    QMargins frame;

  protected:
    QMargins PlatformFrameMargins() const override { return isVisible() ? frame : QMargins(); }
};

const QMargins kWmFrame(4, 27, 4, 4);  // left, top, right, bottom: 8 wider, 31 taller

// Processes events until `done` holds or `ms` have passed; tells whether it holds.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void Idle(int ms) {
    WaitFor([] { return false; }, ms);
}

QRect Bounds(const TForm& form) {
    return {form.Left(), form.Top(), form.Width(), form.Height()};
}

class FormPlacement : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { TestSupport::EnsureApplication(); }
    static QRect Desktop() { return QGuiApplication::primaryScreen()->virtualGeometry(); }
    static void Restore(TForm& form, int left, int top, int width, int height) {
        form.SetLeft(left);
        form.SetTop(top);
        form.SetWidth(width);
        form.SetHeight(height);
    }
};

TEST_F(FormPlacement, BoundsSetBeforeTheShowAreRecordedAndApplied) {
    TForm form;
    form.resize(492, 373);
    Restore(form, 40, 30, 510, 420);
    EXPECT_EQ(form.Left(), 40);
    EXPECT_EQ(form.Top(), 30);
    EXPECT_EQ(form.Width(), 510);
    EXPECT_EQ(form.Height(), 420);
    form.show();
    EXPECT_EQ(form.frameGeometry(), QRect(40, 30, 510, 420));
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(40, 30, 510, 420));
    // After the show each bound is set on its own.
    form.SetLeft(7);
    form.SetHeight(450);
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(7, 30, 510, 450));
}

TEST_F(FormPlacement, DesktopCentredAtFirstShowWithTruncatingDivision) {
    const QRect desktop = Desktop();
    struct Case {
        int width, height;
    };
    const Case cases[] = {{501, 401}, {desktop.width() + 100, 400}, {500, desktop.height() + 3}};
    for (const auto& c : cases) {
        TForm form;
        form.SetPosition(TForm::poDesktopCenter);
        form.resize(c.width, c.height);
        form.show();
        // The client size is kept; the outer size adds whatever frame the platform draws.
        EXPECT_EQ(form.size(), QSize(c.width, c.height));
        EXPECT_EQ(form.Width(), form.frameGeometry().width());
        EXPECT_EQ(form.Left(), desktop.x() + std::max(0, (desktop.width() - form.Width()) / 2));
        EXPECT_EQ(form.Top(), desktop.y() + std::max(0, (desktop.height() - form.Height()) / 2));
        // Later shows do not centre again.
        form.hide();
        form.SetLeft(3);
        form.show();
        EXPECT_EQ(form.Left(), 3);
    }
}

TEST_F(FormPlacement, VisibleRestoredPositionWinsOverCentring) {
    TForm form;
    form.SetPosition(TForm::poDesktopCenter);
    Restore(form, 10, 20, 520, 410);
    form.show();
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(10, 20, 520, 410));
}

TEST_F(FormPlacement, RestoredPositionOffEveryScreenIsCentredWithItsSize) {
    const QRect desktop = Desktop();
    TForm form;
    form.SetPosition(TForm::poDesktopCenter);
    Restore(form, desktop.right() + 1000, 20, 520, 410);
    form.show();
    EXPECT_EQ(form.Left(), desktop.x() + (desktop.width() - 520) / 2);
    EXPECT_EQ(form.Top(), desktop.y() + (desktop.height() - 410) / 2);
    EXPECT_EQ(form.Width(), 520);
    EXPECT_EQ(form.Height(), 410);
}

TEST_F(FormPlacement, SizeBelowTheMinimumIsRaised) {
    TForm form;
    form.SetMinOuterSize(500, 400);
    Restore(form, 10, 20, 100, 50);
    form.show();
    EXPECT_EQ(form.Width(), 500);
    EXPECT_EQ(form.Height(), 400);
    form.SetWidth(300);  // the minimum holds after the show too
    EXPECT_EQ(form.Width(), 500);
}

TEST_F(FormPlacement, FirstShowWithAFrameKeepsTheDesignClientSizeAndCentresTheOuterRectangle) {
    const QRect desktop = Desktop();
    struct Case {
        const char* name;
        bool frameLate;  // the frame shows up after the window is shown, without an event
        QMargins frame;
        QSize client;  // what the client area comes out as
    };
    const Case cases[] = {
        {"frame known at the show", false, kWmFrame, {492, 373}},
        {"frame added later", true, kWmFrame, {492, 373}},
        {"thin frame, minimum raises the client", false, QMargins(2, 2, 2, 2), {496, 396}},
        {"thin frame added later", true, QMargins(2, 2, 2, 2), {496, 396}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramedForm form;
        form.SetPosition(TForm::poDesktopCenter);
        form.resize(492, 373);
        form.SetMinOuterSize(500, 400);  // before the show: no minimum taken on a guessed frame
        if (!c.frameLate) form.frame = c.frame;
        form.show();
        if (c.frameLate) {
            Idle(100);
            EXPECT_EQ(form.size(), QSize(492, 373)) << "enlarged before the frame was known";
            form.frame = c.frame;
        }
        const QSize outer = c.client.grownBy(c.frame);
        const QPoint centred(desktop.x() + (desktop.width() - outer.width()) / 2,
                             desktop.y() + (desktop.height() - outer.height()) / 2);
        EXPECT_TRUE(WaitFor([&] { return Bounds(form) == QRect(centred, outer); }, 1500))
            << "outer " << form.Left() << "," << form.Top() << " " << form.Width() << "x"
            << form.Height();
        EXPECT_EQ(form.size(), c.client);
        EXPECT_EQ(form.geometry().topLeft(), centred + QPoint(c.frame.left(), c.frame.top()));
        form.resize(10, 10);  // the outer minimum, through the frame
        EXPECT_EQ(QSize(form.Width(), form.Height()), QSize(500, 400));
    }
}

TEST_F(FormPlacement, RestoredOuterBoundsHoldOnceALateFrameIsKnown) {
    FramedForm form;
    form.SetPosition(TForm::poDesktopCenter);
    form.SetMinOuterSize(500, 400);
    Restore(form, 40, 30, 510, 420);
    form.show();
    form.frame = kWmFrame;
    EXPECT_TRUE(WaitFor([&] { return form.geometry() == QRect(44, 57, 502, 389); }, 1500))
        << "client " << form.geometry().x() << "," << form.geometry().y() << " " << form.width()
        << "x" << form.height();
    EXPECT_EQ(Bounds(form), QRect(40, 30, 510, 420));
    // Each bound set after the show moves or sizes the outer rectangle by the frame.
    form.SetLeft(7);
    form.SetTop(9);
    form.SetWidth(600);
    form.SetHeight(450);
    EXPECT_EQ(form.geometry(), QRect(11, 36, 592, 419));
    EXPECT_EQ(Bounds(form), QRect(7, 9, 600, 450));
}

TEST_F(FormPlacement, AHiddenFormReportsTheFrameItHadWhileShown) {
    FramedForm form;
    form.frame = kWmFrame;
    Restore(form, 40, 30, 510, 420);
    form.show();
    EXPECT_EQ(Bounds(form), QRect(40, 30, 510, 420));
    form.hide();  // the frame is gone from the window system now
    EXPECT_EQ(Bounds(form), QRect(40, 30, 510, 420));
    form.show();
    form.frame = QMargins(1, 1, 1, 1);  // a frame reported later wins over the remembered one
    EXPECT_EQ(Bounds(form), QRect(43, 56, 504, 391));
}

TEST_F(FormPlacement, NoFrameInTimeMeansNoneAndTheMinimumHoldsOnTheClientArea) {
    FramedForm form;  // never reports a frame: a window without decoration
    form.SetPosition(TForm::poDesktopCenter);
    form.resize(492, 373);
    form.SetMinOuterSize(500, 400);
    form.show();
    EXPECT_EQ(form.size(), QSize(492, 373));
    const QRect desktop = Desktop();
    const QPoint centred(desktop.x() + (desktop.width() - 492) / 2,
                         desktop.y() + (desktop.height() - 373) / 2);
    EXPECT_EQ(form.geometry().topLeft(), centred);
    EXPECT_TRUE(WaitFor([&] { return form.size() == QSize(500, 400); }, 4000))
        << form.width() << "x" << form.height();
    EXPECT_EQ(Bounds(form), QRect(centred, QSize(500, 400))) << "placed once, not centred again";
}

// The user moves and resizes the window right after it appears; the form gives up waiting
// for a frame later and must not put the window back where it first placed it.
TEST_F(FormPlacement, AMoveRightAfterTheShowSurvivesTheWaitForAFrame) {
    FramedForm form;
    form.SetPosition(TForm::poDesktopCenter);
    form.resize(492, 373);
    form.SetMinOuterSize(500, 400);
    form.show();
    const QRect moved(50, 60, 640, 480);
    form.setGeometry(moved);
    EXPECT_FALSE(WaitFor([&] { return form.geometry() != moved; }, 3000))
        << "placed again at " << form.x() << "," << form.y() << " " << form.width() << "x"
        << form.height();
    EXPECT_EQ(form.minimumSize(), QSize(500, 400));
}

TEST_F(FormPlacement, WindowStateSetBeforeTheShowTakesEffectAtIt) {
    struct Case {
        const char* name;
        TForm::TPosition position;
        QMargins frame;
    };
    // Centring moves the window at the show, and Qt drops "maximised" from a moved window. The
    // offscreen platform hands the state back a moment later, an X server does not: the state
    // right after the show is what tells.
    const Case cases[] = {{"designed position", TForm::poDesigned, {}},
                          {"centred", TForm::poDesktopCenter, {}},
                          {"centred, with a frame", TForm::poDesktopCenter, kWmFrame}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramedForm form;
        form.frame = c.frame;
        form.SetPosition(c.position);
        form.resize(500, 400);
        form.SetWindowState(TForm::wsMaximized);
        EXPECT_EQ(form.WindowState(), TForm::wsMaximized);
        EXPECT_FALSE(form.isVisible());
        form.show();
        EXPECT_EQ(form.WindowState(), TForm::wsMaximized) << "right after the show";
        Idle(50);
        EXPECT_TRUE(form.isMaximized());
        EXPECT_EQ(form.WindowState(), TForm::wsMaximized);
        form.SetWindowState(TForm::wsNormal);
        EXPECT_EQ(form.WindowState(), TForm::wsNormal);
    }
}

// The window system minimises and restores a shown window by changing its Qt state; the form's
// own state is the one it had before the minimise, unless the form itself asked to be minimised.
TEST_F(FormPlacement, MinimisingThroughTheWindowSystemKeepsTheStateBefore) {
    const auto minimise = [](TForm& form) {
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
    };
    const auto restore = [](TForm& form) {
        form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    };
    for (const TForm::TWindowState before : {TForm::wsNormal, TForm::wsMaximized}) {
        SCOPED_TRACE(before == TForm::wsNormal ? "normal" : "maximised");
        TForm form;
        form.resize(500, 400);
        form.SetWindowState(before);
        form.show();
        minimise(form);
        EXPECT_TRUE(form.isMinimized());
        EXPECT_EQ(form.WindowState(), before);
        restore(form);
        EXPECT_EQ(form.WindowState(), before);
    }
    // Minimised by the form itself (a restored "Minimized"): minimised until the user restores it.
    TForm form;
    form.resize(500, 400);
    form.SetWindowState(TForm::wsMinimized);
    form.show();
    EXPECT_EQ(form.WindowState(), TForm::wsMinimized);
    restore(form);
    EXPECT_EQ(form.WindowState(), TForm::wsNormal);
    minimise(form);
    EXPECT_EQ(form.WindowState(), TForm::wsNormal);
}

}  // namespace
