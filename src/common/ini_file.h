#pragma once
// A Windows-style INI file kept in memory: "[Section]" lines and "key=value" lines.
//
// What the program stores here (settings, network configuration, language texts, the
// responder's settings) was written by earlier versions and sometimes by hand, so a
// rewrite must not lose or reorder anything: every line is kept as it was read
// (comments starting with ";" or "#", blank lines, and lines that do not parse at all),
// a changed value rewrites only its own line, a new key goes to the end of its section
// (before the section's trailing blank lines) and a new section to the end of the file.
//
// Names: section and key names are matched without regard to the case of ASCII letters
// and without their surrounding blanks. When a section appears twice, both blocks count
// as one section: a key is looked up in file order, and new keys go to the first block.
// When a key appears twice, the first one is read and written; DeleteKey removes all.
//
// Values: read trimmed of surrounding blanks; integers are decimal (an optional sign
// and digits, nothing else), booleans are written "1"/"0" and read as true for any
// non-zero integer. A missing file or key, a value that is not an integer where one is
// expected, and an integer outside the int range all leave the caller's current value.
//
// Encoding: files are UTF-8. A file that is not valid UTF-8 (written by an old Windows
// version) is read as Latin-1 and written back as UTF-8. A UTF-8 byte-order mark is
// skipped on read and kept on rewrite. Each line keeps its own line ending (CR LF or
// LF); new lines take the ending of the file's first line, and a new file gets CR LF.
//
// Saving replaces the whole file atomically (a temporary file in the same folder,
// flushed to disk, then renamed over the target, keeping the target's permission
// bits), so a crash leaves either the old or the new file. A symbolic link at the path
// is replaced by the file. A file that exists but cannot be read (a folder, a file with
// NUL bytes, a device) makes Load fail, and Save then refuses to replace it.
//
// Thread: an object is used by one thread at a time; any thread.
#include <string>
#include <string_view>
#include <vector>

namespace corv {

class IniFile {
 public:
  explicit IniFile(std::string path);

  // Reads the file, replacing what is held. A missing file gives an empty file and
  // true. False (with Error()) when the file exists but cannot be read as text; the
  // object is then empty and Save refuses to overwrite the file.
  bool Load();
  // Text of the last failure of Load, Save or a Write function; empty after success.
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // The trimmed value, or current when the key is missing.
  std::string ReadString(std::string_view section, std::string_view key, const std::string& current) const;
  // The value as a decimal int, or current when it is missing, not an integer, or out of range.
  int ReadInteger(std::string_view section, std::string_view key, int current) const;
  // True for a non-zero integer, false for zero, current otherwise.
  bool ReadBool(std::string_view section, std::string_view key, bool current) const;
  // Names as first written in the file, each once, in file order.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The Write functions return false (with Error()) and change nothing when a name
  // cannot be stored and read back as the same name: an empty name, a section name
  // containing "]", a key containing "=" or starting with ";", "#" or "[", or any name
  // containing CR, LF or NUL. They are not silently changed, since a changed name would
  // store the value under some other setting's name.
  // A value cannot span lines: CR, LF and NUL in it become blanks, and its surrounding
  // blanks are dropped (they would be trimmed on the next read anyway).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, long long value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes every block of the section: its header and all lines up to the next header.
  void EraseSection(std::string_view section);

  // True when something was changed since the last Load or Save.
  bool Modified() const { return modified_; }
  // Writes the whole file atomically. False with an error text naming the file and the
  // system's error (the original file is then untouched). Refuses when the last Load
  // failed, or when Load was never called and a file already exists at the path.
  bool Save();

  // The file as Save would write it.
  std::string Content() const;

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string text;  // the line without its ending
    std::string eol;   // "\r\n", "\n", or "" for a last line without an ending
    Kind kind = Kind::kOther;
    std::string name;   // section name or key, trimmed
    std::string value;  // trimmed value of a key line
  };

  static Line ParseLine(std::string text, std::string eol);
  // Index of the first key line of key in section, or -1.
  long FindKey(std::string_view section, std::string_view key) const;
  // Index of the first header of section, or -1.
  long FindSection(std::string_view section) const;
  // Index one past the last line of the block whose header is at index header.
  std::size_t BlockEnd(std::size_t header) const;
  void InsertLine(std::size_t at, std::string text);
  bool CheckNames(std::string_view section, std::string_view key);

  std::string path_;
  std::string error_;
  std::vector<Line> lines_;
  std::string new_eol_ = "\r\n";
  bool bom_ = false;
  bool modified_ = false;
  bool loaded_ = false;      // Load has succeeded at least once
  bool unreadable_ = false;  // the last Load failed on an existing file
};

}  // namespace corv
