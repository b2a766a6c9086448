#pragma once
// The shop: the coin bundles and packages of the back end's catalogue, laid out in two views and
// sold through the purchase service. One panel serves both scenes: in the menu it is the content
// of the shop tab, set up at every opening (MenuLinks::setUpShop); in a level it is opened as a
// stacked panel when the level screen asks for the shop (OnOpenShopPanel) and closed by its close
// button.
//
// Main view: the entries with a first order, by that order; small tiles fill rows of two in
// catalogue order (a large tile between them does not close a half-filled row), then the
// free-coin tile joins the last row (or opens one), then the more-offers button. The second view
// (more offers): the entries with a second order, and the free-coin tile. A one-time bundle
// already bought stays hidden but keeps its place. After a purchase the main view is laid out
// again. The free-coin tile belongs to the screen and is only moved between rows.
//
// Offline (the catalogue answer says the store cannot be reached) the no-internet notice is raised,
// the shop says it cannot reach the store and keeps what it showed; it says so too when no answer
// comes within answerWaitSeconds.
//
// Purchase answers come after the store and the verification service have answered; a panel
// gone by then is left alone, and the purchase is paid all the same.

#include "foundation/data/ConfigRecords.h"
#include "foundation/navigation/Panel.h"
#include "online/ServerConnection.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class MoreOffers;

class Panel_Shop : public Panel {
 public:
  // The placement of the tiles in `content` (reference pixels).
  static constexpr float contentWidth = 984, smallTileWidth = 480, smallTileHeight = 440, largeTileHeight = 480, gap = 24;

  engine::ObjectHandle content;
  engine::Handle<engine::ScrollRect> scroll;
  // Template keys of the tiles and the row.
  std::string largeBundleTemplate = "LargeBundle";
  std::string smallBundleTemplate = "SmallBundle";
  std::string smallShopBundleGroup = "SmallShopBundleGroup";
  std::string moreOffersTemplate = "MoreOffers";
  engine::ObjectHandle loadingOBJ;
  engine::ObjectHandle offlineOBJ;  // "cannot reach the store"
  std::vector<Ulvren::BundleData> bundles;
  std::vector<engine::ObjectHandle> shopBundles;
  engine::Handle<MoreOffers> moreOffer;
  Ulvren::BundleData bundleData;
  engine::ObjectHandle freeCoinTile;
  engine::ObjectHandle lastSmallBundleGroup;
  engine::Handle<engine::Text> coinCounter;  // optional
  // Set up when enabled (the level's panel). The shop tab sets its shop up at each opening
  // instead, so a menu entered offline does not call for the no-internet notice by itself.
  bool setUpWhenEnabled = true;
  // Seconds the shop waits for the catalogue before it says it cannot reach the store (the
  // back-end client gives no answer at all while the player has no account yet).
  float answerWaitSeconds = 6;

  void SetUp();
  void OnlineShopResult(const ServerConnection::Catalogue& bundles, int64_t date, TranslatedStatusCode statusCode);
  void InitiateShopBundle();
  void OnMoreOfferConnection();
  void InstantiateBundlesPanels(int i);
  void TryPurchase(const Ulvren::BundleData& data);
  void PurchaseCallBack(bool isSucess);
  void Close() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Subscribe();
  void Unsubscribe();
  // Moves the free-coin tile out of the rows and lets go of every row and large tile.
  void ClearLayout();
  engine::Object* NewRow();
  // The row that takes the next small tile: the last one while it has room, else a new one.
  engine::Object* RowWithRoom();
  void MoveFreeCoinTile(engine::Object& row);
  // Places the rows and large tiles from the top of `content`, each row's children from the right.
  void Arrange();
  void ShowCoins();
  // The store cannot be reached: its notice in place of the loading indicator (never both).
  void ShowOffline();

  bool answered_ = false;
  engine::Handle<ServerConnection> server_;
  int subscription_ = -1;
};
