// The rescue panel in the window: a shipped level that runs out of moves shows it, and a coin
// purchase or the rewarded-ad stand-in resumes the level. The pictures are written to the build's
// test output folder (rescue-*.png) for looking at.

#include "desktop/DesktopFixture.h"

#include "desktop/Presenter.h"
#include "desktop/RasterTarget.h"
#include "desktop/ShapePainter.h"
#include "desktop/SpriteRules.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "level_screen/rescue/NoMoreMovesPanel.h"
#include "level_screen/rescue/PoliceAdPanel.h"
#include "level_screen/rescue/Popup_3thAttempt.h"
#include "puzzle/LevelFixture.h"

#include "foundation/currency/CoinManager.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/data_managers/SpecialCarManager.h"
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/OnlinePlatform.h"

#include "engine/ads/RewardedAdPanel.h"
#include "engine/device/Device.h"
#include "engine/rendering/Screen.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Canvas.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 5;  // won with three taps at (1, 5); played here with two moves
constexpr engine::Vec2Int kTap{1, 5};

class RescueInTheWindow : public LevelFixture {
 protected:
  // Set in the constructor because gtest runs SetUp afterwards, so the flag already holds when
  // LevelFixture::SetUp runs.
  RescueInTheWindow() { realScreen = true; }

  // Order matters: Device is built from the dereferenced settings and store, so both must exist
  // first, and the platform is installed before the base fixture sets up the level.
  void SetUp() override {
    platform = std::make_shared<OnlinePlatform>();
    platform->settings = std::make_shared<engine::Settings>();
    platform->secureStore = std::make_shared<engine::SecureStore>();
    platform->device = std::make_shared<engine::Device>(*platform->settings, *platform->secureStore);
    platform->rewardedAds = std::make_shared<engine::RewardedAds>();
    platform->rewardedAds->SetPresenter(engine::RewardedAdPanel::Presenter(1.0f));
    OnlinePlatform::Install(platform);
    LevelFixture::SetUp();
    eng.CreateObject("Ads").AddComponent<AdManager>();
    ASSERT_TRUE(GameData::Load(scenes->gameData).success);
  }
  // Undoes SetUp in reverse, so the level is torn down while the platform is still installed.
  void TearDown() override {
    LevelFixture::TearDown();
    OnlinePlatform::Install(nullptr);
    engine::Screen::Reset();
  }

  // Plays the level with two moves until its rescue panel shows.
  NoMoreMovesPanel* RunOutOfMoves() {
    Play(ShippedLevel(kLevel), kLevel);
    EXPECT_TRUE(eng.RunUntil([&] { return Waiting(); }, 30 * 60));
    // Lowered only once the level waits for input, so the two taps below use up all the moves.
    level().carLimit = 2;
    for (int tap = 0; tap < 2; ++tap) {
      EXPECT_TRUE(Waiting());
      Tap(kTap);
      // The level has to leave the waiting state first; otherwise the next wait could succeed at
      // once on the state from before the tap. That next wait also accepts finishState, since a
      // tap may end the level instead of returning to input.
      eng.RunUntil([&] { return level().currentState != &level().waitForInputState; }, 5 * 60);
      eng.RunUntil([&] { return Waiting() || level().currentState == &level().finishState; }, 40 * 60);
    }
    engine::Object* panel = levelScreen->noMoveMovesPanel.Get();
    EXPECT_TRUE(eng.RunUntil([&] { return panel->activeInHierarchy(); }, 5 * 60)) << "no rescue panel";
    eng.StepSeconds(1.0);  // opened
    return panel->GetComponent<NoMoreMovesPanel>();
  }
  // The state alone is not enough: effects still playing also count as busy.
  bool Waiting() { return level().currentState == &level().waitForInputState && level().activeVFX.empty(); }

  // Draws the frame into a picture of the window's default size and writes it.
  desktop::SurfacePtr Draw(const std::string& name) {
    // Everything is built anew on an off-screen surface for each call, so no picture depends on an
    // earlier one.
    desktop::RasterTarget target = desktop::RasterTarget::Surface({540, 960});
    desktop::TextPainter text(target.renderer());
    desktop::SpriteSheet sheet(target.renderer(), desktop::SpriteRules::Load(), text.Font(1, 56));
    desktop::Presenter presenter(target.renderer(), sheet, text);
    presenter.Draw(eng);
    desktop::SurfacePtr picture = target.Capture();
    const fs::path out = fs::path(ZURAZOR_TEST_OUTPUT_DIR);
    fs::create_directories(out);
    desktop::SavePng(picture.get(), out / (name + ".png"));
    return picture;
  }
  // The colour at a point of the picture, as 0xRRGGBB.
  static uint32_t At(SDL_Surface* s, int x, int y) {
    // The pitch is in bytes, so dividing by 4 gives the row stride in four-byte pixels, including
    // any padding. With a pitch of 2160, point (60, 200) is index 200 * 540 + 60 = 108060. The
    // mask drops the top byte, and the coordinates are not range-checked.
    return static_cast<const uint32_t*>(s->pixels)[static_cast<size_t>(y) * static_cast<size_t>(s->pitch / 4) + static_cast<size_t>(x)] &
           0xFFFFFFu;
  }

