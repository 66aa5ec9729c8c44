#pragma once
// The alarm mail: the message the sequence runner and the test mail button send, and
// the sending itself over SMTP (libcurl).
//
// The message builder (BuildMailMessage and the address helpers) is pure and may be
// called from any thread. TAlarmMail's public methods are for the window thread only;
// it hands every mail to one worker thread of its own, which talks to the server one
// mail at a time, and posts the outcome back to the window thread, so that a slow or
// missing mail server never holds up a window or a running test sequence.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/date_time.h"
#include "common/services.h"

namespace corv {

class TFormConf;

// ---------------------------------------------------------------------------------------
// The message.

// The entries of an address field: split at "," and ";", blanks around each entry
// removed, empty entries dropped. An entry may be "Name <a@b>". Any CR or LF is removed.
std::vector<std::string> ParseAddressList(std::string_view text);
// The address the envelope uses for an entry: the text inside "<>" when there is one,
// else the entry without the blanks around it.
std::string EnvelopeAddress(std::string_view entry);
// A header value made safe: every CR and LF removed, so that no text can start a header.
std::string SafeHeaderValue(std::string_view text);
// The subject as a header value: as it is when it is printable ASCII, else RFC 2047
// encoded words (UTF-8, base64), never splitting a character.
std::string EncodeHeaderText(std::string_view text);
// "Tue, 15 Dec 2026 10:00:00 +0100": the RFC 5322 date of a local time that lies
// utcOffsetMinutes east of UTC.
std::string MailDateText(const LocalDateTime& when, int utcOffsetMinutes);
// Base64 of data, in lines of 76 characters, each ended with CR LF.
std::string Base64Lines(std::string_view data);

// "1 (Highest)" .. "5 (Lowest)" and "high" / "normal" / "low" for the priority combo's
// index 0..4 (an index out of range is taken as Normal).
std::string PriorityHeader(int index);
std::string ImportanceHeader(int index);

struct TMailAttachment {
  std::string FileName;  // the name the receiver sees (no folder)
  std::string Data;      // the file's bytes
};

struct TMailMessage {
  std::string Source;       // From and Reply-To, as typed
  std::string Destination;  // To: an address list as typed
  std::string Cc;           // an address list as typed
  std::string Bcc;          // an address list as typed: recipients only, never a header
  std::string Subject;
  std::vector<std::string> Body;
  int Priority = 2;       // ComboBoxMessagePriority's index
  std::string Date;       // MailDateText
  std::string MessageId;  // "<...@...>"
  std::string Boundary;   // the multipart boundary when there is an attachment
  bool HasAttachment = false;
  TMailAttachment Attachment;  // sent as text/html, base64
};

// The whole message as it goes on the wire: headers and body, lines ended with CR LF.
std::string BuildMailMessage(const TMailMessage& message);
// The envelope recipients: To, CC and BCC, each entry's EnvelopeAddress.
std::vector<std::string> EnvelopeRecipients(const TMailMessage& message);

// ---------------------------------------------------------------------------------------
// The sending.

// What the mail asks of the program around it.
class TAlarmMailHost {
 public:
  virtual ~TAlarmMailHost() = default;
  // While a test sequence runs, mail errors go to the program log only (no dialog).
  virtual bool SequenceRunning() const = 0;
  // The last results page (".htm"); empty when there is none.
  virtual std::string LastResultsHtmlFile() const = 0;
};

// How the worker talks to the server; the defaults are the program's.
struct TMailTransportOptions {
  uint32_t ConnectTimeoutMs = 20000;
  uint32_t TotalTimeoutMs = 120000;  // the whole mail, connection included
  // A file of CA certificates that the server's certificate is checked against
  // instead of the system's ones (empty: the system's).
  std::string CaFile;
};

class TAlarmMail {
 public:
  // conf gives the settings of the Alarms page; services' scheduler takes the outcome
  // of each mail back to the window thread, its dialogs ask and show errors. conf,
  // host and services must outlive the mail.
  TAlarmMail(const Services& services, const TFormConf& conf, TAlarmMailHost& host, TMailTransportOptions options = {});
  // Stops the worker: a mail being sent is broken off, queued mails are dropped
  // (Flush first where they must leave).
  ~TAlarmMail();
  TAlarmMail(const TAlarmMail&) = delete;
  TAlarmMail& operator=(const TAlarmMail&) = delete;

  // Checks the settings, builds the mail and queues it; returns at once. Problems
  // found here, and later the server's answer, go through ReportMailError.
  void SendAlarmMail(const std::string& subject, const std::vector<std::string>& body);
  // The test mail button: asks, then sends the lines of MemoEmailTestMessage.
  void BtnSendTestEMailClick();
  // An error entry in the program log and, unless a test sequence runs, an error box;
  // the text is cut to 250 characters.
  void ReportMailError(const std::string& text);

  // Waits until every queued mail has been sent or has failed, at most timeoutMs, and
  // reports their outcomes; true when the queue is empty. For the end of an unattended
  // run, whose last mail must leave before the program ends.
  bool Flush(uint32_t timeoutMs);
  // Mails queued or being sent.
  std::size_t Pending() const;

  static constexpr const char* kTestSubject = "Corvameter VoIP Test Message";
  static constexpr std::size_t kMaxErrorLength = 250;

 private:
  struct Job {
    std::string Url;
    std::string MailFrom;
    std::vector<std::string> Recipients;
    bool Login = false;
    std::string User;
    std::string Password;
    std::string Message;
  };
  struct Outcome {
    bool Sent = false;
    std::string Destination;
    std::string Error;
  };

  void Work();
  Outcome Send(const Job& job);
  void DeliverOutcomes();
  std::string NewMessageId(const std::string& source) const;

  Services services_;
  const TFormConf& conf_;
  TAlarmMailHost& host_;
  TMailTransportOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::pair<Job, std::string>> queue_;  // the job and its destination text
  std::deque<Outcome> outcomes_;
  std::size_t pending_ = 0;
  bool stop_ = false;
  std::atomic<bool> abort_{false};  // breaks off the mail being sent
  // Lets a posted delivery know whether the mail still exists.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::thread worker_;
};

}  // namespace corv
