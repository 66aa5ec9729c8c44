#pragma once
// Probe frames: the standard frames the program writes itself, byte by byte, besides the
// test frames: ARP requests, ICMP echo requests, UDP datagrams (also around IP-carried
// test frames), reverse DNS queries, NetBIOS node status queries and the raw MAC echo
// probe of the address scanner.
//
// Every builder fills a caller's TProbeFrame in one pass with fixed offsets and allocates
// nothing: it sets the length to 0, appends the bytes and patches the length and checksum
// fields at the end. A builder whose frame would not fit into the frame's storage
// refuses: it returns false and leaves the frame empty (Length 0). Multi-byte numbers on
// the wire are big-endian.
//
// Thread safety: builders work only on the caller's frame and may run on any thread.
// TosByte may be read and set from any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frames/eth_addr.h"

namespace corv {

inline constexpr std::size_t ProbeFrameCapacity = 1522;
inline constexpr std::size_t ProbePayloadCapacity = 1500;

// A frame being built, or a received frame as the capture handler copied it.
struct TProbeFrame {
  std::array<uint8_t, ProbeFrameCapacity> Bytes{};
  uint16_t Length = 0;

  // The bytes the frame holds (never more than its storage).
  std::span<const uint8_t> View() const {
    return {Bytes.data(), Length < ProbeFrameCapacity ? Length : ProbeFrameCapacity};
  }
  // Copies a captured frame: at most ProbeFrameCapacity bytes, and Length is the number
  // of bytes copied, so that no check ever reads past what was captured (a wire length
  // larger than the captured bytes would make it read stale bytes of an earlier frame).
  void Assign(std::span<const uint8_t> captured);
};

struct TProbePayload {
  std::array<uint8_t, ProbePayloadCapacity> Bytes{};
  uint16_t Length = 0;

