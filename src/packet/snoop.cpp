/*
 * Opens one adapter through libpcap, reads it on a TSnoopThread, and sends through a separate
 * packet socket. Open activates the pcap handle, installs the filter and opens the send socket,
 * and only then publishes Active and starts the thread. Close clears Active, stops the thread with
 * a flag plus pcap_breakloop, joins it, and closes both handles. The thread passes each frame
 * straight to DeliverCapture, or in ThreadSafe mode to a task posted on the scheduler while it
 * waits. A thread that fails posts ReapEndedThread, which Open and Close also call first.
 */
#include "packet/snoop.h"

#include <linux/if_packet.h>
#include <net/if.h>
#include <pcap/pcap.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "packet/packet_log.h"

namespace corv {

namespace {

// The kernel buffer of an open capture: large enough to hold a burst while the
// callback is busy.
constexpr int kCaptureBufferBytes = 16 * 1024 * 1024;
// Shorter frames are padded to this length before they are sent.
constexpr std::size_t kMinSendLength = 60;

std::string ActivateErrorText(pcap_t* p, int status) {
  const std::string detail = pcap_geterr(p);
  // With a plain PCAP_ERROR the library's message is enough. For other codes the status text comes
  // first and the message, if any, follows in parentheses.
  if (status == PCAP_ERROR && !detail.empty()) return detail;
  std::string text = pcap_statustostr(status);
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

// A packet socket for sending on one interface that receives nothing itself
// (protocol 0). -1 with errno set when it cannot be made.
int OpenSendSocket(const std::string& interfaceName) {
  const unsigned index = if_nametoindex(interfaceName.c_str());
  if (index == 0) return -1;
  const int fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  // Protocol 0 lets the socket send without receiving any frame, so no copies pile up unread.
  // Binding to the index makes every send leave on that interface.
  address.sll_protocol = 0;
  address.sll_ifindex = static_cast<int>(index);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    // close may change errno, so the bind error is saved and restored for the caller's message.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// One frame handed from the capture thread to the window thread (ThreadSafe mode).
struct SyncDelivery {
  // Shared by the capture thread and the posted task, and changed only under the mutex. The task
  // either delivers before the thread gives up, or it sees cancelled and skips the frame.
  std::mutex mutex;
  std::condition_variable done;
  bool delivered = false;
  bool cancelled = false;
  std::vector<uint8_t> data;
  uint32_t wireLength = 0;
  TCaptureTimeStamp timeStamp;
};

}  // namespace

struct TCustomSnoop::TLiveCapture {
  explicit TLiveCapture(pcap_t* handle) : Handle(handle) {}
  ~TLiveCapture() { pcap_close(Handle); }
  TLiveCapture(const TLiveCapture&) = delete;
  TLiveCapture& operator=(const TLiveCapture&) = delete;

  pcap_t* const Handle;
};

// ---- TCustomSnoop ----

TCustomSnoop::TCustomSnoop(const Services& services)
    : dialogs_(services.dialogs), scheduler_(services.scheduler), alive_(std::make_shared<TCustomSnoop*>(this)) {
  ListAdapters();
}

TCustomSnoop::TCustomSnoop(const Services& services, TAdapterList adapters)
    : dialogs_(services.dialogs),
      scheduler_(services.scheduler),
      names_(std::move(adapters.Names)),
      descriptions_(std::move(adapters.Descriptions)),
      alive_(std::make_shared<TCustomSnoop*>(this)) {
  // Padding descriptions to the length of names lets Select index both lists with any index that
  // is valid for names_.
  descriptions_.resize(names_.size());
  if (!adapters.Ok) lastError_ = adapters.Error;
}

TCustomSnoop::~TCustomSnoop() {
  Shutdown();
}

void TCustomSnoop::Shutdown() {
  if (thread_) {
    thread_->Terminate();
    thread_->WaitFor();
    thread_.reset();
  }
  CloseHandle();
  active_ = false;
}

void TCustomSnoop::ListAdapters() {
  TAdapterList list = ListCaptureAdapters();
  names_ = std::move(list.Names);
  descriptions_ = std::move(list.Descriptions);
  if (!list.Ok) {
    lastError_ = list.Error;
    dialogs_.Error(lastError_);
  }
}

void TCustomSnoop::Select(int index) {
  adapterIndex_ = index;
  // Select does no range check, so callers pass only indexes checked against names_ or found in
  // one of the lists.
  adapterName_ = names_[static_cast<std::size_t>(index)];
  adapterDescription_ = descriptions_[static_cast<std::size_t>(index)];
}

void TCustomSnoop::ClearSelection() {
  adapterIndex_ = -1;
  adapterName_.clear();
  adapterDescription_.clear();
}

void TCustomSnoop::SetAdapterIndex(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < names_.size()) {
    Select(index);
    return;
  }
  // A negative index or one past the list: no adapter. The description is left as it
  // was, as the selection has always done.
  adapterIndex_ = -1;
  adapterName_.clear();
}

void TCustomSnoop::SetAdapterName(const std::string& name) {
  // An unchanged name returns early, so setting the current name again keeps the selection.
  // Otherwise the first equal entry wins.
  if (name == adapterName_) return;
  const auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end()) {
    ClearSelection();
    return;
  }
  Select(static_cast<int>(found - names_.begin()));
}

void TCustomSnoop::SetAdapterDescription(const std::string& description) {
  if (description == adapterDescription_) return;
  const auto found = std::find(descriptions_.begin(), descriptions_.end(), description);
  if (found == descriptions_.end()) {
    ClearSelection();
    return;
  }
  Select(static_cast<int>(found - descriptions_.begin()));
}

bool TCustomSnoop::HasCaptureThread() const {
  return thread_ != nullptr;
}

void TCustomSnoop::Open() {
  // Collecting a thread that died clears Active first, so a failed capture can be opened again.
  ReapEndedThread();
  if (Active()) {
    lastError_ = "Snoop Error: Already open";
    return;
  }
  const TAdapterList list = ListCaptureAdapters();
  if (!list.Ok) {
    lastError_ = list.Error;
    return;
  }
  // The list is read afresh, so a name chosen from an earlier listing must still exist.
  if (adapterName_.empty() || std::find(list.Names.begin(), list.Names.end(), adapterName_) == list.Names.end()) {
    lastError_ = "Snoop Error: Invalid AdapterName";
    return;
  }
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* p = pcap_create(adapterName_.c_str(), error);
  if (p == nullptr) {
    lastError_ = error;
    return;
  }
  // Example: the default 1600 passes unchanged, while any larger value above 262144 is cut to
  // 262144.
  pcap_set_snaplen(p, static_cast<int>(std::min<uint32_t>(snapLen_, 262144)));
  pcap_set_promisc(p, (flags_ & 1u) != 0 ? 1 : 0);
  pcap_set_timeout(p, readTimeOut_);
  pcap_set_immediate_mode(p, 1);
  pcap_set_buffer_size(p, kCaptureBufferBytes);
  const int status = pcap_activate(p);
  if (status < 0) {
    lastError_ = ActivateErrorText(p, status);
    pcap_close(p);
    return;
  }
  if (!filter_.empty()) {
    bpf_program program{};
    // A compile or install failure leaves Active false with the library's text in lastError_. The
    // program is freed on both paths.
    if (pcap_compile(p, &program, filter_.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0 || pcap_setfilter(p, &program) != 0) {
      lastError_ = pcap_geterr(p);
      pcap_freecode(&program);
      pcap_close(p);
      return;
    }
    pcap_freecode(&program);
  }
  const int fd = OpenSendSocket(adapterName_);
  if (fd < 0) {
    lastError_ = "Snoop Error: cannot open the send socket of " + adapterName_ + " (" + std::strerror(errno) + ")";
    pcap_close(p);
    return;
  }
  // handle_ and the send socket are in place before active_ is released, so a thread that sees
  // Active through its acquire load also finds them.
  handle_ = std::make_unique<TLiveCapture>(p);
  sendSocket_.store(fd, std::memory_order_release);
  sourceName_ = adapterName_;
  active_.store(true, std::memory_order_release);
  if (captureEnabled_) StartThread();
}

void TCustomSnoop::StartThread() {
  thread_ = std::make_unique<TSnoopThread>(*this);
  thread_->Start();
}

void TCustomSnoop::Close() {
  ReapEndedThread();
  if (!Active()) return;
  // If capture is enabled but no thread exists, the adapter stays open and the error is shown.
  if (captureEnabled_ && !thread_) {
    lastError_ = "Snoop Error: No thread to stop";
    dialogs_.Error(lastError_);
    return;
  }
  active_.store(false, std::memory_order_release);
  // The thread is joined before CloseHandle, so pcap_close never runs while pcap_next_ex may still
  // be using the handle.
  if (thread_) {
    thread_->Terminate();
    thread_->WaitFor();
    thread_.reset();
  }
  CloseHandle();
}

void TCustomSnoop::CloseHandle() {
  // exchange gives the descriptor to exactly one closer, and later Send calls return ENOTCONN.
  const int fd = sendSocket_.exchange(-1, std::memory_order_acq_rel);
  if (fd >= 0) ::close(fd);
  handle_.reset();
}

void TCustomSnoop::ReapEndedThread() {
  if (!thread_ || !thread_->EndedByItself()) return;
  thread_->WaitFor();
  lastError_ = thread_->ErrorText();
  thread_.reset();
  active_.store(false, std::memory_order_release);
  CloseHandle();
  PacketLogMessage(PacketLogType::Prg_Error, sourceName_, lastError_);
}

int TCustomSnoop::Send(const uint8_t* bytes, std::size_t length) {
  const int fd = sendSocket_.load(std::memory_order_acquire);
  if (fd < 0) return ENOTCONN;
  uint8_t padded[kMinSendLength];
  // Example: a 42-byte frame gets 18 zero bytes and goes out as 60 bytes.
  if (length < kMinSendLength) {
    std::memcpy(padded, bytes, length);
    std::memset(padded + length, 0, kMinSendLength - length);
    bytes = padded;
    length = kMinSendLength;
  }
  ssize_t sent;
  do {
    sent = ::send(fd, bytes, length, 0);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return errno;
  return static_cast<std::size_t>(sent) == length ? 0 : EMSGSIZE;
}

bool TCustomSnoop::CaptureStatistics(uint32_t& received, uint32_t& dropped) const {
  if (handle_ == nullptr) return false;
  pcap_stat stats{};
  if (pcap_stats(handle_->Handle, &stats) != 0) return false;
  received = stats.ps_recv;
  dropped = stats.ps_drop;
  return true;
}

// ---- TSnoop ----

TSnoop::~TSnoop() {
  // Stopping here, in the derived destructor, joins the thread before onCapture_ is destroyed. The
  // base destructor's Shutdown then finds nothing left to stop.
  Shutdown();
}

void TSnoop::DeliverCapture(const TCapturedFrame& frame) {
  if (TCaptureHandler* handler = OnCapture()) handler->OnCapture(this, frame);
}

// ---- TSnoopThread ----

TSnoopThread::TSnoopThread(TCustomSnoop& snoop) : snoop_(snoop) {}

TSnoopThread::~TSnoopThread() {
  Terminate();
  WaitFor();
}

void TSnoopThread::Start() {
  thread_ = std::thread([this] { Execute(); });
}

void TSnoopThread::Terminate() {
  terminated_.store(true, std::memory_order_release);
  // The flag is set before the wake-up, so the woken pcap_next_ex returns into a loop that sees it
  // and leaves.
  if (snoop_.handle_ != nullptr) pcap_breakloop(snoop_.handle_->Handle);
}

void TSnoopThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

bool TSnoopThread::DeliverThroughWindowThread(const TCapturedFrame& frame) {
  auto delivery = std::make_shared<SyncDelivery>();
  // The frame view points into libpcap's buffer and stays valid only until the next read, so up to
  // SnapLen bytes are copied for the task.
  const std::size_t length = std::min<std::size_t>(frame.Bytes.size(), snoop_.snapLen_);
  delivery->data.assign(frame.Bytes.begin(), frame.Bytes.begin() + static_cast<std::ptrdiff_t>(length));
  delivery->wireLength = frame.WireLength;
  delivery->timeStamp = frame.TimeStamp;
  // The task holds only a weak pointer, so if it runs after the snoop is destroyed it just marks
  // the delivery done.
  std::weak_ptr<TCustomSnoop*> alive = snoop_.alive_;
  snoop_.scheduler_.Post([alive, delivery] {
    std::lock_guard lock(delivery->mutex);
    const auto snoop = alive.lock();
    if (!delivery->cancelled && snoop) {
      (*snoop)->DeliverCapture(TCapturedFrame{delivery->data, delivery->wireLength, delivery->timeStamp});
    }
    delivery->delivered = true;
    delivery->done.notify_all();
  });
  std::unique_lock lock(delivery->mutex);
  // The wait is cut into 5 ms slices so that Terminate is seen. Close joins this thread on the
  // window thread, where the posted task cannot run, so otherwise both would wait forever.
  while (!delivery->delivered) {
    if (terminated_.load(std::memory_order_acquire)) {
      // Close waits for this thread on the window thread: the frame is not delivered.
      delivery->cancelled = true;
      return false;
    }
    delivery->done.wait_for(lock, std::chrono::milliseconds(5));
  }
  return true;
}

void TSnoopThread::Execute() noexcept {
  try {
    pcap_t* handle = snoop_.handle_->Handle;
    // ThreadSafe is read once, so changing it while open takes effect only at the next Open.
    const bool threadSafe = snoop_.threadSafe_;
    while (!terminated_.load(std::memory_order_acquire)) {
      pcap_pkthdr* header = nullptr;
      const u_char* data = nullptr;
      const int result = pcap_next_ex(handle, &header, &data);
      // A frame read just as Terminate was called is not delivered.
      if (terminated_.load(std::memory_order_acquire)) break;
      if (result == 1) {
        // The library's header stays here: the callback gets our own view of the frame.
        const TCapturedFrame frame{
            std::span<const uint8_t>(data, header->caplen), header->len,
            TCaptureTimeStamp{static_cast<int64_t>(header->ts.tv_sec), static_cast<uint32_t>(header->ts.tv_usec)}};
        if (threadSafe) {
          DeliverThroughWindowThread(frame);
        } else {
          snoop_.DeliverCapture(frame);
        }
        continue;
      }
      // 0: read time-out; -2: a wake-up by pcap_breakloop (the loop condition decides).
      if (result == 0 || result == PCAP_ERROR_BREAK) continue;
      errorText_ = "Snoop Error: pcap_next_ex return -1";
      break;
    }
  } catch (...) {
    errorText_ = "Snoop Error: capture thread failed";
  }
  // A thread stopped by Terminate leaves errorText_ empty and ends without a report.
  if (errorText_.empty()) return;
  // Set after errorText_ is written, so a reader that sees the flag with acquire also sees the
  // complete text.
  endedByItself_.store(true, std::memory_order_release);
  // The end handler runs on the window thread: the handle is closed and Active cleared there.
  std::weak_ptr<TCustomSnoop*> alive = snoop_.alive_;
  try {
    snoop_.scheduler_.Post([alive] {
      // Reaps on the window thread. If the snoop is already gone, the weak pointer makes this do
      // nothing.
      if (const auto snoop = alive.lock()) (*snoop)->ReapEndedThread();
    });
  } catch (...) {
    // Without a posted end handler the next Open or Close collects the thread.
  }
}

}  // namespace corv
