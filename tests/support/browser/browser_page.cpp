/*
 * Opens one local HTML page in headless Chromium inside a network namespace holding only loopback,
 * then judges what the browser made of it. RunProcess runs every child (the unshare probe,
 * Chromium, ImageMagick's identify) with pipes, a deadline and a process group of its own. The
 * constructor first asks the cached BrowserUnavailableReason, then writes a throw-away profile
 * with page scripts off, runs Chromium once for both a DOM dump and a screenshot, and records the
 * first failure in error_. ParseHtml, a small tag scanner, turns the dumped DOM into elements,
 * text and lists of pictures, links and event attributes. The check methods fail with error_ when
 * Opened() is false, and otherwise judge that parsed DOM or the screenshot.
 */
#include "support/browser/browser_page.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

namespace corv::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A page that takes longer than this has hung (a normal one takes a few seconds).
constexpr std::chrono::seconds kBrowserTimeout{20};
// The deadline for one run of ImageMagick's identify on one picture.
constexpr std::chrono::seconds kIdentifyTimeout{10};
// The browser window's size, and so the screenshot's; ScreenshotNotBlank scales its pixel
// threshold from the screenshot's area.
constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 2000;

// started stays false when the pipes or the fork fail; out and err hold whatever was read before
// the loop stopped.
struct ProcessResult {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // -1: killed by a signal
  std::string out;
  std::string err;
};

