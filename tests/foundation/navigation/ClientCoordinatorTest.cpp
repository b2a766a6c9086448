// Screen navigation: popups and modals shown one at a time, panels on a stack, screens that cannot
// be built or whose scene went, the back key over scene, queued popup, pushed handler and
// tutorial, the pause list and the map's scroll blockers.

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/AddPanelToPauseList.h"
#include "foundation/navigation/AddPanelToScrollBlockers.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/NavigationController.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/RunningLevel.h"

#include "engine/scene/Assets.h"
#include "engine/rendering/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The coordinator finds a screen's template by its class name, so these names must match the
// strings registered in Boot. Renaming a class without its template makes it fail to open.
class TestPopup : public Popup {};
class BrokenPopup : public Popup {};   // its template lacks the component
class MissingPopup : public Popup {};  // no template at all
class TestModal : public Modal {};
class PanelA : public Panel {};
class PanelB : public Panel {};
class PanelC : public Panel {};

struct BackHandler {
  int runs = 0;
  void Run() { ++runs; }
};

// The running level's manager as the hooks see it.
struct FakeLevel {
  bool live = false;
  bool tutorial = false;
  std::vector<int> pauseList;
  // The hooks capture this object's address, so it must stay in place and outlive their use. Boot
  // therefore assigns a fresh value into the same member instead of making another object.
  void Install() {
    RunningLevel::Install({.exists = [this] { return live; },
                           .isTutorial = [this] { return tutorial; },
                           .addToPauseList = [this](int id) { pauseList.push_back(id); },
                           .removeFromPauseList =
                               [this](int id) {
                                 // Takes out one matching entry and ignores an unknown id, so a
                                 // screen that was added twice would still be seen in the list
                                 // after one removal.
                                 auto it = std::find(pauseList.begin(), pauseList.end(), id);
                                 if (it != pauseList.end()) pauseList.erase(it);
                               },
                           .firstMoveDone = {},
                           .setFirstMoveDone = {},
                           .setAddedMoves = {}});
  }
};

// Keeps adds and removes in one list, so a test checks their order as well as their ids.
struct Blockers {
  std::vector<std::string> heard;
  void Add(int id) { heard.push_back("add " + std::to_string(id)); }
  void Remove(int id) { heard.push_back("remove " + std::to_string(id)); }
};

