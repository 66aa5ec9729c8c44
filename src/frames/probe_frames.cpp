/*
 * Builds standard Ethernet frames (ARP, ICMP echo, UDP, reverse DNS, NetBIOS status and the
 * scanner's raw echo probe) into a caller's TProbeFrame by appending bytes through the Put
 * helpers, each of which advances Length. Each build starts with PutEthernetHeader, which resets
 * Length to 0. IP frames then append an IPv4 header, a transport header and data. They end with
 * FinishIpFrame, which patches the length and checksum fields that were appended as zeros. The
 * only shared state is the type-of-service byte, which is held in an atomic and copied into each
 * IPv4 header. Builders with a variable size check the final length against ProbeFrameCapacity
 * first and refuse if it does not fit, leaving an empty frame.
 */
#include "frames/probe_frames.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "frames/test_frame.h"

namespace corv {

namespace {

// Atomic so that any thread may set it while builders read it; it is 0 until SetTosByte changes
// it.
std::atomic<uint8_t> g_tosByte{0};

// Appends to a frame whose final length the builder has already checked against the
// storage, so no append can run past it.
void Put8(TProbeFrame& f, uint8_t v) {
  f.Bytes[f.Length++] = v;
}
// Big-endian, high byte first: 1002 is written 0x03 0xEA.
void Put16(TProbeFrame& f, uint16_t v) {
  Put8(f, static_cast<uint8_t>(v >> 8));
  Put8(f, static_cast<uint8_t>(v));
}
// The memcpy is skipped for an empty span, whose data pointer may be null; Length still advances
// by the size.
void PutBytes(TProbeFrame& f, std::span<const uint8_t> bytes) {
  if (!bytes.empty()) std::memcpy(f.Bytes.data() + f.Length, bytes.data(), bytes.size());
  f.Length = static_cast<uint16_t>(f.Length + bytes.size());
}
void PutMac(TProbeFrame& f, const TMacAddress& m) {
  PutBytes(f, m.b);
}
void PutIp(TProbeFrame& f, const TIpAddress& a) {
  PutBytes(f, a.b);
}
// Pads with zero bytes until Length reaches upToLength; a frame that is already that long is left
// unchanged.
void PutZeros(TProbeFrame& f, std::size_t upToLength) {
  while (f.Length < upToLength) Put8(f, 0);
}
// Overwrites two bytes at a fixed offset without moving Length; it fills fields that were appended
// earlier as zero placeholders.
void Patch16(TProbeFrame& f, std::size_t offset, uint16_t v) {
  f.Bytes[offset] = static_cast<uint8_t>(v >> 8);
  f.Bytes[offset + 1] = static_cast<uint8_t>(v);
}

// The one's complement sum of big-endian words, not yet folded to 16 bits.
uint32_t SumWords(std::span<const uint8_t> bytes, uint32_t sum) {
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += (uint32_t{bytes[i]} << 8) | bytes[i + 1];
  // An odd last byte counts as the high byte of a word whose low byte is 0, so a trailing 0x01
  // adds 0x0100.
  if (i < bytes.size()) sum += uint32_t{bytes[i]} << 8;
  // Fold now and then so that even a long run of 0xFFFF words cannot overflow.
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return sum;
}

// Folds carries back into the low 16 bits, then inverts: a sum of 0x1FFFE folds to 0xFFFF and
// yields 0.
uint16_t Complement(uint32_t sum) {
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum & 0xFFFF);
}

// Lengths and checksums of a complete IPv4 frame, in the order the receivers rely on.
void FinishIpFrame(TProbeFrame& f) {
  // Runs after all bytes are appended, so Length is the final frame length; a 66-byte ICMP echo
  // gets an IPv4 total length of 66 - 14 = 52.
  const std::size_t length = f.Length;
  Patch16(f, IpTotalLengthOffset, static_cast<uint16_t>(length - IpHeaderOffset));
  // Reads back the protocol that PutIpv4Header wrote; any protocol other than UDP is treated as
  // ICMP below.
  const uint8_t protocol = f.Bytes[IpProtocolOffset];
  // The UDP length must be in place before the UDP checksum, which covers it both in the header
  // and in the pseudo header; a 64-byte frame gets 64 - 34 = 30.
  if (protocol == IpProtocolUdp) Patch16(f, UdpLengthOffset, static_cast<uint16_t>(length - IpPayloadOffset));
  // The header checksum field is zeroed before summing so that a stale value is not included; the
  // total length patched above lies inside the summed 20 bytes.
  Patch16(f, IpChecksumOffset, 0);
  Patch16(
      f, IpChecksumOffset,
      InternetChecksum(std::span<const uint8_t>(f.Bytes).subspan(IpHeaderOffset, IpPayloadOffset - IpHeaderOffset)));
  // Everything after the 20-byte IPv4 header, including the transport header whose checksum is
  // patched below.
  const auto transport = std::span<const uint8_t>(f.Bytes).subspan(IpPayloadOffset, length - IpPayloadOffset);
  if (protocol == IpProtocolUdp) {
    Patch16(f, UdpChecksumOffset, 0);
    // Bytes 26 and 30 are the source and destination addresses that PutIpv4Header wrote at 14 + 12
    // and 14 + 16.
    Patch16(f, UdpChecksumOffset, UdpChecksum(IpFromBytes(&f.Bytes[26]), IpFromBytes(&f.Bytes[30]), transport));
  } else {
    Patch16(f, IcmpChecksumOffset, 0);
    Patch16(f, IcmpChecksumOffset, InternetChecksum(transport));
  }
}

// Ethernet and IPv4 headers and the ICMP echo header up to byte 41 (checksum still 0).
void PutIcmpEchoHeaders(TProbeFrame& f, const TMacAddress& sourceMac, const TIpAddress& sourceIp,
                        const TMacAddress& destinationMac, uint16_t sequence, const TIpAddress& destinationIp) {
  PutEthernetHeader(f, destinationMac, sourceMac, EtherTypeIp);
  PutIpv4Header(f, destinationIp, sourceIp, IpProtocolIcmp, ProbeTimeToLive, ProbeIpIdentification);
  Put8(f, 8);  // echo request
  Put8(f, 0);
  Put16(f, 0);  // checksum, written last
  PutBytes(f, IcmpIdentifier);
  Put16(f, sequence);
}

// Empties the frame so that a refused build leaves no partial frame behind, and returns false for
// the builder to pass on.
bool Refuse(TProbeFrame& f) {
  f.Length = 0;
  return false;
}

}  // namespace

