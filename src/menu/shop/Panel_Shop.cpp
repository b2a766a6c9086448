/*
 * Asks the back-end client for the catalogue, waits a limited time for the answer and turns it
 * into rows and tiles under the content object. SetUp sends the request, but the answer arrives
 * through the signal joined in Subscribe, so the panel has to be subscribed before it asks. Both
 * views follow the same steps: clear, sort, create tiles, then arrange, with shopBundles holding
 * rows and large tiles in order from the top. Tiles send their purchases back here, and a
 * successful one lays out the main view again.
 */
#include "menu/shop/Panel_Shop.h"

#include "menu/shop/MoreOffers.h"
#include "menu/shop/ShopPurchase.h"

#include "foundation/data/JsonFields.h"
#include "foundation/events/EventBroker.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/time/Routine.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace {

// Counts children of whatever kind, so the free-coin tile, the more-offers button and a hidden
// bought tile each take a place.
bool RowIsFull(const engine::Object& row) { return row.transform().childCount() >= 2; }

// A child placed by its rectangle from its parent's bottom-left corner.
void PlaceIn(engine::Object& object, engine::Rect rect) {
  // With the pivot in the middle, the anchored position is the rectangle's centre: a 480 × 440
  // tile at the corner is placed at (240, 220).
  engine::RectTransform& placement = engine::RectTransform::Of(object);
  placement.SetAnchors({0, 0}, {0, 0});
  placement.SetPivot({0.5f, 0.5f});
  placement.SetSizeDelta({rect.width, rect.height});
  placement.SetAnchoredPosition(rect.center());
}

}  // namespace

void Panel_Shop::OnEnable() {
  Subscribe();
  // Subscribing comes first, so that an answer given during SetUp is already heard.
  if (setUpWhenEnabled) SetUp();
}

void Panel_Shop::OnDisable() { Unsubscribe(); }

void Panel_Shop::Subscribe() {
  // A non-negative id means the panel is connected; a second connection would deliver each answer
  // twice. Without a client the id stays -1 and the next enabling tries again.
  if (subscription_ >= 0) return;
  ServerConnection* server = ServiceLocator::IsInited() ? ServiceLocator::TryFind<ServerConnection>() : nullptr;
  if (server == nullptr) return;
  server_ = engine::MakeHandle(server);
  subscription_ = server->shopDataRecived.Connect(
      [self = engine::MakeHandle(this)](const ServerConnection::Catalogue& list, int64_t date, TranslatedStatusCode status) {
        // The callback holds a handle instead of the bare pointer, so an answer that outlives the
        // panel does nothing.
        if (Panel_Shop* shop = self.Get()) shop->OnlineShopResult(list, date, status);
      });
}

void Panel_Shop::Unsubscribe() {
  if (subscription_ < 0) return;
  if (ServerConnection* server = server_.Get()) server->shopDataRecived.Disconnect(subscription_);
  // Back to -1, so that a repeated call returns early and a later Subscribe can connect again.
  subscription_ = -1;
  server_.Reset();
}

void Panel_Shop::SetUp() {
  if (engine::Object* offline = offlineOBJ.Get()) offline->SetActive(false);
  if (engine::Object* loading = loadingOBJ.Get()) loading->SetActive(true);
  answered_ = false;
  // Ends the wait of an earlier SetUp, which could otherwise run out during this newer request and
  // show the offline notice too soon.
  StopAllRoutines();
  StartRoutine([this]() -> engine::Routine {
    co_await engine::WaitForSecondsRealtime(answerWaitSeconds);
    if (answered_) co_return;
    ShowOffline();
  });
  ServerConnection* server = ServiceLocator::IsInited() ? ServiceLocator::TryFind<ServerConnection>() : nullptr;
  if (server != nullptr) {
    server->GetOnlineShop();
  } else {
    engine::Log::Warning("shop: there is no back-end client; the store cannot be reached");
    ShowOffline();
  }
  if (engine::Object* list = content.Get()) {
    engine::RectTransform& placement = engine::RectTransform::Of(*list);
    // Returns the list to its vertical start and keeps its horizontal place.
    placement.SetAnchoredPosition({placement.anchoredPosition().x, 0});
  }
  ShowCoins();
}

