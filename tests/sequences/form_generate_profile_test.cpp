// The sequence generator over the real sequence editor and the real runner's window: the
// name that follows the chosen type and length (and leaves a typed name alone), the
// ranges of the units, and a generated sequence from the scanner's lists down to the
// runner's name and its start.
#include "sequences/form_generate_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace corv::testing {
namespace {

using Strings = std::vector<std::string>;

class GenerateProfileTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    link_ = std::make_unique<TProfileModeGeneratorLink>(*form_, *form_);
    link_->OnRunnerWindowEnabled = [this](bool enabled) { runnerEnabled_.push_back(enabled); };
    generator_ = std::make_unique<TFormGenerateProfile>(services_, *types_, *editor_, *link_);
  }
  void TearDown() override {
    generator_.reset();
    link_.reset();
    RunnerTest::TearDown();
  }

  TFormGenerateProfile& Gen() { return *generator_; }
  std::string Name() { return Gen().EditGenerateProfilename.Text(); }
  void ChooseType(const std::string& name) {
    const int index = Gen().ComboBoxGenerateTestType.IndexOf(name);
    ASSERT_GE(index, 0) << name;
    Gen().ComboBoxGenerateTestType.SetItemIndex(index);
  }
  // The cells of the test lines of a saved sequence file.
  static std::vector<Strings> TestLines(const std::string& text) {
    std::vector<Strings> lines;
    bool header = true;
    ForEachLine(text, [&](std::string_view line) {
      if (header) {
        header = false;
        return;
      }
      Strings cells;
      std::size_t from = 0;
      for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|', from)) {
        cells.emplace_back(line.substr(from, bar - from));
        from = bar + 1;
      }
      cells.emplace_back(line.substr(from));
      lines.push_back(cells);
    });
    return lines;
  }

  std::unique_ptr<TProfileModeGeneratorLink> link_;
  std::unique_ptr<TFormGenerateProfile> generator_;
  std::vector<bool> runnerEnabled_;
};

TEST_F(GenerateProfileTest, TheNameFollowsTypeAndLengthButNotATypedName) {
  Gen().EditGenerateProfilename.SetText("whatever was left");
  Gen().Show();
  // Shown: the first type, the generated name whatever stood there, the scanner's ports.
  EXPECT_EQ(Gen().ComboBoxGenerateTestType.Text(), "G.711 (20ms)");
  EXPECT_EQ(Name(), "G_711 (20ms)-30secs");
  EXPECT_EQ(Gen().CheckBoxAllUDPPortNo1Clients.Caption(), "All Clients capable of UDP Port 7 echo");
  EXPECT_EQ(Gen().CheckBoxAllUDPPortNo2Clients.Caption(), "All Clients capable of UDP Port 1720 echo");

  Gen().SpinEditGenerateTestLength.SetValue(45);
  EXPECT_EQ(Name(), "G_711 (20ms)-45secs");
  ChooseType("G.729 (20ms)");
  EXPECT_EQ(Name(), "G_729 (20ms)-45secs");
  // The unit alone does not rename: the old unit no longer matches.
  Gen().RadioGroupGenerateSecMinHour.SetItemIndex(1);
  EXPECT_EQ(Gen().SpinEditGenerateTestLength.Value(), 45);
  EXPECT_EQ(Name(), "G_729 (20ms)-45secs");
  Gen().SpinEditGenerateTestLength.SetValue(50);
  EXPECT_EQ(Name(), "G_729 (20ms)-45secs");

  // A name typed without "-" and unit keeps through type and length; a type name in it
  // still follows the type.
  Gen().EditGenerateProfilename.SetText("Night run");
  Gen().SpinEditGenerateTestLength.SetValue(20);
  ChooseType("G.711 (20ms)");
  EXPECT_EQ(Name(), "Night run");
  Gen().EditGenerateProfilename.SetText("Office G_711 (20ms)");
  ChooseType("G.711 (30ms)");
  EXPECT_EQ(Name(), "Office G_711 (30ms)");

  // Showing again starts from the generated form.
  Gen().Hide();
  Gen().Show();
  EXPECT_EQ(Name(), "G_711 (30ms)-20mins");
  // The runner's window is disabled while the generator is shown.
  EXPECT_EQ(runnerEnabled_, (std::vector<bool>{false, true, false}));
}

struct UnitCase {
  int FromUnit;
  int Length;
  int ToUnit;
  int Expected;
};

