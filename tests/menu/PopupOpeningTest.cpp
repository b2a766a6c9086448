// Every popup and panel of the menu opens and closes as a popup: its panel grows in over frames
// when it shows, its close button and the back key shrink it away before it hides, and the back
// key closes only the screen on top.

#include "menu/MenuFixture.h"

#include "menu/golden_reserve/Popup_GoldenReserve.h"
#include "menu/popups/Popup_Settings.h"
#include "menu/popups/Popup_WrenchFlow.h"
#include "menu/shop/Panel_SpecialShopItem.h"
#include "menu/special_offer/Popup_SpecialOffer.h"
#include "menu/timed_rewards/Popup_CoinAd.h"
#include "menu/timed_rewards/Popup_DailyRewards.h"
#include "menu/winstreak/Popup_AreYouSure.h"
#include "menu/winstreak/Popup_WinStreak.h"

#include "level_screen/animation/AnimationOnEverywhere.h"
#include "level_screen/popups/Popup_LevelData.h"

#include "engine/ui/Button.h"

#include <functional>

namespace {

using menutest::MenuTest;

class PopupOpeningTest : public MenuTest {
 protected:
  PopupOpeningTest() {
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    EnterMenu();
  }

  // A coordinator popup, opened through the coordinator.
  template <class T>
  std::function<engine::Object*()> Queued() {
    return [this]() -> engine::Object* {
      T* popup = coordinator->OpenPopup<T>();
      return popup != nullptr ? &popup->gameObject() : nullptr;
    };
  }
  // A panel the menu keeps hidden in its scene (found by its opening), shown as the menu shows it.
  engine::Object* Hidden(const std::string& name) const {
    for (AnimationOnEverywhere* opening : eng->FindObjectsOfType<AnimationOnEverywhere>(true))
      if (opening->gameObject().name() == name) return &opening->gameObject();
    return nullptr;
  }
  std::function<engine::Object*()> InScene(const std::string& name) {
    return [this, name]() -> engine::Object* {
      engine::Object* root = Hidden(name);
      if (root != nullptr) root->SetActive(true);
      return root;
    };
  }

  // A panel of the garage story, shown over the garage tab.
  std::function<engine::Object*()> InGarage(const std::string& name) {
    return [this, name]() -> engine::Object* {
      tabs()->OnTabClick(3);  // the tab bar's garage button
      Seconds(0.5f);
      return InScene(name)();
    };
  }

