/*
 * Builds alarm mails as MIME text and sends them over SMTP with libcurl on one worker thread.
 * SendAlarmMail runs on the window thread: it checks the form's server, addresses and port, builds
 * a TMailMessage with an optional attachment of the last results page, turns it into a Job and
 * queues it. Work takes one job at a time, sends it without holding the mutex and stores an
 * Outcome. DeliverOutcomes, posted through the scheduler or called by Flush, then logs or reports
 * each outcome on the window thread. The destructor stops the worker, and abort_ breaks off a
 * transfer in progress.
 */
#include "config/alarm_mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>

#include "common/file_routines.h"
#include "common/text.h"
#include "config/base64.h"
#include "config/form_conf.h"
#include "results/program_log.h"

namespace corv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Strips only spaces and tabs; CR and LF stay in place.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool PrintableAscii(std::string_view text) {
  // Also true for empty text, so an empty name counts as plain ASCII.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// A body that is plain ASCII in short lines goes as it is; anything else is
// quoted-printable, which survives every relay.
bool NeedsQuotedPrintable(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Lines of more than 998 characters are too long for the mail format. Tabs may stay, but any
    // other control byte or any byte of 0x7f or above, such as a UTF-8 byte, forces encoding.
    if (line.size() > 998) return true;
    for (unsigned char c : line) {
      if ((c < 0x20 && c != '\t') || c >= 0x7f) return true;
    }
  }
  return false;
}

std::string QuotedPrintableLine(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    std::string piece;
    // Bytes 33 to 126 other than '=' go as they are. A space or tab goes as it is unless it ends
    // the line, where it is written as =20 or =09 so it is not lost. Every other byte becomes '='
    // and two uppercase hex digits.
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
      piece = static_cast<char>(c);
    } else {
      piece = {'=', kHex[c >> 4], kHex[c & 15]};
    }
    // The soft break comes before a piece that would pass column 75, so with its '=' no line
    // exceeds 76 and an =XX triple is never split. For example, 80 letters give 75, then "=\r\n",
    // then 5.
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

// "Name: value" folded after the commas of an address list so that lines stay short.
std::string AddressHeader(const char* name, const std::vector<std::string>& entries) {
  // Each piece carries its comma. Before every piece after the first goes either a blank or, when
  // the line would pass 78 columns, CRLF and a blank, which continues the header. One long address
  // is never split and can still pass 78.
  std::string out = std::string(name) + ": ";
  std::size_t column = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string piece = entries[i] + (i + 1 < entries.size() ? "," : "");
    if (i > 0) {
      if (column + 1 + piece.size() > 78) {
        out += "\r\n ";
        column = 1;
      } else {
        out += ' ';
        ++column;
      }
    }
    out += piece;
    column += piece.size();
  }
  return out + "\r\n";
}

// A file name that can stand between double quotes in a header: no line breaks, quotes
// or backslashes.
std::string QuotableName(std::string_view fileName) {
  std::string name;
  // SafeHeaderValue removes line breaks first; quotes and backslashes are then left out.
  for (char c : SafeHeaderValue(fileName)) {
    if (c != '"' && c != '\\') name += c;
  }
  return name;
}

// The attachment's name in the part headers: quoted when it is plain ASCII, else in
// the RFC 2231 form (and an encoded word for readers that know only "name").
std::string FileNameParameters(std::string_view fileName) {
  const std::string name = QuotableName(fileName);
  // A printable name goes quoted. Otherwise letters, digits, '.', '-' and '_' stay, and every
  // other byte, each byte of a multi-byte character included, becomes %XX. For example "ä" gives
  // "%C3%A4" and a blank gives "%20".
  if (PrintableAscii(name)) return "; filename=\"" + name + "\"";
  std::string encoded = "UTF-8''";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      encoded += static_cast<char>(c);
    } else {
      encoded += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return "; filename*=" + encoded;
}