class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() { Boot(); }
  ~NavigationTest() override {
    // The engine goes first, while the hooks and the bus are still there for components that call
    // them as they are torn down.
    eng.reset();
    RunningLevel::Clear();
    EventBroker::ResetAllForTests();
  }

  // A fresh run: the menu, level and start-up scenes, the run-long scene flow and coordinator,
  // the screens' templates; the menu is loaded.
  void Boot() {
    // Boot also runs in the middle of a test, once per back-key case. The old engine has to go
    // before the bus and the level's state are reset, for the same reason as in the destructor.
    eng.reset();
    EventBroker::ResetAllForTests();
    level = FakeLevel();
    level.Install();
    eng.emplace();
    // Both the menu and the level are built by this one function, so differences between them in
    // the tests come from the scene's name and the level hooks, not from the objects in it.
    auto screenScene = [](engine::Engine& e) {
      engine::Object& canvas = e.CreateObject("PanelCanvas");
      canvas.SetTag(ClientCoordinator::panelCanvasTag);
      canvas.AddComponent<engine::Canvas>();
      engine::Object& camera = e.CreateObject("Main Camera");
      camera.SetTag(ClientCoordinator::mainCameraTag);
      camera.AddComponent<engine::Camera>();
      engine::Object& quit = e.CreateObject("QuitPanel", &canvas);
      // Starts hidden, so QuitPanelShows turns true only when something opens the panel.
      quit.SetActive(false);
      e.CreateObject("NavigationController").AddComponent<NavigationController>().quitPanel = quit.handle();
    };
    eng->RegisterScene(SceneNames::sMainMenu, screenScene);
    eng->RegisterScene(SceneNames::sGame, screenScene);
    // The start-up scene has no canvas, camera or navigation controller, so there is no quit panel
    // to fall back on there.
    eng->RegisterScene(SceneNames::sLoading, [](engine::Engine&) {});
    // These two objects are made outside the scene builders and stay across every Load, which is
    // why the fixture can keep plain pointers to their components until the next Boot.
    engine::Object& managers = eng->CreateObject("Managers");
    scene = &managers.AddComponent<GameSceneManager>();
    engine::Object& coordinatorObject = eng->CreateObject("ClientCoordinator");
    coordinator = &coordinatorObject.AddComponent<ClientCoordinator>();
    engine::Assets& assets = eng->assets();
    assets.RegisterTemplate("TestPopup", [](engine::Object& o) { o.AddComponent<TestPopup>(); });
    // Builds an object without adding the component, which is a different failure from
    // MissingPopup, whose name is not registered at all.
    assets.RegisterTemplate("BrokenPopup", [](engine::Object&) {});
    assets.RegisterTemplate("TestModal", [](engine::Object& o) { o.AddComponent<TestModal>(); });
    assets.RegisterTemplate("PanelA", [](engine::Object& o) { o.AddComponent<PanelA>(); });
    assets.RegisterTemplate("PanelB", [](engine::Object& o) { o.AddComponent<PanelB>(); });
    assets.RegisterTemplate("PanelC", [](engine::Object& o) { o.AddComponent<PanelC>(); });
    Load(SceneNames::sMainMenu);
  }

  // Loads straight through the engine, past GameSceneManager, so activeScene and the level's
  // presence have to be set by hand to match the scene.
  void Load(const char* name) {
    eng->LoadScene(name);
    scene->activeScene = std::string(name) == SceneNames::sGame ? GameSceneManager::Scenes::Game
                                                                : GameSceneManager::Scenes::menu;
    // Overrides the menu value set just above. With Game here, activeScene does not tell start-up
    // from a level; only the engine's scene name and level.live, which stays false, do.
    if (std::string(name) == SceneNames::sLoading) scene->activeScene = GameSceneManager::Scenes::Game;
    level.live = std::string(name) == SceneNames::sGame;
    eng->StepFrames(2);
  }
  // Steps a few frames after the key, so that the press is handled and a popup it closed has left
  // the queue before the test looks.
  void PressBack() {
    engine::Input::Get().InjectBackKey();
    eng->StepFrames(3);
  }
  // Which popups show, in queue order.
  std::vector<bool> Showing() const {
    // Reads each popup's own active flag, in which a waiting popup is false; whether the canvas
    // above it is active plays no part.
    std::vector<bool> out;
    for (Popup* p : coordinator->popups()) out.push_back(p->gameObject().activeSelf());
    return out;
  }
  bool QuitPanelShows() const {
    // A scene without a controller counts as not showing the panel, which lets the start-up cases
    // use the same check.
    NavigationController* nav = NavigationController::Instance();
    return nav != nullptr && nav->quitPanel.IsValid() && nav->quitPanel->activeSelf();
  }

  // The log and the level are declared before the engine, so they are destroyed after it and can
  // still take what its teardown reports.
  engine::ScopedLogCapture log;
  FakeLevel level;
  std::optional<engine::Engine> eng;
  GameSceneManager* scene = nullptr;
  ClientCoordinator* coordinator = nullptr;
};

TEST_F(NavigationTest, ScreensAreFoundByTheirClassName) {
  EXPECT_EQ(ClientCoordinator::ScreenKey<TestPopup>(), "TestPopup");
  EXPECT_EQ(ClientCoordinator::ScreenKey<PanelB>(), "PanelB");
}

