/*
 * TFormWebServer is the web server window's model. It starts the THttpServer on the chosen port to
 * serve the download folder and receives the server's callbacks through the nested Events class.
 * Each request is logged to the display memo and, when the box is checked, to a log file, with
 * request text passed through LogSafeText first. Stations that fetch the executable under its
 * exact name go into a list kept sorted by IPv4 address, and these can be handed to the host as
 * UDP destinations. Form posts are buffered per connection id in posts_ until their announced
 * length arrives; the names are then appended to a file and answered with a confirmation page.
 * posts_ entries are dropped on disconnect and on stop, and closeHandled_ lets FormClose run once
 * per showing.
 */
#include "webserver/form_web_server.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/error_names.h"
#include "common/text.h"
#include "frames/eth_addr.h"
#include "results/html_pages.h"
#include "webserver/document_paths.h"

namespace corv {

namespace {

// The caption is also restored when the window is first shown.
constexpr const char* kDesignCaption = "Webserver Mirrix:";
// The download folder; one spelling for the checks, the boxes and the server.
constexpr const char* kDownloadFolder = "MIRRIX/";

std::string TwoDigits(int n) {
  char text[16];
  // %02d pads to two digits, so 7 becomes "07"; 16 bytes hold any int.
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// "HH:NN:SS YYYY/MM/DD", the log file's own stamp.
std::string LogFileStamp(const LocalDateTime& t) {
  // A month of 3 and a day of 7 end the stamp in "/03/07".
  return t.TimeText() + " " + std::to_string(t.Year) + "/" + TwoDigits(t.Month) + "/" + TwoDigits(t.Day);
}

// "YYYYMMDD HHNNSS", the stamp of a recorded form.
std::string FormStamp(const LocalDateTime& t) {
  // Nine hours, five minutes and no seconds give the time part "090500".
  return std::to_string(t.Year) + TwoDigits(t.Month) + TwoDigits(t.Day) + " " + TwoDigits(t.Hour) +
         TwoDigits(t.Minute) + TwoDigits(t.Second);
}

// Gives -1 for any character that is not a hexadecimal digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A form body's text: percent escapes decoded once, '+' a blank; a '%' not followed by two
// hex digits stays as it is (request paths, which refuse it, go through the server's own
// PercentDecodeOnce).
std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // i + 2 < size ensures both digits exist before they are read; "%20" becomes a blank, while
      // a "%4" at the end keeps its '%', and the '4' is copied on the next pass.
      const int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
      const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
      out += c;
    } else if (c == '+') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The value of the field name in a URL-encoded form body ("FirstName=Ann&LastName=Lee");
// names are compared without regard to case, the first occurrence counts, a field that
// is missing is empty.
std::string FormField(std::string_view body, std::string_view name) {
  // start <= size visits even an empty last pair, and a pair without '=' is all key with an empty
  // value. "A=1&&B" is read as the pairs "A=1", "" and "B". Keys are decoded before they are
  // compared.
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    const std::string key = FormDecode(pair.substr(0, eq));
    if (EqualsNoCase(key, name)) {
      return eq == std::string_view::npos ? std::string() : FormDecode(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return {};
}

std::string WithoutLineBreaks(std::string text) {
  // With CR and LF removed, a field cannot split the single line that each record takes in the
  // form file.
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// The code point of the valid UTF-8 sequence of n bytes at text[at].
uint32_t CodePointAt(std::string_view text, std::size_t at, std::size_t n) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (n == 1) return byte(0);
  // The lead byte keeps 5, 4 or 3 bits for sequences of 2, 3 or 4 bytes, and each following byte
  // adds 6; C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  uint32_t cp = byte(0) & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < n; ++i) cp = cp << 6 | (byte(i) & 0x3Fu);
  return cp;
}

bool EscapedInLog(uint32_t cp) {
  // Escaped are C0 and C1 controls, DEL, the line and paragraph separators, and the bidirectional
  // embedding, override and isolate controls. The backslash is escaped too, so a "\x" in the log
  // always comes from escaping.
  return cp < 0x20 || cp == 0x7F || cp == '\\' || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void AppendHexEscapes(std::string& out, std::string_view bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Every byte becomes "\x" and two uppercase hex digits; a line feed becomes "\x0A".
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
}

}  // namespace

std::string LogSafeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A length of 0 counts as no valid sequence at i. That one byte is escaped, and the scan goes
    // on at the next byte.
    const std::size_t n = Utf8SequenceAt(text, i);
    if (n == 0) {
      AppendHexEscapes(out, text.substr(i, 1));
      ++i;
      continue;
    }
    // A valid sequence whose code point must be escaped is escaped byte by byte, so "a\nb" is
    // logged as "a\x0Ab".
    if (EscapedInLog(CodePointAt(text, i, n))) {
      AppendHexEscapes(out, text.substr(i, n));
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

// The server's events, handed on to the window's handlers.
class TFormWebServer::Events final : public THttpServerEvents {
 public:
  // Holds only a reference to the window; the window's destructor unregisters it from the server.
  explicit Events(TFormWebServer& form) : form_(form) {}
  void ServerStarted() override { form_.HttpServer1ServerStarted(); }
  void ServerStopped() override { form_.HttpServer1ServerStopped(); }
  void ClientConnect(const THttpConnectionInfo& connection, int clientCount) override {
    form_.HttpServer1ClientConnect(connection, clientCount);
  }
  void ClientDisconnect(const THttpConnectionInfo& connection, int clientCount) override {
    form_.HttpServer1ClientDisconnect(connection, clientCount);
  }
  void HeadDocument(const THttpRequest& request) override { form_.HttpServer1HeadDocument(request); }
  void GetDocument(const THttpRequest& request) override { form_.HttpServer1GetDocument(request); }
  void PostDocument(const THttpRequest& request, bool accepted) override {
    form_.HttpServer1PostDocument(request, accepted);
  }
  void PostedData(const THttpConnectionInfo& connection, const std::string& bytes) override {
    form_.HttpServer1PostedData(connection, bytes);
  }

 private:
  TFormWebServer& form_;
};

TFormWebServer::TFormWebServer(const Services& services, TWebServerHost& host, THttpServer& server,
                               std::string programDir, std::string logFilePath)
    : Form("FormWebServer", kDesignCaption),
      StartButton(*this, "StartButton", "&Start"),
      StopButton(*this, "StopButton", "St&op"),
      SpinEditPort(*this, "SpinEditPort", 80, 1, 65535),
      CheckBoxWriteLogFile(*this, "CheckBoxWriteLogFile", "Write to log file"),
      BtnClearLog(*this, "BtnClearLog", "&Clear"),
      LblInfo(*this, "LblInfo"),
      BtnInfo(*this, "BtnInfo", "Info"),
      BtnAddClients(*this, "BtnAddClients", "Add Clients"),
      BtnClose(*this, "BtnClose", "Close"),
      DisplayMemo(*this, "DisplayMemo"),
      ListBoxClientsAccessedMirrixExe(*this, "ListBoxClientsAccessedMirrixExe"),
      services_(services),
      host_(host),
      server_(server),
      programDir_(std::move(programDir)),
      downloadDir_(programDir_ + kDownloadFolder),
      logFilePath_(std::move(logFilePath)),
      events_(std::make_unique<Events>(*this)) {
  SpinEditPort.SetStorage("Webserver for MIRRIX.EXE", "Port");
  BtnInfo.SetHint("Show Info");
  // Stop and Add Clients start disabled, since there is neither a running server nor a station
  // yet.
  StopButton.SetEnabled(false);
  BtnAddClients.SetEnabled(false);
  StartButton.OnClick = [this] { StartButtonClick(); };
  StopButton.OnClick = [this] { StopButtonClick(); };
  CheckBoxWriteLogFile.OnClick = [this] { CheckBoxWriteLogFileClick(); };
  BtnClearLog.OnClick = [this] { BtnClearLogClick(); };
  BtnInfo.OnClick = [this] { BtnInfoClick(); };
  BtnAddClients.OnClick = [this] { BtnAddClientsClick(); };
  BtnClose.OnClick = [this] { BtnCloseClick(); };
  // Events are registered last, after every handler is wired.
  server_.SetEvents(events_.get());
}

TFormWebServer::~TFormWebServer() {
  // The server may outlive the window: nothing it still reports may reach it.
  server_.SetEvents(nullptr);
}

// --- starting and stopping ---

bool TFormWebServer::CheckDownloadFile(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Errors go to ec rather than being thrown. A missing folder simply ends the case-insensitive
  // scan with found still false.
  bool found = fs::is_regular_file(downloadDir_ + name, ec);
  // The shipped names are matched without regard to case ("Mirrix.Exe" or "mirrix.exe").
  if (!found) {
    for (fs::directory_iterator it(downloadDir_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (EqualsNoCase(it->path().filename().string(), name) && it->is_regular_file(typeError)) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    services_.dialogs.Error("Missing file: \"" + programDir_ + kDownloadFolder + name + "\" !" + "\n" +
                            "Please reinstall application.");
  }
  return found;
}

bool TFormWebServer::StartWebServer() {
  // A server that is already listening is left alone, and the files are not checked again.
  if (server_.Listening()) return true;
  for (const char* name : {kExecutableName, kIndexName, kPictureName}) {
    if (!CheckDownloadFile(name)) return false;
  }
  THttpServerConfig config;
  config.ListenAddress = "0.0.0.0";
  config.Port = static_cast<uint16_t>(SpinEditPort.Value());
  config.DocumentDir = downloadDir_;
  config.DefaultDocument = kIndexName;
  // Only the form path accepts posts.
  config.PostPaths = {kFormPath};
  // The port text is taken before the start attempt because the warning quotes it, while the spin
  // box may change below.
  const std::string port = RemoveChar(SpinEditPort.ValueText(), ' ');
  std::string error;
  if (server_.Start(config, error)) return true;
  if (!error.empty()) WebLog("*** " + LogSafeText(error) + " ***");
  services_.dialogs.Message(MsgIcon::Warning, "Cannot start Webserver on port " + port + "\n" +
                                                  " Please check the new selected port and start the server again.");
  // After a failed start the box moves on by one, so 80 becomes 81 and a second press tries the
  // next port.
  SpinEditPort.SetValue(SpinEditPort.Value() + 1);
  return false;
}

void TFormWebServer::StartButtonClick() {
  StartWebServer();
}

void TFormWebServer::StopButtonClick() {
  server_.Stop();
}

void TFormWebServer::HttpServer1ServerStarted() {
  SpinEditPort.SetEnabled(false);
  StartButton.SetEnabled(false);
  StopButton.SetEnabled(true);
  WebLog("Server is waiting for connections");
}

void TFormWebServer::HttpServer1ServerStopped() {
  SpinEditPort.SetEnabled(true);
  StartButton.SetEnabled(true);
  StopButton.SetEnabled(false);
  // Forms half posted when the server stopped are gone with their connections.
  posts_.clear();
  WebLog("Server stopped");
}

// --- connections and requests ---

void TFormWebServer::HttpServer1ClientConnect(const THttpConnectionInfo&, int clientCount) {
  SetCaption("Webserver: (" + std::to_string(clientCount) + " Clients)");
}

void TFormWebServer::HttpServer1ClientDisconnect(const THttpConnectionInfo& connection, int clientCount) {
  // A disconnect discards any form still being posted on that connection.
  posts_.erase(connection.Id);
  // The caption shows one less than the count reported with the disconnect.
  SetCaption("Webserver: (" + std::to_string(clientCount - 1) + " Clients)");
}

void TFormWebServer::HttpServer1HeadDocument(const THttpRequest& request) {
  // HEAD, GET and POST share one running request number.
  ++requestCount_;
  WebLog(std::to_string(requestCount_) + ": HEAD " + LogSafeText(request.Path));
}

void TFormWebServer::HttpServer1GetDocument(const THttpRequest& request) {
  ++requestCount_;
  WebLog("[" + services_.clock.Now().TimeText() + " " + LogSafeText(request.Connection.PeerAddress) + "] " +
         std::to_string(requestCount_) + ": GET " + LogSafeText(request.Path));
  // The executable's own name as written; the server serves other spellings too, but
  // only a download under this name marks the station. A query does not change the file
  // served, and the path is decoded once as the server decodes it.
  std::string path;
  // A path that fails to decode never registers a station.
  if (PercentDecodeOnce(RequestPathWithoutQuery(request.Path), path) && path == kExecutablePath) {
    RegisterClient(request.Connection.PeerAddress);
  }
}

void TFormWebServer::RegisterClient(const std::string& peer) {
  TIpAddress address{};
  // Only a station with an IPv4 address can become a UDP echo destination.
  if (!TextToIp(peer, address)) return;
  const std::string text = IpToText(address);
  std::vector<std::string> clients = ListBoxClientsAccessedMirrixExe.Lines();
  const auto before = [](const std::string& a, const std::string& b) {
    TIpAddress x{}, y{};
    TextToIp(a, x);
    TextToIp(b, y);
    return IpToNumber(x) < IpToNumber(y);
  };
  const auto at = std::lower_bound(clients.begin(), clients.end(), text, before);
  if (at != clients.end() && *at == text) return;
  clients.insert(at, text);
  // Marked new before the list tells its listeners, which may hand the stations on.
  newClients_ = true;
  BtnAddClients.SetEnabled(true);
  ListBoxClientsAccessedMirrixExe.SetLines(std::move(clients));
}

void TFormWebServer::HttpServer1PostDocument(const THttpRequest& request, bool accepted) {
  ++requestCount_;
  WebLog(std::to_string(requestCount_) + ": POST " + LogSafeText(request.Path));
  // A new POST on a connection replaces whatever that connection had buffered before.
  posts_.erase(request.Connection.Id);
  // The server answers a refused path "not found" and a body over its limit "too
  // large" by itself; nothing is kept for those.
  if (!accepted || request.ContentLength > THttpServerConfig{}.MaxPostBytes) return;
  PostBuffer& post = posts_[request.Connection.Id];
  post.Peer = request.Connection.PeerAddress;
  post.Announced = request.ContentLength;
  post.Data.reserve(static_cast<std::size_t>(request.ContentLength) + 1);
  // An empty form is complete at once: no data will follow.
  if (request.ContentLength == 0) RecordFormPost(request.Connection.Id);
}

void TFormWebServer::HttpServer1PostedData(const THttpConnectionInfo& connection, const std::string& bytes) {
  const auto it = posts_.find(connection.Id);
  if (it == posts_.end()) return;
  PostBuffer& post = it->second;
  // Never more than was announced.
  const std::size_t room = static_cast<std::size_t>(post.Announced) - post.Data.size();
  post.Data.append(bytes, 0, std::min(room, bytes.size()));
  // Each chunk logs the whole buffer collected so far.
  WebLog("Data: '" + LogSafeText(post.Data) + "'");
  if (post.Data.size() >= post.Announced) RecordFormPost(connection.Id);
}

void TFormWebServer::RecordFormPost(uint64_t connectionId) {
  const auto it = posts_.find(connectionId);
  if (it == posts_.end()) return;
  // The buffer is moved out and erased before any work, so a second call for the same id finds
  // nothing.
  const PostBuffer post = std::move(it->second);
  posts_.erase(it);

  const std::string firstName = WithoutLineBreaks(FormField(post.Data, "FirstName"));
  const std::string lastName = WithoutLineBreaks(FormField(post.Data, "LastName"));
  const std::string path = programDir_ + kFormFileName;
  TextFile file;
  // error keeps the first failure, from opening, writing or closing; a failure is only logged.
  int error = file.OpenForAppend(path);
  if (error == 0 &&
      !file.WriteLine(FormStamp(services_.clock.Now()) + " " + firstName + "." + lastName + "@" + post.Peer)) {
    error = file.Error();
  }
  if (error == 0 && !file.Close()) error = file.Error();
  if (error != 0) {
    WebLog("*** Unable to write " + std::string(kFormFileName) + ": " + ErrorCodeName(error) + " " +
           std::strerror(error) + " ***");
  }
  const std::string page =
      "<HTML><HEAD><TITLE>ICS WebServer Demo</TITLE></HEAD>\r\n<BODY><H2>Your data has been recorded:</H2>\r\n<P>" +
      HtmlText(firstName) + "." + HtmlText(lastName) + "@" + HtmlText(post.Peer) + "</P>" + "</BODY>" + "</HTML>";
  // The page is sent even when the file could not be written, and HtmlText escapes every field it
  // shows.
  server_.Answer(connectionId, 200, "text/html", page);
}

// --- the request log ---

void TFormWebServer::AddDisplayLine(const std::string& line) {
  const std::vector<std::string>& lines = DisplayMemo.Lines();
  // With K lines kept, a memo of K + 1 lines is cut to its last K before the new line goes in.
  if (lines.size() > static_cast<std::size_t>(kDisplayKeep)) {
    DisplayMemo.SetLines(std::vector<std::string>(lines.end() - kDisplayKeep, lines.end()));
  }
  DisplayMemo.Add(line);
  // OnWebLog is optional and receives each line after the memo does.
  if (OnWebLog) OnWebLog(line);
}

void TFormWebServer::WriteLogFileLine(const std::string& line) {
  if (logFile_.IsOpen() && !logFile_.WriteLine(line)) {
    const int error = logFile_.Error();
    // Write failures go to the display only, not through WebLog, so a failing file never tries to
    // log into itself.
    AddDisplayLine("*** Exception" + ErrorCodeName(error) + ": " + std::strerror(error) + " writing to log file ***");
  }
}

void TFormWebServer::WebLog(const std::string& text) {
  AddDisplayLine(text);
  WriteLogFileLine(text);
}

bool TFormWebServer::OpenWebLogFile() {
  if (logFile_.IsOpen()) return true;
  if (logFile_.OpenForAppend(logFilePath_) != 0) {
    // The file is not open at this point, so this notice reaches the display alone.
    WebLog("*** Unable to open log file ***");
    return false;
  }
  // Open and close stamps go to the file only, not to the display.
  WriteLogFileLine("[" + LogFileStamp(services_.clock.Now()) + " Log file opened.]");
  return true;
}

void TFormWebServer::CloseWebLogFile() {
  if (!logFile_.IsOpen()) return;
  WriteLogFileLine("[" + LogFileStamp(services_.clock.Now()) + " Log file Closed.]");
  logFile_.Close();
}

void TFormWebServer::CheckBoxWriteLogFileClick() {
  if (CheckBoxWriteLogFile.Checked()) {
    OpenWebLogFile();
  } else {
    CloseWebLogFile();
  }
  // Setting the box to what it is runs nothing; a failed open clears it (and the click
  // that follows finds nothing to close).
  CheckBoxWriteLogFile.SetChecked(LogFileOpen());
}

void TFormWebServer::BtnClearLogClick() {
  DisplayMemo.Clear();
}

// --- the window ---

void TFormWebServer::OnShow() {
  // Each showing starts with no pending stations and rearms FormClose. Only the first showing
  // clears the memo and starts the server.
  newClients_ = false;
  closeHandled_ = false;
  if (!shownBefore_) {
    shownBefore_ = true;
    if (CheckBoxWriteLogFile.Checked()) CheckBoxWriteLogFile.SetChecked(OpenWebLogFile());
    SetCaption(kDesignCaption);
    DisplayMemo.Clear();
    StartWebServer();
  } else if (CheckBoxWriteLogFile.Checked() && !LogFileOpen()) {
    // Closing the window closed the file; the box still asks for it.
    CheckBoxWriteLogFile.SetChecked(OpenWebLogFile());
  }
  LblInfo.SetCaption("Computername: " + host_.ComputerName() + "\n" + "IP: " + host_.LocalAddressList());
  // Stations from earlier showings keep Add Clients usable.
  BtnAddClients.SetEnabled(!ListBoxClientsAccessedMirrixExe.Lines().empty());
}

void TFormWebServer::OnHide() {
  // Hiding runs FormClose, and closeHandled_ keeps it to once per showing.
  FormClose();
}

void TFormWebServer::FormClose() {
  if (closeHandled_) return;
  closeHandled_ = true;
  CloseWebLogFile();
  // The question is asked only when stations were added during this showing and not yet handed on.
  if (newClients_ &&
      services_.dialogs.AskYesNo(MsgIcon::Confirmation, "Add new clients to list of udp echo agents ?")) {
    AddClientsToDestinations();
  }
}

void TFormWebServer::BtnAddClientsClick() {
  AddClientsToDestinations();
}

void TFormWebServer::AddClientsToDestinations() {
  std::vector<std::string> addresses;
  for (const std::string& entry : ListBoxClientsAccessedMirrixExe.Lines()) {
    TIpAddress address{};
    // Only the first 20 characters of an entry are parsed, and entries that do not parse are
    // skipped.
    if (TextToIp(Utf8Left(entry, 20), address)) addresses.push_back(IpToText(address));
  }
  // newClients_ is cleared even when nothing could be handed on.
  if (!addresses.empty()) host_.AddSenderIpDestinations(addresses);
  newClients_ = false;
}

void TFormWebServer::ShowLogControls(bool show) {
  // The checkbox, the clear button and the memo are shown or hidden together.
  CheckBoxWriteLogFile.SetVisible(show);
  BtnClearLog.SetVisible(show);
  DisplayMemo.SetVisible(show);
}

// --- information ---

std::vector<std::string> TFormWebServer::InfoLines() const {
  std::vector<std::string> lines = {
      "Computername: " + host_.ComputerName(),
      "User: " + host_.UserName(),
      "Workgroup or Domain: " + host_.DomainOrWorkgroup(),
      "",
      "Network interfaces:",
  };
  const TIPInfo adapters = host_.Adapters();
  // Each adapter adds a block of lines ending in an empty line; the DHCP server is listed only
  // when DHCP is enabled.
  for (const TAdapter& a : adapters.Adapters()) {
    lines.push_back("  Name: " + a.Description);
    lines.push_back("  HWAddress: " + a.AddressText);
    std::string addresses = "  IP Address(es): ";
    for (const TInfoIPAddress& ip : a.IpAddressList) addresses += "  " + ip.Text();
    lines.push_back(addresses);
    std::string gateways = "  Gateway(s): ";
    for (const TInfoIPAddress& g : a.GatewayList) gateways += "   " + g.Text();
    lines.push_back(gateways);
    if (a.DhcpEnabled) lines.push_back("  DHCP Server: " + a.DhcpServer.Text());
    lines.push_back("");
  }
  lines.push_back("Socket library: " + host_.SocketLibraryText());
  return lines;
}

void TFormWebServer::BtnInfoClick() {
  // Without a ShowInfoModal handler the button does nothing.
  if (ShowInfoModal) ShowInfoModal(InfoLines());
}

}  // namespace corv
