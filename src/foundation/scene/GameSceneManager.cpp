#include "foundation/scene/GameSceneManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/Engine.h"

engine::Handle<GameSceneManager> GameSceneManager::instance_;

GameSceneManager* GameSceneManager::Instance() { return instance_.Get(); }

bool GameSceneManager::MenuIsActive() {
  GameSceneManager* manager = Instance();
  return manager != nullptr && manager->activeScene == Scenes::menu;
}

void GameSceneManager::Awake() {
  if (instance_.IsValid()) {
    engine().Destroy(this);
    return;
  }
  instance_ = engine::MakeHandle(this);
  engine().DontDestroyOnLoad(gameObject());
  EventBroker::SetGameDataSource([]() -> const GameData* {
    GameSceneManager* manager = Instance();
    return manager != nullptr ? &manager->gameData : nullptr;
  });
}

void GameSceneManager::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}
