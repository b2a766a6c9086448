// The small popups of the menu (settings, update reward, rating, wrench information) and the
// feature pickups.

#include "menu/MenuFixture.h"

#include "menu/MenuLinks.h"

#include "menu/main_menu/PlaySoundOnEnable.h"
#include "menu/garage/GarageManager.h"
#include "menu/popups/Popup_Settings.h"
#include "menu/popups/Popup_UpdateReward.h"
#include "menu/popups/Popup_WrenchFlow.h"
#include "menu/popups/RateUs.h"
#include "menu/unlockables/DailySpinUnlockable.h"
#include "menu/unlockables/GarageUnlockable.h"
#include "menu/unlockables/goldenReserveUnlockable.h"
#include "online/GameVersionController.h"

#include "level_screen/popups/Popup_LevelData.h"
#include "puzzle/level/LevelSettings.h"

#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using menutest::MenuTest;
using Car = Ulvren::SpecialCarType;
using Reward = Ulvren::BundleRewardType;

// Each test here starts inside a running menu: the constructor loads the menu scene and steps its
// first three frames, so menu(), tabs() and the pickups' instance() calls have objects to find.
// Tests that need other data or preferences set them in the body, before they open the popup that
// reads them.
class PopupsTest : public MenuTest {
 protected:
  PopupsTest() {
    // Stored before the scene loads, so whatever reads the flag while the menu starts up already
    // finds it set.
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    EnterMenu();
  }
  // Presses the button at `path` below `root` (shown or not).
  static void Press(engine::Object* root, const std::string& path = "") {
    // A failed ASSERT leaves just this helper, not the calling test: the failure is recorded and
    // the caller goes on with its next line.
    ASSERT_NE(root, nullptr);
    // An empty path means the button sits on the root itself, as with the header's "+" buttons.
    engine::Transform* at = path.empty() ? &root->transform() : root->transform().Find(path);
    ASSERT_NE(at, nullptr) << root->name() << "/" << path;
    engine::Button* button = at->gameObject().GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << root->name() << "/" << path;
    // Runs the click handlers directly, with no touch sent through the event system. A button that
    // is hidden or covered by another graphic therefore still answers; a test about what a finger
    // reaches has to raycast.
    button->onClick()();
  }
};

TEST_F(PopupsTest, MusicAndSoundSwitches) {
  auto* settings = coordinator->OpenPopup<Popup_Settings>();
  ASSERT_NE(settings, nullptr);
  settings->AudioIconCheck();
  EXPECT_EQ(settings->musicIcon->sprite(), settings->musicOnSprite);
  settings->MusicOff();
  EXPECT_EQ(engine::Storage::Prefs().GetInt("MusicOff"), 1);
  EXPECT_EQ(settings->musicIcon->sprite(), settings->musicOffSprite);
  settings->MusicOff();
  EXPECT_EQ(engine::Storage::Prefs().GetInt("MusicOff"), 0);
  // The bus hears every press of the music switch, off and on alike, whereas two presses of the
  // effects switch below send SoundOff once.
  EXPECT_EQ(owners.Count("music"), 2);

  settings->SFXOff();
  settings->SFXOff();
  EXPECT_EQ(engine::Storage::Prefs().GetInt("SfxOff"), 0);
  EXPECT_EQ(owners.Count("sfx"), 1);
  // Two music presses and two effects presses make four clicks. The count is taken before closing,
  // because a popup's close button sounds the same CLICK-1.
  EXPECT_EQ(owners.Count("sound CLICK-1"), 4);

  settings->Close();
  settings->Close();  // a second close leaves other popups alone
  // Close() needs a single frame to empty the list; the close button's way out first plays the
  // shrink and takes longer.
  eng->StepFrames(1);
  EXPECT_TRUE(coordinator->popups().empty());
}

// The switches are their pictures, as the settings stand, however the popup was opened: never a
// bare face.
TEST_F(PopupsTest, TheSwitchesShowTheSettingsAsSoonAsTheyAreBuilt) {
  // Set before the popup opens, and neither AudioIconCheck nor a frame follows, so the icons must
  // be right from the building of the popup alone. The effects preference is left unset, which has
  // to read as switched on.
  engine::Storage::Prefs().SetInt("MusicOff", 1);
  auto* settings = coordinator->OpenPopup<Popup_Settings>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->musicIcon->sprite(), settings->musicOffSprite);
  EXPECT_EQ(settings->sfxIcon->sprite(), settings->sfxOnSprite);
  EXPECT_EQ(settings->sfxIcon->color(), engine::Color::white()) << "drawn as the picture is, untinted";
}

