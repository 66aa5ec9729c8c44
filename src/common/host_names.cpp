/*
 * Works out the station's computer name, its effective user's name and its domain or workgroup
 * from local system calls and file contents. The parsing steps take the file contents as strings.
 * DomainOrWorkgroup only gathers the sources and hands them to ChooseDomainOrWorkgroup, which
 * tries them in a fixed order and falls back to "WORKGROUP".
 */
#include "common/host_names.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace {

// The blank-separated words of one line, up to a comment sign.
std::vector<std::string_view> Words(std::string_view line, std::string_view comment_signs) {
  // Cutting at the first comment sign before splitting means "domain a.org ;note" gives two words.
  const std::size_t comment = line.find_first_of(comment_signs);
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  return SplitWords(line);
}

// "example.org" of "vm.example.org"; empty without a ".".
std::string AfterFirstDot(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  // Trailing dots are dropped, so "vm.example.org." gives "example.org", and "vm." gives an empty
  // string.
  std::string_view domain = name.substr(dot + 1);
  while (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  return std::string(domain);
}

}  // namespace

std::string ComputerName() {
  char name[256] = {};
  // The buffer is zero-filled and one byte longer than the size passed, so the name stays
  // terminated even if gethostname cuts it short.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  std::string_view full(name);
  // Without a ".", find gives npos and substr(0, npos) keeps the whole name.
  return std::string(full.substr(0, full.find('.')));
}

std::string UserName() {
  const uid_t uid = ::geteuid();
  // sysconf may return -1 when there is no fixed limit; 1024 bytes is then the first try.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int rc;
  // ERANGE means the buffer was too small, so it doubles; once it reaches 1 MiB the loop stops and
  // the fallbacks below are used.
  while ((rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (rc == 0 && found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0') return found->pw_name;
  const char* user = std::getenv("USER");
  if (user != nullptr && user[0] != '\0') return user;
  return std::to_string(uid);
}

std::string ResolvConfDomain(std::string_view content) {
  std::string domain;
  // Every matching line overwrites domain, so the last "domain" or "search" line wins; for "search
  // a.org b.org", words[1] is "a.org".
  ForEachLine(content, [&](std::string_view line) {
    const auto words = Words(line, ";#");
    if (words.size() < 2 || (words[0] != "domain" && words[0] != "search")) return;
    std::string_view value = words[1];
    while (!value.empty() && value.back() == '.') value.remove_suffix(1);
    domain = std::string(value);
  });
  return domain;
}

std::string CanonicalNameFromHosts(std::string_view hostsContent, std::string_view hostName) {
  std::string canonical;
  if (hostName.empty()) return canonical;
  ForEachLine(hostsContent, [&](std::string_view line) {
    // Once a match is found, later lines are skipped, so the first matching entry is kept.
    if (!canonical.empty()) return;
    const auto words = Words(line, "#");
    // words[0] is the address and names start at index 1, so a match on the canonical name itself
    // also counts.
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (EqualsNoCase(words[i], hostName)) {
        canonical = std::string(words[1]);
        return;
      }
    }
  });
  return canonical;
}

std::string ChooseDomainOrWorkgroup(const DomainSources& sources) {
  const std::string nis = Trim(sources.NisDomain);
  // The literal "(none)" counts as no NIS domain.
  if (!nis.empty() && nis != "(none)") return nis;
  std::string domain = AfterFirstDot(sources.HostName);
  if (domain.empty()) domain = AfterFirstDot(CanonicalNameFromHosts(sources.HostsFile, sources.HostName));
  if (domain.empty()) domain = ResolvConfDomain(sources.ResolvConf);
  return domain.empty() ? "WORKGROUP" : domain;
}

std::string DomainOrWorkgroup() {
  DomainSources sources;
  char name[256] = {};
  if (::getdomainname(name, sizeof name - 1) == 0) sources.NisDomain = name;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) sources.HostName = host;
  sources.HostsFile = ReadWholeFile("/etc/hosts");
  sources.ResolvConf = ReadWholeFile("/etc/resolv.conf");
  return ChooseDomainOrWorkgroup(sources);
}

}  // namespace corv