class GenerateUnits : public GenerateProfileTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(GenerateUnits, ALengthOutsideTheUnitsRangeMovesToItsEnd) {
  const UnitCase& c = GetParam();
  Gen().RadioGroupGenerateSecMinHour.SetItemIndex(c.FromUnit);
  Gen().SpinEditGenerateTestLength.SetValue(c.Length);
  ASSERT_EQ(Gen().SpinEditGenerateTestLength.Value(), c.Length);
  Gen().RadioGroupGenerateSecMinHour.SetItemIndex(c.ToUnit);
  EXPECT_EQ(Gen().SpinEditGenerateTestLength.Value(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, GenerateUnits,
                         ::testing::Values(UnitCase{0, 30, 2, 24},     // hours: at most a day
                                           UnitCase{1, 5, 0, 10},      // secs: at least ten
                                           UnitCase{0, 1000, 1, 300},  // mins: at most 300
                                           UnitCase{1, 300, 2, 24}, UnitCase{2, 24, 0, 24}, UnitCase{2, 1, 1, 1}));

TEST_F(GenerateProfileTest, GeneratingSavesOneTestPerCheckedClientHandsTheNameOnAndYesStartsIt) {
  WriteFile(folders_.ConfigDir + "AddrListPingTestOk.txt", "PC-B(10.0.0.2)\r\nPC-A(10.0.0.1)\r\n10.0.0.3\r\n");
  WriteFile(folders_.ConfigDir + "AddrListUDPPortNo1TestOk.txt", "10.0.0.7\r\n");
  WriteFile(folders_.ConfigDir + "AddrListUDPPortNo2TestOk.txt", "10.0.0.8\r\n");
  EchoClientAnswers();
  // Chosen before (the settings): showing names the sequence after them.
  ChooseType("G.729 (20ms)");
  Gen().RadioGroupGenerateSecMinHour.SetItemIndex(1);
  Gen().SpinEditGenerateTestLength.SetValue(2);
  Gen().Show();
  Gen().SpinEditGenerateNoOfSimulatedConnections.SetValue(3);
  Gen().CheckBoxAllUDPPortNo1Clients.SetChecked(false);
  Gen().CheckBoxAllUDPPortNo2Clients.SetChecked(false);
  Gen().CheckBoxGenerateWriteGraphics.SetChecked(false);
  ASSERT_EQ(Name(), "G_729 (20ms)-2mins");
  // Whatever the editor held before is gone.
  ASSERT_TRUE(editor_->AddSequenceTest("old", 0, 100, 20, 1, 0, true));
  dialogs_.Answers = {MsgResult::Yes};

  Gen().BtnGenerateProfile.Click();

  const std::vector<Strings> tests = TestLines(ReadFile(folders_.ProfilesDir + "G_729 (20ms)-2mins.nts"));
  ASSERT_EQ(tests.size(), 3u);
  Strings clients;
  for (const Strings& t : tests) {
    ASSERT_EQ(t.size(), 11u);
    clients.push_back(t[1]);
    EXPECT_EQ(t[2], "ICMP");
    EXPECT_EQ(t[3], "G.729 (20ms)");
    EXPECT_EQ(t[6], "120");  // seconds
    EXPECT_EQ(t[8], "3");
    EXPECT_EQ(t[10], " ");  // no graphics (the editor writes a blank)
  }
  EXPECT_EQ(clients, (Strings{"10.0.0.3", "PC-A(10.0.0.1)", "PC-B(10.0.0.2)"}));
  EXPECT_FALSE(editor_->Visible());
  EXPECT_FALSE(Gen().Visible());
  EXPECT_EQ(form_->EditProfilename.Text(), "G_729 (20ms)-2mins");
  EXPECT_EQ(runnerEnabled_, (std::vector<bool>{false, true}));
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Confirmation);
  EXPECT_EQ(dialogs_.Messages.back().Text,
            "Network test sequence for G.729 (20ms) with 2 mins for each test has been generated.\n"
            "Start this test sequence now ?");
  // Yes runs the sequence just saved.
  EXPECT_TRUE(runner().Running);
  ASSERT_EQ(runner().Tests.size(), 3u);
}

TEST_F(GenerateProfileTest, NoLeavesTheRunnerStoppedAndEmptyListsGiveAnEmptySequence) {
  Gen().Show();
  dialogs_.Answers = {MsgResult::No};
  Gen().BtnGenerateProfile.Click();
  EXPECT_TRUE(TestLines(ReadFile(folders_.ProfilesDir + "G_711 (20ms)-30secs.nts")).empty());
  EXPECT_EQ(form_->EditProfilename.Text(), "G_711 (20ms)-30secs");
  EXPECT_FALSE(runner().Running);
}

TEST_F(GenerateProfileTest, WithoutATypeOrWhenTheSaveFailsNothingReachesTheRunner) {
  const std::string before = form_->EditProfilename.Text();
  Gen().Show();
  Gen().TestTypeNamesChanged({});
  Gen().BtnGenerateProfile.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Information);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Please select type of tests first.");
  EXPECT_FALSE(editor_->Visible());
  EXPECT_TRUE(Gen().Visible());

  Gen().TestTypeNamesChanged({"G.711 (20ms)", "G.729 (20ms)"});
  std::filesystem::create_directory(folders_.ProfilesDir + "G_711 (20ms)-30secs.nts");  // a folder in its place
  Gen().BtnGenerateProfile.Click();
  // The editor said why and stays open with the sequence; the generator stays for another try.
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Error);
  EXPECT_TRUE(editor_->Visible());
  EXPECT_TRUE(Gen().Visible());
  EXPECT_EQ(form_->EditProfilename.Text(), before);
  EXPECT_FALSE(runner().Running);
}

}  // namespace
}  // namespace corv::testing
