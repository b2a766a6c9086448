/*
 * Turns clip descriptions into 16-bit samples on one worker thread and hands them out to a caller
 * that never waits for a clip to be made. The worker goes once through the described clips, short
 * before long, and serves clips asked for through Samples first. Synthesised clips pass through a
 * disk cache keyed by a hash of their description, while clips read from a file do not. mutex_
 * guards the entries, the queue and the findings. The pitched copies are built outside that lock,
 * so Samples, KeepOnly and heldBytes belong to a single calling thread.
 */
#include "desktop/ClipBank.h"

#include "engine/storage/Paths.h"

#include <SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace desktop {

namespace {

// Bumped whenever the making or the file's layout changes, so that old files are made anew.
constexpr uint32_t kCacheVersion = 1;
constexpr char kCacheMagic[4] = {'Z', 'C', 'L', 'P'};

// Clamping comes before scaling, so a peak of 1.5 becomes 32767 instead of wrapping round, and -1
// becomes -32767.
std::vector<int16_t> ToSamples(const std::vector<float>& in) {
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

// The one rule for a clip's length in samples: 0.5 s at 44100 gives 22050. The cache checks
// compare against it, so a rendered clip of another count would be written but never accepted
// back.
size_t SampleCount(const ClipDescription& clip, int rate) {
  return static_cast<size_t>(std::llround(clip.length * rate));
}

class Hasher {
 public:
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) value_ = (value_ ^ p[i]) * 1099511628211ull;
  }
  void Number(double x) { Integer(std::bit_cast<uint64_t>(x)); }
  void Integer(uint64_t x) { Bytes(&x, sizeof x); }
  void Text(const std::string& s) {
    // The size goes in first so that neighbouring texts cannot run together: "ab" then "c" differs
    // from "a" then "bc".
    Integer(s.size());
    Bytes(s.data(), s.size());
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 14695981039346656037ull;
};

// The name comes from the description's hash, so a changed description looks for a new file and
// the old one is simply no longer found.
std::filesystem::path CacheFile(const std::filesystem::path& folder, const ClipDescription& clip, int rate) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.pcm", static_cast<unsigned long long>(ClipBank::DescriptionHash(clip, rate)));
  return folder / name;
}

// Magic, version, rate and count, 20 bytes in all, written one by one without padding. A clip of
// 0.5 s at 44100 therefore makes a file of 20 + 44100 = 44120 bytes.
constexpr size_t kCacheHeader = 4 + 2 * sizeof(uint32_t) + sizeof(uint64_t);

// A whole clip of this length is there (not read).
bool CacheHolds(const std::filesystem::path& file, const ClipDescription& clip, int rate) {
  // With an error code, a missing file gives false here rather than an exception on the worker
  // thread.
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return !error && size == kCacheHeader + SampleCount(clip, rate) * sizeof(int16_t);
}

// The clip's samples from the cache; false when the file is missing or not a whole clip of this rate.
bool ReadCached(const std::filesystem::path& file, const ClipDescription& clip, int rate, std::vector<int16_t>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char magic[4];
  uint32_t version = 0, fileRate = 0;
  uint64_t count = 0;
  in.read(magic, 4);
  in.read(reinterpret_cast<char*>(&version), sizeof version);
  in.read(reinterpret_cast<char*>(&fileRate), sizeof fileRate);
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  // The count is checked before the resize below, so a damaged header cannot ask for a huge
  // buffer.
  if (!in || std::memcmp(magic, kCacheMagic, 4) != 0 || version != kCacheVersion ||
      fileRate != static_cast<uint32_t>(rate) || count != SampleCount(clip, rate))
    return false;
  out.resize(count);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(int16_t)));
  if (in.gcount() != static_cast<std::streamsize>(count * sizeof(int16_t))) return false;
  // Bytes after the last sample also make the file invalid.
  return in.peek() == std::char_traits<char>::eof();
}

