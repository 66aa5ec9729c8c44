#pragma once
// What the configuration window asks of the rest of the program, one small port per
// part that answers: the single tests (timers, whether a test runs, the loopback
// measurement), the graph windows (points per page, sizes, placing a graph) and the
// program itself (program log, results files, documents, test types, e-mail, alarm
// sound, window style). A port not given is answered by TNoConfPorts: nothing happens,
// and each command that needs a window still missing stays disabled with its hint.
//
// Window thread only.
#include <string>

#include "results/program_log.h"

namespace corv {

class TConfSingleTestsPort {
 public:
  virtual ~TConfSingleTestsPort() = default;
  // Interval of the echo timer, ms.
  virtual void SetEchoTimerInterval(int ms) = 0;
  // Stops the animation timer (false) or starts it (true).
  virtual void SetAnimationTimer(bool run) = 0;
  // Whether the sender or the receiver is running a test.
  virtual bool TestRunning() const = 0;
  // The loopback measurement: whether it may start (the sender, receiver and
  // test-sequence windows are all hidden); starting it (the sender set up for the
  // measurement, the test with echo started to 127.0.0.1 through the adapter, or to
  // "*Loopback*" without it; true when the sender runs); stopping it (sending stopped,
  // sender and receiver windows closed); and the receiver's maximum-delay text.
  virtual bool LoopbackMeasurementAvailable() const = 0;
  virtual bool LoopbackMeasurementPossible() const = 0;
  virtual bool StartLoopbackMeasurement(bool withNetworkCard) = 0;
  virtual void StopLoopbackMeasurement() = 0;
  virtual std::string ReceiverMaxDelayText() const = 0;
};

class TConfGraphsPort {
 public:
  virtual ~TConfGraphsPort() = default;
  // Points per page of a graph window ("FormGraphPacketDelays", ...).
  virtual void SetPointsPerPage(const std::string& graphWindow, int points) = 0;
  // Gives the five time-course graph windows this size.
  virtual bool AllGraphicsSizesAvailable() const = 0;
  virtual void SetAllGraphicsSizes(int width, int height) = 0;
  // Shows a graph window modally so that the user can place it.
  virtual bool AdjustGraphAvailable() const = 0;
  virtual void AdjustGraph(const std::string& graphWindow) = 0;
};

class TConfProgramPort {
 public:
  virtual ~TConfProgramPort() = default;
  // The program log takes the switches of the Misc page.
  virtual void ApplyProgramLogSettings(const ProgramLogSettings& settings) = 0;
  virtual void ApplyXPStyle(bool on) = 0;
  // The last results file (".htm"); empty when there is none.
  virtual bool LastResultsFileAvailable() const = 0;
  virtual std::string LastResultsFile() const = 0;
  virtual bool BrowserAvailable() const = 0;
  virtual bool OpenInBrowser(const std::string& target) = 0;
  // The desktop's handler of a document.
  virtual bool DocumentsAvailable() const = 0;
  virtual bool OpenDocument(const std::string& path) = 0;
  virtual bool EditTestTypesAvailable() const = 0;
  virtual void EditTestTypes() = 0;
  virtual bool TestEMailAvailable() const = 0;
  virtual void SendTestEMail() = 0;
  virtual bool AlarmWavAvailable() const = 0;
  virtual void PlayAlarmWav() = 0;
};

// The ports the configuration window is given; a null one is answered by TNoConfPorts.
struct TConfPorts {
  TConfSingleTestsPort* SingleTests = nullptr;
  TConfGraphsPort* Graphs = nullptr;
  TConfProgramPort* Program = nullptr;
};

// Every port answered with nothing: no timer to set, no test running, no measurement,
// no graph window, no document, no e-mail, no sound.
class TNoConfPorts final : public TConfSingleTestsPort, public TConfGraphsPort, public TConfProgramPort {
 public:
  void SetEchoTimerInterval(int) override {}
  void SetAnimationTimer(bool) override {}
  bool TestRunning() const override { return false; }
  bool LoopbackMeasurementAvailable() const override { return false; }
  bool LoopbackMeasurementPossible() const override { return false; }
  bool StartLoopbackMeasurement(bool) override { return false; }
  void StopLoopbackMeasurement() override {}
  std::string ReceiverMaxDelayText() const override { return {}; }

  void SetPointsPerPage(const std::string&, int) override {}
  bool AllGraphicsSizesAvailable() const override { return false; }
  void SetAllGraphicsSizes(int, int) override {}
  bool AdjustGraphAvailable() const override { return false; }
  void AdjustGraph(const std::string&) override {}

  void ApplyProgramLogSettings(const ProgramLogSettings&) override {}
  void ApplyXPStyle(bool) override {}
  bool LastResultsFileAvailable() const override { return false; }
  std::string LastResultsFile() const override { return {}; }
  bool BrowserAvailable() const override { return false; }
  bool OpenInBrowser(const std::string&) override { return false; }
  bool DocumentsAvailable() const override { return false; }
  bool OpenDocument(const std::string&) override { return false; }
  bool EditTestTypesAvailable() const override { return false; }
  void EditTestTypes() override {}
  bool TestEMailAvailable() const override { return false; }
  void SendTestEMail() override {}
  bool AlarmWavAvailable() const override { return false; }
  void PlayAlarmWav() override {}
};

}  // namespace corv