TEST_F(NavigationTest, ThreePopupsShowOneAtATime) {
  TestPopup* first = coordinator->OpenPopup<TestPopup>();
  TestPopup* second = coordinator->OpenPopup<TestPopup>();
  TestPopup* third = coordinator->OpenPopup<TestPopup>();
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->transform().parent(), &eng->FindWithTag(ClientCoordinator::panelCanvasTag)->transform());
  // currentPopup is the one opened last, not the one on view: here the third, while the first is
  // showing.
  EXPECT_EQ(coordinator->currentPopup.Get(), third);
  EXPECT_EQ(Showing(), (std::vector<bool>{true, false, false}));

  first->Close();
  // Closing takes effect with the next frame; only then does the queue drop the popup and show the
  // one behind it.
  eng->Step(1.0f / 60);
  EXPECT_EQ(Showing(), (std::vector<bool>{true, false}));
  EXPECT_EQ(coordinator->popups().front(), second);

  PressBack();  // in the menu the back key closes the front popup
  // The second popup was at the front and is gone, and the press was used up by that, so the quit
  // panel stays shut.
  EXPECT_EQ(coordinator->popups(), std::vector<Popup*>{third});
  EXPECT_EQ(Showing(), std::vector<bool>{true});
  EXPECT_FALSE(QuitPanelShows());

  third->Close();
  eng->Step(1.0f / 60);
  EXPECT_TRUE(coordinator->popups().empty());
  // An empty queue alone would not show that the closed objects were destroyed too.
  EXPECT_EQ(eng->assets().liveInstanceCount("TestPopup"), 0u);
  // Closing with nothing open is refused.
  EXPECT_FALSE(coordinator->Back());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "no popup is open to close"));
}

TEST_F(NavigationTest, ModalsQueueApartFromPopups) {
  TestPopup* popup = coordinator->OpenPopup<TestPopup>();
  // The popup opened just before does not hold this modal back, since each kind waits only behind
  // its own.
  TestModal* modal = coordinator->OpenModal<TestModal>();
  TestModal* waiting = coordinator->OpenModal<TestModal>();
  ASSERT_TRUE(popup && modal && waiting);
  EXPECT_TRUE(modal->gameObject().activeSelf());
  EXPECT_FALSE(waiting->gameObject().activeSelf());
  modal->Close();
  eng->Step(1.0f / 60);
  EXPECT_TRUE(waiting->gameObject().activeSelf());
  // Closing the modal moved the modal queue on and left the popup queue as it was.
  EXPECT_EQ(coordinator->popups(), std::vector<Popup*>{popup});
}

TEST_F(NavigationTest, AScreenThatCannotBeBuiltQueuesNothing) {
  // Both failures return null, so callers have to check the result before using the screen.
  EXPECT_EQ(coordinator->OpenPopup<MissingPopup>(), nullptr);
  EXPECT_EQ(coordinator->OpenPopup<BrokenPopup>(), nullptr);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "'MissingPopup' could not be opened"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "'BrokenPopup' has no popup component"));
  // The object made from the broken template is destroyed at the end of a frame, hence the step
  // before counting.
  eng->Step(1.0f / 60);
  EXPECT_EQ(eng->assets().liveInstanceCount("BrokenPopup"), 0u);  // the half-made screen is gone
  EXPECT_TRUE(coordinator->popups().empty());

  // The queue is not jammed: the next popup shows at once.
  TestPopup* next = coordinator->OpenPopup<TestPopup>();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->gameObject().activeSelf());
}