// Runs argv with no stdin in a process group of its own, collecting stdout and stderr,
// and kills the whole group at the deadline. Chromium leaves helper processes (zygote,
// renderers) that may outlive the browser for a moment and hold the pipes open: once the
// first process has ended, whatever is left of its group is ended too.
ProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::seconds timeout,
                         const std::vector<std::string>& env = {}) {
  ProcessResult result;
  int outPipe[2];
  int errPipe[2];
  // O_CLOEXEC keeps these pipe ends out of the executed program; the dup2 copies on descriptors 1
  // and 2 do not carry the flag, so only they survive exec.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  // The argument array is built before the fork so the child only has to exec; its pointers stay
  // valid because argv outlives this call.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // setsid makes the child the leader of a new process group whose id equals pid, which is the
    // group that kill(-pid) below ends.
    setsid();
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // putenv keeps the pointer rather than copying the text; the strings live in the child's copy
    // of env until exec replaces the image.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    // execvp searches PATH, so plain names such as "unshare" and "identify" are found.
    execvp(args[0], args.data());
    const std::string message = "cannot start " + argv[0] + "\n";
    (void)!write(2, message.data(), message.size());
    _exit(127);
  }
  // The parent must drop its write ends, or reads would never see end of file and the loop would
  // only stop at the deadline.
  close(outPipe[1]);
  close(errPipe[1]);
  // A failed fork leaves started false after closing the read ends.
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }
  result.started = true;
  const auto deadline = Clock::now() + timeout;
  bool outOpen = true;
  bool errOpen = true;
  bool exited = false;
  int status = 0;
  Clock::time_point exitedAt;
  // Reads until both pipes reach end of file, the deadline passes, or half a second has gone by
  // since the first process exited.
  while (outOpen || errOpen) {
    // WNOHANG reaps without blocking; once reaped the pid is not waited for again below.
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      exitedAt = Clock::now();
    }
    // Helpers still holding the pipes open would keep the loop going; after the grace period
    // reading stops and output written later is lost.
    if (exited && Clock::now() - exitedAt > std::chrono::milliseconds(500)) break;
    if (Clock::now() > deadline) {
      result.timedOut = true;
      break;
    }
    const short outEvents = outOpen ? POLLIN : 0;
    const short errEvents = errOpen ? POLLIN : 0;
    pollfd fds[2] = {{outPipe[0], outEvents, 0}, {errPipe[0], errEvents, 0}};
    // A 50 ms wait bounds how long the exit and deadline checks are put off when no output comes;
    // an interrupted poll does not end the loop.
    if (poll(fds, 2, 50) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are read too, so a closed pipe yields 0 and is marked closed.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  // Kills the whole group even after a normal exit, so no helper outlives the call.
  kill(-pid, SIGKILL);
  // If the loop ended before the child was reaped, this blocks until the killed child is reaped.
  if (!exited) waitpid(pid, &status, 0);
  close(outPipe[0]);
  close(errPipe[0]);
  // exitCode is set only for a normal exit without timeout; a timeout or death by signal leaves
  // -1.
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// Chromium's own program, not Debian's launcher script: the script adds flags of its
// own (extensions, remote extensions, GPU rasterisation) that a test does not want.
std::string ChromiumProgram() {
  // Returns the first candidate that is executable, or an empty string, which
  // BrowserUnavailableReason reports as Chromium not installed.
  for (const char* candidate : {"/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

// The network namespace Chromium runs in: as root a new one; otherwise a new user
// namespace with one inside (where the kernel allows it). Either holds only loopback.
std::vector<std::string> NamespacePrefix() {
  // Root can make a network namespace directly; anyone else first gets a user namespace where they
  // are mapped to root.
  if (geteuid() == 0) return {"unshare", "--net", "--"};
  return {"unshare", "--map-root-user", "--net", "--"};
}

// Chromium's messages without the lines about the absent session bus, which every run
// prints and which say nothing about the page.
std::string ChromiumMessages(const std::string& err) {
  // Drops every line mentioning dbus and keeps the rest in order.
  std::istringstream in(err);
  std::string line;
  std::string kept;
  while (std::getline(in, line)) {
    if (line.find("dbus") != std::string::npos) continue;
    kept += line + "\n";
  }
  // Only the last 4000 characters are kept, behind "...", since a failure usually shows at the
  // end.
  if (kept.size() > 4000) kept = "..." + kept.substr(kept.size() - 4000);
  return kept.empty() ? "(no messages)" : kept;
}

// Lowercases byte by byte through unsigned char, so bytes above 127 are passed safely and the
// length never changes.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The whitespace characters HTML separates tokens with.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Encodes a code point as UTF-8; 0 and values above 0x10FFFF become U+FFFD. Example: 0xA0 gives
// 0xC0|(0xA0>>6) = 0xC2, then 0x80|(0xA0&0x3F) = 0xA0.
void AppendUtf8(std::string& out, unsigned long code) {
  if (code == 0 || code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Character references: the named ones a serialiser writes, and numeric ones. Anything
// else stays as written. Line ends become "\n", as the browser's parser makes them.
std::string DecodeText(const std::string& text) {
  // Names are looked up after Lower, so "&AMP;" decodes like "&amp;".
  static const std::unordered_map<std::string, unsigned long> named = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                                                       {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A lone CR and a CR LF pair both become one "\n".
    if (c == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '&') {
      out += c;
      continue;
    }
    const std::size_t semi = text.find(';', i);
    // The ';' must come within 10 characters of the '&' ("&amp;" has it 4 on); otherwise the '&'
    // stays literal and scanning goes on after it.
    if (semi == std::string::npos || semi - i > 10) {
      out += c;
      continue;
    }
    const std::string name = text.substr(i + 1, semi - i - 1);
    // Numeric references: "&#60;" reads "60" in decimal and "&#x3C;" reads "3C" in hex, both
    // giving '<'; strtoul must consume every digit, or the '&' stays literal.
    if (!name.empty() && name[0] == '#') {
      char* end = nullptr;
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string digits = name.substr(hex ? 2 : 1);
      const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      if (digits.empty() || *end != '\0') {
        out += c;
        continue;
      }
      AppendUtf8(out, code);
    } else if (const auto found = named.find(Lower(name)); found != named.end()) {
      AppendUtf8(out, found->second);
    } else {
      out += c;
      continue;
    }
    // Skips past the ';' so the reference's characters are not copied as well.
    i = semi;
  }
  return out;
}

// Void elements take no end tag, so ParseHtml never puts them on its stack of open elements.
bool IsVoid(const std::string& tag) {
  static const std::set<std::string> voids = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                              "input", "link", "meta", "param", "source", "track", "wbr"};
  return voids.count(tag) > 0;
}

// Where a reference of the page leads: a file path, or why it leads to no file of ours.
struct Target {
  bool isFile = false;
  bool skip = false;  // not a file and fine as it is (an anchor, a web link)
  std::string path;
  std::string problem;
};

// Trims the reference, flags empty, absolute, file: and other-scheme references, and skips
// fragments and http, https or mailto only for links. A relative reference is resolved against the
// page's absolute file URL, so "img/a.png" beside "/tmp/x/p.html" leads to "/tmp/x/img/a.png", and
// "../" climbs as in a browser.
Target ResolveReference(const std::string& pagePath, std::string ref, bool isLink) {
  Target target;
  // Browsers read a backslash in a relative reference as a slash.
  std::replace(ref.begin(), ref.end(), '\\', '/');
  std::size_t start = 0;
  while (start < ref.size() && IsSpace(ref[start])) ++start;
  ref = ref.substr(start);
  while (!ref.empty() && IsSpace(ref.back())) ref.pop_back();
  if (ref.empty()) {
    target.problem = "is empty";
    return target;
  }
  if (isLink && ref[0] == '#') {
    target.skip = true;
    return target;
  }
  // A leading slash also catches "//host" references.
  if (ref[0] == '/') {
    target.problem = "is an absolute path (it breaks when the folder is copied)";
    return target;
  }
  const QUrl url(QString::fromStdString(ref));
  if (!url.isValid()) {
    target.problem = "is no valid URL";
    return target;
  }
  const std::string scheme = Lower(url.scheme().toStdString());
  if (scheme == "file") {
    target.problem = "is an absolute file: URL (it breaks when the folder is copied)";
    return target;
  }
  if (!scheme.empty()) {
    if (isLink && (scheme == "http" || scheme == "https" || scheme == "mailto")) {
      target.skip = true;
    } else {
      target.problem = "is no file beside the page (scheme " + scheme + ":)";
    }
    return target;
  }
  // isFile is set only here, for a reference with no scheme.
  const QUrl resolved = QUrl::fromLocalFile(QString::fromStdString(fs::absolute(pagePath).string())).resolved(url);
  target.isFile = true;
  target.path = resolved.toLocalFile().toStdString();
  return target;
}

}  // namespace

// Runs the check once per process under call_once and caches the answer; an empty string means the
// browser can be used. The probe runs "true" under the same namespace prefix Chromium gets, and a
// failed start or non-zero exit yields a reason holding unshare's messages.
std::string BrowserUnavailableReason() {
  static std::once_flag once;
  static std::string reason;
  std::call_once(once, [] {
    if (ChromiumProgram().empty()) {
      reason = "Chromium is not installed (Debian package chromium)";
      return;
    }
    std::vector<std::string> probe = NamespacePrefix();
    probe.push_back("true");
    const ProcessResult result = RunProcess(probe, std::chrono::seconds(10));
    if (!result.started || result.exitCode != 0) {
      reason = "cannot make a network namespace for the browser (" +
               std::string(geteuid() == 0 ? "unshare --net" : "unshare --map-root-user --net") +
               "): " + (result.err.empty() ? "no message" : result.err);
    }
  });
  return reason;
}

// A forgiving scanner rather than a full HTML parser. It keeps a stack of indices of open
// elements; text goes to every open element, so an element's Text includes its descendants'. An
// end tag closes the innermost open element of its name and all inside it; an end tag with no
// match is ignored.
HtmlDom ParseHtml(const std::string& html) {
  HtmlDom dom;
  std::vector<std::size_t> open;  // indices into dom.Elements
  std::string allText;
  const auto addText = [&](const std::string& raw) {
    if (raw.empty()) return;
    const std::string text = DecodeText(raw);
    for (std::size_t index : open) dom.Elements[index].Text += text;
    // Text inside head, title, style or script is kept out of allText, which stands in for
    // BodyText when there is no body element.
    bool hidden = false;
    for (std::size_t index : open) {
      const std::string& tag = dom.Elements[index].Tag;
      hidden = hidden || tag == "head" || tag == "title" || tag == "style" || tag == "script";
    }
    if (!hidden) allText += text;
  };
  const std::size_t n = html.size();
  std::size_t i = 0;
  while (i < n) {
    if (html[i] != '<') {
      const std::size_t next = html.find('<', i);
      const std::size_t end = next == std::string::npos ? n : next;
      addText(html.substr(i, end - i));
      i = end;
      continue;
    }
    if (html.compare(i, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? n : end + 3;
      continue;
    }
    // Doctypes, CDATA and processing instructions are skipped up to the next '>'.
    if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      const std::size_t end = html.find('>', i);
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    const bool closing = i + 1 < n && html[i + 1] == '/';
    const std::size_t nameStart = i + (closing ? 2 : 1);
    // A '<' not followed by a letter is text, as in "a < b".
    if (nameStart >= n || !std::isalpha(static_cast<unsigned char>(html[nameStart]))) {
      addText("<");
      ++i;
      continue;
    }
    std::size_t p = nameStart;
    while (p < n && !IsSpace(html[p]) && html[p] != '/' && html[p] != '>') ++p;
    const std::string tag = Lower(html.substr(nameStart, p - nameStart));
    if (closing) {
      const std::size_t end = html.find('>', p);
      i = end == std::string::npos ? n : end + 1;
      // Example: with html, body and p open, "</body>" leaves only html open.
      for (std::size_t k = open.size(); k-- > 0;) {
        if (dom.Elements[open[k]].Tag == tag) {
          open.resize(k);
          break;
        }
      }
      continue;
    }
    HtmlElement element;
    element.Tag = tag;
    // Reads attributes up to the tag's '>'; a '/' or whitespace between them is skipped.
    while (p < n && html[p] != '>') {
      if (IsSpace(html[p]) || html[p] == '/') {
        ++p;
        continue;
      }
      const std::size_t attrStart = p;
      while (p < n && !IsSpace(html[p]) && html[p] != '=' && html[p] != '>' && (html[p] != '/' || p == attrStart)) ++p;
      const std::string name = Lower(html.substr(attrStart, p - attrStart));
      while (p < n && IsSpace(html[p])) ++p;
      std::string value;
      if (p < n && html[p] == '=') {
        ++p;
        while (p < n && IsSpace(html[p])) ++p;
        if (p < n && (html[p] == '"' || html[p] == '\'')) {
          const char quote = html[p];
          const std::size_t end = html.find(quote, p + 1);
          // An unclosed quote takes the rest of the input as the value.
          value = html.substr(p + 1, (end == std::string::npos ? n : end) - p - 1);
          p = end == std::string::npos ? n : end + 1;
        } else {
          const std::size_t valueStart = p;
          while (p < n && !IsSpace(html[p]) && html[p] != '>') ++p;
          value = html.substr(valueStart, p - valueStart);
        }
      }
      element.Attributes.emplace(name, DecodeText(value));  // the first of a name counts
    }
    // The scan continues after the tag's '>', or ends at the input's end.
    i = p < n ? p + 1 : n;
    for (const auto& [name, value] : element.Attributes) {
      // Any attribute starting with "on" and at least one more character is recorded as "tag
      // name", for example "img onerror".
      if (name.size() > 2 && name.compare(0, 2, "on") == 0) dom.EventAttributes.push_back(tag + " " + name);
    }
    if (tag == "script") dom.HasScript = true;
    if (tag == "img") {
      if (const auto src = element.Attributes.find("src"); src != element.Attributes.end())
        dom.ImageSources.push_back(src->second);
    }
    if (tag == "a") {
      if (const auto href = element.Attributes.find("href"); href != element.Attributes.end())
        dom.LinkTargets.push_back(href->second);
    }
    dom.Elements.push_back(std::move(element));
    // A void element is recorded but not opened, so later text never lands in it.
    if (IsVoid(tag)) continue;
    open.push_back(dom.Elements.size() - 1);
    // Raw text: everything up to the element's end tag is its text, never markup.
    if (tag == "script" || tag == "style" || tag == "title" || tag == "textarea") {
      // Lower keeps byte offsets, so the position found in the lowercased copy also indexes html.
      const std::string lower = Lower(html.substr(i));
      const std::size_t end = lower.find("</" + tag);
      const std::string raw = html.substr(i, end == std::string::npos ? std::string::npos : end);
      if (tag == "script" || tag == "style") {
        dom.Elements[open.back()].Text += raw;  // code, not text a reader sees
      } else {
        // Title text stays out of allText because the title is still on the open stack here;
        // textarea text counts as visible.
        addText(raw);
      }
      // The raw-text element is closed here and its end tag consumed below.
      open.pop_back();
      if (end == std::string::npos) {
        i = n;
      } else {
        const std::size_t close = html.find('>', i + end);
        i = close == std::string::npos ? n : close + 1;
      }
    }
  }
  // BodyText is the text of the first body element, else all visible text.
  dom.BodyText = allText;
  for (const HtmlElement& element : dom.Elements) {
    if (element.Tag == "body") {
      dom.BodyText = element.Text;
      break;
    }
  }
  return dom;
}

::testing::AssertionResult ImagesResolve(const std::string& pagePath, const HtmlDom& dom) {
  std::string problems;
  // Each picture must resolve to a regular file beside the page that identify reads within its
  // deadline.
  for (const std::string& src : dom.ImageSources) {
    const Target target = ResolveReference(pagePath, src, false);
    if (!target.isFile) {
      problems += "picture \"" + src + "\" " + target.problem + "\n";
      continue;
    }
    if (!fs::is_regular_file(target.path)) {
      problems += "picture \"" + src + "\" is missing: no file " + target.path + "\n";
      continue;
    }
    const ProcessResult identified = RunProcess({"identify", target.path}, kIdentifyTimeout);
    if (!identified.started || identified.exitCode != 0) {
      // On timeout the message says identify did not finish instead of showing its partial
      // messages.
      problems += "picture \"" + src + "\" is no picture ImageMagick reads (" + target.path +
                  "): " + (identified.timedOut ? "identify did not finish" : identified.err) + "\n";
    }
  }
  if (!problems.empty()) return ::testing::AssertionFailure() << pagePath << ":\n" << problems;
  return ::testing::AssertionSuccess() << dom.ImageSources.size() << " pictures found";
}

::testing::AssertionResult LinksResolve(const std::string& pagePath, const HtmlDom& dom) {
  std::string problems;
  // Skipped references are neither problems nor counted as linked files.
  int files = 0;
  for (const std::string& href : dom.LinkTargets) {
    const Target target = ResolveReference(pagePath, href, true);
    if (target.skip) continue;
    if (!target.isFile) {
      problems += "link \"" + href + "\" " + target.problem + "\n";
    } else if (!fs::is_regular_file(target.path)) {
      problems += "link \"" + href + "\" is broken: no file " + target.path + "\n";
    } else {
      ++files;
    }
  }
  if (!problems.empty()) return ::testing::AssertionFailure() << pagePath << ":\n" << problems;
  return ::testing::AssertionSuccess() << files << " linked files found";
}

::testing::AssertionResult ScreenshotNotBlank(const std::string& pngPath) {
  QImage shot(QString::fromStdString(pngPath));
  if (shot.isNull()) return ::testing::AssertionFailure() << "the screenshot " << pngPath << " does not load";
  // RGB32 makes each pixel one QRgb so colours can be counted directly.
  shot = shot.convertToFormat(QImage::Format_RGB32);
  std::unordered_map<QRgb, long> counts;
  for (int y = 0; y < shot.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width(); ++x) ++counts[line[x]];
  }
  // The most frequent colour is taken as the background.
  const auto background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  const long total = static_cast<long>(shot.width()) * shot.height();
  const long differing = total - background->second;
  // One short line of text at the browser's default size colours several hundred
  // pixels; an empty page none.
  const long needed = std::max(100L, total / 20000);
  // The page must differ from the background in at least needed pixels and show at least 3
  // colours; for a 1280 by 2000 screenshot total is 2,560,000, so needed is max(100, 128) = 128.
  if (differing < needed || counts.size() < 3) {
    return ::testing::AssertionFailure() << "the page looks blank: " << differing << " of " << total
                                         << " pixels differ from the background "
                                         << QColor(background->first).name().toStdString() << " (at least " << needed
                                         << " wanted), " << counts.size() << " colours (" << pngPath << ")";
  }
  return ::testing::AssertionSuccess() << differing << " pixels differ from the background, " << counts.size()
                                       << " colours";
}

::testing::AssertionResult ShowsAsText(const HtmlDom& dom, const std::string& hostile) {
  std::string problems;
  // The browser's parser turns line ends into "\n"; compare it so.
  std::string wanted;
  // Normalises line ends as DecodeText does for the page, so "a\r\nb" is sought as "a\nb".
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    if (hostile[i] == '\r') {
      wanted += '\n';
      if (i + 1 < hostile.size() && hostile[i + 1] == '\n') ++i;
    } else {
      wanted += hostile[i];
    }
  }
  // BodyText is already decoded, so the raw text is expected verbatim among the characters shown.
  if (dom.BodyText.find(wanted) == std::string::npos)
    problems += "the text \"" + hostile + "\" does not appear in the page's text\n";
  if (dom.HasScript) problems += "the page holds a <script> element\n";
  for (const std::string& event : dom.EventAttributes) problems += "the page has an event attribute: " + event + "\n";
  // What the text would make if it were read as markup, found in the page.
  const HtmlDom asMarkup = ParseHtml(hostile);
  for (const HtmlElement& injected : asMarkup.Elements) {
    if (injected.Attributes.empty() && injected.Text.empty()) continue;  // indistinguishable from the page's own
    for (const HtmlElement& element : dom.Elements) {
      if (element.Tag != injected.Tag) continue;
      // An element with attributes matches when the page's element carries each of them with the
      // same value.
      bool same = injected.Attributes.empty() || element.Attributes.size() >= injected.Attributes.size();
      for (const auto& [name, value] : injected.Attributes) {
        const auto found = element.Attributes.find(name);
        same = same && found != element.Attributes.end() && found->second == value;
      }
      // An element without attributes matches only by equal text.
      if (injected.Attributes.empty()) same = element.Text == injected.Text;
      // Only the first matching page element is reported for each element the text would make.
      if (same) {
        problems += "the text made a <" + injected.Tag + "> element";
        for (const auto& [name, value] : element.Attributes) problems += " " + name + "=\"" + value + "\"";
        problems += "\n";
        break;
      }
    }
  }
  if (!problems.empty()) return ::testing::AssertionFailure() << problems;
  return ::testing::AssertionSuccess() << "\"" << hostile << "\" shows as text";
}

BrowserPage::BrowserPage(std::string pagePath) : pagePath_(fs::absolute(std::move(pagePath)).string()) {
  const auto started = Clock::now();
  // Returning here leaves workDir_ empty, so the destructor removes nothing.
  const std::string unavailable = BrowserUnavailableReason();
  if (!unavailable.empty()) {
    error_ = "no isolated browser: " + unavailable;
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "corv-browser-XXXXXX").string();
  // mkdtemp replaces the X characters in place, giving a new folder only this object uses.
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a folder for the browser in " + fs::temp_directory_path().string();
    return;
  }
  workDir_ = pattern;
  const std::string profile = workDir_ + "/profile";
  // The Default folder must exist before the Preferences file is written into it.
  fs::create_directories(profile + "/Default");
  {
    // Page scripts off through the profile's content settings: the switch that turns
    // scripts off for the whole renderer also stops the browser from reading the
    // document back.
    std::ofstream prefs(profile + "/Default/Preferences");
    prefs << R"({"profile":{"default_content_setting_values":{"javascript":2}}})";
  }
  screenshotPath_ = workDir_ + "/screenshot.png";
  // The namespace prefix comes first, so unshare starts Chromium as its command.
  std::vector<std::string> argv = NamespacePrefix();
  // The page is passed as a fully encoded file URL, so spaces and other reserved characters in its
  // path survive.
  const std::vector<std::string> chromium = {
      ChromiumProgram(),
      "--headless",
      // Inside the namespace the browser runs as (mapped) root, where its sandbox will
      // not start; the namespace and the throw-away profile are the fence instead.
      "--no-sandbox",
      "--user-data-dir=" + profile,
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-gpu",
      "--disable-extensions",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-default-apps",
      "--disable-breakpad",
      "--disable-crash-reporter",
      "--disable-dev-shm-usage",
      "--metrics-recording-only",
      "--no-pings",
      "--mute-audio",
      "--hide-scrollbars",
      "--window-size=" + std::to_string(kShotWidth) + "," + std::to_string(kShotHeight),
      "--screenshot=" + screenshotPath_,
      "--dump-dom",
      QUrl::fromLocalFile(QString::fromStdString(pagePath_)).toString(QUrl::FullyEncoded).toStdString(),
  };
  argv.insert(argv.end(), chromium.begin(), chromium.end());
  // Its own home, so that nothing lands in the user's and no setting of theirs applies.
  const std::vector<std::string> env = {"HOME=" + workDir_, "XDG_CONFIG_HOME=" + workDir_ + "/config",
                                        "XDG_CACHE_HOME=" + workDir_ + "/cache"};
  // One run both dumps the DOM to stdout and writes the screenshot, within kBrowserTimeout.
  const ProcessResult run = RunProcess(argv, kBrowserTimeout, env);
  // The first construction also counts the namespace probe in seconds_.
  seconds_ = std::chrono::duration<double>(Clock::now() - started).count();
  // The checks run in order and only the first failure is kept in error_.
  if (!run.started) {
    error_ = "cannot start Chromium";
  } else if (run.timedOut) {
    error_ = "Chromium did not finish " + pagePath_ + " within " + std::to_string(kBrowserTimeout.count()) +
             " s; its messages:\n" + ChromiumMessages(run.err);
  } else if (run.exitCode != 0) {
    error_ = "Chromium failed on " + pagePath_ + " (exit " + std::to_string(run.exitCode) + "); its messages:\n" +
             ChromiumMessages(run.err);
  } else if (Lower(run.out).find("<html") == std::string::npos) {
    error_ = "Chromium gave no document for " + pagePath_ + "; its messages:\n" + ChromiumMessages(run.err);
  } else if (!fs::is_regular_file(screenshotPath_)) {
    error_ = "Chromium wrote no screenshot of " + pagePath_ + "; its messages:\n" + ChromiumMessages(run.err);
  }
  // The output is parsed even after a failure; the check methods still fail first with error_.
  domHtml_ = run.out;
  dom_ = ParseHtml(domHtml_);
}

// remove_all with an error_code so the destructor never throws.
BrowserPage::~BrowserPage() {
  if (workDir_.empty()) return;
  std::error_code ec;
  fs::remove_all(workDir_, ec);
}

::testing::AssertionResult BrowserPage::ImagesResolve() const {
  // When Opened() is false, every check fails with error_ instead of judging an empty DOM.
  if (!Opened()) return ::testing::AssertionFailure() << error_;
  return testing::ImagesResolve(pagePath_, dom_);
}

::testing::AssertionResult BrowserPage::LinksResolve() const {
  if (!Opened()) return ::testing::AssertionFailure() << error_;
  return testing::LinksResolve(pagePath_, dom_);
}

::testing::AssertionResult BrowserPage::NotBlank() const {
  if (!Opened()) return ::testing::AssertionFailure() << error_;
  return ScreenshotNotBlank(screenshotPath_);
}

::testing::AssertionResult BrowserPage::ShowsAsText(const std::string& hostile) const {
  if (!Opened()) return ::testing::AssertionFailure() << error_;
  return testing::ShowsAsText(dom_, hostile);
}

}  // namespace corv::testing