TEST_F(PopupsTest, SettingsOpenFromTheMapAndTheSupportMailNeedsAnAddress) {
  tabs()->OnTabClick(2);
  engine::Object* opener = eng->Find("SideButtons");
  ASSERT_NE(opener, nullptr);
  opener->GetComponent<SettingsUI>()->OpenSettings();
  EXPECT_EQ(Popups<Popup_Settings>(), 1);
  // The settings installed by the fixture describe stores alone, so the support button finds
  // nothing to write to.
  dynamic_cast<Popup_Settings*>(coordinator->popups()[0])->SupportButton();
  EXPECT_TRUE(engine::Application::openedUrls().empty());  // no address set: no mail opens
}

// The amounts follow from the fixture: 50 coins times the coinModifier of 10 is 500, taking the
// purse from 1000 to 1500. A locked car stands at -1, so granting one takes an addition of 2 to
// end at 1, while an open car goes plainly from 3 to 5.
TEST_F(PopupsTest, TheUpdateRewardPaysOnceAndGivesALockedCarOneMore) {
  scenes->gameData.updateReward = {{Reward::Coin, 50}, {Reward::Joker, 1}, {Reward::Clown, 2}};
  owners.cars[Car::Joker] = -1;  // locked
  owners.cars[Car::Clown] = 3;
  const int coinsBefore = owners.coins;
  auto* popup = coordinator->OpenPopup<Popup_UpdateReward>();
  ASSERT_NE(popup, nullptr);
  eng->StepFrames(1);
  EXPECT_EQ(popup->rewardAmoundText->text(), "x 500");  // what the list pays, in shown coins
  popup->CoinAnimation();
  // The second call lands while the first payout is still running; paying twice would leave 2000
  // coins.
  popup->CoinAnimation();
  // 1.2 seconds is 72 frames: long enough for the payout, yet short enough that the popup can
  // still be read. After the further 0.6 seconds it is gone, so its pointer must not be used past
  // that point.
  Seconds(1.2f);
  EXPECT_TRUE(popup->paid());
  EXPECT_EQ(owners.coins, coinsBefore + 500);
  EXPECT_EQ(owners.cars[Car::Joker], 1);  // unlocked, and the one granted
  EXPECT_EQ(owners.cars[Car::Clown], 5);
  // The payout is also recorded in the save; a missing key reads as false and fails here.
  EXPECT_TRUE(engine::Storage::Save().GetBool(Popup_UpdateReward::KeyOf(0)).valueOr(false));
  EXPECT_EQ(popup->rewardAmoundText->text(), "x 500");
  Seconds(0.6f);
  EXPECT_TRUE(coordinator->popups().empty());
  // Checked again after closing, so that the way out adds no second payment.
  EXPECT_EQ(owners.coins, coinsBefore + 500);
}

TEST_F(PopupsTest, TheUpdateRewardLabelNamesWhatTheListPays) {
  // Coin entries are summed and then multiplied: (10 + 5) * 100 = 1500. Infinite energy is shown
  // as it stands, without the multiplier, and an empty list gives an empty label instead of a
  // zero.
  EXPECT_EQ(Popup_UpdateReward::RewardLabel({{Reward::Coin, 10}, {Reward::Coin, 5}}, 100), "x 1500");
  EXPECT_EQ(Popup_UpdateReward::RewardLabel({{Reward::InfiniteEnergy, 30}}, 100), "x 30");
  EXPECT_EQ(Popup_UpdateReward::RewardLabel({}, 100), "");
}

TEST_F(PopupsTest, RatingByStars) {
  RateUs* rating = menu()->rateUsPanel->GetComponent<RateUs>();
  ASSERT_NE(rating, nullptr);
  EventBroker::CallOnShowRateUsPanel();
  EXPECT_TRUE(menu()->rateUsPanel->activeSelf());
  // Submitting without a star brings up the reminder and keeps the panel open.
  rating->submit();  // no star yet
  EXPECT_TRUE(rating->youShouldRate->activeSelf());
  EXPECT_TRUE(menu()->rateUsPanel->activeSelf());

  // Stars are counted from one: 4 fills indexes 0 to 3 and leaves index 4 empty.
  rating->SetStar(4);
  // The chosen stars and the ones after them show their pictures.
  ASSERT_EQ(rating->stars.size(), 5u);
  // Without these two checks the loop below would also pass if both pictures were missing or the
  // same.
  EXPECT_FALSE(rating->fullStar.empty());
  EXPECT_NE(rating->fullStar, rating->emptyStar);
  for (size_t i = 0; i < rating->stars.size(); ++i)
    EXPECT_EQ(rating->stars[i]->sprite(), i < 4 ? rating->fullStar : rating->emptyStar) << "star " << i + 1;
  rating->submit();
  // A repeated submit must not start a second store intent, hence the count of exactly one below.
  rating->submit();
  EXPECT_FALSE(menu()->rateUsPanel->activeSelf());
  EXPECT_TRUE(rating->tnxPanel->activeSelf());
  ASSERT_EQ(engine::Application::startedIntents().size(), 1u);
  EXPECT_EQ(engine::Application::startedIntents()[0].package, RateUs::bazaarPackage);
  EXPECT_TRUE(engine::Storage::Save().GetBool(RateUs::ratedKey).valueOr(false));
}