TEST_F(NavigationTest, APanelClosedOutOfOrderTakesItsOwnEntry) {
  PanelA* a = coordinator->OpenPanel<PanelA>();
  PanelB* b = coordinator->OpenPanel<PanelB>();
  PanelC* c = coordinator->OpenPanel<PanelC>();
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(a->gameObject().activeSelf() && b->gameObject().activeSelf());  // panels are not hidden
  // Cleared so that the lines counted below can only come from closing b.
  log.sink().Clear();

  b->Close();
  eng->Step(1.0f / 60);
  // Closing a panel from the middle removes that panel and not the top one; a plain pop would have
  // taken c.
  EXPECT_EQ(coordinator->panels(), (std::vector<Panel*>{a, c}));
  // The panels left, top first.
  ASSERT_EQ(log->lines().size(), 2u);
  EXPECT_EQ(log->lines()[0].text, "PanelC");
  EXPECT_EQ(log->lines()[1].text, "PanelA");

  // Two closes within one frame must both be honoured, each taking its own entry.
  c->Close();
  a->Close();
  eng->Step(1.0f / 60);
  EXPECT_TRUE(coordinator->panels().empty());
  EXPECT_EQ(eng->assets().liveInstanceCount(), 0u);
}

// A panel is drawn by the scene's main camera: opening one hands it to the screens' canvas, the
// camera of the scene now running after a scene change.
TEST_F(NavigationTest, APanelGivesTheCanvasTheMainCamera) {
  // Looks the canvas up on each call, since a scene change replaces it; a pointer kept from the
  // menu would be stale in the level.
  auto canvasCamera = [&] {
    return eng->FindWithTag(ClientCoordinator::panelCanvasTag)->GetComponent<engine::Canvas>()->worldCamera().Get();
  };
  auto mainCamera = [&] { return eng->FindWithTag(ClientCoordinator::mainCameraTag)->GetComponent<engine::Camera>(); };
  ASSERT_TRUE(coordinator->OpenPopup<TestPopup>());
  EXPECT_EQ(canvasCamera(), nullptr);  // popups draw with the canvas as it stands
  ASSERT_TRUE(coordinator->OpenPanel<PanelA>());
  // Checked first, because two null cameras would make the next comparison pass without proving
  // anything.
  ASSERT_NE(mainCamera(), nullptr);
  EXPECT_EQ(canvasCamera(), mainCamera());

  Load(SceneNames::sGame);
  ASSERT_TRUE(coordinator->OpenPanel<PanelB>());
  EXPECT_EQ(canvasCamera(), mainCamera());
  // No warning so far: both scenes had a camera. This must be read before the camera is destroyed
  // below, as the log is not cleared.
  EXPECT_FALSE(log->Contains(engine::LogLevel::Warning, "MainCamera"));

  // Without a camera the panel still opens, and the log says why it may not show.
  eng->Destroy(eng->FindWithTag(ClientCoordinator::mainCameraTag));
  // The destroyed camera has to be gone before the next panel looks for its tag.
  eng->Step(1.0f / 60);
  // A missing camera is only a warning and does not refuse the panel, unlike a missing template,
  // which does.
  EXPECT_TRUE(coordinator->OpenPanel<PanelC>());
  EXPECT_EQ(canvasCamera(), nullptr);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "no camera tagged \"MainCamera\""));
}

TEST_F(NavigationTest, PopupsOfAnUnloadedSceneHoldUpNothing) {
  ASSERT_NE(coordinator->OpenPopup<TestPopup>(), nullptr);
  ASSERT_NE(coordinator->OpenPopup<TestPopup>(), nullptr);  // waits behind the first
  // The popups hang under the menu's canvas and go with it, without a Close. Entries left behind
  // would keep later popups waiting for a front that can never close.
  Load(SceneNames::sGame);
  EXPECT_TRUE(coordinator->popups().empty());

  // The next open finds the new scene's canvas and shows at once.
  TestPopup* popup = coordinator->OpenPopup<TestPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject().activeSelf());
  EXPECT_EQ(popup->transform().parent(), &eng->FindWithTag(ClientCoordinator::panelCanvasTag)->transform());
}