  std::shared_ptr<OnlinePlatform> platform;
};

// The panel's cream colour (#F6F1E7) sits beside the offers, under the title.
constexpr int kPanelX = 60, kPanelY = 200;
constexpr uint32_t kPanelColour = 0xF6F1E7;

// The same pixel is read before and after the purchase: it must have the panel's colour while the
// offer shows and another colour once play resumes.
TEST_F(RescueInTheWindow, ThePanelShowsWhenTheMovesRunOutAndACoinPurchaseResumesTheLevel) {
  EventBroker::CallAddCoinRequest(100);
  NoMoreMovesPanel* panel = RunOutOfMoves();
  ASSERT_NE(panel, nullptr);
  desktop::SurfacePtr shown = Draw("rescue-panel");
  ASSERT_TRUE(shown);
  EXPECT_EQ(At(shown.get(), kPanelX, kPanelY), kPanelColour);

  // The left button picks the coin offer and the play button carries it out, so the order matters.
  panel->leftBtnFunction();
  panel->playBtnFunction();
  ASSERT_TRUE(eng.RunUntil([&] { return Waiting(); }, 20 * 60)) << "the level never resumed";
  EXPECT_EQ(level().carLimit, 5);
  desktop::SurfacePtr resumed = Draw("rescue-resumed-by-coins");
  EXPECT_NE(At(resumed.get(), kPanelX, kPanelY), kPanelColour) << "the panel is gone";
}

TEST_F(RescueInTheWindow, TheAdStandInShowsAndItsRewardResumesTheLevel) {
  NoMoreMovesPanel* panel = RunOutOfMoves();
  ASSERT_NE(panel, nullptr);
  panel->rightBtnFunction();  // the shipped ad option
  panel->playBtnFunction();
  engine::RewardedAdPanel* ad = nullptr;
  // The search result is stored inside the condition, so ad points to the panel from the step it
  // appears. If it never does, the assertion ends the test before ad is used.
  ASSERT_TRUE(eng.RunUntil([&] { return (ad = eng.FindObjectOfType<engine::RewardedAdPanel>()) != nullptr; }, 60));
  Draw("rescue-ad");
  // The presenter was given 1.0 in SetUp, so 1.2 seconds passes the countdown before Close asks
  // for the reward.
  eng.StepSeconds(1.2);  // its countdown
  ad->Close();
  ASSERT_TRUE(eng.RunUntil([&] { return Waiting(); }, 20 * 60)) << "the level never resumed";
  EXPECT_EQ(level().carLimit, 5);
  Draw("rescue-resumed-by-ad");
}

TEST_F(RescueInTheWindow, TheThirdAttemptOfferAndThePolicePanelShowOverTheLevel) {
  engine::Object& popups = eng.CreateObject("PanelCanvas");
  popups.SetTag(ClientCoordinator::panelCanvasTag);
  popups.AddComponent<engine::Canvas>();
  eng.CreateObject("Coordinator").AddComponent<ClientCoordinator>();
  eng.CreateObject("Counters").AddComponent<PoliceAdManager>();
  eng.CreateObject("Cars").AddComponent<SpecialCarManager>();
  EventBroker::CallAddSpecialCar(2, Ulvren::SpecialCarType::Police);
  scenes->gameData.policeAdAmount = 3;
  // Two recorded losses make the coming try the third. The count is stored under kLevel + 1, here
  // 6, while Play receives 5.
  EventBroker::CallSetLevelLoseCount(kLevel + 1, 2);
  EventBroker::CallAddCoinRequest(100);
  Play(ShippedLevel(kLevel), kLevel);
  ASSERT_TRUE(eng.RunUntil([&] { return eng.FindObjectOfType<Popup_3thAttempt>() != nullptr; }, 10 * 60));
  eng.StepSeconds(1.0);
  Draw("rescue-third-attempt");
  eng.FindObjectOfType<Popup_3thAttempt>()->onPayPressButton();
  ASSERT_TRUE(eng.RunUntil([&] { return Waiting(); }, 30 * 60));
  // The offer is paid before any tap, so the full 10 moves remain and the 5 bought ones give 15.
  EXPECT_EQ(level().carLimit, 10 + 5) << "the level's moves and the offer's";

  Tap(kTap);
  // Both conditions are needed: the level was already waiting before the tap, and the flag alone
  // could be set while the move still plays.
  ASSERT_TRUE(eng.RunUntil([&] { return level().fistMoveDone && Waiting(); }, 40 * 60));
  engine::Object* button = levelScreen->policeAdButtonAnimator->gameObject().handle().Get();
  ASSERT_TRUE(button->activeSelf()) << "the police-ad button after the first move";
  PoliceAdPanel* police = eng.FindObjectOfType<PoliceAdPanel>();
  police->OpenPanel();
  eng.StepSeconds(0.5);
  Draw("rescue-police-panel");
  EXPECT_TRUE(police->policePanel.Get()->activeSelf());
}

}  // namespace
