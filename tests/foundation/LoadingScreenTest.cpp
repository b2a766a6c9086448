// The loading picture, the menu's asset handles and the text-table holder.

#include "foundation/loading/LoadingScreenManager.h"
#include "foundation/loading/LocalizeHandler.h"
#include "foundation/loading/MenuAssetManager.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Ulvren::LoadingScreenType;

// Drives the loading-picture manager, the text-table holder and the menu's asset-handle lists
// against a live engine. The fixtures build the objects, keep raw pointers to components the
// engine owns, and the tests call the managers directly, then read the image, the handle counts
// and the captured log. Removal of a surplus instance is checked after a stepped frame, and
// survival across scenes by loading "Game", whose builder creates nothing. The two fixtures
// declare the log capture before the engine, so it is still there while the engine is torn down.
class LoadingScreenTest : public ::testing::Test {
 protected:
  LoadingScreenTest() {
    // A fixed seed makes the random picks repeat from run to run, so the test that expects more
    // than one picture in twelve loads cannot pass one day and fail the next.
    engine::Random::Global().Seed(5);
    engine.RegisterScene("Game", [](engine::Engine&) {});
    engine::Object& root = engine.CreateObject("LoadingScreen");
    engine::Object& picture = engine.CreateObject("Picture", &root);
    image = &picture.AddComponent<engine::Image>();
    image->SetSprite("first-picture");
    text = &engine.CreateObject("LoadingText", &root);
    // The text starts inactive so that a loading type which leaves it alone can be told from one
    // that switches it on.
    text->SetActive(false);
    manager = &root.AddComponent<LoadingScreenManager>();
    manager->SetLoadingImage(engine::MakeHandle(image));
    manager->SetLoadingTextAnimation(text->handle());
    manager->SetInGameLoadingScreens({"city", "garage", "highway"});
    // Brings the picture to its hidden state, inactive and scaled to zero, so a later Shown() can
    // only be true through ShowLoading().
    manager->HideLoading();
  }

  // Hiding changes both the active flag and the scale, so both must be back: an active picture
  // still at scale zero would not be visible.
  bool Shown() const {
    return image->gameObject().activeSelf() && image->transform().localScale() == engine::Vec3{1, 1, 1};
  }

  engine::ScopedLogCapture log;
  engine::Engine engine;
  engine::Image* image = nullptr;
  engine::Object* text = nullptr;
  LoadingScreenManager* manager = nullptr;
};

TEST_F(LoadingScreenTest, ALevelLoadShowsAPictureOfTheListAndTheText) {
  std::set<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    manager->ShowLoading(LoadingScreenType::InGame);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(text->activeSelf());
    seen.insert(image->sprite());
  }
  EXPECT_GT(seen.size(), 1u);  // picked anew each time
  for (const std::string& s : seen) EXPECT_TRUE(s == "city" || s == "garage" || s == "highway") << s;

  manager->HideLoading();
  manager->HideLoading();  // harmless
  EXPECT_FALSE(image->gameObject().activeSelf());
  EXPECT_EQ(image->transform().localScale(), (engine::Vec3{0, 0, 0}));
  EXPECT_FALSE(text->activeSelf());
}

// The list of three pictures is already set here, yet StartGame does not draw from it; only the
// InGame type picks a picture and turns the text on.
TEST_F(LoadingScreenTest, OtherTypesKeepThePictureAndLeaveTheText) {
  manager->ShowLoading(LoadingScreenType::StartGame);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(image->sprite(), "first-picture");
  EXPECT_FALSE(text->activeSelf());

  // A list without pictures keeps the picture rather than failing the level load.
  manager->SetInGameLoadingScreens({});
  manager->ShowLoading(LoadingScreenType::InGame);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(image->sprite(), "first-picture");
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "no level loading pictures"));
}

TEST_F(LoadingScreenTest, TheFirstInstanceOutlivesScenesAndALaterOneRemovesItsObject) {
  engine::Object& later = engine.CreateObject("LoadingScreen 2");
  later.AddComponent<LoadingScreenManager>();
  // The handle is taken while the object still exists, because the reference `later` must not be
  // used once the frame has removed the object.
  engine::ObjectHandle laterHandle = later.handle();
  engine.Step(1.0f / 60);
  EXPECT_FALSE(laterHandle.IsValid());
  engine.LoadScene("Game");
  EXPECT_EQ(LoadingScreenManager::instance(), manager);
  manager->ShowLoading(LoadingScreenType::InGame);
  EXPECT_TRUE(Shown());
}

// Unlike a surplus LoadingScreenManager, which takes its whole object along, a surplus
// LocalizeHandler leaves the object it sat on alive.
TEST(LocalizeHandlerTest, ALaterInstanceRemovesOnlyItsComponent) {
  engine::Engine engine;
  engine.RegisterScene("Game", [](engine::Engine&) {});
  auto& first = engine.CreateObject("Texts").AddComponent<LocalizeHandler>();
  engine::Object& other = engine.CreateObject("Other");
  other.AddComponent<LocalizeHandler>();
  engine.Step(1.0f / 60);
  EXPECT_FALSE(other.isDestroyed());
  EXPECT_EQ(other.GetComponent<LocalizeHandler>(), nullptr);
  engine.LoadScene("Game");
  EXPECT_EQ(LocalizeHandler::instance(), &first);
}

