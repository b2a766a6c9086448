/*
 * Keeps a list of planned notifications and marks each delivered once the game clock reaches its
 * fire time. The constructor loads the stored list and settles what came due in the meantime; from
 * then on the frame hook calls Update, which first answers waiting permission requests and then
 * fires what is due. Post needs Initialize and a registered channel, and neither is stored, so
 * both are done again in each run. Posting, cancelling, delivery and a changed permission lead to
 * Save, which queues the whole state again.
 */
#include "engine/device/LocalNotifications.h"

#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "zurazor-notifications";
constexpr int kVersion = 1;

NotificationPermission PermissionFromText(std::string_view text, NotificationPermission fallback) {
  if (text == "granted") return NotificationPermission::Granted;
  if (text == "denied") return NotificationPermission::Denied;
  if (text == "notRequested") return NotificationPermission::NotRequested;
  return fallback;
}

// The stored spelling, which has to match PermissionFromText. ToString below writes "not
// requested" with a space, which PermissionFromText does not recognise.
const char* PermissionText(NotificationPermission p) {
  switch (p) {
    case NotificationPermission::Granted: return "granted";
    case NotificationPermission::Denied: return "denied";
    case NotificationPermission::NotRequested: return "notRequested";
  }
  return "notRequested";
}

}  // namespace

const char* ToString(NotificationStatus status) {
  switch (status) {
    case NotificationStatus::Unavailable: return "unavailable";
    case NotificationStatus::Unknown: return "unknown";
    case NotificationStatus::Scheduled: return "scheduled";
    case NotificationStatus::Delivered: return "delivered";
  }
  return "?";
}

const char* ToString(NotificationPermission permission) {
  switch (permission) {
    case NotificationPermission::NotRequested: return "not requested";
    case NotificationPermission::Granted: return "granted";
    case NotificationPermission::Denied: return "denied";
  }
  return "?";
}

// hook_ is the last member, so the fields that Update uses exist before its callback is attached.
// An empty path makes persistent_ false, which turns off Load and Save and leaves the rest working
// in memory.
LocalNotifications::LocalNotifications(fs::path stateFile, NotificationPermission permissionAnswer)
    : file_(stateFile, "notifications"),
      persistent_(!stateFile.empty()),
      permissionAnswer_(permissionAnswer),
      hook_(FramePhase::Input, [this] { Update(); }) {
  if (persistent_) Load();
  // Those whose time passed while the game was closed are in the tray now, unannounced.
  DeliverDue(false);
}

LocalNotifications::~LocalNotifications() { hook_.Detach(); }

fs::path LocalNotifications::DefaultPath() { return Paths::StateFolder() / "notifications.json"; }

NotificationPermission LocalNotifications::PermissionAnswerFrom(const Settings& settings) {
  std::string text = settings.GetString("notifications.permissionAnswer", "granted");
  // NotRequested doubles as the mark for unusable text, since it is no answer to a request:
  // "Granted" with a capital and "notRequested" both end in the warning and in Granted.
  NotificationPermission answer = PermissionFromText(text, NotificationPermission::NotRequested);
  if (answer == NotificationPermission::NotRequested) {
    Log::Warning("settings: \"notifications.permissionAnswer\" must be \"granted\" or \"denied\"; using granted");
    answer = NotificationPermission::Granted;
  }
  return answer;
}

