#include "platform/vcl/form.h"
#include "tests/support/temp_config.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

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

TEST_F(FormPlacement, WindowStateSetBeforeTheShowTakesEffectAtIt) {
  TForm form;
  form.resize(500, 400);
  form.SetWindowState(TForm::wsMaximized);
  EXPECT_EQ(form.WindowState(), TForm::wsMaximized);
  EXPECT_FALSE(form.isVisible());
  form.show();
  EXPECT_TRUE(form.isMaximized());
  EXPECT_EQ(form.WindowState(), TForm::wsMaximized);
  form.SetWindowState(TForm::wsNormal);
  EXPECT_EQ(form.WindowState(), TForm::wsNormal);
}

}  // namespace
