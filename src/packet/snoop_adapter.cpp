/*
 * Wraps the capture engine and the local network description of the one adapter the program works
 * with. SelectAdapter passes the chosen index to SnoopMyNetwork, copies its IP, gateway and mask,
 * then asks the interface itself for the MAC addresses and the link speed through the static query
 * helpers, collecting failures in AdapterError. OpenCapture opens Snoop on SelectedAdapter, so a
 * selection has to come before capture or sending. SendFrame reuses an open capture or opens one
 * just for the frame.
 */
#include "packet/snoop_adapter.h"

#include "common/error_names.h"
#include "common/text.h"
#include "packet/form_ndis_log.h"
#include "packet/interface_queries.h"

namespace corv {

namespace {

// Reports above this are checked for swapped 32-bit halves by LinkSpeedFromReport.
constexpr uint64_t kSwappedReportAbove = 10000000000ull;  // 10^10 bit/s

// Gives text such as Error 5 - "name" (Adapter.hFile: 3), with two trailing blanks.
std::string RequestError(int code, int handle) {
  return "Error " + std::to_string(code) + " - \"" + ErrorCodeName(code) +
         "\" (Adapter.hFile: " + std::to_string(handle) + ")  ";
}

std::string OidRequestError(int code, int handle, uint32_t oid) {
  return "Error " + std::to_string(code) + " - \"" + ErrorCodeName(code) +
         "\" (Adapter.hFile: " + std::to_string(handle) + "  OidData.Oid: " + std::to_string(oid) + ")  ";
}

}  // namespace

uint64_t LinkSpeedFromReport(uint64_t report) {
  // Both conditions are needed. A swapped 1 Gbit/s report is 1000000000 times 2^32, above the
  // limit with a zero lower half, so it becomes 1000000000. A real 25000000000 is no multiple of
  // 2^32 and is kept.
  if (report > kSwappedReportAbove && (report & 0xFFFFFFFFull) == 0) return report >> 32;
  return report;
}

TFormSnoopAdapter::TFormSnoopAdapter(const Services& services, TFormNDISLog& ndisLog)
    : Snoop(services), SnoopMyNetwork(services), ndisLog_(ndisLog) {
  // Both constructors leave the capture snoop with no adapter (-1), snap length 1600 and bit 0 of
  // Flags set, so promiscuous is on until SetPromiscuous clears it.
  SetSnoopDefaults();
}

TFormSnoopAdapter::TFormSnoopAdapter(const Services& services, TFormNDISLog& ndisLog, const TAdapterList& adapters)
    : Snoop(services, adapters), SnoopMyNetwork(services, adapters), ndisLog_(ndisLog) {
  SetSnoopDefaults();
}

void TFormSnoopAdapter::SetSnoopDefaults() {
  Snoop.SetAdapterIndex(-1);
  Snoop.SetThreadSafe(true);
  Snoop.SetSnapLen(1600);
  Snoop.SetFlags(1);
  Snoop.SetReadTimeOut(50);
}

void TFormSnoopAdapter::SelectAdapter(int index) {
  // Cleared first so that the text only holds problems of this selection; both query steps below
  // append to it.
  AdapterError.clear();
  SelectedAdapter = static_cast<uint16_t>(index);
  SnoopMyNetwork.SetAdapterIndex(index);
  TextToIp(SnoopMyNetwork.StrIP(), AdapterIp);
  TextToIp(SnoopMyNetwork.StrGateway(), AdapterGateway);
  TextToIp(SnoopMyNetwork.StrSubnetMask(), AdapterMask);
  const std::string& name = SnoopMyNetwork.AdapterName();
  const std::string which = std::to_string(index) + " \"" + name + "\"";

  // The queries open the interface by name themselves, independent of Snoop being open.
  const TMacQueryResult macs = QueryMacAddresses(name);
  if (macs.Ok) {
    PermanentMac = macs.Permanent;
    CurrentMac = macs.Current;
  } else {
    // Permanent keeps whatever the query filled before failing; Current falls back to the OS
    // table's text, whose "-" must be removed before parsing.
    PermanentMac = macs.Permanent;
    CurrentMac = TextToMac(RemoveChar(SnoopMyNetwork.StrMac(), '-')).mac;
    AdapterError = "GetMacAddresses for Adapter " + which + " " + macs.Error;
  }
  const TLinkSpeedResult speed = QueryLinkSpeed(name);
  if (speed.Ok) {
    LinkSpeed = speed.Speed;
  } else {
    // On failure LinkSpeed keeps its previous value.
    AdapterError += "GetLinkSpeed for Adapter " + which + ": " + speed.Error;
  }
}

void TFormSnoopAdapter::SetPromiscuous(bool on) {
  Snoop.SetFlags(on ? (Snoop.Flags() | 1u) : (Snoop.Flags() & ~1u));
}

bool TFormSnoopAdapter::OpenCapture() {
  // The index is set before Open so that the adapter chosen by SelectAdapter is the one opened;
  // success is read back from Active rather than from Open.
  Snoop.SetAdapterIndex(SelectedAdapter);
  Snoop.SetThreadSafe(false);
  Snoop.Open();
  return Snoop.Active();
}

void TFormSnoopAdapter::CloseCapture() {
  Snoop.Close();
}

bool TFormSnoopAdapter::SendFrame(const uint8_t* bytes, std::size_t length) {
  bool openedHere = false;
  if (!Snoop.Active()) {
    if (!OpenCapture()) return false;
    openedHere = true;
  }
  const bool sent = Snoop.Send(bytes, length) == 0;
  // Closes only a capture this call opened, so a capture running for the window stays open.
  if (openedHere) CloseCapture();
  return sent;
}

TMacQueryResult TFormSnoopAdapter::QueryMacAddresses(const std::string& adapterName) {
  TMacQueryResult result;
  const TInterfaceQuery adapter(adapterName);
  if (!adapter.Opened()) {
    result.Error = "Error opening Adapter";
    return result;
  }
  const int permanent = adapter.PermanentMac(result.Permanent);
  // Stops at the first failed request: Current stays zero and Ok false, and the text names the
  // request that failed.
  if (permanent != 0) {
    result.Error += OidRequestError(permanent, adapter.Handle(), OidPermanentMac);
    return result;
  }
  const int current = adapter.CurrentMac(result.Current);
  if (current != 0) {
    result.Error += OidRequestError(current, adapter.Handle(), OidCurrentMac);
    return result;
  }
  // Ok only when both requests returned 0.
  result.Ok = true;
  return result;
}

TLinkSpeedResult TFormSnoopAdapter::QueryLinkSpeed(const std::string& adapterName) {
  TLinkSpeedResult result;
  const TInterfaceQuery adapter(adapterName);
  if (!adapter.Opened()) {
    result.Error = "Error opening Adapter";
    return result;
  }
  uint64_t report = 0;
  const int error = adapter.LinkSpeed(report);
  if (error != 0) {
    result.Error = RequestError(error, adapter.Handle());
    return result;
  }
  result.Ok = true;
  // The raw report is only corrected after a successful request; on failure Speed stays 0.
  result.Speed = LinkSpeedFromReport(report);
  return result;
}

void TFormSnoopAdapter::ReportInterfaceError(const std::string& where, const std::string& message) {
  ndisLog_.AddError(where, message);
}

}  // namespace corv
