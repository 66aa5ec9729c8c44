#pragma once
// A flood against a running mirrix on the loopback of its namespace: many sockets, each
// on a source port of its own, send bursts of a mix of datagrams (tagged ones of random
// length, untagged ones, empty ones and ones of the largest size UDP carries, tagged and
// not) for a bounded time, read the echoes back without blocking and check each of them.
// Shared by the lab test (a few seconds) and the lab benchmark (a minute).
//
// Exact counts. The sender keeps mirrix's socket queue full but never lets it overflow:
// it reads how much the queue holds (/proc/<pid>/net/udp), adds what each datagram it
// sends will hold there (measured at the start on a socket of its own) and sends only
// while that stays within three quarters of the receive buffer (the last quarter covers
// what the kernel has yet to take off for datagrams already read). Nothing else sends to
// that port and the queue only shrinks between the reading and the send, so every
// datagram sent reaches mirrix; the kernel's own count of datagrams dropped at mirrix's
// socket tells whether that held. Which tagged datagrams mirrix drops on purpose follows
// from its fixed random sequence and the number of tagged datagrams alone, so echoed,
// dropped and ignored are each known in advance. Echoes lost at the flood's own sockets
// are read from the same kernel count.
//
// Runs on the calling thread (it enters the namespace for the run).
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lab_process.h"

namespace corv::lab {

enum class TFloodKind { Tagged, Untagged, Empty, MaxTagged, MaxUntagged };
inline constexpr int kFloodKinds = 5;
// "tagged", "untagged", ... for the figures.
const char* FloodKindName(TFloodKind kind);

// The largest UDP payload over IPv4 (65535 - 20 - 8): it passes the loopback unfragmented.
inline constexpr std::size_t kMaxUdpPayload = 65507;

struct TFloodOptions {
  std::string Namespace;  // mirrix's namespace; the flood goes to 127.0.0.1 there
  pid_t MirrixPid = -1;
  uint16_t Port = 0;
  TMirrixSettings Settings;  // mirrix's, to know which datagrams it drops
  uint32_t Milliseconds = 5000;
  int Sockets = 64;      // source ports
  int MaxBurst = 48;     // datagrams per burst, 1..MaxBurst
  uint32_t Seed = 1720;  // the mix and the burst lengths
};

// What mirrix's socket holds and lost, from /proc/<pid>/net/udp.
struct TUdpSocketState {
  bool Found = false;
  uint64_t QueueBytes = 0;  // receive queue, as the kernel charges it
  uint64_t Drops = 0;
};

struct TFloodResult {
  std::string Error;  // the flood could not be set up or a send failed
  std::array<uint64_t, kFloodKinds> Sent{};
  uint64_t SentTotal = 0;
  uint64_t TaggedSent = 0;
  // From mirrix's random sequence and the tagged datagrams sent.
  uint64_t ExpectedDropped = 0;
  uint64_t ExpectedEchoed = 0;
  uint64_t ExpectedIgnored = 0;  // untagged, empty and dropped
  uint64_t EchoesReceived = 0;
  uint64_t EchoBytesReceived = 0;
  uint64_t BadEchoes = 0;  // wrong size, content or port, duplicates, or never sent
  std::string FirstBadEcho;
  uint64_t EchoesLostHere = 0;                    // the kernel's drops at the flood's own sockets
  uint64_t MirrixQueueDrops = 0;                  // the kernel's drops at mirrix's socket during the run
  uint64_t BacklogDrops = 0;                      // the machine's input backlog drops during the run (all traffic)
  uint64_t MirrixReceiveBuffer = 0;               // bytes, as ss shows it
  std::array<uint64_t, kFloodKinds> QueueCost{};  // bytes one datagram of each kind holds in a queue
  double FloodSeconds = 0;                        // sending
  double DrainSeconds = 0;                        // until every expected echo was in
  std::vector<uint64_t> EchoesPerSecond;          // of the sending time
  std::vector<long> RssKiB;                       // mirrix's resident size: at the start, then once a second
};

// Floods mirrix as options says and waits until its queue is empty and every echo it
// should send has come (at most 10 s); mirrix keeps running.
TFloodResult FloodMirrix(const TFloodOptions& options);

// Mirrix's socket on port in the namespace of process pid.
TUdpSocketState ReadUdpSocket(pid_t pid, uint16_t port);
// VmRSS of a process in KiB; -1 when it cannot be read.
long ResidentKiB(pid_t pid);

// The echoed and ignored counts of mirrix's last stop line in its log
// ("Echo on port P stopped.E Packets echoed, I Packets ignored."). False when there is none.
bool ReadMirrixStopLine(const std::string& logPath, uint64_t& echoed, uint64_t& ignored);

// The figures of a flood, one per line, for a failure message or the benchmark.
std::string FloodFigures(const TFloodResult& result);

}  // namespace corv::lab
