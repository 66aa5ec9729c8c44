/*
 * Implements IniFile as a vector of Line records, one per physical line. Each record keeps its raw
 * text and its own line ending next to the parsed kind, name and value. Load splits the file into
 * these records with ParseLine. The Read functions search them with FindKey and FindSection, and
 * the Write functions either edit the text of an existing key line or add lines through
 * InsertLine. Content joins text and endings back together, and Save writes that with
 * WriteFileAtomic. The loaded_ and unreadable_ flags, set by Load, decide whether Save may replace
 * the file on disk.
 */
#include "common/ini_file.h"

#include "common/atomic_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/error_names.h"
#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// "No such file or directory (ENOENT)": the message for people, the name for searching.
std::string SystemErrorText(int err) {
  char buffer[256];
  // The result is used as a char pointer, as the GNU form of strerror_r returns it; the text may
  // or may not be placed in buffer.
  std::string text = strerror_r(err, buffer, sizeof buffer);
  return text + " (" + ErrorCodeName(err) + ")";
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

bool IsBlankLine(std::string_view text) {
  return Trim(text).empty();
}

// A value must stay on its one line and in a file that reads back as text.
std::string CleanValue(std::string_view value) {
  std::string out(value);
  for (char& c : out) {
    // NUL is replaced as well, because Load rejects any file that contains a NUL byte.
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return Trim(out);
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

// A line that is not recognised stays kOther with an empty name and value, so comments, blank
// lines and junk survive through text alone. Example: "  Port = 80 " gives kKey, name "Port",
// value "80"; "[Net" without "]" stays kOther.
IniFile::Line IniFile::ParseLine(std::string text, std::string eol) {
  Line line;
  line.text = std::move(text);
  line.eol = std::move(eol);
  const std::string trimmed = Trim(line.text);
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') return line;
  if (trimmed[0] == '[') {
    const std::size_t close = trimmed.find(']');
    if (close != std::string::npos) {
      line.kind = Kind::kSection;
      // The name is what lies between "[" and the first "]", and anything after "]" is ignored, so
      // "[A] x" names section "A".
      line.name = Trim(std::string_view(trimmed).substr(1, close - 1));
    }
    return line;
  }
  // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string::npos) return line;
  std::string key = Trim(std::string_view(trimmed).substr(0, eq));
  if (key.empty()) return line;
  line.kind = Kind::kKey;
  line.name = std::move(key);
  line.value = Trim(std::string_view(trimmed).substr(eq + 1));
  return line;
}

bool IniFile::Load() {
  lines_.clear();
  // Everything is reset first, so a failed Load or a missing file leaves an empty object whose new
  // lines will end in CR LF.
  new_eol_ = "\r\n";
  bom_ = false;
  modified_ = false;
  unreadable_ = false;
  error_.clear();

  auto fail = [&](const std::string& why) {
    error_ = "Cannot read " + Quoted(path_) + ": " + why;
    unreadable_ = true;
    return false;
  };

  // A FIFO at the path is refused unread, so it cannot stall the program.
  const WholeFile file = ReadWholeFileChecked(path_);
  // Nothing stored there: an empty file, which Save may create.
  if (file.Error == ENOENT || file.Error == ENOTDIR) {
    // ENOTDIR also counts as nothing stored, as when a parent in the path is a plain file.
    loaded_ = true;
    return true;
  }
  if (file.NotRegular) return fail("it is not a regular file");
  if (file.Error != 0) return fail(SystemErrorText(file.Error));
  const std::string& data = file.Content;

  // This is checked before the BOM, so such a file is marked unreadable and Save will not
  // overwrite it.
  if (data.find('\0') != std::string::npos) return fail("it contains NUL bytes, so it is not a text file");
  std::string_view view = data;
  if (view.substr(0, kBom.size()) == kBom) {
    bom_ = true;
    view.remove_prefix(kBom.size());
  }
  // The choice covers the whole file: one invalid sequence makes every line read as Latin-1, which
  // is why WriteString refuses values that are not UTF-8.
  const std::string text = IsValidUtf8(view) ? std::string(view) : Latin1ToUtf8(view);

  bool eol_seen = false;
  std::size_t start = 0;
  // Each "\n" ends one Line, and a CR just before it moves into eol. Example: "a\r\nb" gives "a"
  // with "\r\n" and then "b" with "". Empty text gives no lines, and text ending in "\n" gives no
  // extra empty line.
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines_.push_back(ParseLine(text.substr(start), ""));
      break;
    }
    std::size_t end = nl;
    const bool crlf = end > start && text[end - 1] == '\r';
    if (crlf) --end;
    std::string eol(crlf ? "\r\n" : "\n");
    // Only the first ending sets new_eol_; in a file with mixed endings, each old line keeps its
    // own.
    if (!eol_seen) {
      new_eol_ = eol;
      eol_seen = true;
    }
    lines_.push_back(ParseLine(text.substr(start, end - start), std::move(eol)));
    start = nl + 1;
  }
  loaded_ = true;
  return true;
}

long IniFile::FindSection(std::string_view section) const {
  const std::string name = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kSection && EqualsNoCase(lines_[i].name, name)) return static_cast<long>(i);
  }
  return -1;
}