// The level popup of the menu shows each objective's own picture (the pictures are registered
// with the popup, not only by the level scene).
TEST_F(PopupsTest, TheLevelPopupShowsThePictureOfEachObjective) {
  auto record = std::make_shared<LevelSettings>();
  record->levelObjective = Ulvren::LevelData::Objective::Ice;
  record->secondObjective = Ulvren::LevelData::Objective::Ambulance;
  record->numberOfSecondObjectives = 2;
  // The slot matches the level index given to Setup below.
  scenes->levelSettings[0] = record;
  Popup_LevelData* popup = coordinator->OpenPopup<Popup_LevelData>();
  ASSERT_NE(popup, nullptr);
  popup->Setup(0, "", true, false);
  eng->StepFrames(3);
  EXPECT_EQ(popup->levelLookUpFirstObjectiveIcon->sprite(), "ObjectiveIcon_Ice");
  EXPECT_EQ(popup->levelLookUpSecondObjectiveIcon->sprite(), "ObjectiveIcon_Ambulance");
  // The icon carries the right name even when no such picture is registered, so the log is what
  // tells the two cases apart.
  EXPECT_FALSE(log->Contains("Couldn't load")) << "a picture of the popup is not registered";
}

// A play button pressed on several frames asks for the level popup each time: one opens, and no
// second one waits behind it to show when the first has started the level.
TEST_F(PopupsTest, APlayPressedAgainOpensOneLevelPopup) {
  // The fixture clears the links before the scene is entered, so a link found here was filled in
  // by the menu itself.
  ASSERT_TRUE(MenuLinks::Get().openLevelPopup);
  for (int press = 0; press < 3; ++press) {
    MenuLinks::Get().openLevelPopup(0);
    eng->StepFrames(1);
  }
  // Popups counts over the coordinator's whole list, not just the popup in front.
  EXPECT_EQ(Popups<Popup_LevelData>(), 1);
}

// The hand that points at the play button is a drawn hand, and a finger on it presses the button.
TEST_F(PopupsTest, TheLevelPopupsHandIsDrawnAndLetsATapThroughToPlay) {
  // The fixture sizes the level list but leaves its slots empty, so the level needs a record
  // before Setup.
  scenes->levelSettings[0] = std::make_shared<LevelSettings>();
  Popup_LevelData* popup = coordinator->OpenPopup<Popup_LevelData>();
  ASSERT_NE(popup, nullptr);
  popup->Setup(0, "", false, true);
  // One second of frames lets the popup finish growing; a rectangle measured during the growth
  // would be too small.
  eng->StepFrames(60);
  engine::Object* hand = popup->handPointer.Get();
  ASSERT_TRUE(hand != nullptr && hand->activeInHierarchy());
  const auto* picture = hand->GetComponent<engine::Image>();
  ASSERT_NE(picture, nullptr) << "a picture, not a character of text";
  EXPECT_EQ(picture->sprite(), "TutorialHand");
  const engine::Rect finger = engine::RectTransform::Of(*hand).worldRect();
  // Touches the hand nine tenths of the way along its height: with y = 100 and height = 50, at
  // 145.
  const engine::Handle<engine::Graphic> hit = engine::EventSystem::Get().Raycast({finger.center().x, finger.y + finger.height * 0.9f});
  ASSERT_TRUE(hit.IsValid());
  // The hit may be a picture or label inside the button, so the walk climbs the parents until it
  // meets the play button; ending at null means the touch went elsewhere.
  const engine::Transform* under = &hit->transform();
  while (under != nullptr && &under->gameObject() != popup->playLevelBigButton.Get()) under = under->parent();
  EXPECT_NE(under, nullptr) << "the touch goes to " << hit->gameObject().name();
}

