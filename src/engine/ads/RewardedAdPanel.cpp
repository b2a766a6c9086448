/*
 * Builds a full-screen ad panel from canvas objects, counts it down and reports once whether the
 * reward was earned. Presenter wraps Open in the callback form the ad service expects. Update
 * lowers the remaining time, and a click or Close turns it into the result; destruction in any
 * other way reports no reward.
 */
#include "engine/ads/RewardedAdPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <utility>

namespace engine {

RewardedAds::Presenter RewardedAdPanel::Presenter(float seconds) {
  return [seconds](const std::string&, std::function<void(bool)> close) {
    if (!Engine::Exists()) {
      Log::Warning("rewarded ads: no engine to show the ad in; it is closed without its reward");
      if (close) close(false);
      return;
    }
    Open(Engine::Get(), seconds, std::move(close));
  };
}

RewardedAdPanel& RewardedAdPanel::Open(Engine& engine, float seconds, std::function<void(bool)> onClose) {
  Object& root = engine.CreateObject("RewardedAdPanel");
  root.AddComponent<Canvas>().SetSortingOrder(kSortingOrder);

  Object& backdrop = engine.CreateObject("Backdrop", &root);
  RectTransform::Of(backdrop).StretchToParent();
  backdrop.AddComponent<Image>().SetColor(Color::black());  // takes every touch below it

  Object& label = engine.CreateObject("Countdown", &root);
  Text& countdown = label.AddComponent<Text>();
  countdown.SetAlignment(TextAlignment::MiddleCenter);
  countdown.SetColor(Color::white());

  Object& closeObject = engine.CreateObject("CloseButton", &root);
  RectTransform& closeRect = RectTransform::Of(closeObject);
  closeRect.SetAnchors({1, 1}, {1, 1});
  closeRect.SetSizeDelta({96, 96});
  closeRect.SetAnchoredPosition({-64, -64});
  closeObject.AddComponent<Image>().SetColor(Color::white());
  Button& close = closeObject.AddComponent<Button>();

  RewardedAdPanel& panel = root.AddComponent<RewardedAdPanel>();
  // Negative seconds become 0, so such a panel can be closed with its reward at once.
  panel.left_ = std::max(0.0f, seconds);
  panel.onClose_ = std::move(onClose);
  panel.close_ = MakeHandle(&close);
  panel.countdown_ = MakeHandle(&countdown);
  // The click holds a handle, not a pointer, so it does nothing once the panel is gone.
  close.onClick().Connect([handle = MakeHandle(&panel)] {
    if (RewardedAdPanel* p = handle.Get()) p->Close();
  });
  panel.ShowCountdown();
  return panel;
}

void RewardedAdPanel::Update() {
  if (left_ <= 0) return;
  // Stops at exactly 0, the value Close takes as watched to the end.
  left_ = std::max(0.0f, left_ - engine().time().unscaledDeltaTime);
  ShowCountdown();
}

void RewardedAdPanel::ShowCountdown() {
  if (Text* text = countdown_.Get())
    text->SetText(left_ > 0 ? std::to_string(static_cast<int>(std::ceil(left_))) : std::string("×"));
}

void RewardedAdPanel::Close() {
  // The result goes out before Destroy, because OnDestroy would otherwise report a cancelled ad.
  Finish(left_ <= 0);
  engine().Destroy(&gameObject());
}

void RewardedAdPanel::OnDestroy() { Finish(false); }

void RewardedAdPanel::Finish(bool rewarded) {
  if (!onClose_) return;
  // The callback is taken out and cleared before it runs, so a Close or OnDestroy that it sets off
  // finds nothing to report.
  std::function<void(bool)> close = std::move(onClose_);
  onClose_ = nullptr;
  close(rewarded);
}

}  // namespace engine
