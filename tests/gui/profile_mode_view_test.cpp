// The sequence runner's window on screen: every control has its widget, a running
// sequence shows "Stop", locks the sequence's controls and fills both status bars with
// their progress bars, closing the window while it runs asks first and stays open on
// "No", and "Stop" brings the idle window back. The picture of the running window is
// kept in the build folder (profile_mode.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "common/ui/form_binder.h"
#include "sequences/runner_fixture.h"
#include "sequences/ui/form_profile_mode_view.h"

namespace corv::testing {
namespace {

class ProfileModeViewTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    // Echo clients were found today: opening the window asks nothing.
    WriteFile(folders_.ConfigDir + TFormProfileMode::kEchoClientLists[0], "10.0.0.20\r\n10.0.0.21\r\n");
    WriteFile(folders_.ConfigDir + TSequenceRunner::kBroadcastDeviceFile, "IP200 : 150\r\nIP400 : 400\r\n");
    view_ = std::make_unique<FormProfileModeView>(*form_);
  }
  void TearDown() override {
    view_.reset();
    RunnerTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }
  QString Text(const char* label) const { return Widget<QLabel>(label)->text(); }

  std::unique_ptr<FormProfileModeView> view_;
};

TEST_F(ProfileModeViewTest, ARunningSequenceOnScreenAndItsStop) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(u',').toStdString();
  form_->LoadBroadcastDevices();
  WriteSequence("Night Shift", {Line("10.0.0.20", "ICMP", "60"), Line("10.0.0.21", "UDP", "120")});
  form_->Show();
  QApplication::processEvents();
  ASSERT_TRUE(view_->isVisible());
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_FALSE(ports_.MainEnabled) << "the main window waits while the runner's window is shown";
  auto* execute = Widget<QPushButton>("BtnExecuteStop");
  EXPECT_EQ(execute->text(), "Execute");
  EXPECT_EQ(Widget<QPushButton>("BtnEditProfile")->text(), "Modify Profile");
  EXPECT_EQ(Widget<QComboBox>("ComboBoxConsiderBroadcastLoad")->count(), 2);
  EXPECT_FALSE(Widget<QProgressBar>("ProgressBarSequence")->isVisible()) << "no sequence runs yet";

  EchoClientAnswers();
  QTest::mouseClick(execute, Qt::LeftButton);
  time_.Advance(20'000);
  QApplication::processEvents();
  ASSERT_TRUE(form_->Runner().Running);
  EXPECT_EQ(execute->text(), "Stop");
  EXPECT_TRUE(execute->isEnabled());
  for (const char* locked : {"EditProfilename", "BtnSelectProfilename", "BtnEditProfile", "BtnGenerateNewProfile",
                             "BtnScanNetwork", "ComboBoxConsiderBroadcastLoad"}) {
    EXPECT_FALSE(Widget<QWidget>(locked)->isEnabled()) << locked;
  }
  EXPECT_TRUE(Widget<QWidget>("BtnResults")->isEnabled());
  // Both bars follow the model's panels; 20 s into a minute's test of a three-minute
  // sequence the test is further on than the sequence.
  auto* sequenceBar = Widget<QProgressBar>("ProgressBarSequence");
  auto* testBar = Widget<QProgressBar>("ProgressBarTest");
  EXPECT_TRUE(sequenceBar->isVisible());
  EXPECT_TRUE(testBar->isVisible());
  EXPECT_EQ(sequenceBar->value(), form_->ProgressBarSequence.Value());
  EXPECT_EQ(testBar->value(), form_->ProgressBarTest.Value());
  EXPECT_GT(testBar->value(), sequenceBar->value());
  EXPECT_GT(sequenceBar->value(), 0);
  EXPECT_EQ(Text("StatusBarSequence0").toStdString(), form_->StatusBarSequence0.Caption());
  EXPECT_FALSE(Text("StatusBarSequence0").isEmpty());
  EXPECT_EQ(Text("StatusBarTest0").toStdString(), form_->StatusBarTest0.Caption());
  EXPECT_FALSE(Text("StatusBarTest0").isEmpty());
  EXPECT_FALSE(Text("StatusBarTest1").isEmpty());
  EXPECT_FALSE(Text("StatusBarTest3").isEmpty());
  EXPECT_EQ(view_->windowTitle().toStdString(), form_->Caption());
  EXPECT_TRUE(view_->windowTitle().startsWith(QStringLiteral("Test-Sequence Status: ")));

  const QImage shot = view_->grab().toImage();
  const std::string picture = std::string(CORV_BUILD_DIR) + "/profile_mode.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(picture)));

  // Closing the window while the sequence runs asks; "No" keeps both.
  dialogs_.Answers = {MsgResult::No};
  view_->close();
  QApplication::processEvents();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Stop current test sequence ?");
  EXPECT_TRUE(view_->isVisible());
  EXPECT_TRUE(form_->Runner().Running);

  QTest::mouseClick(execute, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(form_->Runner().Running);
  EXPECT_EQ(execute->text(), "Execute");
  EXPECT_TRUE(Widget<QWidget>("EditProfilename")->isEnabled());

  // Idle, the window closes without a question and the main window is back.
  view_->close();
  QApplication::processEvents();
  EXPECT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_FALSE(form_->Visible());
  EXPECT_TRUE(ports_.MainEnabled);
}

}  // namespace
}  // namespace corv::testing