void LocalNotifications::Load() {
  AtomicFile::JsonLoad load = file_.LoadValues(kFormat);
  if (load.status != AtomicFile::LoadStatus::Loaded) return;
  // Each value and each notification is read on its own: one that is not readable (a hand edit,
  // an older build) is dropped with the reason, and the rest still loads.
  ContentReader reader = ContentReader::FromJson(file_.path().string(), std::move(load.document));
  const JsonField root = reader.root();
  size_t errors = reader.errors().size();
  // Answers whether the reader has gained errors since the last call, then moves the mark. If one
  // entry takes the count from 2 to 3, that entry fails and the next is measured from 3, so a bad
  // entry does not condemn those after it.
  auto failed = [&] {
    const bool grew = reader.errors().size() != errors;
    errors = reader.errors().size();
    return grew;
  };
  // Read as 64 bits so that a number beyond int is refused and not cut down: 3000000000 leaves
  // nextId_ at 1.
  if (std::optional<int64_t> n = root.Find<int64_t>("nextId"); n && *n >= 1 && *n <= std::numeric_limits<int>::max())
    nextId_ = static_cast<int>(*n);
  if (std::optional<std::string> text = root.Find<std::string>("permission"))
    permission_ = PermissionFromText(*text, NotificationPermission::NotRequested);
  if (failed()) Log::Warning("notifications: {}; it is ignored", reader.errors().back());
  for (const JsonField& n : root.OptionalField("notifications").Elements()) {
    Planned p;
    p.posted.id = n.Optional<int>("id", 0);
    p.posted.channel = n.Optional<std::string>("channel", "");
    p.posted.notification.title = n.Optional<std::string>("title", "");
    p.posted.notification.text = n.Optional<std::string>("text", "");
    p.posted.notification.smallIcon = n.Optional<std::string>("smallIcon", "");
    p.posted.notification.largeIcon = n.Optional<std::string>("largeIcon", "");
    auto when = DateTime::Parse(n.Optional<std::string>("fireTime", ""));
    p.delivered = n.Optional<bool>("delivered", false);
    // Kept in a variable because failed() moves its mark: a second call for the log text would
    // answer false.
    const bool unreadable = failed();
    if (unreadable || p.posted.id <= 0 || !when) {
      Log::Warning("notifications: a stored notification is not readable ({}); it is dropped",
                   unreadable ? reader.errors().back() : std::string("no id or no time"));
      continue;
    }
    p.posted.notification.fireTime = *when;
    planned_.push_back(std::move(p));
  }
}

void LocalNotifications::Save() {
  if (!persistent_) return;
  nlohmann::json list = nlohmann::json::array();
  for (const Planned& p : planned_) {
    const Notification& n = p.posted.notification;
    list.push_back({{"id", p.posted.id},
                    {"channel", p.posted.channel},
                    {"title", n.title},
                    {"text", n.text},
                    {"smallIcon", n.smallIcon},
                    {"largeIcon", n.largeIcon},
                    {"fireTime", n.fireTime.ToUtc().ToIso8601()},
                    {"delivered", p.delivered}});
  }
  nlohmann::json values = {{"nextId", nextId_}, {"permission", PermissionText(permission_)}, {"notifications", list}};
  // Written off the frame by the background writer, like the save file.
  FileWriteResult queued = file_.QueueValues(kFormat, kVersion, values);
  if (!queued.ok) Log::Error("notifications: could not save the planned notifications: {}", queued.error);
}

bool LocalNotifications::Initialize() {
  // Opens Post and Status only; loading, delivery and cancelling do not look at this flag.
  initialized_ = true;
  return true;
}

void LocalNotifications::RegisterChannelGroup(const NotificationChannelGroup& group) { groups_[group.id] = group; }

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
  // Groups should be registered first, but a missing one only brings the warning: the channel is
  // stored and usable all the same.
  if (!channel.group.empty() && !groups_.contains(channel.group))
    Log::Warning("notifications: channel \"{}\" names the unregistered group \"{}\"", channel.id, channel.group);
  channels_[channel.id] = channel;
}

// Hands out ids in rising order and steps over those still in planned_. With nextId_ at 7, #7
// planned and 8 free, it answers 8 and leaves 9. After the largest int it starts again at 1, which
// avoids signed overflow and keeps ids positive.
int LocalNotifications::NextId() {
  for (;;) {
    int id = nextId_;
    nextId_ = nextId_ == std::numeric_limits<int>::max() ? 1 : nextId_ + 1;
    if (Find(id) == nullptr) return id;
  }
}

