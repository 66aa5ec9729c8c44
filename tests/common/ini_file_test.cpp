/*
 * Tests the settings file class on real files in the fixture's temporary folder. Load reads a
 * file, the Read and Write calls work on the loaded text with section and key names matched
 * ignoring case, and Save writes the result back. Untouched lines must come back byte for byte,
 * and new keys land at the end of their section's first block. A failed save must leave the old
 * file and no temporary file behind, and an unreadable file is never replaced. Resource limits
 * force failures even under root, and an outside configparser script checks the written format.
 */
#include "common/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// Written by hand the way old settings files look: comments, odd lines, spacing,
// mixed case, a section split in two, a broken header, and trailing blank lines.
const std::string kGolden =
    "; Corv settings\r\n"
    "\r\n"
    "[Send]\r\n"
    "Delay = 20\r\n"
    "  FrameSize=200\r\n"
    "# kept for older versions\r\n"
    "this line has no equals sign\r\n"
    "[Broken\r\n"
    "=no key\r\n"
    "\r\n"
    "[receive]\r\n"
    "AutoOpenDelayGraph=0\r\n"
    "\r\n"
    "\r\n"
    "[SEND]\r\n"
    "Echo=1\r\n";

class IniFileTest : public ServicesTest {
 protected:
  // Files in the test folder other than the ones named (leftover temporary files).
  std::vector<std::string> OtherFiles(const std::vector<std::string>& known) const {
    // Lists only the top level of the folder; any name not in known, such as a temporary file left
    // by Save, is returned.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      bool is_known = false;
      for (const auto& k : known) is_known = is_known || k == name;
      if (!is_known) others.push_back(name);
    }
    return others;
  }
};

TEST_F(IniFileTest, ChangingOneValueRewritesExactlyThatLine) {
  const std::string path = TempPath("CORV.INI");
  WriteFile(path, kGolden);
  IniFile ini(path);
  ASSERT_TRUE(ini.Load()) << ini.Error();

  // Writing values that are already stored changes nothing.
  EXPECT_TRUE(ini.WriteInteger("send", "FRAMESIZE", 200));
  EXPECT_TRUE(ini.WriteBool("Receive", "AutoOpenDelayGraph", false));
  EXPECT_FALSE(ini.Modified());

  EXPECT_TRUE(ini.WriteInteger("SEND", "delay", 30));
  EXPECT_TRUE(ini.Modified());
  ASSERT_TRUE(ini.Save()) << ini.Error();
  EXPECT_FALSE(ini.Modified());

  std::string expected = kGolden;
  // Only the value changes; the key keeps its case and the spaces around "=".
  expected.replace(expected.find("Delay = 20"), 10, "Delay = 30");
  EXPECT_EQ(ReadFile(path), expected);
  // Save leaves no temporary file next to the target.
  EXPECT_EQ(OtherFiles({"CORV.INI"}), std::vector<std::string>{});
}

TEST_F(IniFileTest, StructureOfAnOldFileIsUnderstood) {
  const std::string path = TempPath("CORV.INI");
  WriteFile(path, kGolden);
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  // The two [Send] blocks are one section; "[Broken" is no header, so "=no key" and
  // the lines after it still belong to [Send] but hold no key.
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Send", "receive"}));
  // Keys keep the case written in the file and follow file order across both blocks, so Echo from
  // [SEND] comes last.
  EXPECT_EQ(ini.Keys("send"), (std::vector<std::string>{"Delay", "FrameSize", "Echo"}));
  EXPECT_EQ(ini.ReadInteger("Send", "Echo", -1), 1);
  EXPECT_FALSE(ini.SectionExists("Broken"));
  // Lines without "=" and comment lines are not keys.
  EXPECT_FALSE(ini.ValueExists("Send", "this line has no equals sign"));
  EXPECT_FALSE(ini.ValueExists("Send", "Kept for older versions"));
}

TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd) {
  const std::string path = TempPath("CORV.INI");
  WriteFile(path, kGolden);
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  // New keys go after the last non-blank line of the section's first block, so the blank lines
  // before the next header stay where they were.
  EXPECT_TRUE(ini.WriteBool("RECEIVE", "AutoOpenJitterGraph", true));
  // "[Broken" is no header, so the first [Send] block ends only at "[receive]".
  EXPECT_TRUE(ini.WriteString("Send", "Pattern", "ABC"));
  // A missing section is added at the end, after one blank line.
  EXPECT_TRUE(ini.WriteString("Mail", "Server", "mail.example.org"));
  ASSERT_TRUE(ini.Save()) << ini.Error();
  EXPECT_EQ(ReadFile(path),
            "; Corv settings\r\n"
            "\r\n"
            "[Send]\r\n"
            "Delay = 20\r\n"
            "  FrameSize=200\r\n"
            "# kept for older versions\r\n"
            "this line has no equals sign\r\n"
            "[Broken\r\n"
            "=no key\r\n"
            "Pattern=ABC\r\n"
            "\r\n"
            "[receive]\r\n"
            "AutoOpenDelayGraph=0\r\n"
            "AutoOpenJitterGraph=1\r\n"
            "\r\n"
            "\r\n"
            "[SEND]\r\n"
            "Echo=1\r\n"
            "\r\n"
            "[Mail]\r\n"
            "Server=mail.example.org\r\n");
}

TEST_F(IniFileTest, DeleteKeyAndEraseSectionRemoveEveryOccurrence) {
  const std::string path = TempPath("CORV.INI");
  WriteFile(path,
            "[A]\n"
            "x=1\n"
            "y=2\n"
            "X=3\n"
            "[b]\n"
            "; about b\n"
            "z=4\n"
            "[a]\n"
            "w=5\n"
            "[C]\n"
            "v=6\n");
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  ini.DeleteKey("a", "x");
  EXPECT_FALSE(ini.ValueExists("A", "x"));  // the duplicate "X=3" went too
  // Deleting a key that is not there changes nothing.
  ini.DeleteKey("A", "missing");
  // The section goes with its header, its comment line and its keys.
  ini.EraseSection("B");
  ASSERT_TRUE(ini.Save()) << ini.Error();
  EXPECT_EQ(ReadFile(path),
            "[A]\n"
            "y=2\n"
            "[a]\n"
            "w=5\n"
            "[C]\n"
            "v=6\n");
  // Both the [A] and [a] blocks go; Content() gives the current text without saving.
  ini.EraseSection("A");
  EXPECT_EQ(ini.Content(), "[C]\nv=6\n");
}

TEST_F(IniFileTest, LineEndingsBomAndMissingFinalLineBreakAreKept) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // with Delay=9 and a new key Size=1 in [S]
  };
  // Added lines use the file's existing line ending, a missing final break is added before them,
  // and a file with no line break at all gets CR LF.
  const std::vector<Case> cases = {
      {"LF file", "[S]\nDelay=1\n", "[S]\nDelay=9\nSize=1\n"},
      {"CRLF file", "[S]\r\nDelay=1\r\n", "[S]\r\nDelay=9\r\nSize=1\r\n"},
      {"no final line break", "[S]\nDelay=1", "[S]\nDelay=9\nSize=1\n"},
      {"BOM", "\xEF\xBB\xBF[S]\nDelay=1\n", "\xEF\xBB\xBF[S]\nDelay=9\nSize=1\n"},
      {"single line, no break: new lines get CR LF", "[S]", "[S]\r\nDelay=9\r\nSize=1\r\n"},
      {"empty file", "", "[S]\r\nDelay=9\r\nSize=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("line.ini");
    WriteFile(path, c.before);
    IniFile ini(path);
    ASSERT_TRUE(ini.Load()) << ini.Error();
    // Only the cases that hold a Delay line check that it read 1 before the change.
    if (c.before.find("Delay") != std::string::npos) {
      EXPECT_EQ(ini.ReadInteger("S", "Delay", 0), 1);
    }
    ini.WriteInteger("S", "Delay", 9);
    ini.WriteInteger("S", "Size", 1);
    ASSERT_TRUE(ini.Save()) << ini.Error();
    EXPECT_EQ(ReadFile(path), c.after);
  }
}

