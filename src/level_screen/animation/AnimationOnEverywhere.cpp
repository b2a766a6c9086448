/*
 * Runs each selected effect as its own routine, all started from OnEnable, so that several can
 * play at once on one object. The routines do the timing with waits and hand the movement to
 * tweens, which means a wait has to match a tween's length where one step is to follow another.
 * Closing is a separate path: CloseButton, called directly or by the back button, checks the
 * settings and starts CloseAnimation, which shrinks one element, waits, and then lets a callback,
 * the popup, the modal or a plain deactivation finish.
 */
#include "level_screen/animation/AnimationOnEverywhere.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/Modal.h"
#include "foundation/navigation/Popup.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"

using engine::Ease;
using engine::Vec3;
using engine::Tweens;

namespace {

using Type = AnimationOnEverywhere::AnimationScaleType;

// One row of the pulse table: VigilScale goes to `a` first, then to `b`, and then back to a scale
// of 1.
struct Pulse {
  Type type;
  Vec3 a, b;
};

// The two scales of one cycle of the plain pulses.
constexpr Pulse kPulses[] = {
    {Type::Vigil_1_ScaleCar, {1.2f, 1, 1}, {0.6f, 1, 1}},   {Type::Vigil_2_ScaleCar, {1.1f, 1, 1}, {0.9f, 1, 1}},
    {Type::Vigil_3_ScaleCar, {0.9f, 1, 1}, {1.1f, 1, 1}},   {Type::Vigil_4_ScaleButton, {1, 0.6f, 1}, {1.1f, 1.1f, 1}},
    {Type::Vigil_5_ScaleButton, {1, 1.1f, 1}, {1.1f, 0.9f, 1}}, {Type::Vigil_6_Scale, {1, 0.9f, 1}, {1.1f, 1.1f, 1}},
};

// A linear search by type; null for types without a row, such as none, 7, 8 and 9, which PulseA
// and PulseB turn into a scale of 1.
const Pulse* PulseOf(Type type) {
  for (const Pulse& p : kPulses)
    if (p.type == type) return &p;
  return nullptr;
}

}  // namespace

Vec3 AnimationOnEverywhere::PulseA(AnimationScaleType type) {
  const Pulse* p = PulseOf(type);
  return p != nullptr ? p->a : Vec3::one();
}

Vec3 AnimationOnEverywhere::PulseB(AnimationScaleType type) {
  const Pulse* p = PulseOf(type);
  return p != nullptr ? p->b : Vec3::one();
}

AnimationOnEverywhere& AnimationOnEverywhere::ForPopup(engine::Object& screen, engine::Object& panel, bool withBackKey,
                                                     std::function<void()> onClose) {
  // A component already on the screen is reused, so calling this again replaces the popup
  // settings, `onClosed` included, and leaves the other effects' settings as they were.
  AnimationOnEverywhere* opening = screen.GetComponent<AnimationOnEverywhere>();
  if (opening == nullptr) opening = &screen.AddComponent<AnimationOnEverywhere>();
  opening->Panels = {panel.handle()};
  opening->times = {popupOpenTime};
  opening->PanelsForClose = {screen.handle(), panel.handle()};
  opening->CloseAnimationTime = popupCloseTime;
  opening->closeWithBackButton = withBackKey;
  opening->onClosed = std::move(onClose);
  return *opening;
}

void AnimationOnEverywhere::OnEnable() {
  if (closeWithBackButton) EventBroker::OnBackButtonPressed.Subscribe(this, &AnimationOnEverywhere::CloseButton);
  // The panels are collapsed before OpenAnimation starts, since it only grows them to 1. With an
  // empty `times` no tween starts and they stay at zero.
  for (const engine::ObjectHandle& panel : Panels)
    if (engine::Object* p = panel.Get()) p->transform().SetLocalScale(Vec3{0, 0, 0});
  StartRoutine([this] { return OpenAnimation(); });
  // Must be set before the pulse routine starts, because VigilScale waits for this time between
  // its first two scales.
  Vigil_TimeSwitch = Vigil_Time * 0.5f;
  // The enum's numbers choose the routine: 1 to 6 use the table, 7 and 8 grow relative to the
  // current scale, 9 is the map button and 0 starts none. Renumbering the enum would change which
  // routine runs.
  const int pulse = static_cast<int>(Vigil_Scale);
  if (pulse >= 1 && pulse <= 6) StartRoutine([this] { return VigilScale(Vigil_Scale); });
  else if (pulse == 7 || pulse == 8) StartRoutine([this] { return VigilRelative(Vigil_Scale); });
  else if (pulse == 9) StartRoutine([this] { return VigilMapButton(); });
  if (EnableJump) StartRoutine([this] { return Jump(); });
  if (EnableRotate) StartRoutine([this] { return Rotate(); });
  if (EnableAfterThis) StartRoutine([this] { return StartAfterThis(); });
  if (DisableAfterThis) StartRoutine([this] { return StopAfterThis(); });
  if (MoveAnimation) StartRoutine([this] { return ObjectiveMoveToUpPanelAnimation(); });
}

