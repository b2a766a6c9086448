#pragma once
// Every clip of the game as samples ready for the mixer, made on a thread of the bank's own so
// that the window draws at once: each clip is read from the user's cache folder when an earlier
// run made it from the same description (the file is named after the description's hash), else
// made from its description (or read from its file and fitted to the clip's length) and put
// there. The clips asked for are made first, then the short ones in turn, the long ones (the
// music) last. A clip asked for before it is made answers nothing yet and is made next.
//
// Memory holds what plays and what will play soon: every short clip once made, and a long clip
// only from when it is asked for until no voice plays it (it is read back from the cache when
// asked for again). A clip played faster or slower is resampled once per pitch (in hundredths)
// and kept with it.
//
// Samples are 16-bit, one channel, at the mixer's rate. Reading a file needs the mixer open.
// Everything but the making runs on the main thread; what the making has to tell is logged there.

#include "desktop/ClipSynth.h"

#include "engine/core/Log.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace desktop {

class ClipBank {
 public:
  // A clip whose file is longer or shorter than its stated length by more than this is fitted to
  // its length with a warning.
  static constexpr double kLengthSlack = 0.05;
  // A clip at least this long is held only while it plays or is about to.
  static constexpr double kLongSeconds = 8;

  // The cache folder is the user's (engine::Paths::CacheFolder()/"clips") unless one is given.
  ClipBank(const ClipSynth& synth, int rate, std::filesystem::path cacheFolder = {});
  ~ClipBank();
  ClipBank(const ClipBank&) = delete;
  ClipBank& operator=(const ClipBank&) = delete;

  int rate() const { return rate_; }
  // Clips described that have or will have samples (one whose file cannot be read has none).
  size_t size() const;
  bool Has(const std::string& clip) const;
  // The clip's samples at a pitch (its absolute value; 1 as made); nullptr for a clip the bank
  // does not hold or a pitch of 0, and for one not made yet, which is then made next. The samples
  // stay where they are until KeepOnly lets them go.
  const std::vector<int16_t>* Samples(const std::string& clip, float pitch = 1);
  // Lets go of the long clips handed out by Samples that `playing` does not name.
  void KeepOnly(const std::set<std::string>& playing);

  // Waits until the making thread has nothing left to do (tests, benchmarks).
  void WaitUntilMade();
  // Logs what the making thread found (unreadable files, lengths fitted).
  void LogFindings();
  // Bytes of samples held now, pitched ones included.
  size_t heldBytes() const;
  // Clips read from the cache folder rather than made, since the bank was made.
  int readFromCache() const;

  // The pitch a voice is played at: hundredths, from 0.05 to 8.
  static int PitchKey(float pitch);
  // What names a clip's file in the cache: its description and rate, hashed.
  static uint64_t DescriptionHash(const ClipDescription& clip, int rate);

 private:
  struct Entry {
    ClipDescription description;
    bool isLong = false;
    std::unique_ptr<std::vector<int16_t>> samples;  // set by the making thread, let go by KeepOnly
    bool failed = false;
    bool asked = false;       // queued for the making thread
    bool handedOut = false;   // Samples answered them
  };

  void Work();
  // The clip's samples: from the cache, from its file or made; false (with a finding) when it has none.
  bool Make(const ClipDescription& clip, std::vector<int16_t>& out);

  int rate_;
  std::filesystem::path cacheFolder_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::map<std::string, Entry> entries_;
  std::deque<std::string> asked_;
  std::vector<std::string> passOrder_;  // short clips first, then the long ones
  size_t passNext_ = 0;
  bool working_ = true;
  bool stop_ = false;
  int readFromCache_ = 0;
  std::vector<std::pair<engine::LogLevel, std::string>> findings_;
  std::map<std::pair<std::string, int>, std::vector<int16_t>> pitched_;  // main thread only
  std::thread worker_;
};

}  // namespace desktop
