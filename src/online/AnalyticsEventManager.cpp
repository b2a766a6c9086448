#include "online/AnalyticsEventManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"

engine::Handle<AnalyticsEventManager> AnalyticsEventManager::instance_;

AnalyticsEventManager* AnalyticsEventManager::Instance() { return instance_.Get(); }

void AnalyticsEventManager::Awake() {
  if (instance_.IsValid()) return;
  instance_ = engine::MakeHandle(this);
  engine().DontDestroyOnLoad(gameObject());
}

void AnalyticsEventManager::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void AnalyticsEventManager::SendResourceEvent(bool Source, ResourceType resourceType, float Amount,
                                              const std::string& ItemType) {
  engine::Log::Info("analytics: resource {} {} {} \"{}\"", Source ? "source" : "sink", ToString(resourceType), Amount,
                    ItemType);
}

const char* ToString(AnalyticsEventManager::ResourceType type) {
  using R = AnalyticsEventManager::ResourceType;
  switch (type) {
    case R::police: return "police";
    case R::towTruck: return "towTruck";
    case R::clown: return "clown";
    case R::joker: return "joker";
    case R::heart: return "heart";
    case R::coin: return "coin";
    case R::garageCurrency: return "garageCurrency";
  }
  return "?";
}
