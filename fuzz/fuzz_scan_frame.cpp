// The address scanner's capture handler on arbitrary frames, and what the window thread
// then does with its findings (the table, its names and marks, its files' text forms).
//
// Input: two bytes (big-endian) for the probe length field, then frames, each as two
// bytes of length (big-endian) and its bytes; a last frame shorter than its length is
// taken as it is. Each frame goes to OnScanFrame as the capture thread hands it over
// (its wire length is its size), then the posted findings run as the main loop would run
// them. The scanner is made anew for every input, on a station 192.168.1.20/24 with the
// UDP ports 7 and 1720, so that one input may first make a station known (an ARP or
// ping reply) and then give it a name or a mark.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/scheduler.h"
#include "common/services.h"
#include "common/text.h"
#include "config/program_folders.h"
#include "sequences/form_address_scan.h"
#include "sequences/scan_table.h"

namespace {

using namespace corv;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Posted work waits until the target runs it; timers never fire.
class QueueScheduler final : public Scheduler {
  class IdleTimer final : public Timer {
   public:
    explicit IdleTimer(uint32_t ms) : interval_(ms) {}
    void Start() override { active_ = true; }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }
    void SetInterval(uint32_t ms) override { interval_ = ms; }
    uint32_t Interval() const override { return interval_; }
    void SetSingleShot(bool s) override { single_ = s; }
    bool SingleShot() const override { return single_; }

   private:
    uint32_t interval_;
    bool active_ = false;
    bool single_ = false;
  };

 public:
  void Post(std::function<void()> fn) override { posted_.push_back(std::move(fn)); }
  std::unique_ptr<Timer> CreateTimer(uint32_t ms, std::function<void()>) override {
    return std::make_unique<IdleTimer>(ms);
  }
  void ProcessPending() override {
    std::vector<std::function<void()>> now;
    now.swap(posted_);
    for (auto& fn : now) fn();
  }
  void Sleep(uint32_t) override {}

 private:
  std::vector<std::function<void()>> posted_;
};

class FixedClock final : public Clock {
 public:
  uint32_t Milliseconds() const override { return 0; }
  uint64_t TickCount() const override { return 0; }
  LocalDateTime Now() const override { return {}; }
};

constexpr TIpAddress kOwnIp{{192, 168, 1, 20}};

class Network final : public TScannerNetworkPort {
 public:
  Network() : local_(link_) {
    local_.OwnMac = {{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};
    local_.OwnIp = kOwnIp;
    local_.NetMask = {{255, 255, 255, 0}};
  }
  const TLocalNetwork& Local() const override { return local_; }
  bool CheckOwnIp() override { return true; }
  bool CheckNetMask() override { return true; }
  bool CheckGateway(bool) override { return false; }
  bool CheckDnsServer(int, bool) override { return false; }
  void ShowNetworkConfigModal() override {}
  bool OpenAdapterWith(TCaptureHandler*) override { return false; }
  void CloseAdapter() override {}
  bool AdapterOpen() const override { return false; }
  void SendPacket(const uint8_t*, std::size_t) override {}
  // No scan runs here, and the fuzzer binds no sockets.
  std::vector<TUdpPortHoldFailure> HoldReplyPorts(const std::vector<uint16_t>&) override { return {}; }
  void ReleaseReplyPorts() override {}
  std::string CantResolveMacText() const override { return {}; }
  std::string CantResolveRouterMacText() const override { return {}; }
  bool ShowDnsReplyErrors() const override { return true; }

 private:
  TAdapterState link_;
  TLocalNetwork local_;
};

class Program final : public TScannerProgramPort {
 public:
  void SetRunnerWindowEnabled(bool) override {}
  void ShowClientFilter() override {}
  void AddSenderDestinations(const std::vector<std::string>&, const std::vector<std::string>&) override {}
};

struct Station {
  FixedClock clock;
  QueueScheduler scheduler;
  HeadlessDialogs dialogs{[](MsgIcon, const std::string&) {}};
  HeadlessBrowser browser{[](MsgIcon, const std::string&) {}};
  Services services{clock, scheduler, dialogs, browser};
  Network network;
  Program program;
  ProgramFolders folders;
};

// The files write a line break inside a cell as a bare line feed.
std::array<std::string, ScanColumnCount> WithLineFeeds(std::array<std::string, ScanColumnCount> cells) {
  for (std::string& cell : cells) {
    std::string out;
    for (std::size_t i = 0; i < cell.size(); ++i) {
      if (cell[i] == '\r') {
        out += '\n';
        if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
      } else {
        out += cell[i];
      }
    }
    cell = out;
  }
  return cells;
}

uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// What the window thread made of the findings holds together.
void CheckTable(const TFormAddressScan& scanner) {
  const TScanTable& table = scanner.Table();
  Check(table.RowCount() >= 1);
  for (int r = 0; r < table.RowCount() && !table.Empty(); ++r) {
    const TScanRow& row = table.Row(r);
    TIpAddress ip = NoIp;
    Check(TextToIp(row.Cells[ScanColIp], ip));
    Check(TextToMac(row.Cells[ScanColMac]).ok);
    Check(Utf8Length(row.Cells[ScanColDnsName]) <= ScanDnsNameMax);
    Check(Utf8Length(row.Cells[ScanColNetBiosName]) <= ScanNetBiosNameMax);
    for (int c = ScanColMacLayer; c <= ScanColUdp2; ++c) {
      Check(row.Cells[c] == ScanMarkSet || row.Cells[c] == ScanMarkClear);
    }
    Check(Utf8Length(ScanDisplayName(row)) <= ScanDisplayNameMax);
  }
  // The table's files read back as the table they were written from.
  std::vector<TScanRow> rows;
  std::string error;
  Check(ScanRowsFromSnapshot(ScanTableToSnapshot(table), rows, error));
  Check(table.Empty() || static_cast<int>(rows.size()) == table.RowCount());
  for (std::size_t r = 0; r < rows.size() && !table.Empty(); ++r) {
    Check(WithLineFeeds(rows[r].Cells) == WithLineFeeds(table.Row(static_cast<int>(r)).Cells));
  }
  std::vector<TScanFileWarning> warnings;
  rows.clear();
  Check(ScanRowsFromCsv(ScanTableToCsv(table), rows, warnings, error));
  Check(warnings.empty());
  Check(table.Empty() || static_cast<int>(rows.size()) == table.RowCount());
  for (std::size_t r = 0; r < rows.size() && !table.Empty(); ++r) {
    Check(WithLineFeeds(rows[r].Cells) == WithLineFeeds(table.Row(static_cast<int>(r)).Cells));
  }
  BuildClientLists(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static Station station;
  TFormAddressScan scanner(station.services, station.network, station.program, station.folders);
  scanner.SpinEditLengthOfPingPackets.SetValue(Read16(data));
  scanner.SettingsLoaded();
  for (std::size_t at = 2; at < size;) {
    const std::size_t declared = at + 2 <= size ? Read16(data + at) : 0;
    at += 2;
    const std::size_t length = at >= size ? 0 : std::min(declared, size - at);
    TCapturedFrame captured;
    captured.Bytes = std::span<const uint8_t>(data + std::min(at, size), length);
    captured.WireLength = static_cast<uint32_t>(length);
    scanner.ScanCaptureHandler().OnCapture(nullptr, captured);
    station.scheduler.ProcessPending();
    at += length;
  }
  CheckTable(scanner);
  return 0;
}
