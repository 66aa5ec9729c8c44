#pragma once
// What the network configuration needs of the capture adapter: the adapter list, the
// selection with the adapter's addresses, open/close for capture, sending one frame and
// the installed capture handler. TSnoopAdapterAccess gives it from the program's adapter
// holder; tests give a scripted one.
//
// Window thread only, except that the installed handler runs on the capture thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frames/eth_addr.h"
#include "packet/snoop.h"

namespace corv {

class TFormSnoopAdapter;

// The selected adapter's addresses as the adapter layer found them.
struct TSelectedAdapter {
  std::string Name;  // the capture library's name (the interface name)
  TMacAddress CurrentMac{};
  TMacAddress PermanentMac{};
  uint64_t LinkSpeed = 0;
  TIpAddress Ip = NoIp;
  TIpAddress Gateway = NoIp;
  TIpAddress Mask = NoIp;
  std::string Error;  // problems of the selection; empty when none
};

class TChosenAdapterAccess {
 public:
  virtual ~TChosenAdapterAccess() = default;
  virtual std::vector<std::string> Names() const = 0;
  virtual std::vector<std::string> Descriptions() const = 0;
  // Selects the adapter at index (inside the list) and reads its addresses.
  virtual void SelectAdapter(int index) = 0;
  virtual const TSelectedAdapter& Selected() const = 0;
  // Replaces the current MAC the adapter layer uses for the selected adapter.
  virtual void SetCurrentMac(const TMacAddress& mac) = 0;
  virtual void SetPromiscuous(bool on) = 0;
  virtual bool OpenCapture() = 0;
  virtual void CloseCapture() = 0;
  virtual bool SendFrame(const uint8_t* bytes, std::size_t length) = 0;
  virtual TCaptureHandler* CaptureHandler() const = 0;
  virtual void SetCaptureHandler(TCaptureHandler* handler) = 0;
};

class TSnoopAdapterAccess final : public TChosenAdapterAccess {
 public:
  explicit TSnoopAdapterAccess(TFormSnoopAdapter& adapter) : adapter_(adapter) {}
  std::vector<std::string> Names() const override;
  std::vector<std::string> Descriptions() const override;
  void SelectAdapter(int index) override;
  const TSelectedAdapter& Selected() const override { return selected_; }
  void SetCurrentMac(const TMacAddress& mac) override;
  void SetPromiscuous(bool on) override;
  bool OpenCapture() override;
  void CloseCapture() override;
  bool SendFrame(const uint8_t* bytes, std::size_t length) override;
  TCaptureHandler* CaptureHandler() const override;
  void SetCaptureHandler(TCaptureHandler* handler) override;

 private:
  TFormSnoopAdapter& adapter_;
  TSelectedAdapter selected_;
};

}  // namespace corv
