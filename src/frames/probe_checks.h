#pragma once
// Checks and readers on received frames: they recognise the replies to the probe frames
// (ARP, ICMP echo, UDP, NetBIOS name service, DNS) by testing a handful of bytes at fixed
// offsets, cheap enough to run for every captured frame. The checks assume a 20-byte
// IPv4 header, as every reply to our probes carries.
//
// Every function takes the received frame as a span of exactly its bytes (for a
// TProbeFrame: frame.View()) and never reads outside it: a check is false for a frame too
// short to hold every byte it tests, a reader gives no value.
//
// Thread safety: pure functions of the frame; any thread.
#include <cstdint>
#include <optional>
#include <span>

#include "frames/eth_addr.h"

namespace corv {

// Longer than 22 bytes, type 0x08 0x06, operation 0x00 0x02 at 20.
bool IsArpReply(std::span<const uint8_t> frame);
// Type 0x08 0x00, protocol 1 at 23, ICMP type 0 (echo reply) at 34.
bool IsIcmpEchoReply(std::span<const uint8_t> frame);
// Longer than 36 bytes, type 0x08 0x00, protocol 17 at 23.
bool IsUdpFrame(std::span<const uint8_t> frame);
// A UDP frame from port 137.
bool IsNbnsReply(std::span<const uint8_t> frame);
// A UDP frame from port 53 to port 4660.
bool IsDnsReply(std::span<const uint8_t> frame);

// ARP sender MAC (22..27) and sender IPv4 address (28..31).
std::optional<TMacAddress> ReadArpSenderMac(std::span<const uint8_t> frame);
std::optional<TIpAddress> ReadArpSenderIp(std::span<const uint8_t> frame);
// Ethernet source MAC (6..11).
std::optional<TMacAddress> ReadEthernetSource(std::span<const uint8_t> frame);
// UDP source (34..35) and destination (36..37) ports. The IPv4 source and destination
// addresses are read with ReadIpSource and ReadIpDestination of the test frame layout.
std::optional<uint16_t> ReadUdpSourcePort(std::span<const uint8_t> frame);
std::optional<uint16_t> ReadUdpDestinationPort(std::span<const uint8_t> frame);

}  // namespace corv