// Truncates to ProbeFrameCapacity; bytes beyond the new Length keep whatever they held before.
void TProbeFrame::Assign(std::span<const uint8_t> captured) {
  const std::size_t n = std::min(captured.size(), ProbeFrameCapacity);
  if (n > 0) std::memcpy(Bytes.data(), captured.data(), n);
  Length = static_cast<uint16_t>(n);
}

// Rejects oversize input before touching anything, so a false return keeps the old bytes and
// Length.
bool TProbePayload::Assign(std::span<const uint8_t> bytes) {
  if (bytes.size() > ProbePayloadCapacity) return false;
  if (!bytes.empty()) std::memcpy(Bytes.data(), bytes.data(), bytes.size());
  Length = static_cast<uint16_t>(bytes.size());
  return true;
}

// Passes the text's characters to the byte overload; no terminating zero is stored.
bool TProbePayload::Assign(std::string_view text) {
  return Assign(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

uint8_t TosByte() {
  return g_tosByte.load(std::memory_order_relaxed);
}

void SetTosByte(uint8_t tos) {
  g_tosByte.store(tos, std::memory_order_relaxed);
}

uint16_t InternetChecksum(std::span<const uint8_t> bytes) {
  return Complement(SumWords(bytes, 0));
}

// Sums the 12-byte pseudo header first and passes its folded sum as the seed for the UDP bytes,
// which gives the same result as one run over both. The pseudo header's length is the span's size,
// so udp must hold exactly the UDP header and data.
uint16_t UdpChecksum(const TIpAddress& source, const TIpAddress& destination, std::span<const uint8_t> udp) {
  const std::size_t udpLength = udp.size();
  const uint8_t pseudo[12] = {source.b[0],
                              source.b[1],
                              source.b[2],
                              source.b[3],
                              destination.b[0],
                              destination.b[1],
                              destination.b[2],
                              destination.b[3],
                              0,
                              IpProtocolUdp,
                              static_cast<uint8_t>(udpLength >> 8),
                              static_cast<uint8_t>(udpLength)};
  return Complement(SumWords(udp, SumWords(pseudo, 0)));
}

void PutEthernetHeader(TProbeFrame& frame, const TMacAddress& destination, const TMacAddress& source,
                       const TEtherType& type) {
  // Resetting Length here makes this call the start of every build, so a frame reused from an
  // earlier build needs no clearing.
  frame.Length = 0;
  PutMac(frame, destination);
  PutMac(frame, source);
  PutBytes(frame, type);
}

void PutIpv4Header(TProbeFrame& frame, const TIpAddress& destination, const TIpAddress& source, uint8_t protocol,
                   uint8_t timeToLive, uint16_t identification) {
  // Setting Length to 14 puts the header right after the Ethernet header, whatever Length was
  // before.
  frame.Length = IpHeaderOffset;
  // 0x45 means version 4 with a 5-word, 20-byte header, which matches IpPayloadOffset 34.
  Put8(frame, 0x45);
  // Read at build time, so a frame built before a SetTosByte call keeps the earlier value.
  Put8(frame, TosByte());
  Put16(frame, 0);  // total length, written when the frame is complete
  Put16(frame, identification);
  Put16(frame, 0);  // no flags, fragment offset 0
  Put8(frame, timeToLive);
  Put8(frame, protocol);
  Put16(frame, 0);  // header checksum, written when the frame is complete
  PutIp(frame, source);
  PutIp(frame, destination);
}

void BuildArpFrame(TProbeFrame& frame, const TMacAddress& ethernetSource, const TMacAddress& senderMac,
                   const TIpAddress& senderIp, uint16_t operation, const TIpAddress& targetIp,
                   const TMacAddress& ethernetDestination) {
  const bool plainArp = operation == ArpOperationRequest || operation == ArpOperationReply;
  PutEthernetHeader(frame, ethernetDestination, ethernetSource, plainArp ? EtherTypeArp : EtherTypeRarp);
  Put16(frame, 1);  // hardware type Ethernet
  // The protocol type field reuses the IPv4 EtherType bytes; the 6 and 4 that follow are the MAC
  // and IPv4 address lengths.
  PutBytes(frame, EtherTypeIp);
  Put8(frame, 6);
  Put8(frame, 4);
  Put16(frame, operation);
  PutMac(frame, senderMac);
  PutIp(frame, senderIp);
  PutMac(frame, operation == 3 ? ethernetDestination : TMacAddress{});
  PutIp(frame, targetIp);
  // Pads to 64 bytes: 14 Ethernet plus 28 ARP bytes leave 22 zeros.
  PutZeros(frame, ArpFrameLength);
}

void BuildIcmpEcho(TProbeFrame& frame, const TMacAddress& sourceMac, const TIpAddress& sourceIp,
                   const TMacAddress& destinationMac, uint16_t sequence, const TIpAddress& destinationIp) {
  PutIcmpEchoHeaders(frame, sourceMac, sourceIp, destinationMac, sequence, destinationIp);
  // 42 header bytes plus the data bytes 1 to 24 give the fixed 66-byte frame, so no capacity check
  // is needed.
  for (uint8_t i = 1; i <= 24; ++i) Put8(frame, i);
  FinishIpFrame(frame);
}

bool BuildIcmpEchoTagged(TProbeFrame& frame, const TMacAddress& sourceMac, const TIpAddress& sourceIp,
                         const TMacAddress& destinationMac, std::size_t minLength, std::span<const uint8_t> payload,
                         uint16_t sequence, const TIpAddress& destinationIp) {
  // The fill runs while the length is at most max(64, L - 1): the frame ends with
  // max(65, L) bytes, or with the payload when that is longer.
  const std::size_t fillEnd = std::max<std::size_t>(65, minLength);
  // The payload starts at 42, so at most 1522 - 42 = 1480 bytes fit; a fillEnd above 1522 is
  // refused as well.
  if (payload.size() > ProbeFrameCapacity - ProbeDataOffset || fillEnd > ProbeFrameCapacity) return Refuse(frame);
  PutIcmpEchoHeaders(frame, sourceMac, sourceIp, destinationMac, sequence, destinationIp);
  // For example, minLength 100 with a 10-byte payload ends the payload at 52, and the counting
  // bytes 1 to 48 end the frame at 100; a 60-byte payload, ending at 102, gets no fill.
  PutBytes(frame, payload);
  uint8_t counter = 1;
  while (frame.Length < fillEnd) Put8(frame, counter++);
  FinishIpFrame(frame);
  return true;
}

bool BuildIcmpEchoData(TProbeFrame& frame, const TMacAddress& sourceMac, const TIpAddress& sourceIp,
                       const TMacAddress& destinationMac, std::span<const uint8_t> payload, uint16_t sequence,
                       const TIpAddress& destinationIp) {
  // Only the payload can overflow here, because the zero padding stops at 66.
  if (payload.size() > ProbeFrameCapacity - ProbeDataOffset) return Refuse(frame);
  PutIcmpEchoHeaders(frame, sourceMac, sourceIp, destinationMac, sequence, destinationIp);
  PutBytes(frame, payload);
  // A payload of 24 bytes or less is padded to 66; a longer one ends the frame.
  PutZeros(frame, IcmpEchoLength);
  FinishIpFrame(frame);
  return true;
}

bool BuildUdpDatagram(TProbeFrame& frame, const TMacAddress& destinationMac, const TMacAddress& sourceMac,
                      const TIpAddress& destinationIp, std::size_t minLength, std::span<const uint8_t> payload,
                      uint32_t sourcePort, uint32_t destinationPort, const TIpAddress& sourceIp) {
  // The frame is at least 64 bytes: with minLength 0, a 10-byte payload ends at 52 and gets 12
  // zero bytes.
  const std::size_t padEnd = std::max<std::size_t>(64, minLength);
  if (payload.size() > ProbeFrameCapacity - ProbeDataOffset || padEnd > ProbeFrameCapacity) return Refuse(frame);
  PutEthernetHeader(frame, destinationMac, sourceMac, EtherTypeIp);
  PutIpv4Header(frame, destinationIp, sourceIp, IpProtocolUdp, ProbeTimeToLive, ProbeIpIdentification);
  // Ports are cast to 16 bits, so 70000 goes out as 4464.
  Put16(frame, static_cast<uint16_t>(sourcePort));
  Put16(frame, static_cast<uint16_t>(destinationPort));
  Put16(frame, 0);  // UDP length, written when the frame is complete
  Put16(frame, 0);  // checksum, written last
  PutBytes(frame, payload);
  PutZeros(frame, padEnd);
  FinishIpFrame(frame);
  return true;
}

bool BuildUdpDatagram64(TProbeFrame& frame, const TMacAddress& destinationMac, const TMacAddress& sourceMac,
                        const TIpAddress& destinationIp, std::span<const uint8_t> payload, uint32_t sourcePort,
                        uint32_t destinationPort, const TIpAddress& sourceIp) {
  // Fixes minLength at 64, so padding only reaches 64 bytes.
  return BuildUdpDatagram(frame, destinationMac, sourceMac, destinationIp, 64, payload, sourcePort, destinationPort,
                          sourceIp);
}

bool BuildMacEchoProbe(TProbeFrame& frame, const TMacAddress& destinationMac, const TMacAddress& ownMac,
                       std::size_t length) {
  // Both bytes of the length field at FrameLengthOffset must fit inside length, and length must
  // fit the storage.
  if (length < FrameLengthOffset + 2 || length > ProbeFrameCapacity) return Refuse(frame);
  PutEthernetHeader(frame, destinationMac, ownMac, ScannerProbeType);
  // Zeroes everything after the Ethernet header up to length, so no bytes of an earlier frame
  // remain between the fields written next.
  std::memset(frame.Bytes.data() + frame.Length, 0, length - frame.Length);
  std::memcpy(frame.Bytes.data() + TagOffset, TestFrameTag.data(), TestFrameTag.size());
  std::memcpy(frame.Bytes.data() + CommandOffset, StartCommand.data(), StartCommand.size());
  // Low byte first: a length of 60 is written 0x3C 0x00.
  frame.Bytes[FrameLengthOffset] = static_cast<uint8_t>(length);
  frame.Bytes[FrameLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
  frame.Length = static_cast<uint16_t>(length);
  return true;
}

void BuildDnsPtrQuery(TProbeFrame& frame, const TMacAddress& ownMac, const TIpAddress& ownIp,
                      const TMacAddress& dnsServerMac, const TIpAddress& address, const TIpAddress& dnsServerIp) {
  // At most 12 + 16 + 14 + 4 = 46 bytes; the reversed text fits the small-string buffer.
  uint8_t message[64];
  std::size_t n = 0;
  auto put16 = [&](uint16_t v) {
    message[n++] = static_cast<uint8_t>(v >> 8);
    message[n++] = static_cast<uint8_t>(v);
  };
  // Writes each dot-separated part as a length byte followed by its characters: "in-addr.arpa"
  // becomes 7 "in-addr" 4 "arpa".
  auto putLabels = [&](std::string_view name) {
    while (!name.empty()) {
      const std::size_t dot = name.find('.');
      const std::string_view label = name.substr(0, dot);
      message[n++] = static_cast<uint8_t>(label.size());
      std::memcpy(message + n, label.data(), label.size());
      n += label.size();
      // Once no dot is left, the last label has been written and the loop ends.
      name = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    }
  };
  put16(DnsTransactionId);
  put16(0x0100);  // recursion desired
  put16(1);       // one question
  // Zero answer, authority and additional record counts.
  put16(0);
  put16(0);
  put16(0);
  putLabels(IpToReversedText(address));
  putLabels("in-addr.arpa");
  // The zero-length root label ends the name.
  message[n++] = 0;
  put16(12);  // PTR
  put16(1);   // class IN
  // At most 46 bytes are far below the 1480-byte limit, so the datagram builder does not refuse
  // here.
  BuildUdpDatagram64(frame, dnsServerMac, ownMac, dnsServerIp, std::span<const uint8_t>(message, n), DnsQuerySourcePort,
                     DnsServerPort, ownIp);
}

void BuildNbnsStatusQuery(TProbeFrame& frame, const TMacAddress& ownMac, const TIpAddress& ownIp,
                          const TMacAddress& destinationMac, const TIpAddress& destinationIp) {
  // Zero-initialized: the bytes left unset, such as the flags, the other counts, the name
  // terminator at 45 and the high bytes of type and class, stay 0.
  uint8_t message[50] = {};
  message[0] = NbnsTransactionId >> 8;
  message[1] = NbnsTransactionId & 0xFF;
  message[5] = 1;  // one question
  // The length byte of the 32-character encoded name, which occupies bytes 13 to 44.
  message[12] = 0x20;
  // "*" padded with 15 zero bytes in the first-level encoding: each nibble as 'A' + value.
  const uint8_t name[16] = {'*'};
  // The '*' byte 0x2A becomes "CK", and each of the 15 zero bytes becomes "AA".
  for (int i = 0; i < 16; ++i) {
    message[13 + 2 * i] = static_cast<uint8_t>('A' + (name[i] >> 4));
    message[14 + 2 * i] = static_cast<uint8_t>('A' + (name[i] & 0x0F));
  }
  message[47] = 0x21;  // node status
  message[49] = 1;     // class IN
  // 42 header bytes plus the 50-byte message give the 92-byte frame.
  BuildUdpDatagram64(frame, destinationMac, ownMac, destinationIp, message, NbnsPort, NbnsPort, ownIp);
}

}  // namespace corv