// Two stars get the thanks alone: no store opens and no rated flag is saved, unlike the four stars
// above.
TEST_F(PopupsTest, ALowRatingOnlyThanks) {
  RateUs* rating = menu()->rateUsPanel->GetComponent<RateUs>();
  EventBroker::CallOnShowRateUsPanel();
  rating->SetStar(2);
  rating->submit();
  EXPECT_TRUE(rating->tnxPanel->activeSelf());
  EXPECT_TRUE(engine::Application::startedIntents().empty());
  EXPECT_FALSE(engine::Storage::Save().HasKey(RateUs::ratedKey));
}

TEST_F(PopupsTest, TheWrenchInformationOpensFromTheHeader) {
  engine::Object* wrenches = eng->Find("Wrenches");
  ASSERT_NE(wrenches, nullptr);
  wrenches->GetComponent<WrenchFlowUI>()->OnButtonClick();
  EXPECT_EQ(Popups<Popup_WrenchFlow>(), 1);
}

TEST_F(PopupsTest, TheHeadersPlusButtonsLeadToTheShopAndToTheWrenchesWhosePlayStartsTheLevel) {
  // The garage's onboarding reaches both "+" buttons.
  const GarageManager* garage = GarageManager::Instance();
  ASSERT_NE(garage, nullptr);
  EXPECT_EQ(garage->coinPlusButton.Get(), eng->Find("PlusCoins"));
  EXPECT_EQ(garage->wrenchPlusButton.Get(), eng->Find("PlusWrenches"));
  // Needed because the comparison above would also hold with both sides null. Press makes the same
  // check for the wrench button.
  ASSERT_NE(eng->Find("PlusCoins"), nullptr);

  Press(eng->Find("PlusCoins"));
  // The number is the tab's enum value as the fake owner writes it down.
  EXPECT_EQ(owners.Count("tab 1"), 1);

  Press(eng->Find("PlusWrenches"));
  eng->StepFrames(1);
  ASSERT_EQ(Popups<Popup_WrenchFlow>(), 1);
  auto* flow = dynamic_cast<Popup_WrenchFlow*>(coordinator->popups().front());
  ASSERT_NE(flow, nullptr);
  // The garage must hold the button of the popup just opened, so the comparison waits until the
  // flow exists.
  EXPECT_EQ(garage->wrenchFlowPlayButton.Get(), flow->playButton.Get()) << "the onboarding's hold on the flow's play button";
  ASSERT_NE(flow->playButton.Get(), nullptr);
  flow->playButton->onClick()();
  eng->StepFrames(1);
  EXPECT_EQ(Popups<Popup_WrenchFlow>(), 0);
  // The scene change takes a while after the press; 300 bounds the wait, so a level that does not
  // start fails the test instead of hanging it.
  EXPECT_TRUE(eng->RunUntil([&] { return eng->activeSceneName() == SceneNames::sGame; }, 300)) << "the level starts";
}

TEST_F(PopupsTest, TheRatingPanelShowsItsStarsAndOpensTheStorePage) {
  RateUs* rating = menu()->rateUsPanel->GetComponent<RateUs>();
  EventBroker::CallOnShowRateUsPanel();
  ASSERT_EQ(rating->stars.size(), 5u);
  EXPECT_EQ(rating->stars[0]->sprite(), "StarEmpty");
  rating->SetStar(2);
  EXPECT_EQ(rating->stars[1]->sprite(), "StarFull");
  EXPECT_EQ(rating->stars[2]->sprite(), "StarEmpty");
  // The store page opens without a submit and hides the panel as well. Its address is the page
  // address from the fixture's settings with the app path and package added.
  Press(menu()->rateUsPanel.Get(), "Panel/StorePage");
  ASSERT_EQ(engine::Application::openedUrls().size(), 1u);
  EXPECT_EQ(engine::Application::openedUrls()[0], "https://store.test/bazaar/app/com.kavonel.zurazor");
  EXPECT_FALSE(menu()->rateUsPanel->activeSelf());
}

TEST_F(PopupsTest, TheUpdatePanelLeadsToTheStorePage) {
  // The true includes inactive objects in the search, and Press works on the panel without showing
  // it.
  const GameVersionController* version = eng->FindObjectOfType<GameVersionController>(true);
  ASSERT_NE(version, nullptr);
  Press(version->updatePanel.Get(), "Panel/StoreButton");
  ASSERT_EQ(engine::Application::openedUrls().size(), 1u);
  EXPECT_EQ(engine::Application::openedUrls()[0], "https://store.test/bazaar/app/com.kavonel.zurazor");
}