// Unsubscribes whatever `closeWithBackButton` says now, so clearing the flag while the object is
// shown does not leave the handler subscribed.
void AnimationOnEverywhere::OnDisable() { EventBroker::OnBackButtonPressed.Unsubscribe(this, &AnimationOnEverywhere::CloseButton); }

void AnimationOnEverywhere::Update() {
  if (!AutoRotate) return;
  const float z = transform().eulerAngles().z;
  // Sets x and y to 0 every frame and advances z alone: a speed of 90 with a frame of 0.02 seconds
  // adds 1.8 degrees.
  transform().SetEulerAngles({0, 0, z + AutoRotateSpeed * engine().time().deltaTime});
}

engine::Routine AnimationOnEverywhere::OpenAnimation() {
  // Copies, because the loops are suspended at each wait and the member lists may be reassigned
  // meanwhile, for example by ForPopup.
  const std::vector<engine::ObjectHandle> panels = Panels;
  const std::vector<float> durations = times;
  for (const engine::ObjectHandle& panel : panels)
    for (float d : durations) {
      if (engine::Object* p = panel.Get()) {
        if (p->GetComponent<engine::RectTransform>() == nullptr)
          engine::Log::Warning("{}: the opening panel '{}' has no interface rectangle", name(), p->name());
        Tweens::Scale(*p, Vec3::one(), d).SetEase(Ease::OutBack);
      }
      // Staggers the tweens instead of waiting for them to end: three panels with `times` of {0.3}
      // start at 0, 0.1 and 0.2 seconds. The wait also passes for a panel that is gone.
      co_await engine::WaitForSeconds(0.1);
    }
}

// With `Vigil_Time` 0.5 and no start or delay time, the first tween starts at 0 seconds, the
// second at 0.25, while the first is still due to run, and the return at 0.75; the cycle ends at
// 1.25. `Vigil_StartTime` is waited again in every cycle, not just the first.
engine::Routine AnimationOnEverywhere::VigilScale(AnimationScaleType type) {
  do {
    co_await engine::WaitForSeconds(Vigil_StartTime);
    Tweens::Scale(gameObject(), PulseA(type), Vigil_Time).SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds(Vigil_TimeSwitch);
    Tweens::Scale(gameObject(), PulseB(type), Vigil_Time).SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds(Vigil_Time);
    Tweens::Scale(gameObject(), Vec3::one(), Vigil_Time).SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds(Vigil_DelayTime + Vigil_Time);
  } while (LoopScale == loopScale::True);
}

// Pulses 7 and 8 grow by 0.2 from the scale each cycle starts at and come back to it.
engine::Routine AnimationOnEverywhere::VigilRelative(AnimationScaleType) {
  do {
    co_await engine::WaitForSeconds(Vigil_StartTime);
    // Read after the start wait and anew in each cycle, so a scale set in between becomes the new
    // base. From 1 the object grows to 1.2 and returns to 1; z is kept.
    const Vec3 s = transform().localScale();
    Tweens::Scale(gameObject(), Vec3{s.x + 0.2f, s.y + 0.2f, s.z}, Vigil_Time).SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds(Vigil_Time);
    const Vec3 grown = transform().localScale();
    Tweens::Scale(gameObject(), Vec3{grown.x - 0.2f, grown.y - 0.2f, grown.z}, Vigil_Time).SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds(Vigil_DelayTime + Vigil_Time);
  } while (LoopScale == loopScale::True);
}

engine::Routine AnimationOnEverywhere::VigilMapButton() {
  co_await engine::WaitForSeconds(Vigil_StartTime);
  // The completion callback can run after this component is gone, so it captures a handle and a
  // copy of the time instead of `this`.
  engine::ObjectHandle self = gameObject().handle();
  const float time = Vigil_Time;
  Tweens::ScaleY(gameObject(), 0.8f, time).SetEase(Ease::OutExpo).OnComplete([self, time] {
    engine::Object* o = self.Get();
    if (o == nullptr) return;
    // The whole chain is built at once, so the x scale used by its fourth step is the one read
    // here, not the one at the moment that step plays. This pulse runs once; `LoopScale` has no
    // effect on it.
    engine::Tweens::Sequence()
        .Append(Tweens::ScaleY(*o, 1.0f, time))
        .Append(Tweens::ScaleY(*o, 0.8f, time))
        .Append(Tweens::ScaleY(*o, 1.0f, time))
        .Append(Tweens::ScaleY(*o, o->transform().localScale().x, 0.5f))
        .Append(Tweens::MoveLocalY(*o, 50.0f, time));
  });
}

