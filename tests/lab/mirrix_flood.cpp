#include "mirrix_flood.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "lab_net.h"
#include "responder/echo_random.h"

namespace corv::lab {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTag[6] = {'*', 'C', 'o', 'r', 'v', '*'};
// The header of a tagged datagram of the flood: the tag, its number among the tagged
// ones and the index of the socket that sent it; the rest is a pattern of the number.
constexpr std::size_t kTaggedHeader = 6 + 4 + 2;
// Datagrams that are not of the largest size are at most an Ethernet payload long.
constexpr std::size_t kMaxSmall = 1472;
// Room left in a queue's charge beyond what a datagram was measured to cost.
constexpr uint64_t kCostMargin = 512;
constexpr int kOwnReceiveBuffer = 4 << 20;

uint8_t Pattern(uint32_t seq, std::size_t at) {
  return static_cast<uint8_t>(seq * 7u + at);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct UdpEntry {
  uint32_t Address = 0;  // as /proc prints it
  uint16_t Port = 0;
  uint64_t Queue = 0;
  uint64_t Drops = 0;
};

// The UDP sockets of the namespace of process pid, from /proc/<pid>/net/udp.
std::vector<UdpEntry> ReadUdpTable(pid_t pid) {
  std::vector<UdpEntry> entries;
  std::istringstream lines(ReadWhole("/proc/" + std::to_string(pid) + "/net/udp"));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    if (f.size() < 13) continue;
    UdpEntry e;
    const std::size_t colon = f[1].find(':');
    const std::size_t queues = f[4].find(':');
    if (colon == std::string::npos || queues == std::string::npos) continue;
    e.Address = static_cast<uint32_t>(std::stoul(f[1].substr(0, colon), nullptr, 16));
    e.Port = static_cast<uint16_t>(std::stoul(f[1].substr(colon + 1), nullptr, 16));
    e.Queue = std::stoull(f[4].substr(queues + 1), nullptr, 16);
    e.Drops = std::stoull(f[12]);
    entries.push_back(e);
  }
  return entries;
}

// Datagrams the machine's input backlog dropped, summed over the CPUs (second column).
uint64_t BacklogDropTotal() {
  std::istringstream lines(ReadWhole("/proc/net/softnet_stat"));
  uint64_t total = 0;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string processed, dropped;
    if (fields >> processed >> dropped) total += std::stoull(dropped, nullptr, 16);
  }
  return total;
}

// The receive buffer of the socket on port in namespace ns ("rb" of `ss -m`); 0 when unknown.
uint64_t ReceiveBufferShownBySs(const std::string& ns, uint16_t port) {
  std::string out;
  RunProgram({"ip", "netns", "exec", ns, "ss", "-Hlunm", "sport = :" + std::to_string(port)}, &out);
  const std::size_t at = out.find(",rb");
  if (at == std::string::npos) return 0;
  return std::strtoull(out.c_str() + at + 3, nullptr, 10);
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// A non-blocking UDP socket on 127.0.0.1 and a port of its own, with a large receive
// buffer (root may pass the system's limit); its port in port.
Fd OwnSocket(uint16_t& port) {
  Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) return fd;
  if (::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &kOwnReceiveBuffer, sizeof kOwnReceiveBuffer) != 0) {
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &kOwnReceiveBuffer, sizeof kOwnReceiveBuffer);
  }
  sockaddr_in a = Loopback(0);
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return Fd();
  socklen_t length = sizeof a;
  ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &length);
  port = ntohs(a.sin_port);
  return fd;
}

