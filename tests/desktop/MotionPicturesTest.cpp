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

// Both characters enter; the speaker is drawn in full colour and the listener darker, so when
// speaker and listener swap, each one's place changes its brightness the other way.
TEST_F(StoryPictures, TheCharactersEnterAndTheListenerIsDrawnDarker) {
  Save().SetBool(GarageManager::newOnboardingKey, true);
  OpenGarage();
  Window window;
  // The first visit opens the chest's reward preview over the story: the player closes it.
  engine::Object* preview = chest()->nextRewardPanel.Get();
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(preview->activeInHierarchy());
  chest()->CloseNextRewardPanel();
  ASSERT_TRUE(eng->RunUntil([&] { return !preview->activeInHierarchy(); }, 300));
  NewDialoguePresenter* box = dialogue();
  ASSERT_TRUE(eng->RunUntil([&] { return box->talkingCharacterData().size() == 2 && box->talkingCharacterData()[0].skeletonView.Get(); }, 300));
  eng->StepFrames(12);
  window.Take(*eng, "story-entering");

  // Each line once its characters have entered: which slot speaks, and how bright each place is.
  struct Line {
    size_t speaker;
    double brightness[2];
  };
  const auto read = [&](const std::string& name) {
    EXPECT_TRUE(eng->RunUntil([&] { return box->dialogueSkipBtn->interactable(); }, 300)) << name;
    eng->StepFrames(30);
    desktop::SurfacePtr picture = window.Take(*eng, name);
    const auto& slots = box->talkingCharacterData();
    Line line{slots.at(0).isTalking ? 0u : 1u, {}};
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_NE(slots[i].skeletonView.Get(), nullptr) << name << ": slot " << i << " shows its character";
      if (engine::Object* place = slots[i].rectTransform.Get(); place != nullptr && picture)
        line.brightness[i] = Window::Brightness(picture.get(), OnPicture(*place));
    }
    return line;
  };
  const Line first = read("story-first-line");
  box->GoToNextDialogue();
  const Line second = read("story-second-line");
  ASSERT_NE(first.speaker, second.speaker) << "the second line swaps speaker and listener";
  // Each place against itself (the two characters differ in colour): dark while it listens,
  // full colour while it speaks.
  const size_t swapped = first.speaker;
  EXPECT_GT(first.brightness[swapped], second.brightness[swapped] + 20) << "the first speaker is darker while it listens";
  EXPECT_GT(second.brightness[1 - swapped], first.brightness[1 - swapped] + 20) << "the first listener is brighter while it speaks";
}

class MapPictures : public menutest::MenuTest {
 protected:
  MapPictures() {
    scenes->levelSettings.resize(60);
    EventBroker::ReturnLevelCompilation.Subscribe(this, &MapPictures::Stars);
  }
  bus::Compilation Stars(int index) { return index <= 14 ? bus::Compilation::StarX3 : bus::Compilation::None; }
};


// The window's fixture leaves the zone chest at no coins, which the claim pays as nothing.
TEST_F(MapPictures, TheClearingCloudFadesOverTheNewZone) {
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
  // Back from the boss as the game comes back: the map glides to the boss, then the zone check.
  EventBroker::CallGetButtonRectAtIndex(14);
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
