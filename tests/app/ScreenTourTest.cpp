// The screen tour: the whole game in this process, drawn as the window draws it, on a 9:16 phone
// and on a taller one. A new player goes through the garage's first visit, the level popup,
// level 1 with its tutorial and its win, and comes back to the map; a returning player opens
// the menu's tabs, its popups and panels; a player at level 60 opens the level screen's panels
// over it, plays it to a loss, retries and wins it. Every
// picture is written to the build's tests/screen-tour/WxH/ and each is checked (ScreenTour.h).

#include "app/ScreenTour.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/data_managers/SpecialCarManager.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/startup/StartupFixture.h"
#include "level_screen/controller/GameUiManager.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "level_screen/rescue/PoliceAdPanel.h"
#include "level_screen/rescue/Popup_3thAttempt.h"
#include "lucky_bonus/LuckyBonusUI.h"
#include "lucky_bonus/Panel_LuckyBonus.h"
#include "menu/campaign_map/CampaignMapManager.h"
#include "menu/garage/GarageManager.h"
#include "menu/golden_reserve/Popup_GoldenReserve.h"
#include "menu/golden_reserve/Popup_GoldenReserveUnlock.h"
#include "menu/timed_rewards/CoinAdUI.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/main_menu/UnlockPanels.h"
#include "menu/popups/Modal_NoInternet.h"
#include "menu/popups/Popup_Settings.h"
#include "menu/popups/Popup_UpdateReward.h"
#include "menu/popups/Popup_WrenchFlow.h"
#include "menu/shop/Panel_Shop.h"
#include "menu/special_offer/Popup_SpecialOffer.h"
#include "menu/timed_rewards/Popup_CoinAd.h"
#include "menu/timed_rewards/Popup_DailyRewards.h"
#include "menu/winstreak/Popup_AreYouSure.h"
#include "menu/winstreak/Popup_WinStreak.h"
#include "menu/scene/MenuScene.h"
#include "menu/tabs/TabHandler.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/states/LevelStateManager.h"

#include "desktop/SdlSession.h"

#include "puzzle/CampaignWins.h"

#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include "foundation/data/EnumText.h"
#include "foundation/data/LevelData.h"
#include "puzzle/level/LevelEnums.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using startuptest::GameStartTest;

struct PhoneScreen {
  int width, height;
};
void PrintTo(const PhoneScreen& phone, std::ostream* out) { *out << phone.width << " x " << phone.height; }

class ScreenTour : public GameStartTest, public ::testing::WithParamInterface<PhoneScreen> {
 protected:
  ScreenTour() : sdl(false) {}

  void SetUp() override {
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    MenuScene::AddToGame();
    LevelScene::AddToGame();
    LevelScreenLayout::AddToGame();
  }

  // The phone's screen for each run of the game.
  bool Start(const std::function<void(testsupport::ScriptedHttpClient&)>& script = {}) {
    if (!StartGame(script)) return false;
    engine::Screen::SetDevice(GetParam().width, GetParam().height, 420);
    engine->StepFrames(30);
    return true;
  }

  // The active object of that name with a button that takes the tap.
  bool Tap(const std::string& name) {
    for (engine::Button* b : engine->FindObjectsOfType<engine::Button>(false))
      if (b->gameObject().name() == name && b->IsInteractable()) return b->Click();
    return false;
  }
  bool Shown(const std::string& name) {
    for (engine::Button* b : engine->FindObjectsOfType<engine::Button>(false))
      if (b->gameObject().name() == name) return true;
    return false;
  }
  template <class T>
  T* Live() {
    for (T* t : engine->FindObjectsOfType<T>(false)) return t;
    return nullptr;
  }
  void Seconds(float s) { engine->StepFrames(static_cast<int>(s * 60)); }