// What one datagram of length bytes holds in a socket's queue, measured on a socket of
// our own (the most of three tries); 0 when it cannot be measured.
uint64_t MeasureQueueCost(std::size_t length) {
  uint16_t probePort = 0, senderPort = 0;
  Fd probe = OwnSocket(probePort);
  Fd sender = OwnSocket(senderPort);
  if (probe.Get() < 0 || sender.Get() < 0) return 0;
  std::vector<uint8_t> data(std::max<std::size_t>(length, 1), 'x');
  std::vector<uint8_t> sink(kMaxUdpPayload + 1);
  const sockaddr_in to = Loopback(probePort);
  uint64_t most = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::sendto(sender.Get(), data.data(), length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(length)) {
      return 0;
    }
    uint32_t memInfo[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof memInfo;
    // Delivery on the loopback is done within the send; a short wait covers a deferred one.
    for (int i = 0; i < 100 && memInfo[SK_MEMINFO_RMEM_ALLOC] == 0; ++i) {
      if (::getsockopt(probe.Get(), SOL_SOCKET, SO_MEMINFO, memInfo, &size) != 0) return 0;
      if (memInfo[SK_MEMINFO_RMEM_ALLOC] == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    most = std::max<uint64_t>(most, memInfo[SK_MEMINFO_RMEM_ALLOC]);
    while (::recv(probe.Get(), sink.data(), sink.size(), MSG_DONTWAIT) >= 0) {
    }
  }
  return most;
}

std::size_t LengthOf(TFloodKind kind) {
  switch (kind) {
    case TFloodKind::Empty: return 0;
    case TFloodKind::MaxTagged:
    case TFloodKind::MaxUntagged: return kMaxUdpPayload;
    default: return kMaxSmall;
  }
}

// The tagged datagrams mirrix drops of count, with its fixed sequence of draws: the drop
// draw, then (for one not dropped) the choice of delay and the delay's length.
uint64_t DroppedOf(uint64_t count, const TMirrixSettings& s) {
  EchoRandom random;
  uint64_t dropped = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (s.DropPercentage > 0 && random.Random(100) < static_cast<uint32_t>(s.DropPercentage)) {
      ++dropped;
      continue;
    }
    if (s.MaxDelayMs > 0 && random.Random(100) < static_cast<uint32_t>(s.DelayedPercentage)) {
      random.Random(s.MaxDelayMs > s.MinDelayMs ? static_cast<uint32_t>(s.MaxDelayMs - s.MinDelayMs) : 0);
    }
  }
  return dropped;
}

class Flood {
 public:
  Flood(const TFloodOptions& options, TFloodResult& result)
      : o_(options), r_(result), random_(options.Seed), buffer_(kMaxUdpPayload + 1) {}

  void Run() {
    for (int k = 0; k < kFloodKinds; ++k) {
      const uint64_t cost = MeasureQueueCost(LengthOf(static_cast<TFloodKind>(k)));
      if (cost == 0) return Fail("cannot measure what a datagram holds in a socket's queue");
      r_.QueueCost[k] = cost + kCostMargin;
    }
    r_.MirrixReceiveBuffer = ReceiveBufferShownBySs(o_.Namespace, o_.Port);
    if (r_.MirrixReceiveBuffer == 0) return Fail("cannot read mirrix's receive buffer (ss -m)");
    if (*std::max_element(r_.QueueCost.begin(), r_.QueueCost.end()) > r_.MirrixReceiveBuffer / 2) {
      return Fail("mirrix's receive buffer takes no datagram of the largest size");
    }
    if (!OpenSockets()) return;
    const TUdpSocketState start = ReadUdpSocket(o_.MirrixPid, o_.Port);
    if (!start.Found) return Fail("mirrix's socket is not in /proc/<pid>/net/udp");
    const uint64_t backlogStart = BacklogDropTotal();
    r_.RssKiB.push_back(ResidentKiB(o_.MirrixPid));

    SendFor(o_.Milliseconds);
    r_.ExpectedDropped = DroppedOf(r_.TaggedSent, o_.Settings);
    r_.ExpectedEchoed = r_.TaggedSent - r_.ExpectedDropped;
    r_.ExpectedIgnored = r_.SentTotal - r_.ExpectedEchoed;
    Drain();

    const TUdpSocketState end = ReadUdpSocket(o_.MirrixPid, o_.Port);
    r_.MirrixQueueDrops = end.Drops - start.Drops;
    r_.EchoesLostHere = OwnDrops();
    r_.BacklogDrops = BacklogDropTotal() - backlogStart;
  }

 private:
  struct Own {
    Fd Socket;
    uint16_t Port = 0;
  };

  void Fail(const std::string& why) {
    if (r_.Error.empty()) r_.Error = why;
  }

  bool OpenSockets() {
    epoll_ = Fd(::epoll_create1(EPOLL_CLOEXEC));
    if (epoll_.Get() < 0) {
      Fail("epoll_create1: " + std::string(std::strerror(errno)));
      return false;
    }
    const sockaddr_in mirrix = Loopback(o_.Port);
    for (int i = 0; i < o_.Sockets; ++i) {
      Own own;
      own.Socket = OwnSocket(own.Port);
      if (own.Socket.Get() < 0) {
        Fail("cannot open a socket of the flood");
        return false;
      }
      // Connected: sends need no address, and only mirrix's answers come in.
      if (::connect(own.Socket.Get(), reinterpret_cast<const sockaddr*>(&mirrix), sizeof mirrix) != 0) {
        Fail("connect: " + std::string(std::strerror(errno)));
        return false;
      }
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.u32 = static_cast<uint32_t>(i);
      if (::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, own.Socket.Get(), &event) != 0) {
        Fail("epoll_ctl: " + std::string(std::strerror(errno)));
        return false;
      }
      own_.push_back(std::move(own));
    }
    return true;
  }

  uint64_t OwnDrops() const {
    uint64_t drops = 0;
    for (const UdpEntry& e : ReadUdpTable(o_.MirrixPid)) {
      for (const Own& own : own_) {
        if (e.Port == own.Port) drops += e.Drops;
      }
    }
    return drops;
  }

  TFloodKind NextKind() {
    const uint32_t u = random_() % 100;
    if (u < 40) return TFloodKind::Tagged;
    if (u < 70) return TFloodKind::Untagged;
    if (u < 90) return TFloodKind::Empty;
    if (u < 95) return TFloodKind::MaxTagged;
    return TFloodKind::MaxUntagged;
  }

  // Fills out_ with the next datagram of kind from socket index.
  std::size_t Make(TFloodKind kind, int index) {
    std::size_t length = 0;
    switch (kind) {
      case TFloodKind::Empty: return 0;
      case TFloodKind::Tagged:
      case TFloodKind::MaxTagged: {
        length = kind == TFloodKind::MaxTagged ? kMaxUdpPayload
                                               : kTaggedHeader + random_() % (kMaxSmall - kTaggedHeader + 1);
        const uint32_t seq = static_cast<uint32_t>(lengths_.size());
        const uint16_t from = static_cast<uint16_t>(index);
        std::memcpy(out_, kTag, sizeof kTag);
        std::memcpy(out_ + 6, &seq, 4);
        std::memcpy(out_ + 10, &from, 2);
        for (std::size_t at = kTaggedHeader; at < length; ++at) out_[at] = Pattern(seq, at);
        return length;
      }
      case TFloodKind::Untagged:
      case TFloodKind::MaxUntagged: {
        length = kind == TFloodKind::MaxUntagged ? kMaxUdpPayload : 1 + random_() % kMaxSmall;
        for (std::size_t at = 0; at < length; ++at) out_[at] = static_cast<uint8_t>(random_());
        // Near misses of the tag among them: a prefix of it, a letter in the wrong case,
        // the last character changed; and plain bytes.
        std::memcpy(out_, kTag, std::min(length, sizeof kTag));
        switch (random_() % 4) {
          case 0: length = std::min<std::size_t>(length, 5); break;  // cut within the tag
          case 1: out_[length >= 2 ? 1 : 0] ^= 0x20; break;          // "*corv*..."; a lone "*" turns into a line feed
          case 2: out_[std::min<std::size_t>(length, 6) - 1] = '+'; break;
          default: out_[0] = '#'; break;
        }
        return length;
      }
    }
    return length;
  }

  void SendFor(uint32_t ms) {
    std::vector<uint8_t> datagram(kMaxUdpPayload);
    out_ = datagram.data();
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(ms);
    Clock::time_point nextSample = start + std::chrono::seconds(1);
    uint64_t echoesAtSample = 0;
    // The kernel refuses a datagram when what the queue is charged with plus the
    // datagram passes the receive buffer. /proc shows the charge less what mirrix has
    // read but the kernel has not yet taken off (released in steps of up to a quarter of
    // the buffer): a quarter stays free for that.
    const uint64_t room = r_.MirrixReceiveBuffer - r_.MirrixReceiveBuffer / 4;

    int burstLeft = 0;
    int socketIndex = 0;
    TFloodKind kind = NextKind();
    std::size_t length = Make(kind, socketIndex);
    uint64_t queue = room;  // read before the first send
    bool needQueue = true;
    while (r_.Error.empty()) {
      const Clock::time_point now = Clock::now();
      if (now >= nextSample) {
        r_.RssKiB.push_back(ResidentKiB(o_.MirrixPid));
        r_.EchoesPerSecond.push_back(r_.EchoesReceived - echoesAtSample);
        echoesAtSample = r_.EchoesReceived;
        nextSample += std::chrono::seconds(1);
      }
      if (now >= end) break;
      if (needQueue) {
        const TUdpSocketState s = ReadUdpSocket(o_.MirrixPid, o_.Port);
        if (!s.Found) return Fail("mirrix's socket is gone");
        queue = s.QueueBytes;
        needQueue = false;
      }
      const uint64_t cost = r_.QueueCost[static_cast<int>(kind)];
      if (queue + cost > room) {
        // Full: take the echoes in while mirrix works its queue down.
        ReceiveEchoes(1);
        needQueue = true;
        continue;
      }
      if (burstLeft == 0) {
        // A new burst starts from another source port.
        burstLeft = 1 + static_cast<int>(random_() % static_cast<uint32_t>(o_.MaxBurst));
        const int from = static_cast<int>(random_() % static_cast<uint32_t>(o_.Sockets));
        if (from != socketIndex) {
          socketIndex = from;
          length = Make(kind, socketIndex);
        }
      }
      const ssize_t sent = ::send(own_[socketIndex].Socket.Get(), out_, length, 0);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EINTR) {
          ReceiveEchoes(1);
          continue;
        }
        return Fail("send to mirrix: " + std::string(std::strerror(errno)));
      }
      if (static_cast<std::size_t>(sent) != length) return Fail("a datagram went out cut");
      queue += cost;
      ++r_.Sent[static_cast<int>(kind)];
      ++r_.SentTotal;
      if (kind == TFloodKind::Tagged || kind == TFloodKind::MaxTagged) {
        ++r_.TaggedSent;
        lengths_.push_back(static_cast<uint32_t>(length));
        seen_.push_back(false);
      }
      --burstLeft;
      socketIndex = (socketIndex + 1) % o_.Sockets;
      kind = NextKind();
      length = Make(kind, socketIndex);
      if (burstLeft == 0) ReceiveEchoes(0);
    }
    r_.FloodSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  }

  // Until mirrix's queue is empty and every echo it owes has come in or was lost at our
  // sockets, then a quiet time longer than any delay, for an echo too many.
  void Drain() {
    const Clock::time_point start = Clock::now();
    const Clock::time_point limit = start + std::chrono::seconds(10);
    while (Clock::now() < limit) {
      ReceiveEchoes(10);
      const TUdpSocketState s = ReadUdpSocket(o_.MirrixPid, o_.Port);
      if (s.Found && s.QueueBytes == 0 && r_.EchoesReceived + OwnDrops() >= r_.ExpectedEchoed) break;
    }
    r_.DrainSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const uint32_t quietMs = static_cast<uint32_t>(std::max(o_.Settings.MaxDelayMs, 0)) + 300;
    const Clock::time_point quietEnd = Clock::now() + std::chrono::milliseconds(quietMs);
    while (Clock::now() < quietEnd) ReceiveEchoes(10);
  }

  void ReceiveEchoes(int timeoutMs) {
    epoll_event events[64];
    const int n = ::epoll_wait(epoll_.Get(), events, 64, timeoutMs);
    for (int i = 0; i < n; ++i) {
      const int index = static_cast<int>(events[i].data.u32);
      for (;;) {
        const ssize_t got = ::recv(own_[index].Socket.Get(), buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (got < 0) break;
        Check(index, static_cast<std::size_t>(got));
      }
    }
  }

  void Bad(const std::string& why) {
    ++r_.BadEchoes;
    if (r_.FirstBadEcho.empty()) r_.FirstBadEcho = why;
  }

  // An echo is one of the tagged datagrams sent, whole and unchanged, back at the port it
  // came from, and only once.
  void Check(int index, std::size_t length) {
    ++r_.EchoesReceived;
    r_.EchoBytesReceived += length;
    const uint8_t* p = buffer_.data();
    if (length < kTaggedHeader || std::memcmp(p, kTag, sizeof kTag) != 0) {
      return Bad("an echo of " + std::to_string(length) + " bytes that is none of the tagged datagrams sent");
    }
    uint32_t seq = 0;
    uint16_t from = 0;
    std::memcpy(&seq, p + 6, 4);
    std::memcpy(&from, p + 10, 2);
    if (seq >= lengths_.size()) return Bad("an echo of tagged datagram " + std::to_string(seq) + ", never sent");
    if (from != index) {
      return Bad("the echo of tagged datagram " + std::to_string(seq) + " came to socket " + std::to_string(index) +
                 ", sent from " + std::to_string(from));
    }
    if (length != lengths_[seq]) {
      return Bad("the echo of tagged datagram " + std::to_string(seq) + " has " + std::to_string(length) +
                 " bytes, sent with " + std::to_string(lengths_[seq]));
    }
    for (std::size_t at = kTaggedHeader; at < length; ++at) {
      if (p[at] != Pattern(seq, at)) {
        return Bad("the echo of tagged datagram " + std::to_string(seq) + " differs at byte " + std::to_string(at));
      }
    }
    if (seen_[seq]) return Bad("tagged datagram " + std::to_string(seq) + " echoed twice");
    seen_[seq] = true;
  }

  const TFloodOptions& o_;
  TFloodResult& r_;
  std::mt19937 random_;
  Fd epoll_;
  std::vector<Own> own_;
  std::vector<uint8_t> buffer_;    // one echo
  uint8_t* out_ = nullptr;         // the next datagram
  std::vector<uint32_t> lengths_;  // of each tagged datagram sent, by its number
  std::vector<bool> seen_;         // its echo came
};

}  // namespace

