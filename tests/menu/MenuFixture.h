#pragma once
// A menu scene as the game builds it (the screen base, the menu's content and its screens), over
// a run-long scene flow and screen coordinator, with the data owners played by a small fake that
// answers the bus: open level, hearts, coins and special cars. The save file and preferences are
// a scoped store; the clock is a manual one.

#include "menu/MenuLinks.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/scene/MenuScene.h"
#include "menu/tabs/TabHandler.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/NavigationController.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "online/OnlinePlatform.h"
#include "online/ServerConnection.h"
#include "foundation/data_managers/DataManager.h"

#include "engine/storage/Settings.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/rendering/Camera.h"
#include "engine/storage/Storage.h"
#include "engine/time/Clock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace menutest {

// The data owners of the foundation, as far as the menu asks them.
struct FakeOwners {
  int openLevel = 0;
  int hearts = 5;
  int coins = 1000;
  bool refuseHearts = false;
  std::map<Ulvren::SpecialCarType, int> cars;
  int infiniteMinutes = 0;
  std::vector<std::string> heard;

  int OpenLevel() { return openLevel; }
  int Hearts() { return hearts; }
  int Coins() { return coins; }
  Ulvren::CurrencyRespone SubtractCoins(int amount) {
    if (amount > coins) return {false, coins};
    coins -= amount;
    return {true, coins};
  }
  Ulvren::CurrencyRespone AddCoins(int amount) {
    coins += amount;
    return {true, coins};
  }
  Ulvren::CurrencyRespone AddHearts(int amount) {
    if (refuseHearts || hearts + amount > 5) {
      Ulvren::CurrencyRespone no(false, hearts);
      no.report = "Energy was getting to be more than full amount";
      return no;
    }
    hearts += amount;
    return {true, hearts};
  }
  int Car(Ulvren::SpecialCarType type) { return cars.count(type) ? cars[type] : 0; }
  void AddCar(int amount, Ulvren::SpecialCarType type) { cars[type] = Car(type) + amount; }
  void AddInfinite(int minutes) { infiniteMinutes += minutes; }
  void Level(int index) { heard.push_back("level " + std::to_string(index)); }
  void Tab(Ulvren::Tabs tab, const bus::Callback&, bool) { heard.push_back("tab " + std::to_string(static_cast<int>(tab))); }
  void Sound(const std::string& name) { heard.push_back("sound " + name); }
  void MusicOff() { heard.push_back("music"); }
  void SoundOff() { heard.push_back("sfx"); }

  void Subscribe() {
    EventBroker::ReturnOpenLevel.Subscribe(this, &FakeOwners::OpenLevel);
    EventBroker::GetEnergyRequest.Subscribe(this, &FakeOwners::Hearts);
    EventBroker::GetCoinRequest.Subscribe(this, &FakeOwners::Coins);
    EventBroker::SubtractCoinRequest.Subscribe(this, &FakeOwners::SubtractCoins);
    EventBroker::AddCoinRequest.Subscribe(this, &FakeOwners::AddCoins);
    EventBroker::AddEnergyRequest.Subscribe(this, &FakeOwners::AddHearts);
    EventBroker::GetSpecialCar.Subscribe(this, &FakeOwners::Car);
    EventBroker::AddSpecialCar.Subscribe(this, &FakeOwners::AddCar);
    EventBroker::AddInfiniteEnergy.Subscribe(this, &FakeOwners::AddInfinite);
    EventBroker::RequestLevelData.Subscribe(this, &FakeOwners::Level);
    EventBroker::OnOpenTab.Subscribe(this, &FakeOwners::Tab);
    EventBroker::PlaySound.Subscribe(this, &FakeOwners::Sound);
    EventBroker::MusicOff.Subscribe(this, &FakeOwners::MusicOff);
    EventBroker::SoundOff.Subscribe(this, &FakeOwners::SoundOff);
  }
  int Count(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }
};