int LocalNotifications::Post(const Notification& notification, std::string_view channelId) {
  // Both refusals come before NextId, so a failed Post uses up no id. A fire time already past is
  // accepted and fires at the next Update.
  if (!initialized_) {
    Log::Error("notifications: cannot plan a notification before the service is initialised");
    return -1;
  }
  if (!channels_.contains(channelId)) {
    Log::Error("notifications: cannot plan a notification on the unregistered channel \"{}\"", channelId);
    return -1;
  }
  Planned p;
  p.posted.id = NextId();
  p.posted.channel = std::string(channelId);
  p.posted.notification = notification;
  planned_.push_back(p);
  posted_.push_back(p.posted);
  Log::Info("notifications: planned #{} on \"{}\" for {}", p.posted.id, channelId,
            notification.fireTime.ToUtc().ToIso8601());
  Save();
  return p.posted.id;
}

// The pointer leads into planned_, so it must not be kept across a later Post or Cancel.
const PostedNotification* LocalNotifications::Find(int id) const {
  for (const Planned& p : planned_)
    if (p.posted.id == id) return &p.posted;
  return nullptr;
}

NotificationStatus LocalNotifications::Status(int id) const {
  if (!initialized_) return NotificationStatus::Unavailable;
  for (const Planned& p : planned_)
    if (p.posted.id == id) return p.delivered ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
  return NotificationStatus::Unknown;
}

bool LocalNotifications::Cancel(int id) {
  auto it = std::find_if(planned_.begin(), planned_.end(), [id](const Planned& p) { return p.posted.id == id; });
  if (it == planned_.end()) return false;
  planned_.erase(it);
  cancelled_.push_back(id);
  Log::Info("notifications: cancelled #{}", id);
  Save();
  return true;
}

void LocalNotifications::CancelAll() {
  if (planned_.empty()) return;
  for (const Planned& p : planned_) cancelled_.push_back(p.posted.id);
  planned_.clear();
  Log::Info("notifications: cancelled all");
  Save();
}

void LocalNotifications::RequestPermission(std::function<void(NotificationPermission)> onAnswer) {
  ++permissionRequests_;
  // Only queued here. An empty callback is queued as well, because the request still has to set
  // permission_ in Update.
  pendingAnswers_.push_back(std::move(onAnswer));
}

// Marks the undelivered entries whose time has come, the exact fire time included, and returns
// copies of them in firing order. With raise false they are marked just the same, but the returned
// list is empty.
std::vector<ReceivedNotification> LocalNotifications::DeliverDue(bool raise) {
  const DateTime now = Clock::Get().UtcNow();
  std::vector<Planned*> due;
  for (Planned& p : planned_)
    if (!p.delivered && p.posted.notification.fireTime <= now) due.push_back(&p);
  // The stable sort keeps posting order for equal times: A for 10:05, then B and C for 10:00,
  // checked at 10:06, come out as B, C, A.
  std::stable_sort(due.begin(), due.end(), [](const Planned* a, const Planned* b) {
    return a->posted.notification.fireTime < b->posted.notification.fireTime;
  });
  std::vector<ReceivedNotification> fired;
  for (Planned* p : due) {
    p->delivered = true;
    if (raise) {
      const Notification& n = p->posted.notification;
      fired.push_back({p->posted.id, n.title, n.text, p->posted.channel});
    }
  }
  if (!due.empty()) Save();
  return fired;
}

void LocalNotifications::Update() {
  if (!pendingAnswers_.empty()) {
    // The list is taken out first, so a callback that calls RequestPermission adds to a fresh
    // list, answered by the next Update, without disturbing this loop.
    auto answers = std::move(pendingAnswers_);
    pendingAnswers_.clear();
    // Set before the callbacks run, so permission() already gives the new answer inside them.
    if (permission_ != permissionAnswer_) {
      permission_ = permissionAnswer_;
      Log::Info("notifications: permission {}", ToString(permission_));
      Save();
    }
    for (auto& answer : answers)
      if (answer) Engine::Guard("notification permission answer", [&] { answer(permission_); });
  }

  // The handlers work on copies, so they may change planned_ through Post or Cancel. Cancelling a
  // later one of the same batch does not stop its announcement.
  for (const ReceivedNotification& r : DeliverDue(true)) {
    Log::Info("notifications: #{} fired", r.id);
    Engine::Guard("notification received", [&] { received_(r); });
  }
}

}  // namespace engine