const char* FloodKindName(TFloodKind kind) {
  switch (kind) {
    case TFloodKind::Tagged: return "tagged";
    case TFloodKind::Untagged: return "untagged";
    case TFloodKind::Empty: return "empty";
    case TFloodKind::MaxTagged: return "tagged, 65507 bytes";
    case TFloodKind::MaxUntagged: return "untagged, 65507 bytes";
  }
  return "?";
}

TUdpSocketState ReadUdpSocket(pid_t pid, uint16_t port) {
  TUdpSocketState state;
  for (const UdpEntry& e : ReadUdpTable(pid)) {
    if (e.Port != port) continue;
    state.Found = true;
    state.QueueBytes = e.Queue;
    state.Drops = e.Drops;
  }
  return state;
}

long ResidentKiB(pid_t pid) {
  std::istringstream lines(ReadWhole("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

bool ReadMirrixStopLine(const std::string& logPath, uint64_t& echoed, uint64_t& ignored) {
  std::istringstream lines(ReadWhole(logPath));
  bool found = false;
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t stopped = line.find(" stopped.");
    if (line.find("Echo on port ") == std::string::npos || stopped == std::string::npos) continue;
    unsigned long long e = 0, i = 0;
    if (std::sscanf(line.c_str() + stopped, " stopped.%llu Packets echoed, %llu Packets ignored.", &e, &i) == 2) {
      echoed = e;
      ignored = i;
      found = true;
    }
  }
  return found;
}

TFloodResult FloodMirrix(const TFloodOptions& options) {
  TFloodResult result;
  TNetnsScope in(options.Namespace);
  if (!in.Ok()) {
    result.Error = "cannot enter namespace " + options.Namespace;
    return result;
  }
  Flood(options, result).Run();
  return result;
}

std::string FloodFigures(const TFloodResult& r) {
  std::ostringstream s;
  s << "sent " << r.SentTotal << " datagrams in " << r.FloodSeconds << " s ("
    << r.SentTotal / std::max(r.FloodSeconds, 1e-3) << " per second):";
  for (int k = 0; k < kFloodKinds; ++k)
    s << ' ' << FloodKindName(static_cast<TFloodKind>(k)) << ' ' << r.Sent[k] << ';';
  s << "\nexpected of mirrix: echoed " << r.ExpectedEchoed << ", dropped " << r.ExpectedDropped << ", ignored "
    << r.ExpectedIgnored << " (dropped included)\n";
  s << "echoes received " << r.EchoesReceived << " (" << r.EchoBytesReceived << " bytes), lost at the flood's sockets "
    << r.EchoesLostHere << ", bad " << r.BadEchoes << (r.FirstBadEcho.empty() ? "" : " (first: " + r.FirstBadEcho + ")")
    << "; drained in " << r.DrainSeconds << " s\n";
  s << "kernel drops at mirrix's socket " << r.MirrixQueueDrops << ", input backlog drops on the machine "
    << r.BacklogDrops << "; mirrix's receive buffer " << r.MirrixReceiveBuffer << " bytes, a datagram holds";
  for (int k = 0; k < kFloodKinds; ++k) s << ' ' << r.QueueCost[k];
  s << "\nechoes per second:";
  for (uint64_t n : r.EchoesPerSecond) s << ' ' << n;
  s << "\nmirrix's resident size, KiB, once a second:";
  for (long kib : r.RssKiB) s << ' ' << kib;
  if (!r.Error.empty()) s << "\nerror: " << r.Error;
  return s.str();
}

}  // namespace corv::lab
