// The sequence generator on screen: every control has its widget, the name follows a
// length typed into the spin box, the unit's radio buttons narrow the length, and
// "Generate" clicked on screen saves the sequence and hands its name to the runner. The
// picture of the window is kept in the build folder (generate_profile.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "common/ui/form_binder.h"
#include "sequences/form_generate_profile.h"
#include "sequences/runner_fixture.h"
#include "sequences/ui/form_generate_profile_view.h"

namespace corv::testing {
namespace {

// RunnerTest supplies form_, types_ and editor_; the link, the generator and its view are built on
// them in that order and destroyed in reverse in TearDown.
class GenerateProfileViewTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    // form_ is passed for both of the link's roles.
    link_ = std::make_unique<TProfileModeGeneratorLink>(*form_, *form_);
    generator_ = std::make_unique<TFormGenerateProfile>(services_, *types_, *editor_, *link_);
    view_ = std::make_unique<FormGenerateProfileView>(*generator_);
  }
  void TearDown() override {
    view_.reset();
    generator_.reset();
    link_.reset();
    RunnerTest::TearDown();
  }
  template <typename W>
  W* Widget(const char* name) const {
    return view_->findChild<W*>(QString::fromLatin1(name));
  }

  std::unique_ptr<TProfileModeGeneratorLink> link_;
  std::unique_ptr<TFormGenerateProfile> generator_;
  std::unique_ptr<FormGenerateProfileView> view_;
};

TEST_F(GenerateProfileViewTest, TheWindowFollowsTheChoicesAndGeneratesOnAClick) {
  EXPECT_TRUE(view_->Binder().Unbound().isEmpty()) << view_->Binder().Unbound().join(u',').toStdString();
  // Two addresses, with Windows line ends, that the generated sequence must list one line each.
  WriteFile(folders_.ConfigDir + "AddrListPingTestOk.txt", "10.0.0.20\r\n10.0.0.21\r\n");
  generator_->Show();
  QApplication::processEvents();
  ASSERT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->windowTitle(), "Generate network Test-Sequence:");
  auto* name = Widget<QLineEdit>("EditGenerateProfilename");
  // The default name is the test type with '.' turned into '_', then the length and its unit;
  // setting 90 gives "-90secs".
  EXPECT_EQ(name->text(), "G_711 (20ms)-30secs");
  EXPECT_EQ(Widget<QComboBox>("ComboBoxGenerateTestType")->currentText(), "G.711 (20ms)");
  EXPECT_EQ(Widget<QCheckBox>("CheckBoxAllUDPPortNo2Clients")->text(), "All Clients capable of UDP Port 1720 echo");
  EXPECT_EQ(Widget<QPushButton>("BtnGenerateProfile")->text(), "Generate");

  auto* length = Widget<QSpinBox>("SpinEditGenerateTestLength");
  length->setValue(90);
  EXPECT_EQ(name->text(), "G_711 (20ms)-90secs");
  // "hours" on screen: the length drops to a day.
  const auto radios = Widget<QGroupBox>("RadioGroupGenerateSecMinHour")->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 3);
  // The third radio button is hours; the length of 90 is narrowed to 24, one day.
  QTest::mouseClick(radios[2], Qt::LeftButton);
  EXPECT_EQ(generator_->RadioGroupGenerateSecMinHour.ItemIndex(), 2);
  EXPECT_EQ(length->value(), 24);
  Widget<QCheckBox>("CheckBoxAllUDPPortNo1Clients")->setChecked(false);
  EXPECT_FALSE(generator_->CheckBoxAllUDPPortNo1Clients.Checked());
  // Selecting first makes the typed text replace the name rather than extend it.
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Lab check"));
  EXPECT_EQ(generator_->EditGenerateProfilename.Text(), "Lab check");
  QApplication::processEvents();

  const QImage shot = view_->grab().toImage();
  const std::string picture = std::string(CORV_BUILD_DIR) + "/generate_profile.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(picture)));

  // A question asked while generating gets No.
  dialogs_.Answers = {MsgResult::No};
  QTest::mouseClick(Widget<QPushButton>("BtnGenerateProfile"), Qt::LeftButton);
  QApplication::processEvents();
  // The click hides the window, hands the typed name to the runner's form and saves "<name>.nts"
  // in the profiles folder, with a '|'-separated line per address.
  EXPECT_FALSE(view_->isVisible());
  EXPECT_EQ(form_->EditProfilename.Text(), "Lab check");
  const std::string saved = ReadFile(folders_.ProfilesDir + "Lab check.nts");
  EXPECT_NE(saved.find("|10.0.0.20|ICMP|G.711 (20ms)|"), std::string::npos) << saved;
  EXPECT_NE(saved.find("|10.0.0.21|ICMP|G.711 (20ms)|"), std::string::npos) << saved;
}

}  // namespace
}  // namespace corv::testing