std::string ContentTypeName(std::string_view fileName) {
  const std::string name = QuotableName(fileName);
  // A non-ASCII name is given as encoded words inside the quotes.
  return PrintableAscii(name) ? "; name=\"" + name + "\"" : "; name=\"" + EncodeHeaderText(name) + "\"";
}

void BodyPart(std::string& out, const std::vector<std::string>& lines) {
  // The choice holds for the whole body: one line that needs encoding makes every line
  // quoted-printable.
  const bool qp = NeedsQuotedPrintable(lines);
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += qp ? "Content-Transfer-Encoding: quoted-printable\r\n" : "Content-Transfer-Encoding: 7bit\r\n";
  out += "\r\n";
  for (const std::string& line : lines) out += (qp ? QuotedPrintableLine(line) : line) + "\r\n";
}

}  // namespace

std::vector<std::string> ParseAddressList(std::string_view text) {
  std::vector<std::string> entries;
  const std::string safe = SafeHeaderValue(text);
  std::string_view rest = safe;
  while (true) {
    // Both ',' and ';' separate entries. Blank entries from doubled or trailing separators are
    // dropped, so "a@x; ,b@y" gives two entries.
    const std::size_t cut = rest.find_first_of(",;");
    const std::string_view entry = TrimBlanks(rest.substr(0, cut));
    if (!entry.empty()) entries.emplace_back(entry);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return entries;
}

std::string EnvelopeAddress(std::string_view entry) {
  // The last '<' counts, so "Name <a@x>" gives "a@x". Without a '>' after it, the whole trimmed
  // entry is used.
  const std::size_t open = entry.rfind('<');
  if (open != std::string_view::npos) {
    const std::size_t close = entry.find('>', open);
    if (close != std::string_view::npos) return std::string(TrimBlanks(entry.substr(open + 1, close - open - 1)));
  }
  return std::string(TrimBlanks(entry));
}

std::string SafeHeaderValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Only CR and LF are removed, so a value cannot begin a header line of its own.
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

std::string EncodeHeaderText(std::string_view text) {
  const std::string safe = SafeHeaderValue(text);
  if (PrintableAscii(safe)) return safe;
  // Each encoded word holds at most 45 bytes of text (60 of base64), whole characters.
  std::string out;
  // Text that is not printable ASCII is cut into encoded words. Forty-five bytes make 60 base64
  // characters, plus 12 for the markers, so each word takes 72 characters. Words are joined with
  // CRLF and a blank.
  std::size_t at = 0;
  while (at < safe.size()) {
    std::size_t end = at;
    while (end < safe.size()) {
      // A sequence length of 0 is taken as one byte, so the loop always moves on.
      const std::size_t n = std::max<std::size_t>(1, Utf8SequenceAt(safe, end));
      if (end + n - at > 45) break;
      end += n;
    }
    // This forces one byte when the first sequence alone would pass 45, so the outer loop always
    // advances.
    if (end == at) end = at + 1;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64Encode(std::string_view(safe).substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

std::string MailDateText(const LocalDateTime& when, int utcOffsetMinutes) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const LocalDateTime t = NormalizeDateTime(when);
  // The day name, day, month name, four-digit year and time are followed by a signed hhmm offset.
  // For example, -90 minutes gives "-0130". Taking the hours modulo 100 keeps them at two digits.
  const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[t.DayOfWeek % 7], t.Day,
                kMonths[(t.Month - 1) % 12], t.Year, t.Hour, t.Minute, t.Second, utcOffsetMinutes < 0 ? '-' : '+',
                offset / 60 % 100, offset % 60);
  return text;
}

std::string Base64Lines(std::string_view data) {
  const std::string all = Base64Encode(data);
  std::string out;
  out.reserve(all.size() + all.size() / 76 * 2 + 2);
  // Lines of 76 characters, each ending in CRLF, the last one included. Empty data gives an empty
  // string. The reserve allows 2 bytes per full line plus 2 more.
  for (std::size_t at = 0; at < all.size(); at += 76) out += all.substr(at, 76) + "\r\n";
  return out;
}

std::string PriorityHeader(int index) {
  static constexpr const char* kNames[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)", "5 (Lowest)"};
  // An index outside 0..4, a negative one included, falls back to "3 (Normal)".
  return kNames[index >= 0 && index <= 4 ? index : 2];
}

std::string ImportanceHeader(int index) {
  // The five priority levels map onto three importance values; out-of-range indexes give "normal".
  static constexpr const char* kNames[] = {"high", "high", "normal", "low", "low"};
  return kNames[index >= 0 && index <= 4 ? index : 2];
}

std::string BuildMailMessage(const TMailMessage& m) {
  const std::string source = SafeHeaderValue(m.Source);
  std::string out;
  // From and Reply-To both carry the source. To and Cc are left out when they have no entries, and
  // Bcc never appears in the headers, only in EnvelopeRecipients.
  out += "From: " + source + "\r\n";
  out += "Reply-To: " + source + "\r\n";
  const std::vector<std::string> to = ParseAddressList(m.Destination);
  if (!to.empty()) out += AddressHeader("To", to);
  const std::vector<std::string> cc = ParseAddressList(m.Cc);
  if (!cc.empty()) out += AddressHeader("Cc", cc);
  out += "Subject: " + EncodeHeaderText(m.Subject) + "\r\n";
  out += "Date: " + SafeHeaderValue(m.Date) + "\r\n";
  out += "Message-ID: " + SafeHeaderValue(m.MessageId) + "\r\n";
  out += "X-Priority: " + PriorityHeader(m.Priority) + "\r\n";
  out += "Importance: " + ImportanceHeader(m.Priority) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  // Without an attachment, the single text part follows the headers directly.
  if (!m.HasAttachment) {
    BodyPart(out, m.Body);
    return out;
  }
  const std::string boundary = SafeHeaderValue(m.Boundary);
  // With an attachment, a multipart/mixed message follows: the text part, then the attachment
  // declared as text/html in base64, and finally the closing boundary with its trailing "--".
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
  out += "\r\n";
  out += "This is a multi-part message in MIME format.\r\n";
  out += "--" + boundary + "\r\n";
  BodyPart(out, m.Body);
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/html" + ContentTypeName(m.Attachment.FileName) + "\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "Content-Disposition: attachment" + FileNameParameters(m.Attachment.FileName) + "\r\n";
  out += "\r\n";
  out += Base64Lines(m.Attachment.Data);
  out += "--" + boundary + "--\r\n";
  return out;
}

std::vector<std::string> EnvelopeRecipients(const TMailMessage& m) {
  std::vector<std::string> out;
  // Collects To, Cc and Bcc in that order. Duplicates are kept, and entries whose address trims to
  // nothing are dropped.
  for (const std::string* field : {&m.Destination, &m.Cc, &m.Bcc}) {
    for (const std::string& entry : ParseAddressList(*field)) {
      std::string address = EnvelopeAddress(entry);
      if (!address.empty()) out.push_back(std::move(address));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------

namespace {

// libcurl's global state is made once, before the first worker starts; it lives until
// the program ends.
void InitCurlOnce() {
  static std::once_flag once;
  // Runs before any worker thread exists, since the constructor calls it first.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int LocalUtcOffsetMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff counts seconds east of UTC, so 3600 gives 60 minutes.
  return static_cast<int>(local.tm_gmtoff / 60);
}

// A host name or address as a URL's host part; empty when the text could change the
// URL's meaning (a user part, a path, a second port).
std::string UrlHost(std::string_view typed) {
  const std::string_view host = TrimBlanks(typed);
  // Inside brackets, only hex digits, ':' and '.' are allowed. "[]" has size 2, skips this branch
  // and is refused below because '[' is not allowed there.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    for (char c : host.substr(1, host.size() - 2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return {};
    }
    return std::string(host);
  }
  int colons = 0;
  for (char c : host) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ':') {
      ++colons;
    } else if (!std::isalnum(u) && c != '.' && c != '-' && c != '_' && u < 0x80) {
      return {};
    }
  }
  if (colons == 0) return std::string(host);
  // An IPv6 address typed without its brackets.
  for (char c : host) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return {};
  }
  return "[" + std::string(host) + "]";
}

// The port field as a number 1..65535; 0 when it is none.
int PortNumber(std::string_view typed) {
  const std::string_view text = TrimBlanks(typed);
  // Refusing more than five digits keeps value at 99999 or below, so it cannot overflow. "025"
  // gives 25; "0" and "65536" give 0.
  if (text.empty() || text.size() > 5) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535 ? value : 0;
}

struct Reader {
  // A view into Job::Message, so the job must outlive the transfer; in Send it does.
  std::string_view Rest;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
  auto* reader = static_cast<Reader*>(user);
  // Copies as much as libcurl's buffer takes and moves on; once Rest is empty, returning 0 ends
  // the upload.
  const std::size_t n = std::min(size * count, reader->Rest.size());
  std::copy_n(reader->Rest.data(), n, buffer);
  reader->Rest.remove_prefix(n);
  return n;
}

int Progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes libcurl abort the transfer.
  return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

}  // namespace