TEST_F(PopupsTest, TheWheelPickupGrowsThenFliesAndOpensTheWheelOnArrival) {
  int wheels = 0;
  // Takes the place of the menu's own link, so an arrival is counted and no wheel panel opens.
  MenuLinks::Get().showDailySpin = [&] { ++wheels; };
  DailySpinUnlockable* pickup = DailySpinUnlockable::instance();
  ASSERT_NE(pickup, nullptr);
  // Fixes the flight's length for the checkpoints below: 13 frames in, the pickup has grown to
  // about 1.1; at 73 frames (1.22 s) it is still flying; at 103 frames (1.72 s) it has arrived.
  pickup->animationTime = 1.4f;
  // Handles are taken before collecting because the pickup destroys its own object; a handle then
  // turns invalid, where a plain pointer would dangle.
  engine::ObjectHandle object = pickup->gameObject().handle();
  engine::ObjectHandle button = pickup->buttonDialySpin;
  pickup->GetCollected();
  Seconds(0.22f);
  EXPECT_NEAR(object->transform().localScale().x, 1.1f, 0.05f);
  Seconds(1.0f);
  EXPECT_EQ(wheels, 0);
  EXPECT_FALSE(button->activeSelf());
  Seconds(0.5f);
  EXPECT_EQ(wheels, 1);
  EXPECT_TRUE(button->activeSelf());
  eng->StepFrames(1);
  EXPECT_FALSE(object.IsValid());
}

TEST_F(PopupsTest, TheGoldenReservePickupGivesWayAtOnce) {
  goldenReserveUnlockable* pickup = goldenReserveUnlockable::instance();
  ASSERT_NE(pickup, nullptr);
  engine::ObjectHandle button = pickup->buttonGoldenReserveIcon;
  engine::ObjectHandle panel = pickup->goldenReserveUnlockSpinPanel;
  engine::ObjectHandle object = pickup->gameObject().handle();
  ASSERT_FALSE(button->activeSelf());
  // No animation here: button, panel and flag are checked straight after the call, with no frame
  // between. The object itself goes a frame later.
  pickup->GetCollected();
  EXPECT_TRUE(button->activeSelf());
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(scenes->showGoldReserve);
  eng->StepFrames(1);
  EXPECT_FALSE(object.IsValid());
}

TEST_F(PopupsTest, ASecondPickupOfAKindRemovesItself) {
  engine::Object& extra = eng->CreateObject("ExtraGaragePickup");
  // The menu scene already holds a garage pickup, so this one is the duplicate. The first must
  // stay registered as the instance.
  extra.AddComponent<GarageUnlockable>();
  eng->StepFrames(1);
  EXPECT_EQ(eng->Find("ExtraGaragePickup"), nullptr);
  GarageUnlockable* garage = GarageUnlockable::instance();
  ASSERT_NE(garage, nullptr);
  engine::ObjectHandle ray = garage->ray;
  // Takes the ray along and clears the instance, so code that asks for instance() afterwards has
  // to expect null.
  garage->GetDestroyed();
  eng->StepFrames(1);
  EXPECT_FALSE(ray.IsValid());
  EXPECT_EQ(GarageUnlockable::instance(), nullptr);
}

TEST_F(PopupsTest, AScreensSoundPlaysWhileItIsShown) {
  int stops = 0;
  struct Stops {
    int* n;
    void Stop(const std::string&) { ++*n; }
  } stopper{&stops};
  // The fake owners do not listen for StopSound, so the test brings its own listener, which counts
  // stops whatever the sound's name.
  EventBroker::StopSound.Subscribe(&stopper, &Stops::Stop);
  engine::Object& screen = eng->CreateObject("Screen");
  // Hidden before the component is added, so the sound's name is in place by the time the screen
  // is first enabled.
  screen.SetActive(false);
  screen.AddComponent<PlaySoundOnEnable>().soundName = "CHEST-OPEN";
  screen.SetActive(true);
  EXPECT_EQ(owners.Count("sound CHEST-OPEN"), 1);
  screen.SetActive(false);
  EXPECT_EQ(stops, 1);
  // The listener lives on this function's stack, while the engine is torn down later, before the
  // bus is reset; a stop sent then would reach a dead object.
  EventBroker::StopSound.Unsubscribe(&stopper, &Stops::Stop);
}

}  // namespace
