#pragma once
// Tells the player that a newer build exists. It answers the back end's configuration (the bus's
// OnVersionCheck, raised once per start after the menu has loaded): the update panel shows when
// the store has a newer version, at most once a day when the newer one is the very next build,
// at every start when it is further ahead; and the panel's close button stops working when this
// build is older than the oldest one the back end still supports.
//
// A component of the menu scene; the panel and its close button are set in the editor. The
// build is AnalyticsEventManager's version code. The once-a-day throttle is the save key
// "LAST-NOTIFICATION-TIME" (device local time); a value that is not a date counts as missing.

#include "engine/ui/Button.h"
#include "engine/core/Component.h"
#include "engine/time/DateTime.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <optional>

class GameVersionController : public engine::Component {
 public:
  static constexpr const char* timeKey = "LAST-NOTIFICATION-TIME";

  engine::Handle<engine::Object> updatePanel;
  engine::Handle<engine::Button> updatePanelCloseButton;

  void VersionCheck(int lastVersion, int Supported);
  void GetLastVersion(int lastVersion);
  void GetSupportedVersion(int Supported);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static int Build();
  std::optional<engine::DateTime> GetLastNotificationTime() const;
  void SaveLastNotificationTime();
  void ShowPanel();
};