// Written whole under a name of its own, then renamed over: a reader never sees half a clip.
void WriteCached(const std::filesystem::path& file, int rate, const std::vector<int16_t>& samples) {
  std::error_code error;
  if (!engine::Paths::EnsureFolder(file.parent_path())) return;
  std::ostringstream suffix;
  // Process and thread id keep two writers of the same clip from sharing a temporary file.
  suffix << ".tmp-" << ::getpid() << '-' << std::this_thread::get_id();
  const std::filesystem::path temporary = file.string() + suffix.str();
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const uint32_t version = kCacheVersion, fileRate = static_cast<uint32_t>(rate);
    const uint64_t count = samples.size();
    out.write(kCacheMagic, 4);
    out.write(reinterpret_cast<const char*>(&version), sizeof version);
    out.write(reinterpret_cast<const char*>(&fileRate), sizeof fileRate);
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(count * sizeof(int16_t)));
    // Flushing brings out a failed write, such as a full disk, before the rename can put a short
    // file in place. A failure costs only the cached copy, as the caller still has the samples.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temporary, error);
      return;
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (error) std::filesystem::remove(temporary, error);
}

}  // namespace

// Whatever changes the sound must be hashed here, or an edited clip would go on playing its old
// cached samples. The lists are preceded by their counts to keep their borders distinct. The
// clip's sound name is left out, so equal descriptions share one file.
uint64_t ClipBank::DescriptionHash(const ClipDescription& clip, int rate) {
  Hasher h;
  h.Integer(kCacheVersion);
  h.Integer(static_cast<uint64_t>(rate));
  h.Number(clip.length);
  h.Number(clip.peak);
  h.Text(clip.file);
  h.Integer(clip.parts.size());
  for (const ClipPart& p : clip.parts) {
    h.Integer(static_cast<uint64_t>(p.kind));
    h.Integer(static_cast<uint64_t>(p.wave));
    h.Integer(static_cast<uint64_t>(p.noise));
    for (double x : {p.from, p.to, p.cutoff, p.step, p.at, p.length, p.gain, p.attack, p.release}) h.Number(x);
    h.Integer(static_cast<uint64_t>(p.lineSteps));
    h.Integer(p.repeat ? 1 : 0);
    h.Integer(p.events.size());
    for (const LineEvent& e : p.events) {
      h.Integer(static_cast<uint64_t>(e.start));
      h.Integer(static_cast<uint64_t>(e.steps));
      h.Number(e.hz);
      // Going through unsigned char gives the same value whether or not the platform's char is
      // signed.
      h.Integer(static_cast<uint64_t>(static_cast<unsigned char>(e.drum)));
    }
  }
  return h.value();
}

// The worker starts last because it reads the entries, the order and the folder straight away. No
// entry is added or removed afterwards, which lets Work keep a reference to one while the lock is
// released.
ClipBank::ClipBank(const ClipSynth& synth, int rate, std::filesystem::path cacheFolder)
    : rate_(rate), cacheFolder_(cacheFolder.empty() ? engine::Paths::CacheFolder() / "clips" : std::move(cacheFolder)) {
  std::vector<std::string> longOnes;
  for (const auto& [name, clip] : synth.clips()) {
    Entry& entry = entries_[name];
    entry.description = clip;
    entry.isLong = clip.length >= kLongSeconds;
    (entry.isLong ? longOnes : passOrder_).push_back(name);
  }
  passOrder_.insert(passOrder_.end(), longOnes.begin(), longOnes.end());
  worker_ = std::thread([this] { Work(); });
}

ClipBank::~ClipBank() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its condition and falling
    // asleep. The flag is looked at between clips only, so the join lasts until the clip in hand
    // is finished.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

size_t ClipBank::size() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e.second.failed; }));
}

// True also for a clip still to be made, which is how a caller tells "not yet" from "never" when
// Samples returns nothing.
bool ClipBank::Has(const std::string& clip) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(clip);
  return it != entries_.end() && !it->second.failed;
}

