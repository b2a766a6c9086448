/*
 * Builds the widgets of three rescue offers in code and wires them to their components. Each
 * builder creates the objects from the layout values below, stores handles to them in the
 * component's fields, and gives the buttons callbacks bound to a handle of that component. The
 * out-of-moves panel and the police offer are built straight into the canvas and start hidden,
 * while the third-attempt popup is only registered as a template. The components do the rest: they
 * fill the texts, show and hide the parts and react to presses.
 */
#include "level_screen/rescue/RescueScreens.h"

#include "level_screen/animation/AnimationOnEverywhere.h"

#include "level_screen/controller/GameUiManager.h"
#include "level_screen/rescue/NoMoreMovesPanel.h"
#include "level_screen/rescue/PoliceAdPanel.h"
#include "level_screen/rescue/Popup_3thAttempt.h"
#include "menu/scene/MenuWidgets.h"
#include "puzzle/core/PuzzleTemplates.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/AddPanelToPauseList.h"
#include "foundation/navigation/ClientCoordinator.h"

#include "engine/animation/Animator.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/scene/Assets.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace RescueScreens {

namespace {

using namespace MenuWidgets;
using engine::Object;
using engine::Rect;

// ---------------------------------------------------------------- layout (reference pixels,
// rectangles from the parent's bottom-left corner)

// ---- NoMoreMovesPanel
constexpr engine::Vec2 kRescueSize{960, 1400};
constexpr Rect kRescueTitle{80, 1260, 800, 110};
constexpr Rect kRescueSubtitle{80, 1170, 800, 80};
// The two cards share the 960 width evenly: 40 margin, 420 card, 40 gap, 420 card, 40 margin.
constexpr Rect kRightCard{500, 420, 420, 720};
constexpr Rect kLeftCard{40, 420, 420, 720};
// inside a card (420 × 720)
constexpr Rect kCardFace{10, 10, 400, 700};
constexpr Rect kCheck{295, 595, 100, 100};
constexpr Rect kMovesNumber{20, 470, 360, 130};
constexpr Rect kMovesLabel{20, 400, 360, 70};
// The same rectangle as kMovesNumber, so the count-up plays exactly where the right card's number
// stands.
constexpr Rect kExtraMoveAnimation{20, 470, 360, 130};
constexpr Rect kPackRow{20, 190, 360, 200};
constexpr float kPackIcon = 80, kPackText = 50;
constexpr Rect kPriceGroup{20, 30, 360, 140};
constexpr Rect kCoinIcon{280, 70, 70, 70};  // beside the price (the discounted one, when there is one, below them)
constexpr Rect kPriceText{60, 75, 210, 60};
constexpr Rect kPriceLine{80, 103, 170, 6};
constexpr Rect kOffPriceText{60, 10, 210, 60};
// Lies over the area of kPriceGroup, so a card has room for either the price or this icon, not
// both.
constexpr Rect kFreeIcon{40, 40, 320, 110};
// Centred in the 960 width (230 + 500 + 230). The buy and the ad button both use it.
constexpr Rect kPlayButton{230, 230, 500, 140};
constexpr Rect kGiveUpButton{280, 60, 400, 120};
const engine::Color kGlow = Palette::coins;
const engine::Color kCard{1, 1, 1, 1};
// The configuration's extra-move option and the bonus animation.
constexpr int kExtraMoveElementIndex = 0;
constexpr const char* kExtraMoveSkeleton = "ExtraMove";

// ---- PoliceAdPanel
constexpr Rect kPoliceButton{196, 1742, 130, 130};  // on the level's canvas: in the header, beside pause
// In the 130 high button the icon spans 50 to 124 and the label 8 to 48, which leaves 2 between
// them.
constexpr Rect kPoliceButtonIcon{25, 50, 80, 74};   // above its name, each clear of the other
constexpr Rect kPoliceButtonLabel{0, 8, 130, 40};
constexpr engine::Vec2 kPoliceSize{860, 820};
constexpr Rect kPoliceCar{330, 420, 200, 200};
constexpr Rect kPoliceBody{40, 230, 780, 170};
constexpr Rect kPoliceWatch{230, 80, 400, 130};

// ---- Popup_3thAttempt
constexpr engine::Vec2 kThirdSize{860, 900};
constexpr Rect kThirdMoves{280, 520, 300, 160};
constexpr Rect kThirdDescribe{30, 360, 800, 140};
constexpr Rect kThirdPay{230, 100, 400, 140};
constexpr Rect kThirdCoin{300, 35, 70, 70};
constexpr Rect kThirdPrice{0, 0, 260, 140};
// These two overwrite the defaults in the popup's class, so changing only those defaults does not
// change the popup built here.
constexpr int kThirdAddMove = 5;
constexpr int kThirdCoinRequested = 50;
// The coordinator's canvas lies over the level's interface.
constexpr int kPopupsOrder = 30;

// Takes a reference, so the widget helpers' results can be stored in a handle field in one
// expression.
template <class T>
engine::Handle<T> H(T& component) {
  return engine::MakeHandle(&component);
}

// Both anchors and the pivot sit at the parent's middle, so the size delta is the object's actual
// size and it stays centred whatever the parent's size.
engine::Object& Centered(engine::Engine& e, const std::string& name, Object& parent, engine::Vec2 size, engine::Color color) {
  Object& o = e.CreateObject(name, &parent);
  engine::RectTransform& rect = engine::RectTransform::Of(o);
  rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.SetPivot({0.5f, 0.5f});
  rect.SetSizeDelta(size);
  o.AddComponent<engine::Image>().SetColor(color);
  return o;
}

// One option's card; answers its face.
Object& BuildSide(engine::Engine& e, Object& body, const std::string& name, Rect where, NoMoreMovesPanel::Side& side,
                  std::function<void()> choose) {
  // The contents hang below the face, not the card, so the whole face is the button and the glow
  // stays apart from it.
  Object& card = Place(e, name, body, where);
  // Fills the 420 × 720 card; the 400 × 700 face placed 10 in from each edge leaves a rim of 10 of
  // it visible.
  Object& glow = Fill(e, "Glow", card);  // a frame around the chosen card's face
  glow.AddComponent<engine::Image>().SetColor(kGlow);
  side.glow = glow.handle();
  engine::Button& face = Button(e, "Face", card, kCardFace, kCard, "", std::move(choose));
  Object& f = face.gameObject();
  // Built with the button helper for its look only: its callback is empty.
  side.check = Button(e, "Check", f, kCheck, Palette::primary, "rescue-check", {}).gameObject().handle();
  side.numberOfMoves = H(Label(e, "Moves", f, kMovesNumber, "", FontSize::title * 1.4f));
  Label(e, "MovesLabel", f, kMovesLabel, "rescue-moves", FontSize::body);
  // The four groups occupy the same row, group 0 with one car up to group 3 with four. Each starts
  // hidden, and the panel reaches them by index: a pack of n cars is packs[n - 1].
  for (int group = 0; group < 4; ++group) {
    std::string packName = "X";
    packName.append(std::to_string(group + 1)).append("Pack");
    Object& pack = Place(e, packName, f, kPackRow);
    const int cars = group + 1;
    // The row is cut into equal steps. With three cars in 360 the step is 120 and the centres are
    // 300, 180 and 60, so index 0 of packImages and packTexts is the rightmost car.
    const float step = kPackRow.width / static_cast<float>(cars);
    for (int i = 0; i < cars; ++i) {
      // Right to left: the first car at the right.
      const float centre = kPackRow.width - step * (static_cast<float>(i) + 0.5f);
      // Centred on its step: a centre of 300 puts the 80 wide icon at 260. It stands 20 above the
      // text strip.
      engine::Image& icon = Box(e, "Icon" + std::to_string(i), pack,
                                {centre - kPackIcon / 2, kPackText + 20, kPackIcon, kPackIcon}, engine::Color::white());
      side.packImages[group].push_back(H(icon));
      side.packTexts[group].push_back(
          H(Label(e, "Text" + std::to_string(i), pack, {centre - step / 2, 0, step, kPackText}, "", FontSize::small)));
    }
    pack.SetActive(false);
    side.packs[group] = pack.handle();
  }
  Object& price = Place(e, "Price", f, kPriceGroup);
  Icon(e, "Coin", price, kCoinIcon, "Coin");
  side.priceText = H(Label(e, "PriceText", price, kPriceText, "", FontSize::counter));
  side.lineOnOriginalPrice = Box(e, "Line", price, kPriceLine, Palette::warning).gameObject().handle();
  side.offPriceText = H(Label(e, "OffPriceText", price, kOffPriceText, "", FontSize::counter, Palette::warning));
  // The handle is to the group, so switching it off hides the coin, both prices and the line
  // together.
  side.price = price.handle();
  Object& free = Box(e, "FreeIcon", f, kFreeIcon, Palette::secondary).gameObject();
  Label(e, "Text", free, {0, 0, kFreeIcon.width, kFreeIcon.height}, "rescue-free", FontSize::body, Palette::onDark);
  side.freeIcon = free.handle();
  // The caller needs the face to hang the bonus animation on the right option.
  return f;
}

// ---------------------------------------------------------------- the third-attempt offer

void BuildThirdAttempt(Object& root) {
  // Runs when the registered template is built, with the root object it is given; everything the
  // popup shows is made below that root.
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_3thAttempt>();
  root.AddComponent<AddPanelToPauseList>();
  auto self = engine::MakeHandle(&popup);
  popup.addMove = kThirdAddMove;
  popup.CoinRequested = kThirdCoinRequested;
  Object& panel = PopupFrame(e, root, kThirdSize, "rescue-third-title", Call(self, &Popup_3thAttempt::Close));
  popup.addMoreText = H(Label(e, "AddMore", panel, kThirdMoves, "", FontSize::title * 1.5f));
  popup.describeText = H(Label(e, "Describe", panel, kThirdDescribe, "", FontSize::small));
  // Made without a text of its own: the coin and the price label placed on it serve as its
  // caption.
  engine::Button& pay = Button(e, "PayButton", panel, kThirdPay, Palette::primary, "", Call(self, &Popup_3thAttempt::onPayPressButton));
  popup.payButton = H(pay);
  // coinSprite is not set here, so the popup's Fill leaves this icon's own sprite in place.
  popup.CoinImage = H(Icon(e, "Coin", pay.gameObject(), kThirdCoin, "Coin"));
  popup.coinRequestetText = H(Label(e, "Price", pay.gameObject(), kThirdPrice, "", FontSize::button, Palette::onDark));
}

}  // namespace

