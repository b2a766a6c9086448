#pragma once
// The device's local notification service, as this build has it: reminders planned for a fire
// time, shown when that time comes. There is no tray on this machine, so a notification is
// "delivered" when the game's clock (Clock::Get()) passes its fire time: checked every frame
// (frame hook) while the game runs, and at start for those whose time passed while it was closed.
// A notification that fires while the game runs also raises `received`.
//
// Planned notifications, the next id and the permission answer are kept in a small file in the
// state folder (as the phone's service keeps them across runs), so ids are never handed out twice
// and the status of an id planned in an earlier run is still known. Without a file everything
// lives in memory (tests).
//
// Status of an id: Unavailable before Initialize, Scheduled while waiting for its fire time,
// Delivered once fired (until cancelled), Unknown for anything else (never planned, cancelled).
// Post answers -1 when nothing was planned (not initialised, unknown channel).
//
// The permission to post is asked with RequestPermission; every request is answered on the next
// frame, as a phone's dialog would, with "notifications.permissionAnswer" ("granted" or "denied").
// Notifications fire either way.
//
// Every call is also recorded (posted, cancelled, permission requests) for tests.

#include "engine/storage/AtomicFile.h"
#include "engine/time/DateTime.h"
#include "engine/core/FrameHook.h"
#include "engine/core/Signal.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings;

enum class NotificationStatus { Unavailable, Unknown, Scheduled, Delivered };
const char* ToString(NotificationStatus status);

enum class NotificationPermission { NotRequested, Granted, Denied };
const char* ToString(NotificationPermission permission);

struct NotificationChannelGroup {
  std::string id;
  std::string name;
};

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // 0 none .. 4 high
  std::string group;
};

struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  DateTime fireTime;  // an instant; the offset it carries does not matter
};

struct ReceivedNotification {
  int id = 0;
  std::string title;
  std::string text;
  std::string channel;
};

struct PostedNotification {
  int id = 0;
  std::string channel;
  Notification notification;
};

class LocalNotifications {
 public:
  // `stateFile` empty: nothing is kept across runs.
  explicit LocalNotifications(std::filesystem::path stateFile = {},
                              NotificationPermission permissionAnswer = NotificationPermission::Granted);
  ~LocalNotifications();
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  // "notifications.json" in the state folder.
  static std::filesystem::path DefaultPath();
  // The answer the permission request gets, from "notifications.permissionAnswer".
  static NotificationPermission PermissionAnswerFrom(const Settings& settings);

  bool Initialize();
  bool initialized() const { return initialized_; }
  void RegisterChannelGroup(const NotificationChannelGroup& group);
  void RegisterChannel(const NotificationChannel& channel);

  // Plans a notification on a registered channel; its id (> 0), or -1 when nothing was planned.
  int Post(const Notification& notification, std::string_view channelId);
  NotificationStatus Status(int id) const;
  // Removes a scheduled notification, or a delivered one from the tray. False when there was none.
  bool Cancel(int id);
  void CancelAll();

  Signal<const ReceivedNotification&>& received() { return received_; }

  void RequestPermission(std::function<void(NotificationPermission)> onAnswer = {});
  NotificationPermission permission() const { return permission_; }
  // What later permission requests are answered (tests).
  void SetPermissionAnswer(NotificationPermission answer) { permissionAnswer_ = answer; }

  // Fires what is due and answers pending permission requests. Called by the frame hook; by hand
  // only when no engine is live.
  void Update();

  // ---- records, for tests
  const std::vector<PostedNotification>& posted() const { return posted_; }
  const std::vector<int>& cancelled() const { return cancelled_; }
  int permissionRequests() const { return permissionRequests_; }
  const std::map<std::string, NotificationChannelGroup, std::less<>>& groups() const { return groups_; }
  const std::map<std::string, NotificationChannel, std::less<>>& channels() const { return channels_; }
  // The notification planned under an id (scheduled or delivered), or nullptr.
  const PostedNotification* Find(int id) const;

 private:
  struct Planned {
    PostedNotification posted;
    bool delivered = false;
  };

  void Load();
  void Save();
  int NextId();
  // Marks due notifications delivered; answers those that fired.
  std::vector<ReceivedNotification> DeliverDue(bool raise);

  AtomicFile file_;
  bool persistent_ = false;
  bool initialized_ = false;
  NotificationPermission permission_ = NotificationPermission::NotRequested;
  NotificationPermission permissionAnswer_;
  std::vector<std::function<void(NotificationPermission)>> pendingAnswers_;
  int nextId_ = 1;
  std::vector<Planned> planned_;  // in the order posted
  std::map<std::string, NotificationChannelGroup, std::less<>> groups_;
  std::map<std::string, NotificationChannel, std::less<>> channels_;
  Signal<const ReceivedNotification&> received_;

  std::vector<PostedNotification> posted_;
  std::vector<int> cancelled_;
  int permissionRequests_ = 0;
  FrameHook hook_;
};

}  // namespace engine
