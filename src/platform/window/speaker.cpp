// The speaker: an SDL audio device whose callback writes a square wave while
// the tone flag holds a frequency, and silence otherwise. The tone is set from
// the program's thread and read by the audio thread, hence the atomic.
#include "platform/window/speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace eq {

struct Speaker {
  SDL_AudioDeviceID dev = 0;
  int rate = 0;
  std::atomic<unsigned> hz{0};  // 0: silence
  std::uint32_t phase = 0;      // audio thread only: position in the wave, 2^32 a period
};

namespace {

constexpr std::int16_t amplitude = 6000;  // well below full scale: a beep, not a blast

void fill(void* user, Uint8* stream, int len) {
  Speaker& speaker = *static_cast<Speaker*>(user);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int n = len / 2;
  const unsigned hz = speaker.hz.load(std::memory_order_relaxed);
  if (hz == 0) {
    for (int i = 0; i < n; ++i) out[i] = 0;
    speaker.phase = 0;  // the next tone starts at the beginning of a period
    return;
  }
  // Phase advance per sample, in 2^32ths of a period; wraps as the wave does.
  const auto step = static_cast<std::uint32_t>((std::uint64_t{hz} << 32) /
                                               static_cast<std::uint64_t>(speaker.rate));
  for (int i = 0; i < n; ++i) {
    out[i] = speaker.phase < 0x80000000u ? amplitude : static_cast<std::int16_t>(-amplitude);
    speaker.phase += step;
  }
}

// Sends standard error to /dev/null while it lives: audio libraries (ALSA,
// PulseAudio clients) print their own complaints while SDL probes them. The
// saved copy is closed on exec: a child started meanwhile gets none of it.
struct QuietStderr {
  int saved = fcntl(2, F_DUPFD_CLOEXEC, 0);
  QuietStderr() {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved >= 0) {
      dup2(saved, 2);
      close(saved);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

void quiet_log(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void SpeakerClose::operator()(Speaker* speaker) const {
  SDL_CloseAudioDevice(speaker->dev);
  delete speaker;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

SpeakerPtr open_speaker() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C stays the terminal's
  SDL_LogSetOutputFunction(quiet_log, nullptr);
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return nullptr;
  }
  auto* speaker = new Speaker;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 11 ms: the tone starts and stops within that
  want.callback = fill;
  want.userdata = speaker;
  SDL_AudioSpec have{};
  speaker->dev =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device's format
  if (speaker->dev == 0) {
    delete speaker;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return nullptr;
  }
  speaker->rate = want.freq;
  SDL_PauseAudioDevice(speaker->dev, 0);
  return SpeakerPtr(speaker);
}

void speaker_on(Speaker& speaker, unsigned hz) {
  speaker.hz.store(hz, std::memory_order_relaxed);
}

void speaker_off(Speaker& speaker) {
  speaker.hz.store(0, std::memory_order_relaxed);
}

}  // namespace eq
