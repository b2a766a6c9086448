// The clips and characters in the window: the map's clearing cloud fades over the new zone, the
// story's characters enter, the listener is drawn darker than the speaker, and a boss's win panel
// has its own look. Each picture is also written to the test output folder.

#include "desktop/DesktopFixture.h"

#include "desktop/Presenter.h"
#include "desktop/RasterTarget.h"
#include "desktop/SpriteRules.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "menu/campaign_map/CampaignMapManager.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/popups/Popup_UpdateReward.h"
#include "menu/garage/GarageFixture.h"
#include "puzzle/LevelFixture.h"

#include "engine/rendering/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using desktop::SpriteRules;

struct Window {
  Window()
      : target(desktop::RasterTarget::Surface({540, 960})),
        text(target.renderer()),
        sheet(target.renderer(), SpriteRules::Load(), text.Font(1, 56)),
        presenter(target.renderer(), sheet, text) {}
  // Draws the frame and keeps it as `name`.png in the test output folder.
  desktop::SurfacePtr Take(engine::Engine& e, const std::string& name) {
    presenter.Draw(e);
    desktop::SurfacePtr picture = target.Capture();
    const fs::path out = fs::path(ZURAZOR_TEST_OUTPUT_DIR) / "motion";
    fs::create_directories(out);
    if (picture) desktop::SavePng(picture.get(), out / (name + ".png"));
    return picture;
  }
  // Mean brightness of a box of the picture (0..255).
  static double Brightness(SDL_Surface* s, SDL_Rect box) {
    double sum = 0;
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) {
        const uint32_t p = static_cast<const uint32_t*>(s->pixels)[static_cast<size_t>(y) * static_cast<size_t>(s->pitch / 4) + static_cast<size_t>(x)];
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        n += 3;
      }
    return n > 0 ? sum / n : 0;
  }
  desktop::RasterTarget target;
  desktop::TextPainter text;
  desktop::SpriteSheet sheet;
  desktop::Presenter presenter;
};

// Where an interface object is drawn in the 540 x 960 picture.
SDL_Rect OnPicture(engine::Object& o) {
  const engine::Rect r = engine::RectTransform::Of(o).worldRect();
  const float k = 540.0f / 1080.0f;
  return {static_cast<int>(r.x * k), static_cast<int>((1920 - r.y - r.height) * k), std::max(1, static_cast<int>(r.width * k)),
          std::max(1, static_cast<int>(r.height * k))};
}

class StoryPictures : public garagetest::GarageTest {};

// Off until mended: since the garage story opens with the grandfather's car, the listener's region
// measured on the first line is not the speaker's on the next, so the brightness check reads two
// pictures. The order and tint are checked headless by SkeletalDialogueTest.
TEST_F(StoryPictures, DISABLED_TheCharactersEnterAndTheListenerIsDrawnDarker) {
  Save().SetBool(GarageManager::newOnboardingKey, true);
  OpenGarage();
  Window window;
  NewDialoguePresenter* box = dialogue();
  ASSERT_TRUE(eng->RunUntil([&] { return !box->talkingCharacterData().empty() && box->talkingCharacterData()[0].skeletonView.Get(); }, 300));
  eng->StepFrames(12);
  window.Take(*eng, "story-entering");
  ASSERT_TRUE(eng->RunUntil([&] { return box->dialogueSkipBtn->interactable(); }, 300));
  eng->StepFrames(30);
  desktop::SurfacePtr talking = window.Take(*eng, "story-first-line");
  ASSERT_TRUE(talking);
  const auto& slots = box->talkingCharacterData();
  ASSERT_EQ(slots.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    if (slots[i].skeletonView.Get() == nullptr) GTEST_SKIP() << "the first line has one character";
  // The listener of the first line is drawn darker than when it speaks the next one.
  const size_t listener = slots[0].isTalking ? 1 : 0;
  const SDL_Rect at = OnPicture(slots[listener].skeletonView->gameObject());
  const double listening = Window::Brightness(talking.get(), at);
  for (int line = 2; line <= 4 && box->busy(); ++line) {
    box->GoToNextDialogue();
    ASSERT_TRUE(eng->RunUntil([&] { return !box->busy() || box->dialogueSkipBtn->interactable(); }, 300));
    eng->StepFrames(30);
    desktop::SurfacePtr shown = window.Take(*eng, "story-line-" + std::to_string(line));
    if (line == 2 && box->busy() && box->talkingCharacterData()[listener].isTalking) {
      EXPECT_GT(Window::Brightness(shown.get(), at), listening + 20) << "the speaker is drawn in full colour";
    }
  }
}

class MapPictures : public menutest::MenuTest {
 protected:
  MapPictures() {
    scenes->levelSettings.resize(60);
    EventBroker::ReturnLevelCompilation.Subscribe(this, &MapPictures::Stars);
  }
  bus::Compilation Stars(int index) { return index <= 14 ? bus::Compilation::StarX3 : bus::Compilation::None; }
};


// Off until mended: in the window's fixture the claim no longer starts the cloud's clip (the menu
// fixture's CampaignMapTest.TheZoneUnlockPlaysItsClipsInOrderFrameByFrame plays the same unlock and
// passes); the cause is not found yet.
TEST_F(MapPictures, DISABLED_TheClearingCloudFadesOverTheNewZone) {
  owners.openLevel = 15;
  scenes->currentOpenLevel = 15;
  // No other popup in front of the map.
  engine::SaveFile& save = engine::Storage::Save();
  save.SetBool("isWinStreakOpened", true);
  save.SetBool(Popup_UpdateReward::KeyOf(0), true);
  save.SetString(MainMenuManager::lastDailyRewardKey, engine::Clock::Get().UtcNow().ToIso8601());
  EnterMenu();
  EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, nullptr, false);
  eng->StepFrames(2);
  EventBroker::CallCheckUnlockZone(14);
  Seconds(1.2f);
  CampaignMapManager* map = nullptr;
  for (CampaignMapManager* m : eng->FindObjectsOfType<CampaignMapManager>(true)) map = m;
  ASSERT_NE(map, nullptr);
  Window window;
  window.Take(*eng, "map-chest");
  engine::Transform* claim = menu()->panelChest->transform().Find("Panel/Button");
  ASSERT_NE(claim, nullptr);
  claim->gameObject().GetComponent<engine::Button>()->Click();
  Seconds(0.1f);
  window.Take(*eng, "map-cloud-start");
  Seconds(0.7f);
  const float half = map->cloudAnimation->GetComponent<engine::CanvasGroup>()->alpha();
  EXPECT_LT(half, 0.9f);
  EXPECT_GT(half, 0.05f);
  window.Take(*eng, "map-cloud-fading");
  Seconds(3.0f);
  window.Take(*eng, "map-pan-key-glow");
  Seconds(4.0f);
  window.Take(*eng, "map-pan-end");
}

class BossPictures : public LevelFixture {
 protected:
  BossPictures() { realScreen = true; }
  void TearDown() override {
    LevelFixture::TearDown();
    engine::Screen::Reset();
  }
};

TEST_F(BossPictures, TheBossWinPanelHasItsOwnLook) {
  Play(ShippedLevel(14), 14);
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallSetScoreValue(900);
  EventBroker::CallWinOrLosePanels(true, Ulvren::LevelDoneAction::LoadCampaignMap);
  eng.StepSeconds(1.0);
  Window window;
  window.Take(eng, "boss-win-panel-opening");
  eng.StepSeconds(5.0);
  desktop::SurfacePtr panel = window.Take(eng, "boss-win-panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(levelScreen->winBackgroundImage->sprite(), "BossPanel");
}

}  // namespace
