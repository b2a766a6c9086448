#pragma once
// Every clip of the game as samples ready for the mixer: made once from its description when the
// bank is made (or read from its file and fitted to the clip's length), then kept. A clip played
// faster or slower is resampled once per pitch (in hundredths) and kept too.
//
// Samples are 16-bit, one channel, at the mixer's rate. Reading a file needs the mixer open.

#include "desktop/ClipSynth.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

class ClipBank {
 public:
  // A clip whose file is longer or shorter than its stated length by more than this is fitted to
  // its length with a warning.
  static constexpr double kLengthSlack = 0.05;

  ClipBank(const ClipSynth& synth, int rate);

  int rate() const { return rate_; }
  size_t size() const { return clips_.size(); }
  bool Has(const std::string& clip) const { return clips_.count(clip) > 0; }
  // The clip's samples at a pitch (its absolute value; 1 as made), nullptr for a clip the bank
  // does not hold or a pitch of 0.
  const std::vector<int16_t>* Samples(const std::string& clip, float pitch = 1);

  // The pitch a voice is played at: hundredths, from 0.05 to 8.
  static int PitchKey(float pitch);

 private:
  int rate_;
  std::map<std::string, std::vector<int16_t>> clips_;
  std::map<std::pair<std::string, int>, std::vector<int16_t>> pitched_;
};

}  // namespace desktop