// A back-end client whose time answers the test gives.
class FakeServer : public ServerConnection {
 public:
  std::vector<TimeReceived> asked;
  void GetTime(TimeReceived onTimeRecieved, Failed) override { asked.push_back(std::move(onTimeRecieved)); }
  void DoSignUp() override {}
};

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
    ServiceLocator::Init();
    MenuLinks::Reset();
    engine::Application::Reset();
    auto platform = std::make_shared<OnlinePlatform>();
    platform->settings = std::make_shared<engine::Settings>(engine::Settings::FromJson(
        {{"stores", {{"bazaar", {{"pageUrl", "https://store.test/bazaar"}, {"reviewUrl", "bazaar://details?id=com.kavonel.zurazor"}}},
                     {"myket", {{"pageUrl", "https://store.test/myket"}, {"reviewUrl", "myket://comment?id=com.kavonel.zurazor"}}}}}}));
    OnlinePlatform::Install(platform);
    eng.emplace();
    eng->RegisterScene(SceneNames::sMainMenu, [](engine::Engine& e) {
      e.CreateObject("Main Camera").SetTag(ClientCoordinator::mainCameraTag);
      engine::Object& canvas = e.CreateObject("PanelCanvas");
      canvas.SetTag(ClientCoordinator::panelCanvasTag);
      canvas.AddComponent<engine::Canvas>();
      // The back key's quit panel and its controller, as every menu and level scene has them.
      engine::Object& quit = e.CreateObject("QuitPanel", &canvas);
      quit.SetActive(false);
      e.CreateObject("NavigationController").AddComponent<NavigationController>().quitPanel = quit.handle();
      MenuScene::Build(e);
    });
    eng->RegisterScene(SceneNames::sGame, [](engine::Engine&) {});
    engine::Object& managers = eng->CreateObject("Managers");
    scenes = &managers.AddComponent<GameSceneManager>();
    managers.AddComponent<DataManager>();
    scenes->gameData.coinModifier = 10;
    scenes->gameData.energyPrice = 20;
    scenes->levelSettings.resize(18);
    eng->DontDestroyOnLoad(managers);
    engine::Object& coordinatorObject = eng->CreateObject("ClientCoordinator");
    coordinator = &coordinatorObject.AddComponent<ClientCoordinator>();
    engine::Object& serverObject = eng->CreateObject("Server");
    eng->DontDestroyOnLoad(serverObject);
    server = &serverObject.AddComponent<FakeServer>();
    ServiceLocator::Register(*server);
    owners.Subscribe();
  }
  ~MenuTest() override {
    eng.reset();
    ServiceLocator::Clear();
    MenuLinks::Reset();
    EventBroker::ResetAllForTests();
    engine::Application::Reset();
    OnlinePlatform::Install(nullptr);
  }

  // Enters the menu scene and runs its first frames.
  void EnterMenu(int frames = 3) {
    scenes->activeScene = GameSceneManager::Scenes::menu;
    eng->LoadScene(SceneNames::sMainMenu);
    eng->StepFrames(frames);
  }
  MainMenuManager* menu() const {
    engine::Object* o = eng->Find("MainMenu");
    return o != nullptr ? o->GetComponent<MainMenuManager>() : nullptr;
  }
  TabHandler* tabs() const {
    engine::Object* o = eng->Find("TabHandler");
    return o != nullptr ? o->GetComponent<TabHandler>() : nullptr;
  }
  template <class T>
  int Popups() const {
    int n = 0;
    for (Popup* p : coordinator->popups()) n += dynamic_cast<T*>(p) != nullptr ? 1 : 0;
    return n;
  }
  void Seconds(float seconds) { eng->StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  engine::ScopedStorage storage;
  engine::ScopedManualClock clock{engine::DateTime::Utc(2026, 3, 1, 12)};
  engine::ScopedLogCapture log;
  std::optional<engine::Engine> eng;
  GameSceneManager* scenes = nullptr;
  ClientCoordinator* coordinator = nullptr;
  FakeServer* server = nullptr;
  FakeOwners owners;
};

// A label's text as a reader takes it from the screen: each drawn line from its right end to its
// left (what a right-to-left reader meets first comes first), the lines joined by a space; a run
// that reads left to right (a number) is taken whole. Digits as the label draws them.
inline std::string ReadFromTheRight(const engine::Text& label) {
  std::string read;
  const std::string& text = label.text();
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::vector<engine::TextRun> runs =
        engine::TextLayout::VisualRuns(std::string_view(text).substr(start, end - start), {label.direction(), label.persianDigits(), false});
    if (!read.empty()) read += " ";
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) read += run->text;
    start = end + 1;
  }
  return read;
}

}  // namespace menutest