  template <class T>
  T* Front() {
    ClientCoordinator* screens = ClientCoordinator::Instance();
    for (Popup* p : screens != nullptr ? screens->popups() : std::vector<Popup*>{})
      if (T* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
  }

  // A finger on a board cell, through the board camera.
  void TapCell(engine::Vec2Int cell) {
    LevelStateManager* level = LevelStateManager::Instance();
    ASSERT_NE(level, nullptr);
    const engine::Vec3 world{1.28f * static_cast<float>(cell.x), -1.28f * static_cast<float>(cell.y), 0};
    const engine::Vec3 at = level->mainCamera->WorldToScreenPoint(world);
    engine::Input::Get().InjectTouchDown(0, {at.x, at.y});
    engine->StepFrames(1);
    engine::Input::Get().InjectTouchUp(0, {at.x, at.y});
    engine->StepFrames(1);
  }

  // A finger on an interface object's middle: the tap goes to whatever is drawn in front there.
  void TapOnScreen(engine::Object& object) {
    const engine::Vec2 at = engine::RectTransform::Of(object).worldRect().center();
    engine::Input::Get().InjectTouchDown(0, at);
    engine->StepFrames(1);
    engine::Input::Get().InjectTouchUp(0, at);
    engine->StepFrames(1);
  }

  static bool Showing(const engine::ObjectHandle& panel) { return panel.Get() != nullptr && panel->activeInHierarchy(); }
  static bool Ended() {
    LevelStateManager* level = LevelStateManager::Instance();
    return level == nullptr || level->currentState == &level->finishState;
  }

  // A tap on a start point, played out: until the level waits for the next tap or has ended.
  void PlayTurn(engine::Vec2Int cell) {
    ASSERT_NO_FATAL_FAILURE(TapCell(cell));
    bool moved = false;
    ASSERT_TRUE(engine->RunUntil(
        [&] {
          if (Ended()) return true;
          LevelStateManager* level = LevelStateManager::Instance();
          const bool waiting = level->currentState == level->WaitStateOfLevelType();
          moved = moved || !waiting;
          return moved && waiting && level->activeVFX.empty();
        },
        30 * 60))
        << "the turn at " << cell.x << ", " << cell.y << " ends";
  }

  // Both walks play a level from the level scene's load: up to its first turn, when the intro and
  // every effect of the start are over, and a look at it.
  void PlayToTheFirstTurn(const std::string& screen) {
    ASSERT_TRUE(engine->RunUntil([&] { return engine->activeSceneName() == SceneNames::sGame; }, 600));
    ASSERT_TRUE(engine->RunUntil(
        [&] {
          LevelStateManager* level = LevelStateManager::Instance();
          return level != nullptr && level->currentState == level->WaitStateOfLevelType() && level->activeVFX.empty();
        },
        30 * 60));
    Seconds(0.5f);
    eyes->Look(*engine, screen);
  }

  // Shows a hidden panel of the running scene, looks at it and hides it again.
  void LookAtPanel(const engine::ObjectHandle& panel, const std::string& screen) {
    engine::Object* o = panel.Get();
    if (o == nullptr) {
      ADD_FAILURE() << "no " << screen;
      return;
    }
    o->SetActive(true);
    Seconds(0.6f);
    eyes->Look(*engine, screen);
    o->SetActive(false);
    engine->StepFrames(2);
  }

  // Closes every screen the coordinator shows, so that the next one opens at the front.
  void CloseAllScreens() {
    for (int round = 0; round < 8; ++round) {
      ClientCoordinator* screens = ClientCoordinator::Instance();
      if (screens == nullptr) return;
      std::vector<Popup*> popups = screens->popups();
      std::vector<Panel*> panels = screens->panels();
      std::vector<Modal*> modals = screens->modals();
      if (popups.empty() && panels.empty() && modals.empty()) return;
      for (Popup* p : popups) p->Close();
      for (Panel* p : panels) p->Close();
      for (Modal* m : modals) m->Close();
      Seconds(0.8f);
    }
  }

  // Opens a screen through the coordinator, looks at it and closes it.
  template <class Open>
  void Visit(Open open, const std::string& screen, float settle = 0.8f) {
    auto* shown = open();
    if (shown == nullptr) {
      ADD_FAILURE() << screen << " did not open";
      return;
    }
    Seconds(settle);
    eyes->Look(*engine, screen);
    ExpectCentredPanel(screen, shown);
    CloseAllScreens();
  }

  // The active object at `path` under the root canvas `root` ("Header", "Coins").
  engine::Object* Find(const std::string& root, const std::string& path) {
    for (engine::Canvas* c : engine->FindObjectsOfType<engine::Canvas>(false))
      if (c->gameObject().name() == root)
        if (engine::Transform* t = c->gameObject().transform().Find(path); t != nullptr && t->gameObject().activeInHierarchy())
          return &t->gameObject();
    return nullptr;
  }

  // Where the screen's bands are on every phone: the header band at the top of the screen, the
  // bottom band at its bottom, a popup in its middle, and each wholly on the screen.
  enum class Band { Header, Bottom, Centred, OnScreen };
  void ExpectPlaced(const std::string& screen, const engine::Object* object, const std::string& name, Band band) {
    if (object == nullptr) {
      eyes->LayoutFault(screen, fmt::format("'{}' is not shown", name));
      return;
    }
    const std::optional<engine::Rect> at = eyes->WhereIs(*object);
    if (!at) return;
    const float width = static_cast<float>(GetParam().width), height = static_cast<float>(GetParam().height);
    const float top = at->y, bottom = at->y + at->height;
    bool placed = at->x >= -0.5f && at->x + at->width <= width + 0.5f && top >= -0.5f && bottom <= height + 0.5f;
    const char* where = "on the screen";
    switch (band) {
      case Band::Header:
        placed = placed && bottom <= eyes->PicturePixels(200) + 0.5f;
        where = "in the header band at the top of the screen";
        break;
      case Band::Bottom:
        placed = placed && top >= height - eyes->PicturePixels(240) - 0.5f;
        where = "in the bottom band of the screen";
        break;
      case Band::Centred:
        placed = placed && std::abs(top + at->height / 2 - height / 2) <= 1 && std::abs(at->x + at->width / 2 - width / 2) <= 1;
        where = "in the middle of the screen";
        break;
      case Band::OnScreen:
        break;
    }
    if (!placed)
      eyes->LayoutFault(screen, fmt::format("'{}' is not {}: drawn at {:.0f}, {:.0f} ({:.0f} × {:.0f})", name, where, at->x, at->y,
                                            at->width, at->height));
  }
  // Two parts of a widget that must not lie over each other (a picture and its name).
  void ExpectApart(const std::string& screen, const engine::Object* a, const engine::Object* b, const std::string& what) {
    const std::optional<engine::Rect> ra = a != nullptr ? eyes->WhereIs(*a) : std::nullopt;
    const std::optional<engine::Rect> rb = b != nullptr ? eyes->WhereIs(*b) : std::nullopt;
    if (!ra || !rb) return;
    const float w = std::min(ra->x + ra->width, rb->x + rb->width) - std::max(ra->x, rb->x);
    const float h = std::min(ra->y + ra->height, rb->y + rb->height) - std::max(ra->y, rb->y);
    if (w > 0.5f && h > 0.5f) eyes->LayoutFault(screen, what + " lie over each other");
  }
  // A popup's frame: its panel in the middle of the screen.
  void ExpectCentredPanel(const std::string& screen, const engine::Component* popup) {
    if (popup == nullptr) return;
    if (const engine::Transform* panel = popup->gameObject().transform().Find("Panel"))
      ExpectPlaced(screen, &panel->gameObject(), screen + "'s panel", Band::Centred);
  }

  std::string Report() const {
    std::ostringstream out;
    for (const auto& [what, screen] : eyes->faults()) out << "  " << screen << ": " << what << "\n";
    return out.str();
  }

  desktop::SdlSession sdl;
  std::optional<screentour::Eyes> eyes;
};

TEST_P(ScreenTour, EveryScreenReadsAndFits) {
  const PhoneScreen phone = GetParam();
  eyes.emplace(engine::Vec2Int{phone.width, phone.height},
               std::filesystem::path(ZURAZOR_SCREEN_TOUR_DIR) / fmt::format("{}x{}", phone.width, phone.height));
  ASSERT_TRUE(eyes->ok());

  // ---- a new player: the garage's first visit and its first quest, up to its play button
  ASSERT_TRUE(Start());
  eyes->Look(*engine, "garage first visit");
  for (int step = 0; step < 150 && !Shown("PlayButton"); ++step) {
    if (Tap("NextButton") || Tap("OkButton") || Tap("Ok") || Tap("DoButton") || Tap("QuestButton")) {
      Seconds(0.8f);
      eyes->Look(*engine, fmt::format("garage story {}", step));
    } else {
      Seconds(0.2f);
    }
  }
  ASSERT_TRUE(Tap("PlayButton"));
  ASSERT_TRUE(engine->RunUntil([&] { return Front<Popup_LevelData>() != nullptr; }, 60));
  Seconds(0.6f);
  eyes->Look(*engine, "level popup");
  ASSERT_TRUE(Front<Popup_LevelData>()->playLevelBigButton->GetComponent<engine::Button>()->Click());

  // ---- level 1: its tutorial steps, the three taught taps, the win panel
  const auto waiting = [&] {
    LevelStateManager* level = LevelStateManager::Instance();
    return level != nullptr && level->currentState == level->WaitStateOfLevelType() && level->activeVFX.empty();
  };
  ASSERT_NO_FATAL_FAILURE(PlayToTheFirstTurn("level 1 tutorial"));
  int step = 0;
  for (const engine::Vec2Int cell : {engine::Vec2Int{3, 5}, engine::Vec2Int{1, 5}, engine::Vec2Int{3, 5}}) {
    ASSERT_TRUE(engine->RunUntil(waiting, 30 * 60));
    if (++step > 1) eyes->Look(*engine, fmt::format("level 1 tutorial step {}", step));
    const int moves = LevelStateManager::Instance()->carLimit;
    TapCell(cell);
    ASSERT_TRUE(engine->RunUntil([&] { return LevelStateManager::Instance()->carLimit != moves; }, 120)) << cell.x << "," << cell.y;
  }
  GameUiManager* ui = Live<GameUiManager>();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(engine->RunUntil([&] { return ui->winPanel.Get() != nullptr && ui->winPanel->activeInHierarchy(); }, 60 * 60));
  Seconds(6);
  eyes->Look(*engine, "level 1 win panel");

  // ---- a returning player at level 23, past the garage's onboarding, with coins, whose back end
  // does not tell the time (offline): the menu's tabs and screens
  Seconds(1);
  save().DeleteKey(GarageManager::newOnboardingKey);
  save().SetInt("currencyCoin", 5000);
  nlohmann::json progress = save().GetJson("GAME-PROGRESS").valueOr(nlohmann::json::object());
  progress["openLevel"] = 22;
  save().SetJson("GAME-PROGRESS", progress);
  save().SetInt(CampaignMapManager::bossIndexKey, 29);  // the first zone's boss beaten: the second zone is open
  ASSERT_TRUE(Start([](testsupport::ScriptedHttpClient& http) { http.Fail(engine::HttpMethod::Get, "/v0/api/common/time/"); }));
  CloseAllScreens();  // what the menu offers on entry (the Lucky Bonus at this level)
  // The golden reserve opens at this level: its first showing tells so in a popup of its own, in
  // front of the menu and its tabs, whole, and gone at a tap on its close button.
  Popup_GoldenReserveUnlock* unlocked = Live<Popup_GoldenReserveUnlock>();
  ASSERT_NE(unlocked, nullptr) << "the golden reserve's unlock shows on the first visit from level 18";
  eyes->Look(*engine, "golden reserve unlocked on return");
  ExpectCentredPanel("golden reserve unlocked on return", unlocked);
  engine::Transform* close = unlocked->gameObject().transform().Find("Panel/CloseButton");
  ASSERT_NE(close, nullptr);
  TapOnScreen(close->gameObject());
  Seconds(0.5f);
  EXPECT_FALSE(unlocked->gameObject().activeInHierarchy()) << "a tap on its close button closes it";
  eyes->Look(*engine, "menu after the first win");
  for (const char* pill : {"Coins", "Hearts", "Wrenches", "PlusCoins"})
    ExpectPlaced("menu after the first win", Find("Header", pill), fmt::format("Header/{}", pill), Band::Header);
  for (const char* part : {"Background", "CampaignMapButton"})
    ExpectPlaced("menu after the first win", Find("TabBar", part), fmt::format("TabBar/{}", part), Band::Bottom);
  TabHandler* tabs = Live<TabHandler>();
  ASSERT_NE(tabs, nullptr);
  for (const auto& [number, name] : std::vector<std::pair<int, std::string>>{{2, "map tab"}, {1, "shop tab"}, {3, "garage tab"}, {2, "map tab again"}}) {
    tabs->OnTabClick(number);
    Seconds(3);
    eyes->Look(*engine, name);
    if (number == 2)
      ExpectApart(name, Find("SideButtons", "GarageIcon/Picture"), Find("SideButtons", "GarageIcon/Label"),
                  "the garage pickup's picture and its name");
  }
  CloseAllScreens();
  ClientCoordinator* screens = ClientCoordinator::Instance();
  ASSERT_NE(screens, nullptr);
  Visit([&] { return screens->OpenPopup<Popup_Settings>(); }, "settings popup");
  Visit([&] { return screens->OpenPopup<Popup_UpdateReward>(); }, "update reward popup");
  Visit([&] { return screens->OpenPopup<Popup_WrenchFlow>(); }, "wrench flow popup");
  Visit(
      [&] {
        Modal_NoInternet* shown = screens->OpenModal<Modal_NoInternet>();
        if (shown != nullptr) shown->Setup(Modal_NoInternet::kMessage, Modal_NoInternet::kSeconds);  // as the level's notice says it
        return shown;
      },
      "no-internet modal");
  Visit([&] { return screens->OpenPopup<Popup_DailyRewards>(); }, "daily rewards");
  Visit([&] { return screens->OpenPopup<Popup_CoinAd>(); }, "coin-ad popup");
  // The win streak's popups as their openers set them up: the steps numbered, the reward counted.
  Visit(
      [&] {
        Popup_WinStreak* shown = screens->OpenPopup<Popup_WinStreak>();
        if (shown != nullptr) shown->SetUp();
        return shown;
      },
      "win streak popup");
  Visit(
      [&] {
        Popup_AreYouSure* shown = screens->OpenPopup<Popup_AreYouSure>();
        if (shown != nullptr) shown->SetUp({}, {});
        return shown;
      },
      "win streak are-you-sure");
  Visit([&] { return screens->OpenPopup<Popup_GoldenReserve>(); }, "golden reserve popup");
  Visit([&] { return screens->OpenPopup<Popup_SpecialOffer>(); }, "special offer popup");
  // The Lucky Bonus as its button opens it: its board dealt and the start button slid in.
  Visit(
      [&]() -> Panel_LuckyBonus* {
        if (!LuckyBonusUI::OpenPanel()) return nullptr;
        for (Panel* p : screens->panels())
          if (auto* bonus = dynamic_cast<Panel_LuckyBonus*>(p)) return bonus;
        return nullptr;
      },
      "lucky bonus", 4);
  if (MainMenuManager* menu = Live<MainMenuManager>()) {
    LookAtPanel(menu->OutOFEnergyPanel, "out of hearts panel");
    LookAtPanel(menu->rateUsPanel, "rate-us panel");
  }
  // The unlock panels, as the menu tutorial's steps raise them; each one's button takes it away.
  for (const UnlockPanels::Panel& unlock : UnlockPanels::kPanels) {
    EventBroker::CallShowUnlockPanel(unlock.unlock);
    engine::Object* panel = engine->Find(unlock.templateKey);
    if (panel == nullptr) {
      ADD_FAILURE() << "no " << unlock.templateKey;
      continue;
    }
    Seconds(0.6f);
    eyes->Look(*engine, unlock.templateKey);
    ExpectCentredPanel(unlock.templateKey, panel->GetComponent<engine::Canvas>());
    if (engine::Transform* button = panel->transform().Find("Panel/Button")) button->gameObject().GetComponent<engine::Button>()->Click();
    Seconds(0.3f);  // it shrinks away first
    EXPECT_EQ(engine->Find(unlock.templateKey), nullptr) << unlock.templateKey << " stays after its button";
  }
  // The map's side column offline: the coin-ad button with its error text in place of its own.
  tabs->OnTabClick(2);
  Seconds(3);
  EXPECT_FALSE(engine->FindObjectsOfType<CoinAdUI>(false).empty()) << "the coin-ad button is on the map from level 5";
  eyes->Look(*engine, "map with the coin-ad button offline");

  // ---- level 60 as a player who has come that far meets it, the open level (the same files a
  // little later): the level screen's panels over it, a loss played to its end, the retry and a win
  progress = save().GetJson("GAME-PROGRESS").valueOr(nlohmann::json::object());
  progress["openLevel"] = 59;
  save().SetJson("GAME-PROGRESS", progress);
  save().SetInt(CampaignMapManager::bossIndexKey, 59);
  // By now the garage and the four special cars are open; of the clown car none are left.
  save().SetBool(MainMenuManager::garageUnlockedKey, true);
  for (const auto& [car, count] : std::vector<std::pair<const char*, int>>{
           {SpecialCarManager::jokerId, 2}, {SpecialCarManager::clownId, 0}, {SpecialCarManager::policeId, 1}, {SpecialCarManager::towtruckId, 3}})
    save().SetInt(car, count);
  ASSERT_TRUE(Start([](testsupport::ScriptedHttpClient& http) { http.Fail(engine::HttpMethod::Get, "/v0/api/common/time/"); }));
  CloseAllScreens();
  GameSceneManager* scenes = GameSceneManager::Instance();
  ASSERT_NE(scenes, nullptr);
  scenes->SetTargetLevel(59);
  scenes->LoadGameSceneAt(0);
  ASSERT_NO_FATAL_FAILURE(PlayToTheFirstTurn("level 60"));
  ui = Live<GameUiManager>();
  ASSERT_NE(ui, nullptr);
  for (const char* part : {"ScoreBar", "PauseButton"})
    ExpectPlaced("level 60", Find("GameUiManager", part), fmt::format("GameUiManager/{}", part), Band::OnScreen);
  LookAtPanel(ui->pauseMenuObj, "pause menu");
  LookAtPanel(ui->restartPanel, "restart confirmation");
  LookAtPanel(ui->closePanel, "leave confirmation");
  // The buy panel as a special-car button opens it for a car the player has none of.
  EventBroker::CallShowBuySpecialCarPanel(Ulvren::SpecialCarType::Clown);
  Seconds(0.6f);
  eyes->Look(*engine, "buy special car panel");
  if (engine::Object* buy = ui->buySpecialCarPanel.Get()) buy->SetActive(false);
  engine->StepFrames(2);
  // A turn that frees no ambulance (the column at the left edge leads off the board): the first
  // move shows the police-ad button, and twenty of them lose the level.
  const engine::Vec2Int nowhere{0, 11};
  ASSERT_NO_FATAL_FAILURE(PlayTurn(nowhere));
  ASSERT_TRUE(Tap("PoliceAdButton")) << "the police-ad button shows after the first move";
  Seconds(0.6f);
  eyes->Look(*engine, "police ad panel");
  if (PoliceAdPanel* police = Live<PoliceAdPanel>()) police->ClosePanel();
  Seconds(0.3f);
  if (ClientCoordinator* inLevel = ClientCoordinator::Instance()) {
    CloseAllScreens();
    Visit([&] { return inLevel->OpenPopup<Popup_3thAttempt>(); }, "third attempt offer");
    Visit([&] { return inLevel->OpenPanel<Panel_Shop>(); }, "shop in the level");
  }
  for (int turn = 1; turn < 40 && !Ended(); ++turn) {
    ASSERT_NO_FATAL_FAILURE(PlayTurn(nowhere));
  }
  ASSERT_TRUE(engine->RunUntil([&] { return Showing(ui->noMoveMovesPanel); }, 5 * 60)) << "level 60 is lost: the rescue offers show";
  Seconds(1);
  eyes->Look(*engine, "out-of-moves panel");
  // No thanks: the lose ribbon, then the lose panel.
  ASSERT_TRUE(Tap("GiveUpButton"));
  ASSERT_TRUE(engine->RunUntil([&] { return Showing(ui->losePanel); }, 10 * 60));
  Seconds(1.5f);
  eyes->Look(*engine, "lose panel");
  // Its retry opens the level popup, whose play starts the level again.
  ASSERT_TRUE(Tap("RetryButton"));
  ASSERT_TRUE(engine->RunUntil([&] { return Front<Popup_LevelData>() != nullptr; }, 60));
  Seconds(0.8f);
  eyes->Look(*engine, "level popup in the level");
  ExpectCentredPanel("level popup in the level", Front<Popup_LevelData>());
  const engine::Handle<GameUiManager> lost = engine::MakeHandle(ui);
  ASSERT_TRUE(Front<Popup_LevelData>()->playLevelSmallButton->GetComponent<engine::Button>()->Click());
  ASSERT_TRUE(engine->RunUntil([&] { return lost.Get() == nullptr; }, 10 * 60)) << "the level starts again";
  ASSERT_NO_FATAL_FAILURE(PlayToTheFirstTurn("level 60 again"));
  ui = Live<GameUiManager>();
  ASSERT_NE(ui, nullptr);
  // The recorded win (every variant of the boss is won by the same taps), up to the win panel's
  // count-ups, stars and rows.
  const auto recorded = std::find_if(kCampaignWins.begin(), kCampaignWins.end(), [](const CampaignWin& w) { return w.index == 59; });
  ASSERT_NE(recorded, kCampaignWins.end());
  for (const engine::Vec2Int tap : recorded->taps) {
    if (Ended()) break;
    ASSERT_NO_FATAL_FAILURE(PlayTurn(tap));
  }
  ASSERT_TRUE(engine->RunUntil([&] { return Showing(ui->winPanel); }, 60 * 60)) << "level 60 is won";
  Seconds(8);
  eyes->Look(*engine, "win panel of level 60");

  for (const std::string& key : eyes->knownArtSeen()) std::printf("screen tour: known art finding '%s'\n", key.c_str());
  std::printf("screen tour: %zu pictures in %s\n", eyes->looked().size(), ZURAZOR_SCREEN_TOUR_DIR);
  EXPECT_TRUE(eyes->faults().empty()) << eyes->faults().size() << " faults:\n" << Report();
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenTour, ::testing::Values(PhoneScreen{1080, 1920}, PhoneScreen{1080, 2400}),
                         [](const ::testing::TestParamInfo<PhoneScreen>& info) {
                           return fmt::format("{}x{}", info.param.width, info.param.height);
                         });

// Every objective kind has a picture of its own, so that two counters can be told apart.
TEST(ScreenTourArt, EachObjectiveKindHasAPictureOfItsOwn) {
  const desktop::SpriteRules rules = desktop::SpriteRules::Load();
  ASSERT_TRUE(rules.ok());
  std::vector<std::pair<std::string, desktop::SpriteLook>> looks;
  using Objective = Ulvren::LevelData::Objective;
  for (int kind = 0; kind <= static_cast<int>(Objective::Tree); ++kind) {
    if (static_cast<Objective>(kind) == Objective::None) continue;
    const std::string key = "ObjectiveIcon_" + Ulvren::EnumToText(static_cast<Objective>(kind));
    looks.emplace_back(key, rules.Look(key));
  }
  int knownPairs = 0;
  for (size_t a = 0; a < looks.size(); ++a) {
    const auto& [keyA, lookA] = looks[a];
    if (lookA.fallback() && !screentour::kKnownArtFindings.count(keyA)) ADD_FAILURE() << keyA << " has no picture";
    for (size_t b = a + 1; b < looks.size(); ++b) {
      const auto& [keyB, lookB] = looks[b];
      const bool same = lookA.rule == lookB.rule && lookA.shape == lookB.shape && lookA.label == lookB.label && lookA.image == lookB.image &&
                        lookA.fill.size() == lookB.fill.size() &&
                        std::equal(lookA.fill.begin(), lookA.fill.end(), lookB.fill.begin(),
                                   [](const engine::Color& x, const engine::Color& y) { return x.r == y.r && x.g == y.g && x.b == y.b; });
      const bool known = screentour::kKnownArtFindings.count(keyA) || screentour::kKnownArtFindings.count(keyB);
      if (same && known) ++knownPairs;
      if (same && !known) ADD_FAILURE() << keyA << " and " << keyB << " share a picture";
    }
  }
  if (knownPairs > 0) std::printf("screen tour: known art finding: %d pairs of objective kinds share a picture\n", knownPairs);
}

}  // namespace