TAlarmMail::TAlarmMail(const Services& services, const TFormConf& conf, TAlarmMailHost& host,
                       TMailTransportOptions options)
    : services_(services), conf_(conf), host_(host), options_(std::move(options)) {
  // The worker starts last, after every member it uses has been set up.
  InitCurlOnce();
  worker_ = std::thread([this] { Work(); });
}

TAlarmMail::~TAlarmMail() {
  {
    // stop_ is set under the lock so that the worker's wait predicate sees it. abort_ ends a
    // running transfer through Progress, and queued jobs that have not started are not sent.
    std::lock_guard lock(mutex_);
    stop_ = true;
    abort_.store(true);
  }
  wake_.notify_all();
  worker_.join();
}

void TAlarmMail::ReportMailError(const std::string& text) {
  // Every error is logged. A dialog appears only when no sequence is running.
  const std::string cut = Utf8Left(text, kMaxErrorLength);
  LogMessage(TLogEntryType::Prg_Error, "", cut);
  if (!host_.SequenceRunning()) services_.dialogs.Error(cut);
}

void TAlarmMail::SendAlarmMail(const std::string& subject, const std::vector<std::string>& body) {
  // Blanks are removed before the test, so a field holding only spaces counts as empty. The checks
  // run in order, and the first failure ends the call.
  if (RemoveChar(conf_.EditSMTPServer.Text(), ' ').empty()) {
    ReportMailError("Could not send Email. SMTP Server not specified!");
    return;
  }
  if (RemoveChar(conf_.EditEmailSource.Text(), ' ').empty()) {
    ReportMailError("Could not send Email. Source address is empty!");
    return;
  }
  if (RemoveChar(conf_.EditEmailDestination.Text(), ' ').empty()) {
    ReportMailError("Could not send Email. Destination address is empty!");
    return;
  }
  // The port is checked before the server name, so a mail with both wrong reports the port.
  const int port = PortNumber(conf_.EditSMTPPort.Text());
  if (port == 0) {
    ReportMailError("Could not send Email. The SMTP port \"" + SafeHeaderValue(conf_.EditSMTPPort.Text()) +
                    "\" is no number from 1 to 65535!");
    return;
  }
  const std::string host = UrlHost(conf_.EditSMTPServer.Text());
  if (host.empty()) {
    ReportMailError("Could not send Email. \"" + SafeHeaderValue(conf_.EditSMTPServer.Text()) +
                    "\" is no mail server name!");
    return;
  }

  TMailMessage m;
  m.Source = conf_.EditEmailSource.Text();
  m.Destination = conf_.EditEmailDestination.Text();
  m.Cc = conf_.EditEmailCC.Text();
  m.Bcc = conf_.EditEmailBCC.Text();
  m.Subject = subject;
  m.Body = body;
  m.Priority = conf_.ComboBoxMessagePriority.ItemIndex();
  // The clock's local time is combined with the system's current UTC offset.
  m.Date = MailDateText(services_.clock.Now(), LocalUtcOffsetMinutes());
  m.MessageId = NewMessageId(m.Source);
  if (conf_.CheckBoxAlarmSendEmailAttachment.Checked()) {
    // The page as it is now: the runner has just saved it. A page that is not there
    // (or cannot be read) leaves the mail without attachment.
    const std::string file = host_.LastResultsHtmlFile();
    if (!file.empty()) {
      WholeFile page = ReadWholeFileChecked(NativePath(file));
      if (page.Ok()) {
        m.HasAttachment = true;
        m.Attachment.FileName = std::filesystem::path(NativePath(file)).filename().string();
        m.Attachment.Data = std::move(page.Content);
        // A fresh random id gives 24 hex digits, since substr(1, 24) skips its '<'. "=_" cannot
        // occur in quoted-printable or base64 text.
        m.Boundary = "=_corv_" + NewMessageId("").substr(1, 24);
      }
    }
  }

  Job job;
  // The host has passed UrlHost, and an IPv6 address arrives already bracketed.
  job.Url = "smtp://" + host + ":" + std::to_string(port);
  job.MailFrom = EnvelopeAddress(SafeHeaderValue(m.Source));
  job.Recipients = EnvelopeRecipients(m);
  // Only item 1 sends credentials; every other item sends without login.
  job.Login = conf_.ComboBoxSMTPAuthType.ItemIndex() == 1;
  if (job.Login) {
    job.User = conf_.EditEmailAccount.Text();
    job.Password = conf_.EditEMailPassword.Text();
  }
  // The whole message is built here on the window thread, so the worker only needs the Job.
  job.Message = BuildMailMessage(m);

  // This line announces the attempt; the result is logged later by DeliverOutcomes.
  LogMessage(TLogEntryType::Prg_Status, "", "Sending Email to " + conf_.EditEmailDestination.Text());
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(std::move(job), conf_.EditEmailDestination.Text());
    // pending_ counts queued jobs plus the one being sent, and Flush waits for it to reach zero.
    ++pending_;
  }
  wake_.notify_all();
}

