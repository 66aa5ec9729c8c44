#pragma once
// The ports the program gives its windows where no window answers by itself. The
// configuration window: the program log takes the switches of its Misc page, the test
// types' editor opens from it, and the graph windows answer its graphs' commands. The graph windows: the receiver gives
// its source and interval, the configuration window its graphics switch and page. The results files, the desktop's
// documents, the test e-mail, the alarm sound and the window style have no window in this version: their commands stay
// unavailable, as the configuration window shows.
//
// Window thread only.
#include <string>

#include "config/form_conf.h"
#include "config/form_conf_ports.h"
#include "results/graph_windows.h"
#include "results/program_log.h"
#include "sequences/form_test_type_edit.h"
#include "single/form_receive_pkts.h"
#include "single/graph_feed.h"

namespace corv {

class TCorvConfProgram final : public TConfProgramPort {
 public:
  TCorvConfProgram(ProgramLog& log, TFormTestTypeEdit& testTypeEdit) : log_(log), testTypeEdit_(testTypeEdit) {}

  void ApplyProgramLogSettings(const ProgramLogSettings& settings) override { log_.Settings = settings; }
  void ApplyXPStyle(bool) override {}
  bool LastResultsFileAvailable() const override { return false; }
  std::string LastResultsFile() const override { return {}; }
  bool BrowserAvailable() const override { return false; }
  bool OpenInBrowser(const std::string&) override { return false; }
  bool DocumentsAvailable() const override { return false; }
  bool OpenDocument(const std::string&) override { return false; }
  bool EditTestTypesAvailable() const override { return true; }
  void EditTestTypes() override { testTypeEdit_.ShowModal(); }
  bool TestEMailAvailable() const override { return false; }
  void SendTestEMail() override {}
  bool AlarmWavAvailable() const override { return false; }
  void PlayAlarmWav() override {}

 private:
  ProgramLog& log_;
  TFormTestTypeEdit& testTypeEdit_;
};

// The configuration window's ports the program holds: its own part and the graphs'.
struct TCorvConfPorts {
  TCorvConfPorts(ProgramLog& log, TFormTestTypeEdit& testTypeEdit, TGraphWindows& graphs)
      : Program(log, testTypeEdit), Graphs(graphs) {}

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