  static float Scale(const engine::Object& panel) { return panel.transform().localScale().x; }
  static bool Shown(const engine::ObjectHandle& root) {
    const engine::Object* o = root.Get();
    return o != nullptr && o->activeInHierarchy();
  }
};

TEST_F(PopupOpeningTest, EveryPopupGrowsInAndShrinksAwayByItsCloseButtonAndTheBackKey) {
  struct Screen {
    const char* name;
    std::function<engine::Object*()> open;
  };
  const Screen screens[] = {
      {"Popup_Settings", Queued<Popup_Settings>()},
      {"Popup_WrenchFlow", Queued<Popup_WrenchFlow>()},
      {"Popup_WinStreak", Queued<Popup_WinStreak>()},
      {"Popup_AreYouSure", Queued<Popup_AreYouSure>()},
      {"Popup_CoinAd", Queued<Popup_CoinAd>()},
      {"Popup_DailyRewards", Queued<Popup_DailyRewards>()},
      {"Popup_GoldenReserve", Queued<Popup_GoldenReserve>()},
      {"Popup_SpecialOffer", Queued<Popup_SpecialOffer>()},
      {"Panel_SpecialShopItem", Queued<Panel_SpecialShopItem>()},
      {"Popup_LevelData", Queued<Popup_LevelData>()},
      {"OutOFEnergyPanel", InScene("OutOFEnergyPanel")},
      {"RateUsPanel", InScene("RateUsPanel")},
      {"GoldenReserveUnlockPanel", InScene("GoldenReserveUnlockPanel")},
      {"QuestPanel", InGarage("QuestPanel")},
      {"NoCurrencyPanel", InGarage("NoCurrencyPanel")},
      {"EndOfTheStoryPanel", InGarage("EndOfTheStoryPanel")},
      {"DailySpinPanel", InScene("DailySpinPanel")},
      {"QuitPanel", []() -> engine::Object* {
         NavigationController::Instance()->OnUnhandledBackKey();
         return NavigationController::Instance()->quitPanel.Get();
       }},
  };
  for (const Screen& screen : screens) {
    for (const bool byBackKey : {false, true}) {
      SCOPED_TRACE(std::string(screen.name) + (byBackKey ? ", closed by the back key" : ", closed by its close button"));
      engine::Object* root = screen.open();
      ASSERT_NE(root, nullptr);
      ASSERT_TRUE(root->activeInHierarchy());
      const engine::ObjectHandle rootHandle = root->handle();
      engine::Transform* panelAt = root->transform().Find("Panel");
      ASSERT_NE(panelAt, nullptr);
      const engine::ObjectHandle panel = panelAt->gameObject().handle();

      // Opening: from nothing, growing over several frames, to full size.
      EXPECT_LT(Scale(*panel.Get()), 0.05f);
      eng->StepFrames(3);
      const float early = Scale(*panel.Get());
      EXPECT_GT(early, 0.0f);
      EXPECT_LT(early, 1.0f);
      Seconds(AnimationOnEverywhere::popupOpenTime + 0.2f);
      EXPECT_NEAR(Scale(*panel.Get()), 1.0f, 1e-3f);

      // Closing: the click at once, then the shrink while it still shows, then it goes.
      const int clicks = owners.Count("sound CLICK-1");
      if (byBackKey) {
        coordinator->OnBackKey();
      } else {
        engine::Transform* close = panelAt->Find("CloseButton");
        ASSERT_NE(close, nullptr);
        close->gameObject().GetComponent<engine::Button>()->onClick()();
      }
      EXPECT_GT(owners.Count("sound CLICK-1"), clicks);
      eng->StepFrames(4);
      ASSERT_TRUE(Shown(rootHandle)) << "hidden before it shrank";
      EXPECT_LT(Scale(*panel.Get()), 1.0f);
      Seconds(AnimationOnEverywhere::popupCloseTime + 0.1f);
      EXPECT_FALSE(Shown(rootHandle));
    }
  }
  EXPECT_TRUE(coordinator->popups().empty());
}

TEST_F(PopupOpeningTest, TheBackKeyClosesOnlyTheScreenOnTop) {
  engine::Object* hearts = Hidden("OutOFEnergyPanel");
  ASSERT_NE(hearts, nullptr);
  hearts->SetActive(true);
  Popup_Settings* settings = coordinator->OpenPopup<Popup_Settings>();
  ASSERT_NE(settings, nullptr);
  const engine::ObjectHandle top = settings->gameObject().handle();
  Seconds(0.5f);

  coordinator->OnBackKey();
  Seconds(AnimationOnEverywhere::popupCloseTime + 0.1f);
  EXPECT_FALSE(Shown(top));
  EXPECT_TRUE(hearts->activeInHierarchy()) << "the screen under it stays";

  coordinator->OnBackKey();
  Seconds(AnimationOnEverywhere::popupCloseTime + 0.1f);
  EXPECT_FALSE(hearts->activeInHierarchy());
  EXPECT_FALSE(NavigationController::Instance()->quitPanel->activeInHierarchy()) << "each press closes one thing";
}

// A second press while the close is under way shrinks again but closes nothing more: the popup
// waiting behind shows and stays.
TEST_F(PopupOpeningTest, PressingCloseTwiceClosesOnlyThatPopup) {
  Popup_Settings* settings = coordinator->OpenPopup<Popup_Settings>();
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(coordinator->OpenPopup<Popup_WrenchFlow>(), nullptr);
  const engine::ObjectHandle first = settings->gameObject().handle();
  Seconds(0.5f);
  engine::Transform* close = settings->transform().Find("Panel/CloseButton");
  ASSERT_NE(close, nullptr);
  close->gameObject().GetComponent<engine::Button>()->onClick()();
  eng->StepFrames(3);
  coordinator->OnBackKey();
  Seconds(1.0f);
  EXPECT_FALSE(Shown(first));
  ASSERT_EQ(Popups<Popup_WrenchFlow>(), 1);
  EXPECT_TRUE(coordinator->popups()[0]->gameObject().activeInHierarchy());
}

}  // namespace
