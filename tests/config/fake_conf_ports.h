#pragma once
// A fake of the configuration window's ports that records what it was told and answers
// what the test sets: the loopback measurement's calls go into one list as their names
// ("start with card", "stop"), the values set into lists of their own. A command is
// available only when the test says so.
#include <string>
#include <utility>
#include <vector>

#include "config/form_conf_ports.h"

namespace corv::testing {

class RecordingConfPorts final : public TConfSingleTestsPort, public TConfGraphsPort, public TConfProgramPort {
 public:
  TConfPorts Ports() { return {this, this, this}; }

  // What the ports answer.
  bool MeasurementPossible = true;
  bool MeasurementStarts = true;
  bool Running = false;
  std::string MaxDelayText = "---";
  bool Commands = false;  // every command of the graphs and the program is there
  std::string ResultsFile;

  // What they were told.
  std::vector<std::string> Calls;
  std::vector<int> EchoIntervals;
  std::vector<bool> AnimationTimer;
  std::vector<std::pair<std::string, int>> PointsPerPage;
  std::vector<bool> XPStyle;
  std::vector<ProgramLogSettings> LogSettings;
  std::vector<std::string> Opened;  // "browser: ..." / "document: ..."

  void SetEchoTimerInterval(int ms) override { EchoIntervals.push_back(ms); }
  void SetAnimationTimer(bool run) override { AnimationTimer.push_back(run); }
  bool TestRunning() const override { return Running; }
  bool LoopbackMeasurementAvailable() const override { return true; }
  bool LoopbackMeasurementPossible() const override { return MeasurementPossible; }
  bool StartLoopbackMeasurement(bool withNetworkCard) override {
    Calls.push_back(withNetworkCard ? "start with card" : "start without card");
    return MeasurementStarts;
  }
  void StopLoopbackMeasurement() override { Calls.push_back("stop"); }
  std::string ReceiverMaxDelayText() const override { return MaxDelayText; }

  void SetPointsPerPage(const std::string& graphWindow, int points) override {
    PointsPerPage.emplace_back(graphWindow, points);
  }
  bool AllGraphicsSizesAvailable() const override { return Commands; }
  void SetAllGraphicsSizes(int width, int height) override {
    Calls.push_back("sizes " + std::to_string(width) + "x" + std::to_string(height));
  }
  bool AdjustGraphAvailable() const override { return Commands; }
  void AdjustGraph(const std::string& graphWindow) override { Calls.push_back("adjust " + graphWindow); }

  void ApplyProgramLogSettings(const ProgramLogSettings& settings) override { LogSettings.push_back(settings); }
  void ApplyXPStyle(bool on) override { XPStyle.push_back(on); }
  bool LastResultsFileAvailable() const override { return Commands; }
  std::string LastResultsFile() const override { return ResultsFile; }
  bool BrowserAvailable() const override { return Commands; }
  bool OpenInBrowser(const std::string& target) override {
    Opened.push_back("browser: " + target);
    return true;
  }
  bool DocumentsAvailable() const override { return Commands; }
  bool OpenDocument(const std::string& path) override {
    Opened.push_back("document: " + path);
    return true;
  }
  bool EditTestTypesAvailable() const override { return Commands; }
  void EditTestTypes() override { Calls.push_back("edit test types"); }
  bool TestEMailAvailable() const override { return Commands; }
  void SendTestEMail() override { Calls.push_back("send test e-mail"); }
  bool AlarmWavAvailable() const override { return Commands; }
  void PlayAlarmWav() override { Calls.push_back("play alarm"); }
};

}  // namespace corv::testing