  std::span<const uint8_t> View() const {
    return {Bytes.data(), Length < ProbePayloadCapacity ? Length : ProbePayloadCapacity};
  }
  // False (payload unchanged) for more than ProbePayloadCapacity bytes.
  bool Assign(std::span<const uint8_t> bytes);
  bool Assign(std::string_view text);
};

// ---- Constants ----

inline constexpr uint8_t IpProtocolIcmp = 1;
inline constexpr uint8_t IpProtocolUdp = 17;
inline constexpr uint16_t ProbeIpIdentification = 1002;  // 0x03 0xEA
inline constexpr uint8_t ProbeTimeToLive = 128;
inline constexpr std::array<uint8_t, 2> IcmpIdentifier = {0xAD, 0x0C};
inline constexpr uint16_t IcmpSequenceIpPing = 0x0600;  // IP-carried test frames "IP-Ping"
inline constexpr uint16_t DnsQuerySourcePort = 4660;    // 0x12 0x34
inline constexpr uint16_t DnsServerPort = 53;
inline constexpr uint16_t DnsTransactionId = 0x5555;
inline constexpr uint16_t NbnsPort = 137;
inline constexpr uint16_t NbnsTransactionId = 0x6666;
inline constexpr uint16_t ScannerUdpSourcePort = 55555;
inline constexpr uint16_t TestFrameUdpSourcePort = 8738;              // IP-carried test frames "IP-UDP"
inline constexpr TEtherType ScannerProbeType = DefaultTestFrameType;  // 0x88 0xB5, whatever the sender's setting

inline constexpr uint16_t ArpOperationRequest = 1;
inline constexpr uint16_t ArpOperationReply = 2;
inline constexpr uint16_t ArpFrameLength = 64;
inline constexpr uint16_t IcmpEchoLength = 66;
inline constexpr uint16_t NbnsStatusQueryLength = 92;

// Offsets the builders and checks share.
inline constexpr std::size_t IpHeaderOffset = 14;
inline constexpr std::size_t IpTotalLengthOffset = 16;
inline constexpr std::size_t IpProtocolOffset = 23;
inline constexpr std::size_t IpChecksumOffset = 24;
inline constexpr std::size_t IpPayloadOffset = 34;  // ICMP or UDP header (20-byte IPv4 header)
inline constexpr std::size_t IcmpChecksumOffset = 36;
inline constexpr std::size_t UdpLengthOffset = 38;
inline constexpr std::size_t UdpChecksumOffset = 40;
inline constexpr std::size_t ProbeDataOffset = 42;  // first byte after the ICMP or UDP header

// ---- Type of service ----

// The type-of-service byte written into every IPv4 header built here: 0 at start, DSCP x 4
// while a test of a sequence runs.
uint8_t TosByte();
void SetTosByte(uint8_t tos);

// ---- Checksums ----

// The Internet checksum (RFC 1071) of bytes: the one's complement of the one's complement
// sum of big-endian 16-bit words, an odd last byte counting as a high byte. The caller
// zeroes the checksum field inside bytes first.
uint16_t InternetChecksum(std::span<const uint8_t> bytes);
// The UDP checksum over the IPv4 pseudo header (source, destination, 0, 17, UDP length)
// and udp (header with a zero checksum field, and data). A sum that comes out 0 is
// returned as 0.
uint16_t UdpChecksum(const TIpAddress& source, const TIpAddress& destination, std::span<const uint8_t> udp);

// ---- Builders ----

// Length := 0; destination, source, the two type bytes. Length 14.
void PutEthernetHeader(TProbeFrame& frame, const TMacAddress& destination, const TMacAddress& source,
                       const TEtherType& type);
// Appends a 20-byte IPv4 header at 14 (version 4, TosByte, no flags); total length and
// checksum are written when the frame is complete. Length 34.
void PutIpv4Header(TProbeFrame& frame, const TIpAddress& destination, const TIpAddress& source, uint8_t protocol,
                   uint8_t timeToLive, uint16_t identification);

// A 64-byte ARP frame. Type 0x0806 for operations 1 and 2, else 0x8035 (reverse ARP); the
// target MAC is the Ethernet destination for operation 3, else zero.
void BuildArpFrame(TProbeFrame& frame, const TMacAddress& ethernetSource, const TMacAddress& senderMac,
                   const TIpAddress& senderIp, uint16_t operation, const TIpAddress& targetIp,
                   const TMacAddress& ethernetDestination);
// ICMP echo request with the data bytes 1..24; 66 bytes.
void BuildIcmpEcho(TProbeFrame& frame, const TMacAddress& sourceMac, const TIpAddress& sourceIp,
                   const TMacAddress& destinationMac, uint16_t sequence, const TIpAddress& destinationIp);
// ICMP echo request: payload from 42, then bytes counting 1, 2, ... (8 bits, 255 then 0)
// up to max(65, minLength) bytes.
bool BuildIcmpEchoTagged(TProbeFrame& frame, const TMacAddress& sourceMac, const TIpAddress& sourceIp,
                         const TMacAddress& destinationMac, std::size_t minLength, std::span<const uint8_t> payload,
                         uint16_t sequence, const TIpAddress& destinationIp);
// ICMP echo request: payload from 42, then zero bytes up to 66 bytes.
bool BuildIcmpEchoData(TProbeFrame& frame, const TMacAddress& sourceMac, const TIpAddress& sourceIp,
                       const TMacAddress& destinationMac, std::span<const uint8_t> payload, uint16_t sequence,
                       const TIpAddress& destinationIp);
// UDP datagram: payload from 42, then zero bytes up to max(64, minLength) bytes. Ports
// above 65535 are written as their low 16 bits.
bool BuildUdpDatagram(TProbeFrame& frame, const TMacAddress& destinationMac, const TMacAddress& sourceMac,
                      const TIpAddress& destinationIp, std::size_t minLength, std::span<const uint8_t> payload,
                      uint32_t sourcePort, uint32_t destinationPort, const TIpAddress& sourceIp);
bool BuildUdpDatagram64(TProbeFrame& frame, const TMacAddress& destinationMac, const TMacAddress& sourceMac,
                        const TIpAddress& destinationIp, std::span<const uint8_t> payload, uint32_t sourcePort,
                        uint32_t destinationPort, const TIpAddress& sourceIp);
// The scanner's raw echo probe, a test-frame start frame without transfer name: type
// 0x88 0xB5, the tag at 14, "*START*" at 20, length (little-endian) at 31, zeros
// elsewhere; length bytes long. Refused for a length below 33 (the fields would not fit).
// The source is the station's own MAC, passed in by the caller.
bool BuildMacEchoProbe(TProbeFrame& frame, const TMacAddress& destinationMac, const TMacAddress& ownMac,
                       std::size_t length);
// Reverse DNS (PTR) query for address, from port 4660 to port 53.
void BuildDnsPtrQuery(TProbeFrame& frame, const TMacAddress& ownMac, const TIpAddress& ownIp,
                      const TMacAddress& dnsServerMac, const TIpAddress& address, const TIpAddress& dnsServerIp);
// NetBIOS node status query for "*", from port 137 to port 137; 92 bytes.
void BuildNbnsStatusQuery(TProbeFrame& frame, const TMacAddress& ownMac, const TIpAddress& ownIp,
                          const TMacAddress& destinationMac, const TIpAddress& destinationIp);

}  // namespace corv
