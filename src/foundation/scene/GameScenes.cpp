/*
 * Builds the game's scenes in code and fills the scene flow's configuration from content files.
 * Boot registers one builder function per scene name and loads the first scene, which leads to the
 * start-up scene, where the run-long managers are made. The menu and level builders share
 * BuildScreenBase for the camera, the canvas and the quit panel. The start-up, menu and level
 * builders end by running the builders that AddContent stored under their scene name; this store
 * is shared by the whole process and is kept between builds, so a scene loaded again gets its
 * added content again.
 */
#include "foundation/scene/GameScenes.h"

#include "foundation/audio/AudioManager.h"
#include "foundation/currency/CoinManager.h"
#include "foundation/currency/EnergyManager.h"
#include "foundation/currency/GarageCurrencyManager.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/data_managers/LevelDataManager.h"
#include "foundation/data_managers/SpecialCarManager.h"
#include "foundation/loading/LoadingBarStartGame.h"
#include "foundation/loading/LoadingScreenManager.h"
#include "foundation/loading/LocalizeHandler.h"
#include "foundation/loading/MenuAssetManager.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/NavigationController.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/startup/Benchmark.h"
#include "foundation/startup/StartGameLoadingScreen.h"
#include "foundation/startup/startGame.h"
#include "foundation/time/TimeManager.h"
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/ServerConnection.h"

#include "engine/animation/Animator.h"
#include "engine/rendering/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/scene/Content.h"
#include "engine/ui/Image.h"
#include "engine/core/Log.h"

#include <map>
#include <utility>
#include <vector>

namespace {

// A function-local static is created on first use, so AddContent works however early it is called,
// even during static initialization.
std::map<std::string, std::vector<engine::SceneBuilder>>& Content() {
  static std::map<std::string, std::vector<engine::SceneBuilder>> content;
  return content;
}

}  // namespace

void GameScenes::Register(engine::Engine& engine) {
  engine.RegisterScene(firstScene, &BuildFirstScene);
  // The names must match those GameSceneManager loads: its gameScene and menuScene default to
  // "Game" and "MainMenu", and a name that is not registered under the same text would not load.
  engine.RegisterScene(SceneNames::sLoading, &BuildLoadingScene);
  engine.RegisterScene(SceneNames::sMainMenu, &BuildMenuScene);
  engine.RegisterScene(SceneNames::sGame, &BuildGameScene);
}

void GameScenes::Boot(engine::Engine& engine) {
  Register(engine);
  engine.LoadScene(firstScene);
}

void GameScenes::AddContent(const std::string& scene, engine::SceneBuilder builder) {
  Content()[scene].push_back(std::move(builder));
}

void GameScenes::ClearContent() { Content().clear(); }

void GameScenes::AddedContent(engine::Engine& engine, const std::string& scene) {
  auto it = Content().find(scene);
  // A scene without added content is normal. The lookup uses find so that asking creates no empty
  // entry.
  if (it == Content().end()) return;
  // Adding to the stored vector during the loop could reallocate it and invalidate the iteration.
  // The loop over a copy means that content added by a builder first runs at the scene's next
  // build.
  auto builders = it->second;  // a builder may add content for later builds
  for (const engine::SceneBuilder& builder : builders) builder(engine);
}

// ---------------------------------------------------------------- content

void GameScenes::LoadSceneFlowContent(GameSceneManager& manager) {
  GameData::Load(manager.gameData);
  // The level list decides how many records are read, one slot per listed level. If the list
  // cannot be read, levelSettings is left as it was.
  if (auto levels = LevelDataManager::ReadLevelList()) manager.levelSettings = GameSceneManager::ReadLevelRecords(levels->size());

  engine::ContentReader reader = engine::ContentReader::Open(sceneFlowContentFile);
  engine::JsonField root = reader.root();
  // A missing file or a root that is not an object skips the whole block, so the manager keeps its
  // initial values.
  if (root.exists() && root.ExpectObject()) {
    manager.showRateUsAt = root.Required<std::vector<int>>("showRateUsAt");
    manager.showSpecialOfferAt = root.Required<std::vector<int>>("showSpecialOfferAt");
    manager.reuseCollisionCallbacks = root.Required<bool>("reuseCollisionCallbacks");
    nlohmann::json steps = root.Required<nlohmann::json>("menuTutorialData");
    // Converting the JSON throws when a step has the wrong shape. Catching it here lets the scene
    // go on building, and as the assignment never happens the earlier steps stay.
    try {
      manager.menuTutorialData = steps.get<std::vector<Ulvren::TutorialMenuData>>();
    } catch (const std::exception& e) {
      engine::Log::Error("{}: field \"menuTutorialData\": {}", engine::Content::DisplayName(sceneFlowContentFile), e.what());
    }
  }
  reader.LogErrors();
}

// ---------------------------------------------------------------- scenes

void GameScenes::BuildFirstScene(engine::Engine& engine) {
  engine.CreateObject("startGame").AddComponent<startGame>().managerScene = SceneNames::sLoading;
}