void TAlarmMail::BtnSendTestEMailClick() {
  const std::string question =
      "Send email from \"" + conf_.EditEmailSource.Text() + "\" to \"" + conf_.EditEmailDestination.Text() + "\" ?";
  if (!services_.dialogs.AskYesNo(MsgIcon::Confirmation, question)) return;
  // The memo's lines become the body once the user confirms.
  SendAlarmMail(kTestSubject, conf_.MemoEmailTestMessage.Lines());
}

bool TAlarmMail::Flush(uint32_t timeoutMs) {
  bool empty;
  {
    std::unique_lock lock(mutex_);
    // Waits up to timeoutMs. A timeout of 0 checks only once.
    empty = idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return pending_ == 0; });
  }
  // Delivers whatever outcomes there are, even after a timeout, on the calling thread.
  DeliverOutcomes();
  return empty;
}

std::size_t TAlarmMail::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::string TAlarmMail::NewMessageId(const std::string& source) const {
  static std::mutex randomMutex;
  static std::mt19937_64 random{std::random_device{}()};
  uint64_t a, b;
  {
    std::lock_guard lock(randomMutex);
    // The generator is shared by every instance, so the static mutex serializes the draws. Each id
    // carries 128 random bits as 32 hex digits.
    a = random();
    b = random();
  }
  char id[40];
  std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  // The domain of the sender's address, so that the id is unique beyond this station.
  std::string domain = "corvameter.invalid";
  const std::string address = EnvelopeAddress(SafeHeaderValue(source));
  const std::size_t at = address.rfind('@');
  // The domain is taken only when it is non-empty and made of letters, digits, '.' and '-'. "name
  // <u@d>" gives "d"; otherwise the built-in domain stays.
  if (at != std::string::npos && at + 1 < address.size()) {
    std::string d = address.substr(at + 1);
    if (std::all_of(d.begin(), d.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }))
      domain = d;
  }
  return "<" + std::string(id) + "@" + domain + ">";
}

