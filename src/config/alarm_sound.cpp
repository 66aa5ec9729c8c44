/*
 * Checks a wave file's bytes and plays them through ALSA on a worker thread. ReadWav walks the
 * RIFF chunks and keeps the format and the samples. TAlarmSoundPlayer reads and checks the file on
 * the first PlayAlarm, then hands each playback to the worker through request_ under mutex_.
 * playing_ stays set from that request until the worker has written and drained every frame.
 * Problems from either thread go through ReportOnce, which posts them to the scheduler so that
 * only the first one reaches the program log.
 */
#include "config/alarm_sound.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdarg>
#include <cstring>

#include "common/file_routines.h"

namespace corv {

namespace {

// Little-endian reads. The caller keeps at+4 (Le32) or at+2 (Le16) within b, as the size checks in
// ReadWav do.
uint32_t Le32(std::string_view b, std::size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, std::size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

TWavResult Refused(std::string why) {
  TWavResult r;
  r.Error = std::move(why);
  return r;
}

// ALSA prints its complaints to standard error; a missing sound card is normal here
// (a server, a container) and is reported once in the program log instead.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// call_once installs the quiet handler a single time, however many players are built and on
// whichever thread.
void SilenceAlsaOnce() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(QuietAlsa); });
}

}  // namespace

TWavResult ReadWav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF") return Refused("it is no RIFF file");
  if (bytes.substr(8, 4) != "WAVE") return Refused("it is no WAVE file");
  // The RIFF size may claim less than the file holds (trailing bytes are ignored), not more.
  const uint64_t riffEnd = uint64_t(Le32(bytes, 4)) + 8;
  if (riffEnd > bytes.size()) return Refused("the file is cut short");
  const std::string_view body = bytes.substr(0, riffEnd);

  bool haveFormat = false;
  bool haveData = false;
  TWavResult r;
  std::size_t at = 12;
  // Each chunk is an 8-byte header (id, size) followed by its bytes. A tail shorter than a header
  // is ignored.
  while (at + 8 <= body.size()) {
    const std::string_view id = body.substr(at, 4);
    const uint64_t size = Le32(body, at + 4);
    const std::size_t start = at + 8;
    if (start + size > body.size()) return Refused("its \"" + std::string(id) + "\" chunk is cut short");
    const std::string_view chunk = body.substr(start, size);
    if (id == "fmt ") {
      // At least 16 bytes keep every Le16/Le32 read below inside the chunk.
      if (size < 16) return Refused("its format chunk is too short");
      const int tag = Le16(chunk, 0);
      if (tag != 1) return Refused("it is not plain PCM (format " + std::to_string(tag) + ")");
      r.Sound.Channels = Le16(chunk, 2);
      r.Sound.SampleRate = static_cast<int>(Le32(chunk, 4));
      const uint32_t byteRate = Le32(chunk, 8);
      const int blockAlign = Le16(chunk, 12);
      r.Sound.BitsPerSample = Le16(chunk, 14);
      if (r.Sound.Channels < 1 || r.Sound.Channels > 2)
        return Refused("it has " + std::to_string(r.Sound.Channels) + " channels");
      if (r.Sound.BitsPerSample != 8 && r.Sound.BitsPerSample != 16)
        return Refused("it has " + std::to_string(r.Sound.BitsPerSample) + " bits per sample");
      if (r.Sound.SampleRate < 4000 || r.Sound.SampleRate > 192000)
        return Refused("its sample rate " + std::to_string(r.Sound.SampleRate) + " is out of range");
      // For 44100 Hz stereo 16-bit, FrameBytes is 2*16/8 = 4, so blockAlign must be 4 and byteRate
      // 176400.
      if (blockAlign != r.Sound.FrameBytes() || byteRate != uint32_t(r.Sound.SampleRate) * blockAlign)
        return Refused("its format chunk contradicts itself");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return Refused("its sound data comes before its format");
      // FrameBytes is at least 1 here, because the format checks have passed.
      if (size % r.Sound.FrameBytes() != 0) return Refused("its sound data ends in the middle of a frame");
      r.Sound.Samples.assign(chunk);
      haveData = true;
    }
    // A 3-byte chunk is followed by one pad byte, so the next header starts at start+4.
    at = start + size + (size & 1);  // chunks are padded to an even length
  }
  if (!haveFormat) return Refused("it has no format chunk");
  if (!haveData || r.Sound.Samples.empty()) return Refused("it holds no sound");
  r.Ok = true;
  return r;
}