void Register(engine::Assets& assets) {
  const std::string key = ClientCoordinator::ScreenKey<Popup_3thAttempt>();
  // BuildInLevelOffers calls this on every build, so a template that is already there is kept.
  if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, &BuildThirdAttempt);
}

engine::Object& BuildNoMoreMovesPanel(engine::Engine& e, Object& canvas) {
  Object& root = Fill(e, "NoMoreMovesPanel", canvas);
  root.SetActive(false);  // made hidden: its showing fills it
  root.AddComponent<engine::Image>().SetColor(Palette::dim);
  NoMoreMovesPanel& panel = root.AddComponent<NoMoreMovesPanel>();
  auto self = engine::MakeHandle(&panel);
  panel.extraMoveElementIndex = kExtraMoveElementIndex;
  // The icons are handed over by key; the panel picks among them by special-car type when it fills
  // a pack.
  panel.jokerSprite = PuzzleTemplates::IconOf(PuzzleTemplates::kRainbowCar);
  panel.clownCarSprite = PuzzleTemplates::IconOf(PuzzleTemplates::kClownCar);
  panel.policeCarSprite = PuzzleTemplates::IconOf(PuzzleTemplates::kPoliceCar);
  panel.towTruckSprite = PuzzleTemplates::IconOf(PuzzleTemplates::kTowTruck);

  Object& body = Centered(e, "NoMoreMovesPanelBody", root, kRescueSize, Palette::panel);
  Label(e, "Title", body, kRescueTitle, "rescue-title", FontSize::title);
  Label(e, "Subtitle", body, kRescueSubtitle, "rescue-subtitle", FontSize::body);
  // Only the right face is kept, because the growing bonus is shown on the right option.
  Object& rightFace =
      BuildSide(e, body, "RightOption", kRightCard, panel.right, Call(self, &NoMoreMovesPanel::rightBtnFunction));
  BuildSide(e, body, "LeftOption", kLeftCard, panel.left, Call(self, &NoMoreMovesPanel::leftBtnFunction));

  Object& bonus = Place(e, "ExtraMoveAnimation", rightFace, kExtraMoveAnimation);
  engine::SkeletonAnimation& skeleton = bonus.AddComponent<engine::SkeletonAnimation>();
  skeleton.SetSkeletonData(std::string(kExtraMoveSkeleton));
  // The component starts disabled, so nothing plays until it is enabled for a count-up.
  skeleton.SetEnabled(false);
  panel.extraMoveAnimation = H(skeleton);

  // Buy and watch lie on the same spot and call the same function, so the panel must show just the
  // one that fits the chosen option; the function itself decides between coins and ad.
  panel.buyBTN = Button(e, "BuyButton", body, kPlayButton, Palette::primary, "rescue-buy",
                        Call(self, &NoMoreMovesPanel::playBtnFunction))
                     .gameObject()
                     .handle();
  panel.adBTN = Button(e, "AdButton", body, kPlayButton, Palette::secondary, "rescue-watch",
                       Call(self, &NoMoreMovesPanel::playBtnFunction))
                    .gameObject()
                    .handle();
  Button(e, "GiveUpButton", body, kGiveUpButton, Palette::warning, "rescue-give-up", Call(self, &NoMoreMovesPanel::GiveUp));
  // It grows in as a popup does; only its answers close it (the back key passes it by).
  AnimationOnEverywhere::ForPopup(root, body, false);
  return root;
}