// Runs on the worker without mutex_ held; it takes the lock itself to add findings and to count
// cache reads. False marks the clip as failed for good.
bool ClipBank::Make(const ClipDescription& clip, std::vector<int16_t>& out) {
  if (!clip.file.empty()) {
    const auto path = engine::Content::PathOf(clip.file);
    const std::string shown = engine::Content::DisplayName(clip.file);
    auto tell = [&](engine::LogLevel level, std::string text) {
      std::lock_guard lock(mutex_);
      findings_.emplace_back(level, std::move(text));
    };
    if (!path) return false;
    Mix_Chunk* chunk = Mix_LoadWAV(path->string().c_str());
    if (!chunk) {
      tell(engine::LogLevel::Error, fmt::format("sound: {} for \"{}\" cannot be read: {}", shown, clip.sound, Mix_GetError()));
      return false;
    }
    // SDL_mixer converts the file to the format the mixer was opened with, so this count holds
    // only if that is 16 bits, one channel, at rate_.
    out.resize(chunk->alen / sizeof(int16_t));
    std::memcpy(out.data(), chunk->abuf, out.size() * sizeof(int16_t));
    Mix_FreeChunk(chunk);
    const double lasts = static_cast<double>(out.size()) / rate_;
    if (std::fabs(lasts - clip.length) > kLengthSlack)
      tell(engine::LogLevel::Warning, fmt::format("sound: {} lasts {:.2f} s but \"{}\" says {:.2f} s; it is fitted to {:.2f} s",
                                                  shown, lasts, clip.sound, clip.length, clip.length));
    // A longer file is cut and a shorter one ends in silence: 1 s of sound described as 1.5 s
    // grows from 44100 to 66150 samples at 44100.
    out.resize(SampleCount(clip, rate_), 0);
    return true;
  }
  const std::filesystem::path file = CacheFile(cacheFolder_, clip, rate_);
  if (ReadCached(file, clip, rate_, out)) {
    std::lock_guard lock(mutex_);
    ++readFromCache_;
    return true;
  }
  out = ToSamples(ClipSynth::Render(clip, rate_));
  WriteCached(file, rate_, out);
  return true;
}

// The lock is held throughout except while a clip is being checked or made.
void ClipBank::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::string name;
    bool keep = true;
    if (stop_) return;
    if (!asked_.empty()) {
      name = std::move(asked_.front());
      asked_.pop_front();
    } else if (passNext_ < passOrder_.size()) {
      name = passOrder_[passNext_++];
      keep = !entries_.at(name).isLong;  // a long one only goes to the cache until it is asked for
    } else {
      working_ = false;
      idle_.notify_all();
      wake_.wait(lock, [&] { return stop_ || !asked_.empty(); });
      working_ = true;
      continue;
    }
    Entry& entry = entries_.at(name);
    // A name can come up twice, once from the queue and once from the pass; the second time there
    // is nothing left to do.
    if (entry.samples || entry.failed) continue;
    const ClipDescription description = entry.description;
    lock.unlock();
    // A long clip nobody asked for yet only needs to be in the cache.
    if (!keep && (!description.file.empty() || CacheHolds(CacheFile(cacheFolder_, description, rate_), description, rate_))) {
      // If the clip was asked for in the meantime, its name is in the queue and the next turn
      // loads it.
      lock.lock();
      continue;
    }
    std::vector<int16_t> made;
    const bool ok = Make(description, made);
    lock.lock();
    if (!ok) {
      entry.failed = true;
    } else if (keep || entry.asked) {
      // A long clip asked for while the pass was making it is kept too, which spares reading it
      // back from the cache.
      entry.samples = std::make_unique<std::vector<int16_t>>(std::move(made));
    }
    entry.asked = false;
  }
}