TEST_F(IniFileTest, ReadsKeepTheCurrentValueWhenMissingOrInvalid) {
  const std::string path = TempPath("read.ini");
  WriteFile(path,
            "[Values]\r\n"
            "Text =  hello world  \r\n"
            "Empty=\r\n"
            "Neg=-5\r\n"
            "Spaced= 7 \r\n"
            "Plus=+12\r\n"
            "Abc=abc\r\n"
            "Mixed=12abc\r\n"
            "PlusMinus=+-3\r\n"
            "Hex=0x10\r\n"
            "Zero=0\r\n"
            "Two=2\r\n"
            "Max=2147483647\r\n"
            "Min=-2147483648\r\n"
            "TooBig=2147483648\r\n"
            "TooSmall=-2147483649\r\n");
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());

  struct IntCase {
    const char* key;
    int current;
    int expected;
  };
  // Only a whole signed decimal in 32-bit range, spaces allowed around it, is taken; hex, text, an
  // empty value and overflow all return the current value passed in.
  const std::vector<IntCase> ints = {
      {"neg", 1, -5},
      {"SPACED", 1, 7},
      {"Plus", 1, 12},
      {"Abc", 42, 42},
      {"Mixed", 42, 42},
      {"PlusMinus", 42, 42},
      {"Hex", 42, 42},
      {"Empty", 42, 42},
      {"Zero", 42, 0},
      {"Max", 0, 2147483647},
      {"Min", 0, -2147483647 - 1},
      {"TooBig", 42, 42},
      {"TooSmall", 42, 42},
      {"Missing", 42, 42},
  };
  for (const IntCase& c : ints) {
    EXPECT_EQ(ini.ReadInteger("vALUES", c.key, c.current), c.expected) << c.key;
  }

  struct BoolCase {
    const char* key;
    bool current;
    bool expected;
  };
  // 0 reads as false and any other number as true; text and missing keys keep the current value.
  const std::vector<BoolCase> bools = {
      {"Zero", true, false}, {"Two", false, true},    {"Neg", false, true},      {"Abc", true, true},
      {"Abc", false, false}, {"Missing", true, true}, {"Missing", false, false},
  };
  for (const BoolCase& c : bools) {
    EXPECT_EQ(ini.ReadBool("Values", c.key, c.current), c.expected) << c.key << " current " << c.current;
  }

  // Values are trimmed of surrounding spaces, and names match ignoring case and surrounding
  // spaces, as the ValueExists call below shows.
  EXPECT_EQ(ini.ReadString("VALUES", "text", "x"), "hello world");
  EXPECT_EQ(ini.ReadString("Values", "Empty", "x"), "");  // present but empty is a value
  EXPECT_EQ(ini.ReadString("Values", "Missing", "x"), "x");
  EXPECT_EQ(ini.ReadString("Other", "Text", "x"), "x");
  EXPECT_TRUE(ini.ValueExists(" values ", " TEXT "));

  IniFile absent(TempPath("absent.ini"));
  // A missing file loads as empty and succeeds, so every read returns its default.
  EXPECT_TRUE(absent.Load()) << absent.Error();
  EXPECT_EQ(absent.ReadString("Values", "Text", "kept"), "kept");
  EXPECT_EQ(absent.ReadInteger("Values", "Neg", 17), 17);
  EXPECT_TRUE(absent.ReadBool("Values", "Two", true));
  EXPECT_FALSE(absent.SectionExists("Values"));
}