void Panel_Shop::ShowCoins() {
  if (engine::Text* counter = coinCounter.Get()) counter->SetText(std::to_string(EventBroker::CallGetModifiedCoinRequest()));
}

void Panel_Shop::ShowOffline() {
  if (engine::Object* loading = loadingOBJ.Get()) loading->SetActive(false);
  if (engine::Object* offline = offlineOBJ.Get()) offline->SetActive(true);
}

void Panel_Shop::OnlineShopResult(const ServerConnection::Catalogue& list, int64_t, TranslatedStatusCode statusCode) {
  nlohmann::json text = nlohmann::json::array();
  for (const Ulvren::BundleData& b : list) text.push_back(Ulvren::ToJsonValue(b));
  engine::Log::Info("shop: {}", text.dump());
  // An answer with status None does not count: the wait goes on and may still end in the offline
  // notice.
  if (statusCode != TranslatedStatusCode::None) answered_ = true;
  if (statusCode == TranslatedStatusCode::InternetProblem) {
    EventBroker::CallShowNoInternetPanel();
    ShowOffline();
    return;
  }
  if (statusCode != TranslatedStatusCode::OK) return;
  // The panel needs its own copy, because each view sorts the list in place.
  bundles = list;
  if (engine::Object* offline = offlineOBJ.Get()) offline->SetActive(false);
  InitiateShopBundle();
  if (engine::Object* loading = loadingOBJ.Get()) loading->SetActive(false);
}

// ---------------------------------------------------------------- layouts

void Panel_Shop::ClearLayout() {
  engine::Object* list = content.Get();
  // The free-coin tile has to leave its row before the rows are destroyed, or it would go with
  // them.
  if (engine::Object* tile = freeCoinTile.Get(); tile != nullptr && list != nullptr) tile->transform().SetParent(&list->transform(), false);
  for (const engine::ObjectHandle& entry : shopBundles)
    if (engine::Object* object = entry.Get()) {
      object->SetActive(false);
      engine().Destroy(object);
    }
  shopBundles.clear();
  // Forgotten so that RowWithRoom starts a new row instead of adding to one that is being
  // destroyed.
  lastSmallBundleGroup.Reset();
  moreOffer.Reset();
}

engine::Object* Panel_Shop::NewRow() {
  engine::Object* row = engine().assets().Instantiate(smallShopBundleGroup, content.Get());
  if (row == nullptr) return nullptr;
  lastSmallBundleGroup = row->handle();
  // Only the row is listed, not its small tiles; its position in this list decides its height on
  // the screen.
  shopBundles.push_back(row->handle());
  return row;
}

engine::Object* Panel_Shop::RowWithRoom() {
  engine::Object* row = lastSmallBundleGroup.Get();
  if (row == nullptr || RowIsFull(*row)) row = NewRow();
  return row;
}

void Panel_Shop::MoveFreeCoinTile(engine::Object& row) {
  if (engine::Object* tile = freeCoinTile.Get()) tile->transform().SetParent(&row.transform(), false);
}

void Panel_Shop::InitiateShopBundle() {
  ClearLayout();
  // An order of 0 leaves an entry out of this view: first orders 2, 0, 1 sort to 0, 1, 2 and the
  // last two are shown. Entries with equal orders keep the sequence they had in the list.
  std::stable_sort(bundles.begin(), bundles.end(), [](const auto& a, const auto& b) { return a.firstOrder < b.firstOrder; });
  for (int i = 0; i < static_cast<int>(bundles.size()); ++i)
    if (bundles[static_cast<size_t>(i)].firstOrder != 0) InstantiateBundlesPanels(i);

  engine::Object* row = RowWithRoom();
  if (row == nullptr) return;
  MoveFreeCoinTile(*row);
  // The free-coin tile may just have filled the row. After three small tiles it takes the fourth
  // place and the button opens a third row; after two, both share the second row.
  if (RowIsFull(*row)) row = NewRow();
  if (row == nullptr) return;
  if (engine::Object* button = engine().assets().Instantiate(moreOffersTemplate, row))
    if (MoreOffers* more = button->GetComponent<MoreOffers>()) {
      moreOffer = engine::MakeHandle(more);
      // The button uses only the shop reference; the entry passed here just satisfies the shared
      // signature.
      more->SetUp(bundleData, *this);
    }
  Arrange();
}

