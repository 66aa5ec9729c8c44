// The alarm sound: the wave reader on good and damaged files, and the player on ALSA's
// own devices (a file device writing into a FIFO that the test reads, the null device,
// a device that is not there).
#include "config/alarm_sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "results/program_log.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

using namespace std::string_literals;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Appends v in little-endian order, low byte first, as RIFF stores its numbers: 0x1234 becomes
// 0x34 then 0x12.
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
// Writes the low 16 bits first, so 0x00010002 becomes the bytes 02 00 01 00.
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
// Builds a chunk as id, 32-bit size, data. The size counts only the data, but an odd-sized chunk
// gets one zero pad byte so the next chunk starts on an even offset. For example, "LIST" with
// "odd" takes 4+4+3+1 = 12 bytes, and its size says 3.
std::string Chunk(const std::string& id, const std::string& data) {
  std::string s = id;
  Put32(s, static_cast<uint32_t>(data.size()));
  s += data;
  if (data.size() % 2) s += '\0';
  return s;
}
// Builds a 16-byte format body: tag, channels, rate, bytes per second, bytes per frame, bits. For
// 16-bit mono at 16000 Hz that gives 32000 bytes per second and 2 bytes per frame; for 8-bit
// stereo at 8000 Hz it gives 16000 and 2.
std::string Format(int tag, int channels, int rate, int bits) {
  std::string f;
  Put16(f, static_cast<uint16_t>(tag));
  Put16(f, static_cast<uint16_t>(channels));
  Put32(f, static_cast<uint32_t>(rate));
  Put32(f, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(f, static_cast<uint16_t>(channels * bits / 8));
  Put16(f, static_cast<uint16_t>(bits));
  return f;
}
// The RIFF size counts "WAVE" plus the chunks, that is, the whole file minus the 8-byte
// "RIFF"+size header.
std::string Riff(const std::string& chunks) {
  std::string s = "RIFF";
  Put32(s, static_cast<uint32_t>(chunks.size() + 4));
  return s + "WAVE" + chunks;
}
// Byte i is i*7+3 cut to a char, so the samples are not constant and a dropped, doubled or
// reordered byte changes the result.
std::string Samples(std::size_t bytes) {
  std::string s;
  for (std::size_t i = 0; i < bytes; ++i) s += static_cast<char>(i * 7 + 3);
  return s;
}

TEST(WavReader, GoodAndDamagedFiles) {
  const std::string mono16 = Format(1, 1, 16000, 16);
  const std::string data = Samples(400);
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Error;  // empty: read
  };
  // Byte 4 is the low byte of the RIFF size. The plain file's size is 4+24+408 = 436 (0xB4 low
  // byte), so adding 2 gives 438 and claims two bytes past the end without a carry.
  std::string longerRiff = Riff(Chunk("fmt ", mono16) + Chunk("data", data));
  longerRiff[4] = static_cast<char>(longerRiff[4] + 2);
  std::string cutData = Riff(Chunk("fmt ", mono16) + Chunk("data", data));
  // The data chunk's size field starts 4 bytes before its 400 data bytes. Overwriting its low byte
  // turns 0x190 (400) into 0x1FF (511).
  cutData[cutData.size() - 400 - 4] = static_cast<char>(0xFF);  // the data chunk claims more than there is
  std::string badAlign = Format(1, 1, 16000, 16);
  // Offset 12 is the low byte of the bytes-per-frame field. 4 contradicts 1 channel of 16 bits,
  // which needs 2.
  badAlign[12] = 4;
  // The sample counts fit their frames, so each case fails only for the named reason. Three 16-bit
  // channels give 6-byte frames (600 bytes), 24-bit mono gives 3-byte frames (300 bytes), and 401
  // bytes leaves half of a 2-byte frame. The short format keeps 14 bytes and so drops the bits
  // field.
  const Case cases[] = {
      {"plain", Riff(Chunk("fmt ", mono16) + Chunk("data", data)), ""},
      {"other chunks with padding between", Riff(Chunk("fmt ", mono16) + Chunk("LIST", "odd") + Chunk("data", data)),
       ""},
      {"8-bit stereo", Riff(Chunk("fmt ", Format(1, 2, 8000, 8)) + Chunk("data", Samples(10))), ""},
      {"trailing bytes after the RIFF", Riff(Chunk("fmt ", mono16) + Chunk("data", data)) + "junk", ""},
      {"empty", "", "it is no RIFF file"},
      {"other container", "RIFX" + Riff("").substr(4), "it is no RIFF file"},
      {"not a wave", "RIFF\x04\0\0\0AVI "s, "it is no WAVE file"},
      {"RIFF longer than the file", longerRiff, "the file is cut short"},
      {"data chunk cut short", cutData, "its \"data\" chunk is cut short"},
      {"no format", Riff(Chunk("data", data)), "its sound data comes before its format"},
      {"no data", Riff(Chunk("fmt ", mono16)), "it holds no sound"},
      {"empty data", Riff(Chunk("fmt ", mono16) + Chunk("data", "")), "it holds no sound"},
      {"float samples", Riff(Chunk("fmt ", Format(3, 1, 16000, 32)) + Chunk("data", data)),
       "it is not plain PCM (format 3)"},
      {"three channels", Riff(Chunk("fmt ", Format(1, 3, 16000, 16)) + Chunk("data", Samples(600))),
       "it has 3 channels"},
      {"24 bits", Riff(Chunk("fmt ", Format(1, 1, 16000, 24)) + Chunk("data", Samples(300))),
       "it has 24 bits per sample"},
      {"rate too low", Riff(Chunk("fmt ", Format(1, 1, 1000, 16)) + Chunk("data", data)),
       "its sample rate 1000 is out of range"},
      {"short format", Riff(Chunk("fmt ", mono16.substr(0, 14)) + Chunk("data", data)),
       "its format chunk is too short"},
      {"block size contradicts the format", Riff(Chunk("fmt ", badAlign) + Chunk("data", data)),
       "its format chunk contradicts itself"},
      {"half a frame", Riff(Chunk("fmt ", mono16) + Chunk("data", Samples(401))),
       "its sound data ends in the middle of a frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TWavResult r = ReadWav(c.Bytes);
    // Ok must agree with an empty error, and a refused file must give exactly the expected
    // message.
    EXPECT_EQ(r.Ok, c.Error.empty());
    EXPECT_EQ(r.Error, c.Error);
  }
  // With 8-bit stereo a frame is 2 bytes, so 10 sample bytes give 5 frames, handed back byte for
  // byte.
  const TWavResult stereo = ReadWav(Riff(Chunk("fmt ", Format(1, 2, 8000, 8)) + Chunk("data", Samples(10))));
  EXPECT_EQ(stereo.Sound.Channels, 2);
  EXPECT_EQ(stereo.Sound.SampleRate, 8000);
  EXPECT_EQ(stereo.Sound.BitsPerSample, 8);
  EXPECT_EQ(stereo.Sound.Frames(), 5u);
  EXPECT_EQ(stereo.Sound.Samples, Samples(10));
}

TEST(WavReader, ShippedAlarmSoundIsAShortPcmSound) {
  const std::string path = CORV_SOURCE_DIR "/resources/ALARM.WAV";
  const TWavResult r = ReadWav(Slurp(path));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Sound.Channels, 1);
  EXPECT_EQ(r.Sound.BitsPerSample, 16);
  // The length in seconds is frames over rate; for example, 8000 frames at 16000 Hz is 0.5 s.
  const double seconds = static_cast<double>(r.Sound.Frames()) / r.Sound.SampleRate;
  EXPECT_GT(seconds, 0.2);
  EXPECT_LT(seconds, 2.0);
}

class AlarmSoundTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The player's warnings go to this log, which Warnings() reads back.
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
  }
  void TearDown() override {
    // Uninstalls before destroying, so nothing can log into a freed log.
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }
  // Keeps only entries whose first field is "Prg_Warning". Their third field is the message text
  // the tests compare.
  std::vector<LogEntry> Warnings() {
    std::vector<LogEntry> out;
    for (const LogEntry& e : ProgramLogEntries(*log_)) {
      if (std::get<0>(e) == "Prg_Warning") out.push_back(e);
    }
    return out;
  }
  // Always 16-bit mono at 16000 Hz, so the samples should be an even number of bytes to fill whole
  // frames.
  std::string WriteWav(const std::string& name, const std::string& samples) {
    const std::string path = TempPath(name);
    WriteFile(path, Riff(Chunk("fmt ", Format(1, 1, 16000, 16)) + Chunk("data", samples)));
    return path;
  }

  std::unique_ptr<ProgramLog> log_;
};

// Waits (at most 20 s) until fd can be read: data, or its writer has closed it.
bool WaitReadable(int fd) {
  // Polls in 200 ms steps until the deadline. A poll error or timeout just tries again; POLLHUP
  // after the writer closes also counts as readable.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) return true;
  }
  return false;
}

// Reads the FIFO until its writer closes it (at most 20 s).
std::string ReadToEnd(int fd) {
  std::string out;
  while (WaitReadable(fd)) {
    char buffer[4096];
    // On the non-blocking FIFO, 0 means the writer has closed. A negative result, such as EAGAIN,
    // is ignored and the loop polls again.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

TEST_F(AlarmSoundTest, PlayReturnsAtOnceAndTheDeviceGetsTheSamples) {
  // More than a pipe holds: the device stays blocked in the middle of the sound until
  // the test reads.
  const std::string samples = Samples(2 * 48000);
  const std::string wav = WriteWav("alarm.wav", samples);
  const std::string fifo = TempPath("device.raw");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the open return without waiting for a writer, so the reader exists before the
  // player opens the FIFO for writing.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The ALSA file plugin with FORMAT=raw writes bare samples with no header, so the FIFO's bytes
  // can be compared with the samples directly.
  TAlarmSoundPlayer player(time_, wav, "file:FILE=" + fifo + ",FORMAT=raw");

  player.PlayAlarm();
  // The first frames are there and the rest cannot follow: PlayAlarm returned while
  // the sound is playing.
  ASSERT_TRUE(WaitReadable(fd));
  EXPECT_TRUE(player.Playing());
  // A request while the sound still plays is not queued; it only raises Skipped().
  player.PlayAlarm();  // still sounding: skipped
  EXPECT_EQ(player.Skipped(), 1);
  // EXPECT_TRUE keeps 96000 bytes out of the failure message.
  EXPECT_TRUE(ReadToEnd(fd) == samples) << "the device did not get the sound's samples";
  close(fd);
  ASSERT_TRUE(player.WaitIdle(20000));
  EXPECT_EQ(player.Played(), 1);
  // Runs work the player posted, so any warning would now be in the log.
  time_.RunPosted();
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(AlarmSoundTest, ShippedSoundPlaysOnTheNullDevice) {
  // ALSA's "null" device accepts and drops the samples.
  TAlarmSoundPlayer player(time_, CORV_SOURCE_DIR "/resources/ALARM.WAV", "null");
  // Two rounds show the player can play again once idle, with Played() counting 1 then 2.
  for (int i = 1; i <= 2; ++i) {
    player.PlayAlarm();
    ASSERT_TRUE(player.WaitIdle(20000));
    EXPECT_EQ(player.Played(), i);
  }
  time_.RunPosted();
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(AlarmSoundTest, ProblemsAreLoggedOnceThenTheSoundStaysSilent) {
  // The fmt chunk's size says 16 bytes but only 4 follow.
  WriteFile(TempPath("damaged.wav"), Riff("fmt \x10\0\0\0abcd"s));
  struct Case {
    const char* Name;
    std::string File;
    std::string Device;
    std::string Warning;
  };
  const Case cases[] = {
      {"no device", WriteWav("good.wav", Samples(800)), "corv_no_such_device",
       "The alarm sound cannot be played on \"corv_no_such_device\": No such file or directory."},
      {"missing file", TempPath("missing.wav"), "null",
       "The alarm sound " + TempPath("missing.wav") + " cannot be read: No such file or directory."},
      {"damaged file", TempPath("damaged.wav"), "null",
       "The alarm sound " + TempPath("damaged.wav") + " cannot be played: its \"fmt \" chunk is cut short."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh log for each case, so the count of one warning belongs to that case.
    log_->ResetProgramLog();
    TAlarmSoundPlayer player(time_, c.File, c.Device);
    ::testing::internal::CaptureStderr();
    // Three attempts each must finish and post their work, yet only one warning may appear and
    // nothing may play.
    for (int i = 0; i < 3; ++i) {
      player.PlayAlarm();
      ASSERT_TRUE(player.WaitIdle(20000));
      time_.RunPosted();
    }
    // ALSA's own complaints do not reach standard error.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(player.Played(), 0);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(std::get<2>(Warnings()[0]), c.Warning);
  }
}

}  // namespace
}  // namespace corv::testing