TEST_F(IniFileTest, Latin1FileIsReadAndWrittenBackAsUtf8) {
  const std::string path = TempPath("ENG.INI");
  WriteFile(path,
            "[Texts]\r\nCmtUser=M\xFC"
            "ller \xB4s\r\n");
  IniFile ini(path);
  ASSERT_TRUE(ini.Load()) << ini.Error();
  // Bytes that are not valid UTF-8 are read as Latin-1: FC becomes C3 BC and B4 becomes C2 B4.
  EXPECT_EQ(ini.ReadString("Texts", "CmtUser", ""), "M\xC3\xBCller \xC2\xB4s");
  ASSERT_TRUE(ini.Save()) << ini.Error();
  EXPECT_EQ(ReadFile(path), "[Texts]\r\nCmtUser=M\xC3\xBCller \xC2\xB4s\r\n");
}

TEST_F(IniFileTest, NamesThatCannotBeStoredAreRefusedAndValuesStayOnOneLine) {
  const std::string path = TempPath("names.ini");
  WriteFile(path, "[S]\r\nA=1\r\n");
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  const std::string before = ini.Content();
  struct Case {
    std::string section, key;
  };
  // Refused names: empty or blank, holding "]", a line break or NUL, keys with "=" or starting
  // with ";", "#" or "[", and invalid UTF-8.
  const std::vector<Case> bad = {
      {"", "k"},
      {"  ", "k"},
      {"a]b", "k"},
      {"a\nb", "k"},
      {"S", ""},
      {"S", "a=b"},
      {"S", ";c"},
      {"S", "#c"},
      {"S", "[x]"},
      {"S", "a\rb"},
      {std::string("S\0", 2), "k"},
      {"S", "\xFF"},
  };
  for (const Case& c : bad) {
    EXPECT_FALSE(ini.WriteString(c.section, c.key, "v")) << "[" << c.section << "] " << c.key;
    EXPECT_NE(ini.Error(), "");
  }
  EXPECT_FALSE(ini.WriteString("S", "Name", "M\xFCller"));  // not UTF-8
  // Refused writes leave both the text and Modified unchanged.
  EXPECT_EQ(ini.Content(), before);
  EXPECT_FALSE(ini.Modified());

  // Line breaks in a value become spaces, two for CR LF, and values are trimmed, so each value
  // stays on one line.
  EXPECT_TRUE(ini.WriteString("S", "Note", "first\r\nsecond\nthird"));
  EXPECT_TRUE(ini.WriteString("S", "Padded", "  x  "));
  EXPECT_EQ(ini.Error(), "");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(ReadFile(path), "[S]\r\nA=1\r\nNote=first  second third\r\nPadded=x\r\n");
  IniFile again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.ReadString("S", "Note", ""), "first  second third");
  EXPECT_EQ(again.Keys("S"), (std::vector<std::string>{"A", "Note", "Padded"}));
}

