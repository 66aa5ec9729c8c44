#pragma once
// The alarm sound: a short wave file shipped with the program ("ALARM.WAV"), played
// through ALSA when the program log meets an alarm entry and by the "Test" button of
// the Alarms page.
//
// ReadWav may be called from any thread. TAlarmSoundPlayer's methods are for the
// window thread; the frames are written by a worker thread of its own, so PlayAlarm
// returns at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/scheduler.h"
#include "results/program_log.h"

namespace corv {

// A wave file's sound: interleaved PCM samples as the file holds them (8-bit unsigned
// or 16-bit signed little-endian).
struct TWavSound {
  int Channels = 0;
  int SampleRate = 0;
  int BitsPerSample = 0;
  std::string Samples;
  int FrameBytes() const { return Channels * BitsPerSample / 8; }
  std::size_t Frames() const { return FrameBytes() > 0 ? Samples.size() / FrameBytes() : 0; }
};

struct TWavResult {
  bool Ok = false;
  std::string Error;  // why the file is refused, when not Ok
  TWavSound Sound;
};

// Reads a RIFF wave file's bytes: plain PCM, 1 or 2 channels, 8 or 16 bits, 4000 to
// 192000 frames a second. Anything else, or a file cut short, is refused with the
// reason.
TWavResult ReadWav(std::string_view bytes);

class TAlarmSoundPlayer final : public AlarmSound {
 public:
  // wavFile is read at the first PlayAlarm; device is the ALSA name of the output
  // ("default": the desktop's). Problems are written to the program log (posted
  // through scheduler to the window thread), once.
  TAlarmSoundPlayer(Scheduler& scheduler, std::string wavFile, std::string device = "default");
  // Waits for a sound being played to end.
  ~TAlarmSoundPlayer() override;
  TAlarmSoundPlayer(const TAlarmSoundPlayer&) = delete;
  TAlarmSoundPlayer& operator=(const TAlarmSoundPlayer&) = delete;

  // Starts the sound and returns; while one is still sounding the call is skipped.
  void PlayAlarm() override;
  // Whether a sound is being played.
  bool Playing() const { return playing_.load(); }
  // Waits until no sound is being played, at most timeoutMs; true when none is.
  bool WaitIdle(uint32_t timeoutMs);
  // Sounds played to their end, and calls skipped because a sound was still playing.
  int Played() const { return played_.load(); }
  int Skipped() const { return skipped_; }

 private:
  void Work();
  // Plays the sound on device; empty, or why it could not.
  std::string PlayOnDevice() const;
  void ReportOnce(const std::string& text);

  Scheduler& scheduler_;
  std::string wavFile_;
  std::string device_;
  bool loaded_ = false;
  bool fileBad_ = false;
  bool reported_ = false;  // window thread: a problem has been logged
  int skipped_ = 0;
  TWavSound sound_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool request_ = false;
  bool stop_ = false;
  std::atomic<bool> playing_{false};
  std::atomic<int> played_{0};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::thread worker_;
};

}  // namespace corv
