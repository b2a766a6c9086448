#pragma once
// The analytics hub, a component that lives for the whole run and is reached through Instance().
//
// For now it only writes resource events to the log: the full hub (attribution events, design,
// progression and resource events to the analytics services) comes with the online services.

#include "engine/Component.h"
#include "engine/Handle.h"

#include <string>

class AnalyticsEventManager : public engine::Component {
 public:
  // The kinds of player resources that resource events count.
  enum class ResourceType : int { police = 0, towTruck = 1, clown = 2, joker = 3, heart = 4, coin = 5, garageCurrency = 6 };

  // The hub, or nullptr before one exists.
  static AnalyticsEventManager* Instance();

  // One resource event: gained (`Source` true) or spent, how much, and why (`ItemType`).
  virtual void SendResourceEvent(bool Source, ResourceType resourceType, float Amount, const std::string& ItemType);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Handle<AnalyticsEventManager> instance_;
};

const char* ToString(AnalyticsEventManager::ResourceType type);