TEST_F(NavigationTest, WhenThePopupOnViewIsDestroyedElsewhereTheNextShows) {
  TestPopup* first = coordinator->OpenPopup<TestPopup>();
  TestPopup* second = coordinator->OpenPopup<TestPopup>();
  ASSERT_TRUE(first && second);
  // Destroys the object directly, so the coordinator gets no Close call and has to notice by
  // itself that its front popup is gone.
  eng->Destroy(&first->gameObject());
  eng->StepFrames(2);
  EXPECT_EQ(coordinator->popups(), std::vector<Popup*>{second});
  EXPECT_TRUE(second->gameObject().activeSelf());

  // A popup on view that hides itself for a while is left hidden.
  second->gameObject().SetActive(false);
  // Rules out a coordinator that turns the front popup on every frame: it may do so only when the
  // popup comes to the front.
  eng->StepFrames(2);
  EXPECT_FALSE(second->gameObject().activeSelf());
}

// One press does one thing: the newest back handler, else the menu's front popup, else the quit
// panel (nothing in a tutorial level), and in the start-up scene the game quits.
TEST_F(NavigationTest, TheBackKeyDoesOneThingPerPress) {
  // Exactly one outcome is expected per case, and every check at the end of the loop is worked out
  // from it, so a press that did two things fails.
  enum class Outcome { Handler, ClosePopup, QuitPanel, Nothing, Quit };
  struct Case {
    const char* scene;
    bool popup;
    bool handler;
    bool tutorial;
    Outcome outcome;
  };
  using S = SceneNames;
  // The columns are scene, open popup, subscribed handlers, tutorial. In the first row the handler
  // wins over the popup, which stays open. In the level's popup row the back key leaves the popup
  // alone and opens the quit panel; closing the front popup belongs to the menu.
  const Case cases[] = {
      {S::sMainMenu, true, true, false, Outcome::Handler},
      {S::sMainMenu, true, false, false, Outcome::ClosePopup},
      {S::sMainMenu, false, true, false, Outcome::Handler},
      {S::sMainMenu, false, false, false, Outcome::QuitPanel},
      {S::sGame, true, false, false, Outcome::QuitPanel},
      {S::sGame, false, true, true, Outcome::Handler},
      {S::sGame, false, false, true, Outcome::Nothing},
      {S::sGame, false, false, false, Outcome::QuitPanel},
      {S::sLoading, false, true, false, Outcome::Handler},
      {S::sLoading, false, false, false, Outcome::Quit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.popup ? " popup" : "") + (c.handler ? " handler" : "") +
                 (c.tutorial ? " tutorial" : ""));
    // A full restart per case, so that handlers, an open quit panel or a quit request do not carry
    // over from the case before.
    Boot();
    Load(c.scene);
    // Set after Boot, which puts the level's state back to its defaults.
    level.tutorial = c.tutorial;
    if (c.popup) {
      ASSERT_NE(coordinator->OpenPopup<TestPopup>(), nullptr);
    }
    BackHandler older, newest;
    if (c.handler) {
      // Two handlers are subscribed to show that a press reaches only the one added last and is
      // not passed on to the older.
      EventBroker::OnBackButtonPressed.Subscribe(&older, &BackHandler::Run);
      EventBroker::OnBackButtonPressed.Subscribe(&newest, &BackHandler::Run);
    }
    PressBack();
    EXPECT_EQ(older.runs, 0);
    EXPECT_EQ(newest.runs, c.outcome == Outcome::Handler ? 1 : 0);
    // The popup is still queued unless this press closed it: menu with popup and handler gives 1,
    // menu with popup alone gives 0.
    EXPECT_EQ(coordinator->popups().size(), c.popup && c.outcome != Outcome::ClosePopup ? 1u : 0u);
    EXPECT_EQ(QuitPanelShows(), c.outcome == Outcome::QuitPanel);
    EXPECT_EQ(eng->quitRequested(), c.outcome == Outcome::Quit);
  }
}