void GameScenes::BuildLoadingScene(engine::Engine& engine) {
  // The run-long managers; the scene flow comes first, every other one reads it. When the scene
  // is loaded again (the developer tool's reset), the ones of the first load live on: a second
  // set of owners would answer every request twice, and pay twice.
  if (engine.Find("GameManagers") == nullptr) {
    // The guard above finds this object by its name, so both strings must stay equal.
    engine::Object& managers = engine.CreateObject("GameManagers");
    // The manager's Awake marks this whole object to survive scene loads, which also keeps the
    // managers added below alive. Its content is filled in before the next component is added.
    LoadSceneFlowContent(managers.AddComponent<GameSceneManager>());
    managers.AddComponent<DataManager>();
    managers.AddComponent<AnalyticsEventManager>();
    managers.AddComponent<CoinManager>();
    managers.AddComponent<GarageCurrencyManager>();
    managers.AddComponent<EnergyManager>();
    managers.AddComponent<SpecialCarManager>();
    managers.AddComponent<LevelDataManager>();
    managers.AddComponent<AudioManager>();
    managers.AddComponent<LocalizeHandler>();
  }

  engine.CreateObject("ClientCoordinator").AddComponent<ClientCoordinator>();

  // The loading picture of level loads, hidden until one starts.
  engine::Object& loadingRoot = engine.CreateObject("LoadingScreen");
  // The order is higher than the start-up screen's 50, so the loading picture covers that screen
  // when both are visible.
  loadingRoot.AddComponent<engine::Canvas>().SetSortingOrder(100);
  engine::Object& picture = engine.CreateObject("LoadingImage", &loadingRoot);
  engine::Image& image = picture.AddComponent<engine::Image>();
  engine::Object& text = engine.CreateObject("LoadingText", &loadingRoot);
  text.SetActive(false);
  auto& loading = loadingRoot.AddComponent<LoadingScreenManager>();
  loading.SetLoadingImage(engine::MakeHandle(&image));
  loading.SetLoadingTextAnimation(text.handle());
  loading.SetInGameLoadingScreens({"loading-city", "loading-garage", "loading-highway"});
  // The picture starts both inactive and scaled to zero, so activating it alone does not make it
  // visible; its scale must be raised too.
  picture.SetActive(false);
  picture.transform().SetLocalScale({0, 0, 0});

  // The back-end client and the server clock, kept apart from the start-up screen, which goes.
  engine::Object& services = engine.CreateObject("OnlineServices");
  // The start-up screen below refers to these services only through handles, so it can go while
  // they live on.
  engine.DontDestroyOnLoad(services);
  auto& server = services.AddComponent<ServerConnection>();
  auto& clock = services.AddComponent<TimeManager>();

  // Rewarded ads and the counters of the rationed placements, for the whole run.
  engine::Object& ads = engine.CreateObject("AdManager");
  ads.AddComponent<AdManager>();
  ads.AddComponent<EnergyAdManager>();
  ads.AddComponent<PoliceAdManager>();
  ads.AddComponent<LoseLevelAd>();
  ads.AddComponent<LoadLevelAd>();

  engine::Object& screenRoot = engine.CreateObject("StartGameLoadingScreen");
  screenRoot.AddComponent<engine::Canvas>().SetSortingOrder(50);
  screenRoot.AddComponent<engine::Animator>().SetController(std::string(startUpAnimator));
  engine::Object& barObject = engine.CreateObject("LoadingBar", &screenRoot);
  engine::Image& bar = barObject.AddComponent<engine::Image>();
  // A filled image shows the part given by its fill amount, so progress is drawn by raising the
  // amount from 0 to 1 and not by resizing the object.
  bar.SetType(engine::ImageType::Filled);
  bar.SetFillMethod(engine::FillMethod::Horizontal);
  bar.SetFillAmount(0);
  barObject.AddComponent<LoadingBarStartGame>();
  engine::Object& overlay = engine.CreateObject("CanvasLoadingScreen", &screenRoot);
  // Added after the services, the bar and the overlay, so that each object it is linked to already
  // exists.
  auto& screen = screenRoot.AddComponent<StartGameLoadingScreen>();
  screen.serverConnection = engine::MakeHandle(&server);
  screen.timeManager = engine::MakeHandle(&clock);
  screen.loadingBar = engine::MakeHandle(&bar);
  screen.canvasLoadingScreen = overlay.handle();

  AddedContent(engine, SceneNames::sLoading);
}

engine::Object& GameScenes::BuildScreenBase(engine::Engine& engine) {
  engine::Object& camera = engine.CreateObject("Main Camera");
  // The tags are ClientCoordinator's own constants, the link between it and each new scene's
  // camera and canvas. Without them it could not find these by tag.
  camera.SetTag(ClientCoordinator::mainCameraTag);
  camera.AddComponent<engine::Camera>();

  engine::Object& canvas = engine.CreateObject("PanelCanvas");
  canvas.SetTag(ClientCoordinator::panelCanvasTag);
  canvas.AddComponent<engine::Canvas>();
  engine::Object& quitPanel = engine.CreateObject("QuitPanel", &canvas);
  // Inactive objects stay in the scene, so the navigation controller can hold a handle to the
  // hidden panel and show it later.
  quitPanel.SetActive(false);

  engine.CreateObject("NavigationController").AddComponent<NavigationController>().quitPanel = quitPanel.handle();
  // The canvas is returned so that a builder can hang more screen objects under it, as the menu
  // does with its notice; the level scene ignores it.
  return canvas;
}

void GameScenes::BuildMenuScene(engine::Engine& engine) {
  engine::Object& canvas = BuildScreenBase(engine);
  engine.CreateObject("MenuAssetManager").AddComponent<MenuAssetManager>();

  engine::Object& notice = engine.CreateObject("OptimizePanel", &canvas);
  // Hidden from the start; the Benchmark component gets its handle and is the one given the means
  // to show it.
  notice.SetActive(false);
  engine.CreateObject("Benchmark").AddComponent<Benchmark>().OptimizePanel = notice.handle();

  AddedContent(engine, SceneNames::sMainMenu);
}

void GameScenes::BuildGameScene(engine::Engine& engine) {
  BuildScreenBase(engine);
  // Runs last, so added builders can look up the camera, canvas and navigation controller made
  // above.
  AddedContent(engine, SceneNames::sGame);
}
