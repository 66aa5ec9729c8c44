// The responder's echo against the plainest echo there is: a recvfrom/sendto loop on
// its own thread, written here as the physical reference. Both run on loopback, with
// dropping and delaying off, and are measured side by side in the same benchmark so
// that the machine's state is the same for both:
//
//   EchoRate:     64-byte datagrams with 32 in flight; echoed datagrams per second
//                 of each and mirrix's share of the reference's rate.
//   EchoLatency:  one datagram in flight; round-trip times, median and 99th percentile
//                 of each, and what mirrix adds.
//
// On a virtual machine the round-trip time depends mostly on where the scheduler wakes
// the echo thread (on the client's CPU: a context switch; on the other: an interrupt
// to an idle CPU, often tens of microseconds), which says nothing about the echo.
// `taskset -c 1 corv_bench` puts every thread on one CPU, so that both echoes are
// measured under the same scheduling.
//
// With MIRRIX_BENCH_PORT set, a running mirrix on 127.0.0.1 at that port (for instance
// `xvfb-run mirrix GO` with its window) is measured too, as "external".
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "responder/delay_wait.h"
#include "responder/echo_engine.h"
#include "responder/udp_server.h"

namespace {

constexpr std::size_t kDatagramSize = 64;
constexpr int kInFlight = 32;

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

int BoundSocket(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  port = ntohs(a.sin_port);
  return fd;
}

// The reference: receive a datagram, send it back, nothing else.
class ReferenceEcho {
 public:
  ReferenceEcho() : fd_(BoundSocket(port_)), thread_([this] { Loop(); }) {}
  ~ReferenceEcho() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RD);
    thread_.join();
    ::close(fd_);
  }
  uint16_t Port() const { return port_; }

 private:
  void Loop() {
    uint8_t buffer[65536];
    while (!stop_) {
      sockaddr_in peer{};
      socklen_t length = sizeof peer;
      const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &length);
      if (n < 0 || peer.sin_family != AF_INET) continue;
      ::sendto(fd_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&peer), length);
    }
  }
  uint16_t port_ = 0;
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// mirrix's echo as the program runs it: its UDP server, receiving thread and engine.
class MirrixEcho {
 public:
  MirrixEcho() : wait_(clock_), engine_(wait_) {
    engine_.SetSettings(corv::EchoSettings{0, 50, 0, 0});  // dropping and delaying off
    const std::string error = server_.Open(0, engine_);
    if (!error.empty()) throw std::runtime_error(error);
    engine_.SetUDPPort(server_.BoundPort());
  }
  uint16_t Port() const { return server_.BoundPort(); }
  const corv::EchoEngine& Engine() const { return engine_; }

 private:
  corv::SystemClock clock_;
  corv::SleepingDelayWait wait_;
  corv::EchoEngine engine_;
  corv::PosixUdpServer server_;
};

// Both echoes live for the whole run.
struct Echoes {
  Echoes() {
    if (const char* port = std::getenv("MIRRIX_BENCH_PORT")) external = static_cast<uint16_t>(std::atoi(port));
  }
  ReferenceEcho reference;
  MirrixEcho mirrix;
  uint16_t external = 0;
};
Echoes& TheEchoes() {
  static Echoes echoes;
  return echoes;
}

class Client {
 public:
  explicit Client(uint16_t target) : to_(Loopback(target)) {
    uint16_t ignored;
    fd_ = BoundSocket(ignored);
    std::memcpy(datagram_, "*Corv* Fr.No:", 13);
    for (std::size_t i = 13; i < kDatagramSize; ++i) datagram_[i] = 0xAA;
  }
  ~Client() { ::close(fd_); }
  void Send() { ::sendto(fd_, datagram_, kDatagramSize, 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_); }
  // False when nothing came within a second (a lost datagram on a busy loopback).
  bool Receive() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 1000) != 1) return false;
    uint8_t buffer[2048];
    return ::recv(fd_, buffer, sizeof buffer, 0) > 0;
  }

 private:
  int fd_;
  sockaddr_in to_;
  uint8_t datagram_[kDatagramSize];
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Percentile99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// Round trips per second with kInFlight datagrams outstanding, over `count` echoes.
double Rate(uint16_t port, int count) {
  Client client(port);
  for (int i = 0; i < kInFlight; ++i) client.Send();
  const auto start = std::chrono::steady_clock::now();
  int echoed = 0;
  while (echoed < count) {
    if (!client.Receive()) {
      client.Send();  // replace a lost one
      continue;
    }
    ++echoed;
    client.Send();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int i = 0; i < kInFlight && client.Receive(); ++i) {
  }
  return echoed / seconds;
}

void EchoRate(benchmark::State& state, bool external) {
  Echoes& e = TheEchoes();
  const uint16_t other = external ? e.external : e.mirrix.Port();
  if (other == 0) {
    state.SkipWithError("MIRRIX_BENCH_PORT is not set");
    return;
  }
  constexpr int kBurst = 20000;
  std::vector<double> reference, mirrix;
  for (auto _ : state) {
    // Alternating bursts: both see the same machine.
    reference.push_back(Rate(e.reference.Port(), kBurst));
    mirrix.push_back(Rate(other, kBurst));
  }
  const double r = Median(reference), m = Median(mirrix);
  state.counters["reference_per_s"] = r;
  state.counters["mirrix_per_s"] = m;
  state.counters["mirrix_share_pct"] = 100.0 * m / r;
  state.SetItemsProcessed(state.iterations() * kBurst * 2);
}

void EchoLatency(benchmark::State& state, bool external) {
  Echoes& e = TheEchoes();
  const uint16_t other = external ? e.external : e.mirrix.Port();
  if (other == 0) {
    state.SkipWithError("MIRRIX_BENCH_PORT is not set");
    return;
  }
  Client toReference(e.reference.Port());
  Client toMirrix(other);
  std::vector<double> reference, mirrix;
  auto roundTrip = [](Client& client, std::vector<double>& samples) {
    const auto start = std::chrono::steady_clock::now();
    client.Send();
    if (!client.Receive()) return;
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  };
  for (auto _ : state) {
    // One after the other, datagram by datagram.
    roundTrip(toReference, reference);
    roundTrip(toMirrix, mirrix);
  }
  state.counters["reference_median_us"] = Median(reference);
  state.counters["reference_p99_us"] = Percentile99(reference);
  state.counters["mirrix_median_us"] = Median(mirrix);
  state.counters["mirrix_p99_us"] = Percentile99(mirrix);
  state.counters["added_median_us"] = Median(mirrix) - Median(reference);
  state.counters["added_p99_us"] = Percentile99(mirrix) - Percentile99(reference);
}

BENCHMARK_CAPTURE(EchoRate, in_process, false)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EchoLatency, in_process, false)->Iterations(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(EchoRate, external, true)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EchoLatency, external, true)->Iterations(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