void BuildInLevelOffers(engine::Engine& e, Object& canvas, GameUiManager& ui) {
  // Done before anything else here, so the popup's template exists once the level's offers do.
  Register(e.assets());
  // Without an object of this tag, or without a canvas on it, this step is skipped and the offers
  // are still built.
  if (Object* popups = e.FindWithTag(ClientCoordinator::panelCanvasTag))
    if (auto* c = popups->GetComponent<engine::Canvas>()) {
      // The order is only ever raised: 10 becomes 30, while 40 stays.
      if (c->sortingOrder() < kPopupsOrder) c->SetSortingOrder(kPopupsOrder);
      // The canvas may outlive one build, so the scaler is added only when it is not there yet.
      if (popups->GetComponent<ReferenceScaler>() == nullptr) popups->AddComponent<ReferenceScaler>();
    }

  Object& offers = Fill(e, "RescueOffers", canvas);
  // Sits on the offers object, not on PolicePanel: hiding the panel must not disable the
  // component, since its OnDisable drops the ad subscriptions.
  PoliceAdPanel& police = offers.AddComponent<PoliceAdPanel>();
  auto self = engine::MakeHandle(&police);

  engine::Button& button = Button(e, "PoliceAdButton", offers, kPoliceButton, Palette::secondary, "", Call(self, &PoliceAdPanel::OpenPanel));
  Box(e, "Icon", button.gameObject(), kPoliceButtonIcon, engine::Color::white())
      .SetSprite(PuzzleTemplates::IconOf(PuzzleTemplates::kPoliceCar));
  Label(e, "Label", button.gameObject(), kPoliceButtonLabel, "rescue-police-button", FontSize::small, Palette::onDark);
  // The level screen gets the button through this animator handle. The button itself starts
  // hidden.
  ui.policeAdButtonAnimator = H(button.gameObject().AddComponent<engine::Animator>());
  button.gameObject().SetActive(false);

  Object& panel = Fill(e, "PolicePanel", offers);
  // Belongs to the panel that is shown and hidden; the offers object around it stays active, so it
  // would be the wrong place.
  panel.AddComponent<AddPanelToPauseList>();
  Object& frame = PopupFrame(e, panel, kPoliceSize, "rescue-police-title", Call(self, &PoliceAdPanel::ClosePanel));
  Box(e, "PoliceCar", frame, kPoliceCar, engine::Color::white()).SetSprite(PuzzleTemplates::IconOf(PuzzleTemplates::kPoliceCar));
  Label(e, "Body", frame, kPoliceBody, "rescue-police-body", FontSize::body);
  Button(e, "WatchButton", frame, kPoliceWatch, Palette::secondary, "rescue-watch-ad", Call(self, &PoliceAdPanel::AdBtn));
  panel.SetActive(false);
  // ShowPanel and Describe work through this handle; until it is set, opening the panel does
  // nothing.
  police.policePanel = panel.handle();
}

}  // namespace RescueScreens