// Every header switches inside, so keys in a repeated section's later block are found too, while
// key lines before the first header never match.
long IniFile::FindKey(std::string_view section, std::string_view key) const {
  const std::string section_name = Trim(section);
  const std::string key_name = Trim(key);
  bool inside = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kSection) {
      inside = EqualsNoCase(line.name, section_name);
    } else if (inside && line.kind == Kind::kKey && EqualsNoCase(line.name, key_name)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

// The block stops at the next header of any name, or at the end of the file.
std::size_t IniFile::BlockEnd(std::size_t header) const {
  std::size_t end = header + 1;
  while (end < lines_.size() && lines_[end].kind != Kind::kSection) ++end;
  return end;
}

bool IniFile::SectionExists(std::string_view section) const {
  return FindSection(section) >= 0;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) >= 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& current) const {
  const long i = FindKey(section, key);
  return i < 0 ? current : lines_[static_cast<std::size_t>(i)].value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int current) const {
  const long i = FindKey(section, key);
  if (i < 0) return current;
  std::string_view text = lines_[static_cast<std::size_t>(i)].value;
  // from_chars takes a minus sign but no plus sign; "+-5" must stay invalid.
  if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The empty check rejects an empty value. Trailing text such as "12abc" fails the end check, and
  // a number outside int range makes from_chars report result_out_of_range; each case returns
  // current.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return current;
  return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool current) const {
  // Passing current as 1 or 0 means a missing or non-integer value gives current back, while "2"
  // or "-1" read as true.
  return ReadInteger(section, key, current ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    // Headers with an empty name such as "[]" are skipped. The case-insensitive check keeps only
    // the first spelling, so "[Net]" followed by "[NET]" gives just "Net".
    if (line.kind != Kind::kSection || line.name.empty()) continue;
    bool known = false;
    for (const std::string& name : names) known = known || EqualsNoCase(name, line.name);
    if (!known) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  const std::string section_name = Trim(section);
  std::vector<std::string> names;
  bool inside = false;
  for (const Line& line : lines_) {
    if (line.kind == Kind::kSection) {
      inside = EqualsNoCase(line.name, section_name);
    } else if (inside && line.kind == Kind::kKey) {
      bool known = false;
      for (const std::string& name : names) known = known || EqualsNoCase(name, line.name);
      if (!known) names.push_back(line.name);
    }
  }
  return names;
}

bool IniFile::CheckNames(std::string_view section, std::string_view key) {
  const std::string s = Trim(section);
  const std::string k = Trim(key);
  auto breaks_line = [](std::string_view name) {
    // The explicit length 3 is needed: a string_view built from the literal alone would stop at
    // its NUL and never search for it.
    return name.find_first_of(std::string_view("\r\n\0", 3)) != name.npos;
  };
  std::string why;
  if (s.empty()) {
    why = "the section name is empty";
  } else if (s.find(']') != std::string::npos || breaks_line(s) || !IsValidUtf8(s)) {
    why = "the section name " + Quoted(s) + " cannot be stored";
  } else if (k.empty()) {
    why = "the key is empty";
  } else if (k.find('=') != std::string::npos || k[0] == ';' || k[0] == '#' || k[0] == '[' || breaks_line(k) ||
             !IsValidUtf8(k)) {
    why = "the key " + Quoted(k) + " cannot be stored";
  }
  if (why.empty()) return true;
  error_ = "Cannot write to " + Quoted(path_) + ": " + why;
  return false;
}

void IniFile::InsertLine(std::size_t at, std::string text) {
  // When appending after a last line that had no ending, that line first gets new_eol_, or the two
  // lines would run together in Content.
  if (at == lines_.size() && at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = new_eol_;
  // The new text is parsed with ParseLine, so its kind, name and value match what a later Load
  // would see.
  lines_.insert(lines_.begin() + static_cast<long>(at), ParseLine(std::move(text), new_eol_));
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!CheckNames(section, key)) return false;
  if (!IsValidUtf8(value)) {
    // Stored as is it would make the whole file read back as Latin-1 and garble every other text.
    error_ = "Cannot write to " + Quoted(path_) + ": the value of " + Quoted(Trim(key)) + " is not UTF-8 text";
    return false;
  }
  error_.clear();
  const std::string clean = CleanValue(value);
  const long found = FindKey(section, key);
  if (found >= 0) {
    Line& line = lines_[static_cast<std::size_t>(found)];
    // An unchanged value leaves both the text and modified_ untouched.
    if (line.value == clean) return true;
    // Keep the line's own spacing around "=": only the value changes.
    std::size_t start = line.text.find('=') + 1;
    while (start < line.text.size() && (line.text[start] == ' ' || line.text[start] == '\t')) ++start;
    // find cannot miss here, because ParseLine marks only lines that contain "=" as keys.
    // Everything after the blanks is replaced, so "Port = 80" written with "90" becomes "Port =
    // 90".
    line.text = line.text.substr(0, start) + clean;
    line.value = clean;
    modified_ = true;
    return true;
  }
  const std::string key_line = Trim(key) + "=" + clean;
  const long header = FindSection(section);
  if (header < 0) {
    // A blank line separates a new section from what comes before, unless the file already ends in
    // one.
    if (!lines_.empty() && !IsBlankLine(lines_.back().text)) InsertLine(lines_.size(), "");
    InsertLine(lines_.size(), "[" + Trim(section) + "]");
    InsertLine(lines_.size(), key_line);
  } else {
    const auto first = static_cast<std::size_t>(header) + 1;
    std::size_t at = BlockEnd(static_cast<std::size_t>(header));
    while (at > first && lines_[at - 1].kind == Kind::kOther && IsBlankLine(lines_[at - 1].text)) --at;
    InsertLine(at, key_line);
  }
  modified_ = true;
  return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
  // Stored as decimal text of a long long; a value beyond int range is written, but ReadInteger
  // then returns the caller's current value.
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  const std::string section_name = Trim(section);
  const std::string key_name = Trim(key);
  bool inside = false;
  for (std::size_t i = 0; i < lines_.size();) {
    const Line& line = lines_[i];
    // The header check runs before the key check. i advances only when nothing was erased, because
    // erase moves the next line into slot i.
    if (line.kind == Kind::kSection) inside = EqualsNoCase(line.name, section_name);
    if (inside && line.kind == Kind::kKey && EqualsNoCase(line.name, key_name)) {
      lines_.erase(lines_.begin() + static_cast<long>(i));
      modified_ = true;
    } else {
      ++i;
    }
  }
}

void IniFile::EraseSection(std::string_view section) {
  const std::string name = Trim(section);
  for (std::size_t i = 0; i < lines_.size();) {
    if (lines_[i].kind == Kind::kSection && EqualsNoCase(lines_[i].name, name)) {
      // BlockEnd is taken before the erase, so the header and its whole block go. i stays put, so
      // the line now at i, which is the next header if any, is checked next, including a later
      // block of the same section.
      lines_.erase(lines_.begin() + static_cast<long>(i), lines_.begin() + static_cast<long>(BlockEnd(i)));
      modified_ = true;
    } else {
      ++i;
    }
  }
}

std::string IniFile::Content() const {
  std::string out;
  if (bom_) out += kBom;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.eol;
  }
  return out;
}

bool IniFile::Save() {
  // This refusal keeps a file that Load could not read from being replaced by the empty object
  // Load left.
  if (unreadable_) {
    error_ = "Cannot save " + Quoted(path_) + ": the file there could not be read, so it is kept as it is";
    return false;
  }
  if (!loaded_) {
    // Without a Load, only a path where lstat finds nothing may be written; lstat also reports a
    // dangling symbolic link as existing.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0) {
      error_ = "Cannot save " + Quoted(path_) + ": the file there was not loaded first, so it is kept as it is";
      return false;
    }
  }
  std::string error;
  if (!WriteFileAtomic(path_, Content(), error)) {
    error_ = error;
    return false;
  }
  error_.clear();
  modified_ = false;
  // Set so that later Saves from this object need no Load first.
  loaded_ = true;
  return true;
}

}  // namespace corv