// Nothing is returned for an unknown or failed clip, for a pitch key of 0, and for a clip not yet
// in memory. The last is queued once, however many frames ask for it.
const std::vector<int16_t>* ClipBank::Samples(const std::string& clip, float pitch) {
  const int key = PitchKey(pitch);
  const std::vector<int16_t>* made = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(clip);
    if (it == entries_.end() || it->second.failed || key == 0) return nullptr;
    Entry& entry = it->second;
    if (!entry.samples) {
      if (!entry.asked) {
        entry.asked = true;
        asked_.push_back(clip);
        wake_.notify_one();
      }
      return nullptr;
    }
    entry.handedOut = true;
    made = entry.samples.get();
  }
  if (key == 100 || made->empty()) return made;
  auto [at, added] = pitched_.try_emplace({clip, key});
  if (added) {
    // Linear interpolation between neighbouring samples, `speed` samples of the clip a sample.
    const std::vector<int16_t>& in = *made;
    // At key 150, output sample 3 lies at 4.5 in the clip, halfway between samples 4 and 5. The
    // clamps below matter at slow speeds: 3 samples at key 50 give 6, and the last lies at 2.5,
    // past the final sample.
    const double speed = key / 100.0;
    const size_t n = static_cast<size_t>(std::llround(static_cast<double>(in.size()) / speed));
    at->second.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) * speed;
      const size_t a = std::min(in.size() - 1, static_cast<size_t>(x));
      const size_t b = std::min(in.size() - 1, a + 1);
      const double f = x - static_cast<double>(a);
      at->second[i] = static_cast<int16_t>(std::lround(in[a] + (in[b] - in[a]) * f));
    }
  }
  return &at->second;
}

// Frees the samples of long clips that are no longer playing, so channels using them must be
// halted first. The next request queues the clip again.
void ClipBank::KeepOnly(const std::set<std::string>& playing) {
  std::lock_guard lock(mutex_);
  for (auto& [key, entry] : entries_) {
    // A clip made but not yet fetched stays, or it could be dropped before its voice ever got it.
    if (!entry.isLong || !entry.handedOut || playing.count(key)) continue;
    entry.samples.reset();
    entry.handedOut = false;
    const std::string& name = key;  // a lambda may not take a structured binding (clang 14)
    std::erase_if(pitched_, [&](const auto& p) { return p.first.first == name; });
  }
}

// Afterwards a long clip nobody asked for is still not in memory, so its first Samples call
// returns nothing.
void ClipBank::WaitUntilMade() {
  {
    std::unique_lock lock(mutex_);
    // The queue is tested as well because working_ stays false between a request and the worker
    // waking up.
    idle_.wait(lock, [&] { return !working_ && asked_.empty(); });
  }
  LogFindings();
}

void ClipBank::LogFindings() {
  std::vector<std::pair<engine::LogLevel, std::string>> found;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock and written after it, so the worker never waits for the log.
    found.swap(findings_);
  }
  for (auto& [level, text] : found) engine::Log::Write(level, std::move(text));
}

size_t ClipBank::heldBytes() const {
  std::lock_guard lock(mutex_);
  size_t bytes = 0;
  for (const auto& [name, entry] : entries_)
    if (entry.samples) bytes += entry.samples->size() * sizeof(int16_t);
  for (const auto& [key, samples] : pitched_) bytes += samples.size() * sizeof(int16_t);
  return bytes;
}

int ClipBank::readFromCache() const {
  std::lock_guard lock(mutex_);
  return readFromCache_;
}

// Hundredths of normal speed with the sign dropped: 1.5 and -1.5 both give 150, 0.01 is raised to
// 5 and 12 lowered to 800. Zero, NaN and infinity give 0, which Samples treats as silent.
int ClipBank::PitchKey(float pitch) {
  const float p = std::fabs(pitch);
  if (!(p > 0) || !std::isfinite(p)) return 0;
  return static_cast<int>(std::clamp(std::lround(p * 100), 5L, 800L));
}

}  // namespace desktop
