/*
 * Forwards each call to the program's TFormSnoopAdapter and its Snoop object. SelectAdapter copies
 * the addresses the adapter layer found into selected_, which Selected() then returns without
 * asking the adapter again. Only SetCurrentMac also writes that copy, so other changes on the
 * adapter side show only after the next SelectAdapter.
 */
#include "config/chosen_adapter.h"

#include "packet/snoop_adapter.h"

namespace corv {

std::vector<std::string> TSnoopAdapterAccess::Names() const {
  return adapter_.Snoop.AdapterNames();
}

std::vector<std::string> TSnoopAdapterAccess::Descriptions() const {
  return adapter_.Snoop.AdapterDescriptions();
}

void TSnoopAdapterAccess::SelectAdapter(int index) {
  adapter_.SelectAdapter(index);
  // These fields are read after SelectAdapter, so the copy holds the values for the new index.
  selected_.Name = adapter_.SnoopMyNetwork.AdapterName();
  selected_.CurrentMac = adapter_.CurrentMac;
  selected_.PermanentMac = adapter_.PermanentMac;
  selected_.LinkSpeed = adapter_.LinkSpeed;
  selected_.Ip = adapter_.AdapterIp;
  selected_.Gateway = adapter_.AdapterGateway;
  selected_.Mask = adapter_.AdapterMask;
  selected_.Error = adapter_.AdapterError;
}

void TSnoopAdapterAccess::SetCurrentMac(const TMacAddress& mac) {
  adapter_.CurrentMac = mac;
  selected_.CurrentMac = mac;
}

void TSnoopAdapterAccess::SetPromiscuous(bool on) {
  adapter_.SetPromiscuous(on);
}

bool TSnoopAdapterAccess::OpenCapture() {
  return adapter_.OpenCapture();
}

void TSnoopAdapterAccess::CloseCapture() {
  adapter_.CloseCapture();
}

bool TSnoopAdapterAccess::SendFrame(const uint8_t* bytes, std::size_t length) {
  return adapter_.SendFrame(bytes, length);
}

TCaptureHandler* TSnoopAdapterAccess::CaptureHandler() const {
  return adapter_.Snoop.OnCapture();
}

void TSnoopAdapterAccess::SetCaptureHandler(TCaptureHandler* handler) {
  adapter_.Snoop.SetOnCapture(handler);
}

}  // namespace corv
