#pragma once
// A lab station with the single tests on it: the packet layer of TStationStack, a
// settings store and configuration window of its own (in the program's folder
// layout), the station's addresses as the network configuration would fill them in, and the sender, receiver and timer
// jobs joined as in the program. What the receiver counts is recorded through the frame-number log's port and the graph
// interface: the frame numbers it took, in order, and the delay of each own frame that came back.
//
// Make it and use it on a thread that is inside the station's namespace (the adapter
// is opened on demand from the window thread).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/local_network.h"
#include "single/capture_access.h"
#include "single/receiver_graphs.h"
#include "single/single_tests.h"
#include "station_stack.h"
#include "support/configured_window.h"

namespace corv::lab {

class TRecordingGraphs final : public TReceiverGraphs {
 public:
  void ResetGraph(TReceiverGraph graph) override {
    if (graph == TReceiverGraph::PacketDelays) Delays.clear();
  }
  void OpenGraph(TReceiverGraph) override {}
  void CloseGraphs() override {}
  void AddSequenceGap(uint16_t) override {}
  void AddReceivedPercentage(double) override {}
  void AddPacketDelay(double delay) override { Delays.push_back(delay); }
  void AddIntervalJitter(uint32_t, uint32_t) override {}
  void AddIntervalDelay(uint32_t, uint32_t) override {}
  void ShowDelayDistribution(const TClassCounts&) override {}
  void ShowJitterDistribution(const TClassCounts&) override {}

  std::vector<double> Delays;
};

class TSingleStation {
 public:
  // Every window of the station runs on services.
  TSingleStation(const Services& services, const TLabStation& station, const std::string& programDir)
      : Stack(services, station), Access(*Stack.Driver), Local(Stack.Switches.Adapter) {
    Window.UseProgramFolders(services.dialogs, programDir);
    Window.Open(services);
    Local.OwnMac = station.Mac;
    Local.OwnIp = station.Ip;
    Local.NetMask = TIpAddress{{255, 255, 255, 0}};
    Tests = std::make_unique<TSingleTests>(services, Access, *Window.Conf, Window.Settings, Local,
                                           Window.Folders.ProgramDir);
    TSingleTestsHost host;
    host.FrameNumLog = &numberLog_;
    Tests->SetHost(host);
    Tests->Receiver.SetGraphs(&Graphs);
    Tests->Receiver.MenuItemLogFrameNumbers.SetChecked(true);
    Tests->Receiver.CheckBoxUpdateDelayChart.SetChecked(true);
    // The busy-wait calibration at the sender's first show: short, the gap is 0 here.
    Tests->Sender.SetCalibrationLoops(1000000);
  }
  ~TSingleStation() {
    Tests->Shutdown();
    Tests.reset();
  }

  TFormSENDPkts& Sender() { return Tests->Sender; }
  TFormReceivePkts& Receiver() { return Tests->Receiver; }
  const TReceiverStats& Stats() { return Tests->Receiver.Stats(); }

  // Sets the sender up for a stream: destination type (0 MAC, 1 IP-Ping, 2 IP-UDP), the
  // destination text, interval, length; byte mode, one frame per tick, no gap.
  void SetUpStream(int type, const std::string& destination, int intervalMs, int length) {
    TFormSENDPkts& s = Sender();
    s.RadioGroupTypeOfDestination.SetItemIndex(type);
    s.RadioGroupTypeOfDestinationClick();
    if (type == 0) {
      s.ComboBoxDestMACAddr.SetText(destination);
    } else {
      s.ComboBoxDestIPAddr.SetText(destination);
    }
    s.SpinEditSendDelay.SetValue(intervalMs);
    s.SpinEditPacketLength.SetValue(length);
    s.RadioGroupBurst.SetItemIndex(0);
    s.SpinEditBurstCount.SetValue(1);
    s.SpinEditGap.SetValue(0);
  }
  // Both windows shown, as "Test with Echo" leaves them, and the sender started.
  void StartTestWithEcho() {
    Numbers.clear();
    Sender().Show();
    Receiver().Show();
    Sender().BtnStartSENDClick();
  }

  TStationStack Stack;
  TVantorCaptureAccess Access;
  TLocalNetwork Local;
  testing::ConfiguredWindow Window;
  std::unique_ptr<TSingleTests> Tests;
  TRecordingGraphs Graphs;
  // Frame numbers the receiver took, in order (after the source check).
  std::vector<uint32_t> Numbers;

 private:
  // The frame-number log as the receiver writes it, read back into Numbers.
  class NumberLog final : public TFrameNumLogPort {
   public:
    explicit NumberLog(std::vector<uint32_t>& numbers) : numbers_(numbers) {}
    void ClearFrameNumLog(const std::string&) override {}
    void AddFrameNumLogLine(const std::string& line) override {
      // "hh:mm:ss : number"
      const auto colon = line.rfind(" : ");
      if (colon != std::string::npos) numbers_.push_back(std::strtoul(line.c_str() + colon + 3, nullptr, 10));
    }
    void ShowFrameNumLog() override {}

   private:
    std::vector<uint32_t>& numbers_;
  };
  NumberLog numberLog_{Numbers};
};

}  // namespace corv::lab