class MenuAssetManagerTest : public ::testing::Test {
 protected:
  MenuAssetManagerTest() {
    // The scene builder refills `menu` on each load of "MainMenu". After "Game" is loaded the
    // pointer refers to a component that is gone, so the tests stop using it there.
    engine.RegisterScene("MainMenu", [this](engine::Engine& e) {
      menu = &e.CreateObject("MenuAssets").AddComponent<MenuAssetManager>();
    });
    engine.RegisterScene("Game", [](engine::Engine&) {});
    assets().RegisterTemplate("QuestChest", [](engine::Object&) {});
    assets().RegisterSprite("WheelBundle", engine::Sprite{"wheel-bundle", {64, 64}});
    assets().RegisterSprite("ObjectiveIce", engine::Sprite{"objective-ice", {32, 32}});
    engine.LoadScene("MainMenu");
  }
  engine::Assets& assets() { return engine.assets(); }

  engine::ScopedLogCapture log;
  engine::Engine engine;
  MenuAssetManager* menu = nullptr;
};

TEST_F(MenuAssetManagerTest, LeavingTheMenuReleasesEveryAppendedHandleOnce) {
  menu->loadedAssetsHandles.push_back(assets().LoadAsync<engine::ObjectTemplate>("QuestChest"));
  menu->loadedAssetsHandles.push_back(assets().LoadAsync<engine::Sprite>("WheelBundle"));
  menu->loadedAssetsHandles.push_back(assets().InstantiateAsync("QuestChest"));
  menu->spinAssetsHandles.push_back(assets().LoadAsync<engine::Sprite>("ObjectiveIce"));
  // The frame gives the first four requests time to finish, so the one appended below is the only
  // one begun after it.
  engine.Step(1.0f / 60);
  // One still loading when the menu ends: it is cancelled.
  menu->spinAssetsHandles.push_back(assets().LoadAsync<engine::Sprite>("ObjectiveIce"));
  // Three handles in the loaded list and two in the spin list make 5; one of them is the
  // instantiated QuestChest, the single live instance.
  ASSERT_EQ(assets().liveHandleCount(), 5u);
  ASSERT_EQ(assets().liveInstanceCount(), 1u);

  engine.LoadScene("Game");
  EXPECT_EQ(assets().liveHandleCount(), 0u);
  EXPECT_EQ(assets().liveInstanceCount(), 0u);
  EXPECT_EQ(assets().pendingCount(), 0u);
  EXPECT_EQ(MenuAssetManager::instance(), nullptr);  // not kept across scenes
  // This is the text logged when a release fails, so its absence shows that no handle was released
  // twice.
  EXPECT_FALSE(log->Contains("wtf but better"));
}

// Of the three handles in the loaded list, one is stale and one is blank, which gives two logged
// failures. The QuestChest between them must still be released, leaving only the spin handle
// alive.
TEST_F(MenuAssetManagerTest, AFailedReleaseIsLoggedAndTheOthersStillGo) {
  // The local copy and the list entry name the same load, so releasing through the copy leaves the
  // entry stale.
  auto released = assets().LoadAsync<engine::Sprite>("WheelBundle");
  menu->loadedAssetsHandles.push_back(released);
  menu->loadedAssetsHandles.push_back(assets().LoadAsync<engine::ObjectTemplate>("QuestChest"));
  menu->loadedAssetsHandles.push_back(engine::AsyncLoad{});  // never named anything
  menu->spinAssetsHandles.push_back(assets().LoadAsync<engine::Sprite>("ObjectiveIce"));
  assets().Release(released);  // a screen released it itself

  menu->ReleaseAllLoaded();
  EXPECT_TRUE(menu->loadedAssetsHandles.empty());
  EXPECT_EQ(assets().liveHandleCount(), 1u);  // the spin list is left alone
  size_t failures = 0;
  // The comparison adds 1 for each matching line and 0 otherwise.
  for (const engine::LogLine& line : log->lines()) failures += line.text == "wtf but better";
  EXPECT_EQ(failures, 2u);

  engine.LoadScene("Game");
  EXPECT_EQ(assets().liveHandleCount(), 0u);
}

TEST_F(MenuAssetManagerTest, AMenuThatLoadedNothingReleasesNothing) {
  engine::Object& later = engine.CreateObject("MenuAssets 2");
  later.AddComponent<MenuAssetManager>();
  engine::ObjectHandle laterHandle = later.handle();
  engine.Step(1.0f / 60);
  EXPECT_FALSE(laterHandle.IsValid());
  EXPECT_EQ(MenuAssetManager::instance(), menu);
  engine.LoadScene("Game");
  // The streamed part runs only when the check fails, that is when there is a line, so front() is
  // never called on an empty list.
  EXPECT_TRUE(log->lines().empty()) << log->lines().front().text;
}

}  // namespace
