#pragma once
// The ports the program gives its windows where no window answers by itself. The
// configuration window: the program log takes the switches of its Misc page, the test
// types' editor opens from it, and the graph windows answer its graphs' commands. The graph
// windows: the receiver gives its source and interval, the configuration window its
// graphics switch and page. The last results open in the browser and the desktop's
// handler; the test e-mail and the alarm sound are the program's alarms; the window style
// has no window in this version: its command stays unavailable.
//
// Window thread only.
#include <string>

#include "app/desktop.h"
#include "config/alarm_mail.h"
#include "config/form_conf.h"
#include "config/form_conf_ports.h"
#include "results/form_profile_results.h"
#include "results/graph_windows.h"
#include "results/program_log.h"
#include "sequences/form_test_type_edit.h"
#include "single/form_receive_pkts.h"
#include "single/graph_feed.h"

namespace corv {

class TCorvConfProgram final : public TConfProgramPort {
 public:
  // testTypeEdit: the test types' editor; results: the results window, whose last results
  // the configuration window shows (null: none); browser and desktop open them.
  TCorvConfProgram(ProgramLog& log, TFormTestTypeEdit& testTypeEdit, TFormProfileResults* results, Browser& browser,
                   Desktop& desktop)
      : log_(log), testTypeEdit_(testTypeEdit), results_(results), browser_(browser), desktop_(desktop) {}

  void ApplyProgramLogSettings(const ProgramLogSettings& settings) override { log_.Settings = settings; }
  void ApplyXPStyle(bool) override {}
  bool LastResultsFileAvailable() const override { return results_ != nullptr; }
  std::string LastResultsFile() const override { return results_ ? results_->Files.GetLastResultsFileName() : ""; }
  bool BrowserAvailable() const override { return true; }
  bool OpenInBrowser(const std::string& target) override { return browser_.Open(target); }
  bool DocumentsAvailable() const override { return true; }
  bool OpenDocument(const std::string& path) override { return desktop_.ShellOpen(TargetAsUrl(path)); }
  bool EditTestTypesAvailable() const override { return true; }
  void EditTestTypes() override { testTypeEdit_.ShowModal(); }
  bool TestEMailAvailable() const override { return mail_ != nullptr; }
  void SendTestEMail() override {
    if (mail_) mail_->BtnSendTestEMailClick();
  }
  bool AlarmWavAvailable() const override { return sound_ != nullptr; }
  void PlayAlarmWav() override {
    if (sound_) sound_->PlayAlarm();
  }
  // The alarm mail and sound (null: the commands stay unavailable).
  void SetAlarms(TAlarmMail* mail, AlarmSound* sound) {
    mail_ = mail;
    sound_ = sound;
  }

 private:
  ProgramLog& log_;
  TFormTestTypeEdit& testTypeEdit_;
  TFormProfileResults* results_;
  Browser& browser_;
  Desktop& desktop_;
  TAlarmMail* mail_ = nullptr;
  AlarmSound* sound_ = nullptr;
};

// The configuration window's ports the program holds: its own part and the graphs'.
struct TCorvConfPorts {
  TCorvConfPorts(ProgramLog& log, TFormTestTypeEdit& testTypeEdit, TGraphWindows& graphs, TFormProfileResults* results,
                 Browser& browser, Desktop& desktop)
      : Program(log, testTypeEdit, results, browser, desktop), Graphs(graphs) {}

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
