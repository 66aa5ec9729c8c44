// The reply checks and readers the address scanner runs on every captured frame.
#include <cstddef>
#include <cstdint>
#include <span>

#include "frames/probe_checks.h"
#include "frames/test_frame.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corv;
  const std::span<const uint8_t> frame(data, size);
  const bool arp = IsArpReply(frame);
  const bool icmp = IsIcmpEchoReply(frame);
  const bool udp = IsUdpFrame(frame);
  const bool nbns = IsNbnsReply(frame);
  const bool dns = IsDnsReply(frame);
  // The kinds exclude one another where their type or protocol bytes differ.
  Check(!(arp && (icmp || udp)));
  Check(!(icmp && udp));
  Check(!nbns || udp);
  Check(!dns || udp);
  Check(!(nbns && dns));
  // What a check accepts, its readers can read.
  if (arp) Check(ReadEthernetSource(frame).has_value());
  if (arp && size >= 32) Check(ReadArpSenderMac(frame) && ReadArpSenderIp(frame));
  if (icmp) Check(ReadIpSource(frame).has_value() && ReadIpDestination(frame).has_value());
  if (nbns) Check(ReadUdpSourcePort(frame) == 137);
  if (dns) Check(ReadUdpSourcePort(frame) == 53 && ReadUdpDestinationPort(frame) == 4660);
  (void)ReadArpSenderMac(frame);
  (void)ReadArpSenderIp(frame);
  return 0;
}
