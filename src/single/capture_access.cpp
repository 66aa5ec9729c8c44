#include "single/capture_access.h"

#include "packet/form_vantor_driver.h"
#include "packet/snoop_adapter.h"

namespace corv {

bool TVantorCaptureAccess::CheckIfOpenVantorAdapter() {
  return driver_.CheckIfOpenVantorAdapter();
}

void TVantorCaptureAccess::CheckIfCloseVantorAdapter() {
  driver_.CheckIfCloseVantorAdapter();
}

bool TVantorCaptureAccess::AdapterOpen() const {
  return driver_.AdapterOpen();
}

void TVantorCaptureAccess::SendPacket(const uint8_t* bytes, std::size_t length) {
  // Opening on demand is window-thread work; the pacing thread sends only while the
  // adapter it opened at the start is open.
  driver_.SendPacket(bytes, length);
}

bool TVantorCaptureAccess::SendEchoFrame(const uint8_t* bytes, std::size_t length) {
  if (!driver_.AdapterOpen()) return false;
  return driver_.SnoopAdapter().SendFrame(bytes, length);
}

double TVantorCaptureAccess::LinkSpeedMbit() const {
  return driver_.LinkSpeedMbit();
}

TCaptureDispatch& TVantorCaptureAccess::Dispatch() {
  return driver_;
}

TFrameQueues& TVantorCaptureAccess::Queues() {
  return driver_.Queues();
}

TCaptureSwitches& TVantorCaptureAccess::Switches() {
  return driver_.Switches();
}

}  // namespace corv
