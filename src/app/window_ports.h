#pragma once
// The ports the program gives its windows where no window answers by itself. The
// configuration window: the program log takes the switches of its Misc page, and the
// graph windows answer its graphs' commands. The graph windows: the receiver gives its
// source and interval, the configuration window its graphics switch and page. The results
// files, the desktop's documents, the test types editor, the test e-mail, the alarm
// sound and the window style have no window in this version: their commands stay
// unavailable, as the configuration window shows.
//
// Window thread only.
#include <string>

#include "config/form_conf.h"
#include "config/form_conf_ports.h"
#include "results/graph_windows.h"
#include "results/program_log.h"
#include "single/form_receive_pkts.h"
#include "single/graph_feed.h"

namespace corv {

class TCorvConfProgram final : public TConfProgramPort {
 public:
  explicit TCorvConfProgram(ProgramLog& log) : log_(log) {}

  void ApplyProgramLogSettings(const ProgramLogSettings& settings) override { log_.Settings = settings; }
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

 private:
  ProgramLog& log_;
};

// The configuration window's ports the program holds: its own part and the graphs'.
struct TCorvConfPorts {
  TCorvConfPorts(ProgramLog& log, TGraphWindows& graphs) : Program(log), Graphs(graphs) {}

  TCorvConfProgram Program;
  TConfGraphs Graphs;
};

// The graph windows' ports the program holds.
struct TCorvGraphPorts {
  TCorvGraphPorts(const TFormReceivePkts& receiver, TFormConf& conf) : Receiver(receiver), Conf(conf) {}

  TGraphReceiverSource Receiver;
  TGraphConfWindow Conf;
};

}  // namespace corv
