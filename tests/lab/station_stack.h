#pragma once
// One station of the lab with the program's packet layer on it: the adapter holder, the
// frame queues, the flags of the other windows and the interface status window with its
// dispatch, made in the station's namespace (so that they list its veth) on the
// services given, with helpers to send test frames and to collect what the queues
// received.
#include <memory>
#include <vector>

#include "frames/test_frame.h"
#include "lab_net.h"
#include "packet/capture_switches.h"
#include "packet/form_ndis_log.h"
#include "packet/form_vantor_driver.h"
#include "packet/frame_queues.h"
#include "packet/snoop_adapter.h"

namespace corv::lab {

class TStationStack {
 public:
  TStationStack(const Services& services, const TLabStation& station) : NDISLog(services.clock), station_(station) {
    TNetnsScope in(station.Namespace);
    Adapter = std::make_unique<TFormSnoopAdapter>(services, NDISLog);
    Queues = std::make_unique<TFrameQueues>();
    Driver = std::make_unique<TFormVantorDriver>(services, *Adapter, *Queues, Switches);
  }
  ~TStationStack() {
    Driver->CloseVantorAdapter();
    Driver.reset();
  }

  // OpenVantorAdapter in the station's namespace.
  bool Open() {
    TNetnsScope in(station_.Namespace);
    return Driver->OpenVantorAdapter();
  }

  std::vector<TFrameRecord> TakeRecords() {
    std::vector<TFrameRecord> records;
    TFrameRecord r;
    while (Queues->TakeFrameRecord(r)) records.push_back(r);
    return records;
  }
  std::vector<std::vector<uint8_t>> TakeEchoes() {
    std::vector<std::vector<uint8_t>> echoes;
    TEchoFrame e;
    while (Queues->TakeEchoFrame(e)) echoes.emplace_back(e.Frame().begin(), e.Frame().end());
    return echoes;
  }

  const TLabStation& Station() const { return station_; }

  TFormNDISLog NDISLog;
  TCaptureSwitches Switches;
  std::unique_ptr<TFormSnoopAdapter> Adapter;
  std::unique_ptr<TFrameQueues> Queues;
  std::unique_ptr<TFormVantorDriver> Driver;

 private:
  TLabStation station_;
};

// A raw test frame as the sender builds it: start frame or data frame number n with the
// send time, L bytes.
inline std::vector<uint8_t> LabTestFrame(const TMacAddress& destination, const TMacAddress& source, bool start,
                                         uint32_t number, uint32_t sendTime, std::size_t length) {
  std::vector<uint8_t> buffer(TestFrameBufferSize, 0);
  std::copy(destination.b.begin(), destination.b.end(), buffer.begin());
  std::copy(source.b.begin(), source.b.end(), buffer.begin() + 6);
  buffer[12] = 0x88;
  buffer[13] = 0xB5;
  BuildTestFrame(buffer, source, false, "", 0, 0xAA);
  if (start) {
    SetStartCommand(buffer);
  } else {
    SetFrameNumber(buffer, number);
    SetSendTime(buffer, sendTime);
  }
  SetFrameLength(buffer, static_cast<uint16_t>(length));
  buffer.resize(length);
  return buffer;
}

}  // namespace corv::lab