TAlarmSoundPlayer::TAlarmSoundPlayer(Scheduler& scheduler, std::string wavFile, std::string device)
    : scheduler_(scheduler), wavFile_(std::move(wavFile)), device_(std::move(device)) {
  SilenceAlsaOnce();
  worker_ = std::thread([this] { Work(); });
}

// Work looks at stop_ only while it waits, so a sound being played runs to its end before join
// returns. stop_ is tested before request_, so a request not yet picked up is dropped.
TAlarmSoundPlayer::~TAlarmSoundPlayer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void TAlarmSoundPlayer::PlayAlarm() {
  // loaded_ is set before the read, so a failing file is read and reported once, and later calls
  // return at fileBad_.
  if (!loaded_) {
    loaded_ = true;
    const WholeFile file = ReadWholeFileChecked(wavFile_);
    if (!file.Ok()) {
      fileBad_ = true;
      ReportOnce(
          "The alarm sound " + wavFile_ + " cannot be read: " +
          (file.NotRegular ? std::string("it is no regular file") : std::string(std::strerror(file.Error)) + "."));
    } else {
      TWavResult wav = ReadWav(file.Content);
      if (!wav.Ok) {
        fileBad_ = true;
        ReportOnce("The alarm sound " + wavFile_ + " cannot be played: " + wav.Error + ".");
      } else {
        sound_ = std::move(wav.Sound);
      }
    }
  }
  if (fileBad_) return;
  {
    std::lock_guard lock(mutex_);
    // playing_ is set here, under the mutex, not when the worker starts. A second call before the
    // worker wakes is therefore also counted as skipped.
    if (playing_.load()) {
      ++skipped_;
      return;
    }
    request_ = true;
    playing_.store(true);
  }
  wake_.notify_all();
}

bool TAlarmSoundPlayer::WaitIdle(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // playing_ is cleared under the same mutex before idle_ is notified, so the predicate cannot
  // miss the end of a sound.
  return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !playing_.load(); });
}

void TAlarmSoundPlayer::ReportOnce(const std::string& text) {
  // Posted, not logged here: PlayAlarm is called from within the program log.
  std::weak_ptr<int> alive = alive_;
  // Also called from the worker thread. reported_ is touched only inside the posted task, on the
  // window thread, and the weak pointer makes the task do nothing once the player is gone.
  scheduler_.Post([this, alive, text] {
    if (!alive.lock() || reported_) return;
    reported_ = true;
    LogMessage(TLogEntryType::Prg_Warning, "", text);
  });
}

void TAlarmSoundPlayer::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || request_; });
    if (stop_) return;
    request_ = false;
    lock.unlock();
    const std::string problem = PlayOnDevice();
    if (problem.empty()) {
      ++played_;
    } else {
      ReportOnce("The alarm sound cannot be played on \"" + device_ + "\": " + problem);
    }
    lock.lock();
    // The outcome is counted or reported before playing_ clears, so Played() is current once
    // WaitIdle returns true.
    playing_.store(false);
    idle_.notify_all();
  }
}

std::string TAlarmSoundPlayer::PlayOnDevice() const {
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (err < 0) return std::string(snd_strerror(err)) + ".";
  const snd_pcm_format_t format = sound_.BitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // Resampling is on and the latency is 200000 µs (0.2 s), so ALSA converts a rate the device
  // lacks.
  err = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(sound_.Channels),
                           static_cast<unsigned>(sound_.SampleRate), 1, 200000);
  if (err < 0) {
    snd_pcm_close(pcm);
    return std::string(snd_strerror(err)) + ".";
  }
  const char* data = sound_.Samples.data();
  snd_pcm_uframes_t left = sound_.Frames();
  int recoveries = 0;
  while (left > 0) {
    // writei may write fewer frames than asked, so data and left move on by what it wrote.
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm, data, left);
    if (n < 0) {
      // An underrun or a suspended device is recovered a few times; anything else ends the sound.
      if (++recoveries > 3 || snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
        snd_pcm_close(pcm);
        return std::string(snd_strerror(static_cast<int>(n))) + ".";
      }
      continue;
    }
    data += n * sound_.FrameBytes();
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
  // drain blocks until the queued frames have been played, so playing_ stays set until the real
  // end of the sound.
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  return {};
}

}  // namespace corv