void Panel_Shop::OnMoreOfferConnection() {
  ClearLayout();
  std::stable_sort(bundles.begin(), bundles.end(), [](const auto& a, const auto& b) { return a.secondOrder < b.secondOrder; });
  for (int i = 0; i < static_cast<int>(bundles.size()); ++i)
    if (bundles[static_cast<size_t>(i)].secondOrder != 0) InstantiateBundlesPanels(i);
  if (engine::Object* row = RowWithRoom()) MoveFreeCoinTile(*row);
  Arrange();
}

void Panel_Shop::InstantiateBundlesPanels(int i) {
  if (i < 0 || i >= static_cast<int>(bundles.size())) return;
  const Ulvren::BundleData& b = bundles[static_cast<size_t>(i)];
  engine::Object* tile = nullptr;
  switch (b.type) {
    case Ulvren::ShopItemType::Coin:
      if (engine::Object* row = RowWithRoom()) tile = engine().assets().Instantiate(smallBundleTemplate, row);
      break;
    case Ulvren::ShopItemType::Package:
      tile = engine().assets().Instantiate(largeBundleTemplate, content.Get());
      // A large tile is listed itself, while a small one is reached through its row.
      if (tile != nullptr) shopBundles.push_back(tile->handle());
      break;
    case Ulvren::ShopItemType::None: return;
  }
  if (tile == nullptr) return;
  if (ShopBundle* bundle = tile->GetComponent<ShopBundle>()) bundle->SetUp(b, *this);
}

void Panel_Shop::Arrange() {
  engine::Object* list = content.Get();
  if (list == nullptr) return;
  // The total height is needed first, because places are measured from the bottom while the list
  // is filled from the top. One row and one large tile give 440 + 24 + 480 + 24 = 968; the row
  // then sits at 968 - 440 = 528 and the large tile at 968 - 464 - 480 = 24.
  float height = 0;
  for (const engine::ObjectHandle& entry : shopBundles)
    if (engine::Object* object = entry.Get()) {
      // Rows are told from large tiles by having no ShopBundle component of their own.
      const bool row = object->GetComponent<ShopBundle>() == nullptr;
      height += (row ? smallTileHeight : largeTileHeight) + gap;
    }
  engine::RectTransform& placement = engine::RectTransform::Of(*list);
  placement.SetSizeDelta({contentWidth, height});
  float top = 0;
  for (const engine::ObjectHandle& entry : shopBundles) {
    engine::Object* object = entry.Get();
    if (object == nullptr) continue;
    const bool row = object->GetComponent<ShopBundle>() == nullptr;
    const float h = row ? smallTileHeight : largeTileHeight;
    PlaceIn(*object, {0, height - top - h, contentWidth, h});
    // The first child goes to the right: 984 - 480 = 504. The second lands at 984 - 960 - 24 = 0,
    // so two tiles and one gap fill the width exactly.
    if (row)
      for (int k = 0; k < object->transform().childCount(); ++k)
        PlaceIn(object->transform().GetChild(k).gameObject(),
                {contentWidth - (k + 1) * smallTileWidth - k * gap, 0, smallTileWidth, smallTileHeight});
    top += h + gap;
  }
}

// ---------------------------------------------------------------- buying

void Panel_Shop::TryPurchase(const Ulvren::BundleData& data) {
  ShopPurchase::Buy(data, EventBroker::CallReturnOpenLevel() + 1, "Panel_Shop", ShopPurchase::ForScreen(this, &Panel_Shop::PurchaseCallBack));
}

void Panel_Shop::PurchaseCallBack(bool isSucess) {
  if (!isSucess) return;
  ShowCoins();
  EventBroker::CallDisplaySpecialCars();
  EventBroker::CallDisplayCoin();
  EventBroker::CallCheckMenuElements();
  // Laying out again runs each tile's setup anew, which hides a one-time bundle whose save key now
  // exists.
  InitiateShopBundle();
}

void Panel_Shop::Close() {
  // Later answers are no longer heard; if closing also disables the panel, the second Unsubscribe
  // does nothing.
  Unsubscribe();
  Panel::Close();
}
