#include "sequences/form_generate_profile.h"

#include <algorithm>

#include "common/text.h"

namespace corv {

TFormGenerateProfile::TFormGenerateProfile(const Services& services, TTestTypeTable& testTypes,
                                           TFormProfileEditor& editor, TGenerateProfileRunnerPort& runner)
    : Form("FormGenerateProfile", kCaption),
      ComboBoxGenerateTestType(*this, "ComboBoxGenerateTestType"),
      RadioGroupGenerateSecMinHour(*this, "RadioGroupGenerateSecMinHour", {}, {"secs", "mins", "hours"}),
      SpinEditGenerateTestLength(*this, "SpinEditGenerateTestLength", 30, 10, 1000),
      SpinEditGenerateNoOfSimulatedConnections(*this, "SpinEditGenerateNoOfSimulatedConnections", 1, 1, 100),
      CheckBoxAllICMPClients(*this, "CheckBoxAllICMPClients", "All Clients capable of ICMP echo", true),
      CheckBoxAllUDPPortNo1Clients(*this, "CheckBoxAllUDPPortNo1Clients", {}, true),
      CheckBoxAllUDPPortNo2Clients(*this, "CheckBoxAllUDPPortNo2Clients", {}, true),
      CheckBoxGenerateWriteGraphics(*this, "CheckBoxGenerateWriteGraphics", "Write Graphics", true),
      EditGenerateProfilename(*this, "EditGenerateProfilename", "New"),
      BtnEditTestTypes(*this, "BtnEditTestTypes"),
      BtnGenerateProfile(*this, "BtnGenerateProfile", "Generate"),
      BtnCancel(*this, "BtnCancel", "Cancel"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      services_(services),
      testTypes_(testTypes),
      editor_(editor),
      runner_(runner) {
  SetHelpAnchor("#GenerateSimpleTestSequence");
  RadioGroupGenerateSecMinHour.SetItemIndex(0);
  CheckBoxGenerateWriteGraphics.SetHint("Write detailed graphics of loss, delay and jitter for each single test");
  BtnEditTestTypes.SetHint("Edit existing predefinded testtypes or add new ones");

  ComboBoxGenerateTestType.SetStorage("GenerateProfile", "TestType");
  RadioGroupGenerateSecMinHour.SetStorage("GenerateProfile", "TestLengthSecMinHour");
  SpinEditGenerateTestLength.SetStorage("GenerateProfile", "TestLength");
  EditGenerateProfilename.SetStorage("GenerateProfile", "GenerateProfilename");
  CheckBoxGenerateWriteGraphics.SetStorage("GenerateProfile", "WriteGraphics");

  ComboBoxGenerateTestType.OnChange = [this] { UpdateGeneratedName(); };
  SpinEditGenerateTestLength.OnChange = [this] { UpdateGeneratedName(); };
  RadioGroupGenerateSecMinHour.OnChange = [this] { RadioGroupGenerateSecMinHourClick(); };
  BtnEditTestTypes.OnClick = [this] { BtnEditTestTypesClick(); };
  BtnGenerateProfile.OnClick = [this] { GenerateSequence(); };
  BtnCancel.OnClick = [this] { BtnCancelClick(); };
  BtnHelp.OnClick = [this] { ShowHelp(); };

  testTypes_.AddNamesListener(this);
}

TFormGenerateProfile::~TFormGenerateProfile() {
  testTypes_.RemoveNamesListener(this);
}

std::string TFormGenerateProfile::NameOfType(const std::string& typeName) {
  std::string name = typeName;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

void TFormGenerateProfile::TestTypeNamesChanged(const std::vector<std::string>& names) {
  const int index = ComboBoxGenerateTestType.ItemIndex();
  ComboBoxGenerateTestType.SetItems(names);
  // The chosen index stays while the list still has it.
  ComboBoxGenerateTestType.SetItemIndex(index >= 0 && index < static_cast<int>(names.size()) ? index : 0);
}

void TFormGenerateProfile::OnShow() {
  if (ComboBoxGenerateTestType.ItemIndex() < 0) ComboBoxGenerateTestType.SetItemIndex(0);
  // Whatever the name was, it starts in the generated form.
  EditGenerateProfilename.SetText(NameOfType(ComboBoxGenerateTestType.Text()) + "-" +
                                  std::to_string(SpinEditGenerateTestLength.Value()) + UnitText());
  CheckBoxAllUDPPortNo1Clients.SetCaption("All Clients capable of UDP Port " + std::to_string(runner_.UdpPortNo1()) +
                                          " echo");
  CheckBoxAllUDPPortNo2Clients.SetCaption("All Clients capable of UDP Port " + std::to_string(runner_.UdpPortNo2()) +
                                          " echo");
  runner_.SetRunnerWindowEnabled(false);
  RadioGroupGenerateSecMinHourClick();
}

void TFormGenerateProfile::OnHide() {
  runner_.SetRunnerWindowEnabled(true);
}

// A test lasts from ten seconds to a day; a length outside its unit's range moves to
// the nearest end of it.
void TFormGenerateProfile::RadioGroupGenerateSecMinHourClick() {
  switch (RadioGroupGenerateSecMinHour.ItemIndex()) {
    case 1: SpinEditGenerateTestLength.SetRange(1, 300); break;
    case 2: SpinEditGenerateTestLength.SetRange(1, 24); break;
    default: SpinEditGenerateTestLength.SetRange(10, 1000); break;
  }
}

// The name is only rewritten where it has the generated form: every known type name in
// it becomes the chosen one, and the length between the first "-" and the unit becomes
// the new length. A type name that itself holds a "-" or a unit word puts the length
// elsewhere; the name is then left as the two steps make it.
void TFormGenerateProfile::UpdateGeneratedName() {
  const std::string typeText = ComboBoxGenerateTestType.Text();
  if (typeText.empty()) return;
  std::string name = EditGenerateProfilename.Text();
  const std::string chosen = NameOfType(typeText);
  for (const std::string& item : ComboBoxGenerateTestType.Items()) {
    name = ReplaceAll(name, NameOfType(Utf8Left(item, kTypeNameMax)), chosen);
  }
  const std::string unit = UnitText();
  const std::size_t p = name.find('-');
  const std::size_t q = unit.empty() ? std::string::npos : name.find(unit);
  if (p != std::string::npos && q != std::string::npos && p + 1 < q) {
    const std::string oldLength = name.substr(p + 1, std::min<std::size_t>(q - p - 1, 5));
    const std::string oldPart = "-" + oldLength + unit;
    const std::size_t at = name.find(oldPart);
    if (at != std::string::npos) {
      name.replace(at, oldPart.size(), "-" + std::to_string(SpinEditGenerateTestLength.Value()) + unit);
    }
  }
  EditGenerateProfilename.SetText(name);
}

void TFormGenerateProfile::BtnEditTestTypesClick() {
  // The same editor as the sequence editor's; its OK reloads the types, which tells
  // this window their names.
  editor_.BtnEditTestTypesClick();
}

void TFormGenerateProfile::GenerateSequence() {
  const int typeIndex = ComboBoxGenerateTestType.ItemIndex();
  if (typeIndex < 0 || ComboBoxGenerateTestType.Text().empty()) {
    services_.dialogs.Information(kNoTestType);
    return;
  }
  const std::string name = EditGenerateProfilename.Text();
  const int length = SpinEditGenerateTestLength.Value();
  const int streams = SpinEditGenerateNoOfSimulatedConnections.Value();

  // The unit first: the editor keeps a length within its unit's range.
  editor_.RadioGroupSecMinHour.SetItemIndex(RadioGroupGenerateSecMinHour.ItemIndex());
  editor_.RadioGroupSecMinHourClick();
  editor_.SpinEditTestLength.SetValue(length);
  editor_.SpinEditStartNoOfSimulatedConnections.SetValue(streams);
  editor_.SpinEditEndNoOfSimulatedConnections.SetValue(streams);
  editor_.ComboBoxTestType.SetItemIndex(typeIndex);
  editor_.CheckBoxWriteGraphics.SetChecked(CheckBoxGenerateWriteGraphics.Checked());
  editor_.SetSequenceName(name);

  editor_.Show();
  editor_.BtnClearClick();
  if (CheckBoxAllICMPClients.Checked()) editor_.BtnAddTestForAllICMPEchosClick();
  if (CheckBoxAllUDPPortNo1Clients.Checked()) editor_.BtnAddTestForAllUDPPortNo1EchosClick();
  if (CheckBoxAllUDPPortNo2Clients.Checked()) editor_.BtnAddTestForAllUDPPortNo2EchosClick();
  editor_.BtnOkClick();
  // A save that failed has been shown by the editor, which stays open with the sequence;
  // the runner keeps its sequence and the generator stays for another try.
  if (editor_.Visible()) return;

  runner_.SetRunnerSequenceName(name);
  Hide();
  if (runner_.StartWizardVisible()) return;
  const std::string question = "Network test sequence for " + ComboBoxGenerateTestType.Text() + " with " +
                               std::to_string(length) + " " + UnitText() +
                               " for each test has been generated.\nStart this test sequence now ?";
  if (services_.dialogs.AskYesNo(MsgIcon::Confirmation, question)) runner_.ExecuteRunner();
}

}  // namespace corv