TEST_F(IniFileTest, SaveKeepsPermissionBitsOfTheExistingFile) {
  const std::string path = TempPath("password.ini");
  WriteFile(path, "[Mail]\nPassword=x\n");
  // Owner read and write only.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  ini.WriteString("Mail", "Password", "y");
  ASSERT_TRUE(ini.Save()) << ini.Error();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // A new file gets the usual bits, not the private ones of the temporary file.
  const mode_t old_mask = ::umask(022);
  IniFile fresh(TempPath("new.ini"));
  ASSERT_TRUE(fresh.Load());
  fresh.WriteInteger("A", "b", 1);
  const bool saved = fresh.Save();
  ::umask(old_mask);
  ASSERT_TRUE(saved) << fresh.Error();
  ASSERT_EQ(::stat(TempPath("new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(IniFileTest, SaveIntoAMissingOrImpossibleFolderFailsClearly) {
  WriteFile(TempPath("plain"), "x");
  struct Case {
    std::string path;
    const char* errno_name;
  };
  const std::vector<Case> cases = {
      {TempPath("missing/CORV.INI"), "ENOENT"},
      {TempPath("plain/CORV.INI"), "ENOTDIR"},
  };
  for (const Case& c : cases) {
    IniFile ini(c.path);
    ASSERT_TRUE(ini.Load()) << ini.Error();  // nothing stored there
    ini.WriteInteger("A", "b", 1);
    EXPECT_FALSE(ini.Save());
    EXPECT_NE(ini.Error().find(c.path), std::string::npos) << ini.Error();
    EXPECT_NE(ini.Error().find(c.errno_name), std::string::npos) << ini.Error();
    // A failed save keeps Modified set, so the changes can be saved again.
    EXPECT_TRUE(ini.Modified());
  }
  EXPECT_EQ(OtherFiles({"plain"}), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(TempPath("plain")), "x");
}

// Failures while the new file is made must leave the old one exactly as it was, and
// no temporary file behind. Root passes permission checks, so resource limits provoke
// them: a file size limit fails the write, a descriptor limit fails the create.
TEST_F(IniFileTest, FailedSaveLeavesTheOldFileByteIdentical) {
  const std::string path = TempPath("CORV.INI");
  struct Case {
    const char* name;
    int resource;
    const char* errno_name;
  };
  const std::vector<Case> cases = {
      {"write fails", RLIMIT_FSIZE, "EFBIG"},
      {"temporary file cannot be created", RLIMIT_NOFILE, "EMFILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, kGolden);
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    // 4000 bytes make the new file far larger than the 100-byte size limit used below.
    ini.WriteString("Send", "Pattern", std::string(4000, 'x'));

    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(c.resource, &old_limit), 0);
    rlimit limit = old_limit;
    // A handful of bytes; or no descriptor above those already open.
    limit.rlim_cur = c.resource == RLIMIT_FSIZE ? 100 : static_cast<rlim_t>(::open("/dev/null", O_RDONLY));
    // open returns the lowest free descriptor, so a limit equal to it forbids any new one; it is
    // closed again at once.
    if (c.resource == RLIMIT_NOFILE) ::close(static_cast<int>(limit.rlim_cur));
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; ignoring it turns the
    // overrun into an EFBIG write error.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(c.resource, &limit), 0);
    const bool saved = ini.Save();
    ::setrlimit(c.resource, &old_limit);
    ::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_NE(ini.Error().find(path), std::string::npos) << ini.Error();
    EXPECT_NE(ini.Error().find(c.errno_name), std::string::npos) << ini.Error();
    EXPECT_EQ(ReadFile(path), kGolden);
    EXPECT_EQ(OtherFiles({"CORV.INI"}), std::vector<std::string>{});
  }
}

TEST_F(IniFileTest, RenameFailureLeavesNoTemporaryFile) {
  const std::string path = TempPath("CORV.INI");
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  ini.WriteInteger("A", "b", 1);
  // A folder at the target path makes the final rename fail after the temporary file has been
  // written.
  fs::create_directories(TempPath("CORV.INI/inner"));  // appears after loading
  EXPECT_FALSE(ini.Save());
  EXPECT_NE(ini.Error().find("EISDIR"), std::string::npos) << ini.Error();
  // The folder and its content survive the failed save.
  EXPECT_TRUE(fs::is_directory(TempPath("CORV.INI/inner")));
  EXPECT_EQ(OtherFiles({"CORV.INI"}), std::vector<std::string>{});
}

TEST_F(IniFileTest, UnreadableFileIsReportedAndNeverOverwritten) {
  const std::string folder = TempPath("folder.ini");
  fs::create_directories(folder + "/inner");
  const std::string binary = TempPath("binary.ini");
  const std::string binary_content = std::string("[S]\r\nA=1\r\n\0\0\x01garbage", 16);
  WriteFile(binary, binary_content);
  const std::string fifo = TempPath("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  struct Case {
    std::string path;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {folder, "EISDIR"},
      {binary, "NUL"},
      {fifo, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    IniFile ini(c.path);
    EXPECT_FALSE(ini.Load());
    EXPECT_NE(ini.Error().find(c.path), std::string::npos) << ini.Error();
    EXPECT_NE(ini.Error().find(c.reason), std::string::npos) << ini.Error();
    // After a failed Load, reads give their defaults and Save refuses, so the unreadable file
    // cannot be replaced by text built from nothing.
    EXPECT_EQ(ini.ReadInteger("S", "A", 7), 7);
    ini.WriteInteger("S", "A", 2);
    EXPECT_FALSE(ini.Save());
    EXPECT_NE(ini.Error().find(c.path), std::string::npos) << ini.Error();
  }
  EXPECT_TRUE(fs::is_directory(folder + "/inner"));
  EXPECT_EQ(ReadFile(binary), binary_content);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(IniFileTest, SaveWithoutLoadDoesNotReplaceAnExistingFile) {
  const std::string path = TempPath("CORV.INI");
  WriteFile(path, kGolden);
  IniFile ini(path);
  ini.WriteInteger("Send", "Delay", 1);
  // Without Load, an existing file is not replaced.
  EXPECT_FALSE(ini.Save());
  EXPECT_NE(ini.Error().find("not loaded"), std::string::npos) << ini.Error();
  EXPECT_EQ(ReadFile(path), kGolden);

  IniFile fresh(TempPath("fresh.ini"));
  fresh.WriteInteger("Send", "Delay", 1);
  // A path with no file behind it saves without Load.
  EXPECT_TRUE(fresh.Save()) << fresh.Error();
}

// An independent reader: Python's configparser must see exactly what was written over
// two sessions, with no duplicate sections or keys (its strict mode refuses them).
TEST_F(IniFileTest, PythonConfigparserReadsWhatWasWritten) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is missing";
  const std::string path = TempPath("oracle.ini");
  {
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    ini.WriteInteger("Send", "Delay", 20);
    ini.WriteInteger("Send", "FrameSize", 200);
    ini.WriteBool("Receive", "AutoOpenDelayGraph", false);
    ini.WriteString("Mail", "Server", "mail.example.org");
    ASSERT_TRUE(ini.Save()) << ini.Error();
  }
  {
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    // The lowest 32-bit value.
    ini.WriteInteger("send", "DELAY", -2147483648LL);
    ini.WriteBool("RECEIVE", "AutoOpenJitterGraph", true);
    ini.WriteString("Texts", "Caption", "Grüße ´n 100% = ok");
    // The CR LF becomes two spaces, matching "a  b" in the expected output.
    ini.WriteString("Texts", "Lines", "a\r\nb");
    ini.DeleteKey("Send", "FrameSize");
    // Erasing Mail and then writing Port recreates the section at the end with only the new key.
    ini.EraseSection("mail");
    ini.WriteString("Mail", "Port", "25");
    ASSERT_TRUE(ini.Save()) << ini.Error();
  }
  const std::string script = TempPath("read.py");
  WriteFile(script,
            "import configparser, sys\n"
            "p = configparser.ConfigParser(interpolation=None, delimiters=('=',), strict=True)\n"
            "with open(sys.argv[1], encoding='utf-8') as f:\n"
            "    p.read_file(f)\n"
            "for s in p.sections():\n"
            "    for k, v in p.items(s):\n"
            "        print(f'{s}|{k}|{v}')\n");
  // 2>&1 brings the script's error text into output, so a failure shows it in the pclose message.
  const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose gives the script's exit status; strict mode stops with an error on duplicate sections
  // or keys.
  EXPECT_EQ(::pclose(pipe), 0) << output;
  // configparser lowers the keys; section names keep their case.
  EXPECT_EQ(output,
            "Send|delay|-2147483648\n"
            "Receive|autoopendelaygraph|0\n"
            "Receive|autoopenjittergraph|1\n"
            "Texts|caption|Grüße ´n 100% = ok\n"
            "Texts|lines|a  b\n"
            "Mail|port|25\n");
}

}  // namespace
}  // namespace corv::testing