void TAlarmMail::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    // stop_ is tested before the queue, so jobs still queued at destruction are abandoned.
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const Job job = std::move(queue_.front().first);
    const std::string destination = std::move(queue_.front().second);
    queue_.pop_front();
    // The lock is released while sending, so SendAlarmMail can queue further jobs and Pending can
    // answer meanwhile.
    lock.unlock();
    Outcome outcome = Send(job);
    outcome.Destination = destination;
    lock.lock();
    outcomes_.push_back(std::move(outcome));
    --pending_;
    idle_.notify_all();
    std::weak_ptr<int> alive = alive_;
    // One delivery is posted per job. The weak pointer keeps a task that runs after destruction
    // from touching this object.
    services_.scheduler.Post([this, alive] {
      if (alive.lock()) DeliverOutcomes();
    });
  }
}

TAlarmMail::Outcome TAlarmMail::Send(const Job& job) {
  Outcome outcome;
  // Each job gets its own handle. Every failure ends as an Outcome's text, never as an exception.
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    outcome.Error = "Could not send Email: the mail library could not start.";
    return outcome;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* recipients = nullptr;
  for (const std::string& r : job.Recipients) recipients = curl_slist_append(recipients, ("<" + r + ">").c_str());
  Reader reader{job.Message};

  curl_easy_setopt(curl, CURLOPT_URL, job.Url.c_str());
  // Only SMTP is allowed, so the URL cannot switch to another scheme.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
  // Keeps libcurl from using signals, which matters when transfers run on a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  // STARTTLS whenever the server offers it; its certificate is checked as libcurl
  // checks by default.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  if (!options_.CaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.CaFile.c_str());
  // Both time-outs come from options_ and bound how long the worker stays busy with one job.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.ConnectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.TotalTimeoutMs));
  if (job.Login) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, job.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, job.Password.c_str());
    // Forces the LOGIN mechanism for authentication.
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  // libcurl copies string options, so the temporary string may end with this statement.
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + job.MailFrom + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  // The message is uploaded through ReadMessage and reader.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
  // The destructor breaks a mail off instead of waiting for the server's time-out.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  // Progress reads abort_ through this pointer and stops the transfer once it is set.
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    outcome.Sent = true;
  } else {
    // libcurl's error buffer, when filled, is more specific than the generic code text. Trailing
    // line breaks are dropped, and SafeHeaderValue joins the rest into one line.
    std::string detail = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    // The server's answer is quoted in some texts; never let the password through.
    if (!job.Password.empty()) detail = ReplaceAll(detail, job.Password, "***");
    outcome.Error = "Could not send Email: " + SafeHeaderValue(detail);
  }
  // The recipient list must stay valid until the transfer ends, so it is freed only after perform
  // returns.
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return outcome;
}

void TAlarmMail::DeliverOutcomes() {
  std::deque<Outcome> outcomes;
  {
    std::lock_guard lock(mutex_);
    // The swap takes all waiting outcomes at once and leaves outcomes_ empty. Each outcome is
    // therefore handled once, and a dialog never holds the mutex against the worker.
    outcomes.swap(outcomes_);
  }
  for (const Outcome& o : outcomes) {
    if (o.Sent) {
      LogMessage(TLogEntryType::Prg_Status, "", "Email sent to " + o.Destination);
    } else {
      ReportMailError(o.Error);
    }
  }
}

}  // namespace corv