TEST_F(NavigationTest, BackPressesInTheMenuAreCountedForTwoSeconds) {
  PressBack();
  PressBack();
  EXPECT_EQ(coordinator->backBtnTryCounter, 2);
  // The two waits fall on either side of the limit: about 1.5 seconds after the last press the
  // count still stands, and about 2.5 seconds after it the count is back at 0.
  eng->StepSeconds(1.5);
  EXPECT_EQ(coordinator->backBtnTryCounter, 2);  // the second press started the wait again
  eng->StepSeconds(1.0);
  EXPECT_EQ(coordinator->backBtnTryCounter, 0);
}

TEST_F(NavigationTest, PauseScreensCountOnlyInALevel) {
  // The menu has no running level, so neither showing nor hiding this screen may reach the pause
  // list.
  engine::Object& canvas = *eng->FindWithTag(ClientCoordinator::panelCanvasTag);
  engine::Object& menuScreen = eng->CreateObject("MenuScreen", &canvas);
  menuScreen.AddComponent<AddPanelToPauseList>();
  menuScreen.SetActive(false);
  EXPECT_TRUE(level.pauseList.empty());

  Load(SceneNames::sGame);
  // The level has its own canvas; the menu's reference above is no longer valid after the load.
  engine::Object& levelCanvas = *eng->FindWithTag(ClientCoordinator::panelCanvasTag);
  engine::Object& pause = eng->CreateObject("PauseMenu", &levelCanvas);
  pause.AddComponent<AddPanelToPauseList>();
  engine::Object& rescue = eng->CreateObject("Rescue", &levelCanvas);
  rescue.AddComponent<AddPanelToPauseList>();
  // A screen enters the list as soon as the component is added to an active object, under the
  // object's instance id.
  EXPECT_EQ(level.pauseList, (std::vector<int>{pause.GetInstanceID(), rescue.GetInstanceID()}));
  pause.SetActive(false);
  EXPECT_EQ(level.pauseList, std::vector<int>{rescue.GetInstanceID()});
  // Showing it again adds it again, now behind rescue. Both then leave by their own id, whatever
  // their place in the list.
  pause.SetActive(true);
  rescue.SetActive(false);
  pause.SetActive(false);
  EXPECT_TRUE(level.pauseList.empty());
}

TEST_F(NavigationTest, ScrollBlockingScreensAddAndRemoveTheirId) {
  // These ids travel over the bus and not through the running level's hooks, so the test works in
  // the menu with no level live.
  Blockers blockers;
  EventBroker::AddToScrollBlockers.Subscribe(&blockers, &Blockers::Add);
  EventBroker::RemoveFromScrollBlockers.Subscribe(&blockers, &Blockers::Remove);
  engine::Object& screen = eng->CreateObject("Shop");
  screen.AddComponent<AddPanelToScrollBlockers>();
  screen.SetActive(false);
  const std::string id = std::to_string(screen.GetInstanceID());
  // One add when the component arrives and one remove when the screen is hidden, both with the
  // same id, so listeners can pair them.
  EXPECT_EQ(blockers.heard, (std::vector<std::string>{"add " + id, "remove " + id}));
}

TEST_F(NavigationTest, ANewerNavigationControllerReplacesTheOlder) {
  NavigationController* older = NavigationController::Instance();
  ASSERT_NE(older, nullptr);
  // Takes a handle while the older controller still lives; its plain pointer cannot be used to ask
  // whether the object is gone.
  engine::ObjectHandle olderObject = older->gameObject().handle();
  NavigationController& newer = eng->CreateObject("SecondController").AddComponent<NavigationController>();
  // The newer one takes over at once, while the older object lasts until the next step.
  EXPECT_EQ(NavigationController::Instance(), &newer);
  eng->Step(1.0f / 60);
  EXPECT_FALSE(olderObject.IsValid());
  // Checked again after the older one's teardown, which must not clear an instance that is no
  // longer its own.
  EXPECT_EQ(NavigationController::Instance(), &newer);
}

}  // namespace
