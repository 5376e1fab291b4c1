// The PC speaker as a square wave through SDL's audio. Needs no display; the
// audio library's own warnings are kept off the console. When no audio device
// opens, the caller rings the terminal bell instead.
#pragma once

#include <memory>

namespace eq {

struct Speaker;

struct SpeakerClose {
  void operator()(Speaker* speaker) const;
};
using SpeakerPtr = std::unique_ptr<Speaker, SpeakerClose>;

// An open, silent audio device; null when none opens.
SpeakerPtr open_speaker();

// Starts (or retunes) a continuous tone of hz hertz; 0 is silence.
void speaker_on(Speaker& speaker, unsigned hz);
// Stops the tone.
void speaker_off(Speaker& speaker);

}  // namespace eq