engine::Routine AnimationOnEverywhere::Jump() {
  do {
    // The resting place is taken before the start wait and again in each cycle; the return tween
    // aims at it.
    const Vec3 p = transform().localPosition();
    co_await engine::WaitForSeconds(JumpStartTime);
    // This setting makes the rise `Move` units in world space instead of local space. The return
    // is local in both cases.
    if (RectTransFormJump) {
      const Vec3 w = transform().position();
      Tweens::Move(gameObject(), Vec3{w.x, w.y + Move, w.z}, JumpSpeed).SetEase(Ease::InOutBack);
    } else {
      Tweens::MoveLocal(gameObject(), Vec3{p.x, p.y + Move, p.z}, JumpSpeed).SetEase(Ease::InOutBack);
    }
    // Counted from the start of the rise, not its end: 0.3 with a `JumpSpeed` of 0.3 starts the
    // return just as the rise is over.
    co_await engine::WaitForSeconds(JumpDelayStart);
    Tweens::MoveLocal(gameObject(), p, JumpSpeed).SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds(JumpSpeed);
    co_await engine::WaitForSeconds(JumpDelayEnd);
  } while (JumpLoop);
}

// The turns keep the x and y angles and rock the z angle.
engine::Routine AnimationOnEverywhere::Rotate() {
  do {
    // The angles each turn is measured from. With z at 0 and a `RotateRate` of 10, a plain cycle
    // goes to 10 and back to 0; a double one goes to 10, 0, -10 and 0.
    const Vec3 r = transform().localEulerAngles();
    co_await engine::WaitForSeconds(RotateDelay);
    Tweens::RotateLocal(gameObject(), Vec3{r.x, r.y, r.z + RotateRate}, RotateSpeed).SetEase(Ease::InOutBack);
    if (DoubleRotate) {
      // `RotateTime` is the gap between the starts of two turns, while `RotateSpeed` is how long
      // one turn takes.
      co_await engine::WaitForSeconds(RotateTime);
      Tweens::RotateLocal(gameObject(), r, RotateSpeed).SetEase(Ease::InOutBack);
      co_await engine::WaitForSeconds(RotateTime);
      Tweens::RotateLocal(gameObject(), Vec3{r.x, r.y, r.z - RotateRate}, RotateSpeed).SetEase(Ease::InOutBack);
    }
    co_await engine::WaitForSeconds(RotateTime);
    Tweens::RotateLocal(gameObject(), r, RotateSpeed).SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds(RotateDelay);
  } while (RotateLoop);
}

engine::Routine AnimationOnEverywhere::ObjectiveMoveToUpPanelAnimation() {
  // Cleared first, so showing the object again does not repeat the move unless the flag is set
  // anew; it is cleared even when the target is gone.
  MoveAnimation = false;
  if (engine::Object* target = itemTransform.Get())
    Tweens::Move(gameObject(), target->transform().position(), MoveTime).SetEase(Ease::OutCubic);
  co_await engine::WaitForSeconds(MoveTime);
}

engine::Routine AnimationOnEverywhere::StartAfterThis() {
  co_await engine::WaitForSeconds(EnableTime);
  // Resolved after the wait, so an object destroyed in the meantime is skipped; StopAfterThis does
  // the same.
  if (engine::Object* o = EnableThisObject.Get()) o->SetActive(true);
}

engine::Routine AnimationOnEverywhere::StopAfterThis() {
  co_await engine::WaitForSeconds(DisableTime);
  if (engine::Object* o = DisableThisObject.Get()) o->SetActive(false);
}

void AnimationOnEverywhere::CloseButton() {
  if (PanelsForClose.size() < 2) {
    engine::Log::Error("{}: closing needs two elements (what hides and what shrinks), it has {}; not closed", name(),
                       PanelsForClose.size());
    return;
  }
  EventBroker::CallPlaySound("CLICK-1");
  StartRoutine([this] { return CloseAnimation(); });
}

engine::Routine AnimationOnEverywhere::CloseAnimation() {
  // CloseButton has checked that elements 0 and 1 exist. The handle is copied before the wait, so
  // a later change to the list does not alter what gets hidden.
  const engine::ObjectHandle hidden = PanelsForClose[0];
  if (engine::Object* shrinking = PanelsForClose[1].Get())
    Tweens::Scale(*shrinking, Vec3{0, 0, 0}, CloseAnimationTime).SetEase(Ease::OutQuint);
  co_await engine::WaitForSeconds(CloseAnimationTime);
  engine::Object* screen = hidden.Get();
  if (screen == nullptr) co_return;
  if (onClosed) {
    // The copy keeps the function alive while it runs, even if it replaces `onClosed` or destroys
    // this component. Nothing of the component is touched after the call.
    const std::function<void()> close = onClosed;
    close();
    co_return;
  }
  // A queued screen of the coordinator closes through it, so the one behind it shows.
  if (Popup* popup = screen->GetComponent<Popup>()) popup->Close();
  else if (Modal* modal = screen->GetComponent<Modal>()) modal->Close();
  else screen->SetActive(false);
}
