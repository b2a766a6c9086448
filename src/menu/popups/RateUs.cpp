/*
 * Turns the chosen stars into a trip to the store or a plain thank-you. SetStar keeps the number
 * in rate, which submit reads; above three it runs OpenRateUsPanel, then shows the thanks and
 * hides the panel. FifthStar opens the store's web page whatever the rating.
 */
#include "menu/popups/RateUs.h"

#include "foundation/scene/GameSceneManager.h"
#include "online/OnlinePlatform.h"

#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

#include <algorithm>

namespace {

std::string StoreSetting(const char* store, const char* field) {
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  // Empty without a platform or its settings; FifthStar then opens no page.
  return platform && platform->settings ? platform->settings->GetString(std::string("stores.") + store + "." + field) : "";
}

Ulvren::Market Market() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->gameData.market : Ulvren::Market::Bazaar;
}

}  // namespace

void RateUs::SetStar(int chosen) {
  // The clamp keeps rate within the star list. With five stars, a rate of 3 fills indexes 0 to 2
  // and empties 3 and 4.
  rate = std::clamp(chosen, 0, static_cast<int>(stars.size()));
  for (size_t i = 0; i < stars.size(); ++i)
    if (engine::Image* star = stars[i].Get()) star->SetSprite(static_cast<int>(i) < rate ? fullStar : emptyStar);
}

void RateUs::HidePanel() { gameObject().SetActive(false); }

void RateUs::submit() {
  if (rate == 0) {
    if (engine::Object* hint = youShouldRate.Get()) hint->SetActive(true);
    // submitted_ is still false here, so the player can pick a star and submit again.
    return;
  }
  if (submitted_) return;
  submitted_ = true;
  if (rate > 3) OpenRateUsPanel();
  if (engine::Object* thanks = tnxPanel.Get()) thanks->SetActive(true);
  HidePanel();
}

void RateUs::OpenRateUsPanel() {
  const Ulvren::Market market = Market();
  engine::Intent intent;
  if (market == Ulvren::Market::Myket) {
    intent = {engine::Application::kActionView, StoreSetting("myket", "reviewUrl"), myketPackage};
  } else if (market == Ulvren::Market::Bazaar) {
    intent = {engine::Application::kActionEdit, StoreSetting("bazaar", "reviewUrl"), bazaarPackage};
  }
  // Another market leaves the action empty, so no intent is started.
  if (!intent.action.empty() && !engine::Application::StartIntent(intent)) engine::Log::Info("{}", noStoreApp);
  engine::Storage::Save().SetBool(ratedKey, true);
}

void RateUs::FifthStar() {
  const Ulvren::Market market = Market();
  const char* store = market == Ulvren::Market::Myket ? "myket" : market == Ulvren::Market::Bazaar ? "bazaar" : nullptr;
  if (store != nullptr) {
    const std::string page = StoreSetting(store, "pageUrl");
    if (!page.empty()) engine::Application::OpenURL(page + "/app/com.kavonel.zurazor");
  }
  HidePanel();
}
