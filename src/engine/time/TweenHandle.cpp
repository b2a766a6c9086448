/*
 * Turns calls on a handle into calls on the tween it names, if that tween still exists. The handle
 * holds a weak pointer, so each call locks it first and falls back to false, zero or no action
 * when the tween is gone. Kill goes through Own, which also turns away parts of a sequence, while
 * the SequenceHandle builders cast to TweenSequence and leave the checks on editing to it.
 */
#include "engine/time/TweenHandle.h"

#include "engine/core/Log.h"
#include "engine/time/TweenSequence.h"

namespace engine {

bool TweenHandleBase::IsActive() const {
  auto t = tween_.lock();
  return t && t->alive();
}

bool TweenHandleBase::IsPlaying() const {
  auto t = tween_.lock();
  return t && t->IsPlaying();
}

void TweenHandleBase::Kill(bool complete) const {
  if (auto t = Own("killed")) t->Kill(complete);
}

float TweenHandleBase::Duration() const {
  auto t = tween_.lock();
  return t ? t->duration() : 0.0f;
}

float TweenHandleBase::Delay() const {
  auto t = tween_.lock();
  return t ? t->delay() : 0.0f;
}

double TweenHandleBase::Elapsed() const {
  auto t = tween_.lock();
  return t ? t->elapsed() : 0.0;
}

int TweenHandleBase::CompletedLoops() const {
  auto t = tween_.lock();
  return t ? static_cast<int>(t->completedLoops()) : 0;
}

WaitAwaiter TweenHandleBase::WaitForCompletion() const {
  // The lambda holds its own weak pointer, so waiting neither needs this handle to stay around nor
  // keeps the tween in memory. A paused tween is still alive and keeps the routine waiting.
  return WaitWhile([w = tween_] {
    auto t = w.lock();
    return t && t->alive();
  });
}

bool TweenHandleBase::empty() const {
  // Compares ownership instead of calling expired(), so a handle whose tween has been freed still
  // counts as having named one.
  std::weak_ptr<Tween> none;
  return !tween_.owner_before(none) && !none.owner_before(tween_);
}

std::shared_ptr<Tween> TweenHandleBase::Live() const {
  auto t = tween_.lock();
  return t && t->alive() ? t : nullptr;
}

std::shared_ptr<Tween> TweenHandleBase::Own(const char* what) const {
  auto t = Live();
  // A dead tween gives null silently; a live part gives null with a warning, where `what`
  // completes the sentence, as in "can't be killed on its own".
  if (t && t->nested()) {
    Log::Warning("{} is part of a sequence and can't be {} on its own", t->where(), what);
    return nullptr;
  }
  return t;
}

namespace {
std::shared_ptr<TweenSequence> AsSequence(const std::weak_ptr<Tween>& w) {
  return std::dynamic_pointer_cast<TweenSequence>(w.lock());
}
}  // namespace

SequenceHandle SequenceHandle::Append(const TweenHandleBase& tween) const {
  if (auto s = AsSequence(tween_)) s->Append(tween.tween().lock());
  return *this;
}

SequenceHandle SequenceHandle::Join(const TweenHandleBase& tween) const {
  if (auto s = AsSequence(tween_)) s->Join(tween.tween().lock());
  return *this;
}

SequenceHandle SequenceHandle::Insert(float seconds, const TweenHandleBase& tween) const {
  if (auto s = AsSequence(tween_)) s->Insert(seconds, tween.tween().lock());
  return *this;
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) const {
  if (auto s = AsSequence(tween_)) s->AppendInterval(seconds);
  return *this;
}

SequenceHandle SequenceHandle::AppendCallback(std::function<void()> callback) const {
  if (auto s = AsSequence(tween_)) s->AppendCallback(std::move(callback));
  return *this;
}

SequenceHandle SequenceHandle::InsertCallback(float seconds, std::function<void()> callback) const {
  if (auto s = AsSequence(tween_)) s->InsertCallback(seconds, std::move(callback));
  return *this;
}

}  // namespace engine
