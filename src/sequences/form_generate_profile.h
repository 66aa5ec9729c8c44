#pragma once
// The sequence generator (caption "Generate network Test-Sequence:"): one test type, one
// test length and one number of data streams for every echo client the address scanner
// listed, as a whole sequence in one step. The generator fills the sequence editor's
// controls, lets the editor clear its sequence, add its groups of tests for the checked
// kinds of clients and save it (OK), hands the name to the sequence runner and offers to
// start it. While the generator is shown the runner's window is disabled.
//
// The name of the sequence follows the chosen test type and length as long as it has
// the generated form ("G_711 (20ms)-30secs"); a name typed by hand is left alone.
//
// Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/form.h"
#include "common/services.h"
#include "sequences/form_profile_editor.h"
#include "sequences/form_profile_mode.h"
#include "sequences/profile_editor_host.h"
#include "sequences/test_type_names.h"
#include "sequences/test_types.h"

namespace corv {

// What the generator reaches of the sequence runner's window and the scanner.
class TGenerateProfileRunnerPort {
 public:
  virtual ~TGenerateProfileRunnerPort() = default;
  // The address scanner's UDP echo ports, for the captions of the two UDP boxes.
  virtual int UdpPortNo1() const = 0;
  virtual int UdpPortNo2() const = 0;
  virtual void SetRunnerWindowEnabled(bool enabled) = 0;
  // The runner's sequence name (without ".nts").
  virtual void SetRunnerSequenceName(const std::string& name) = 0;
  // Starts the runner's sequence as its "Execute" does.
  virtual void ExecuteRunner() = 0;
  // While the start wizard is on screen it asks its own questions.
  virtual bool StartWizardVisible() const = 0;
};

class TFormGenerateProfile final : public Form, public TTestTypeNamesListener {
 public:
  static constexpr const char* kCaption = "Generate network Test-Sequence:";
  static constexpr const char* kNoTestType = "Please select type of tests first.";
  // A test-type name is looked for in the sequence name with at most this many characters.
  static constexpr std::size_t kTypeNameMax = 50;

  // Everything given must outlive the window. The window registers itself with the
  // test-type table for the names of its choice.
  TFormGenerateProfile(const Services& services, TTestTypeTable& testTypes, TFormProfileEditor& editor,
                       TGenerateProfileRunnerPort& runner);
  ~TFormGenerateProfile() override;

  // --- Controls ---
  ComboBox ComboBoxGenerateTestType;
  // The unit comes before the length: the settings are read in this order, and a length
  // is only kept within the range of its own unit.
  RadioGroup RadioGroupGenerateSecMinHour;
  SpinEdit SpinEditGenerateTestLength;
  SpinEdit SpinEditGenerateNoOfSimulatedConnections;
  CheckBox CheckBoxAllICMPClients;
  CheckBox CheckBoxAllUDPPortNo1Clients;
  CheckBox CheckBoxAllUDPPortNo2Clients;
  CheckBox CheckBoxGenerateWriteGraphics;
  Edit EditGenerateProfilename;
  Button BtnEditTestTypes;
  Button BtnGenerateProfile;
  Button BtnCancel;
  Button BtnHelp;

  // --- Handlers and operations ---
  void RadioGroupGenerateSecMinHourClick();
  // The sequence name follows a new test type or length (see the header comment).
  void UpdateGeneratedName();
  // "Generate": the sequence through the editor, the runner's name, the start question.
  void GenerateSequence();
  void BtnEditTestTypesClick();
  void BtnCancelClick() { Hide(); }

  // The test-type name as it appears in sequence names: every "." becomes "_".
  static std::string NameOfType(const std::string& typeName);

  // --- TTestTypeNamesListener ---
  void TestTypeNamesChanged(const std::vector<std::string>& names) override;

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  std::string UnitText() const { return RadioGroupGenerateSecMinHour.SelectedText(); }

  Services services_;
  TTestTypeTable& testTypes_;
  TFormProfileEditor& editor_;
  TGenerateProfileRunnerPort& runner_;
};

// The runner's window as the generator reaches it: the scanner's ports through the
// sequence editor's host, the runner's name and "Execute" through the window. Whether
// the window can be used is the view's business: the program says how (unset: nothing).
class TProfileModeGeneratorLink final : public TGenerateProfileRunnerPort {
 public:
  TProfileModeGeneratorLink(TFormProfileMode& runner, const TProfileEditorHost& ports)
      : runner_(runner), ports_(ports) {}

  std::function<void(bool enabled)> OnRunnerWindowEnabled;

  int UdpPortNo1() const override { return ports_.UdpPortNo1(); }
  int UdpPortNo2() const override { return ports_.UdpPortNo2(); }
  void SetRunnerWindowEnabled(bool enabled) override {
    if (OnRunnerWindowEnabled) OnRunnerWindowEnabled(enabled);
  }
  void SetRunnerSequenceName(const std::string& name) override { runner_.SetRunnerSequenceName(name); }
  void ExecuteRunner() override { runner_.BtnExecuteStopClick(); }
  // This version has no start wizard.
  bool StartWizardVisible() const override { return false; }

 private:
  TFormProfileMode& runner_;
  const TProfileEditorHost& ports_;
};

}  // namespace corv
