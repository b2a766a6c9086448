/*
 * Reuses run storage by counting the live runs in size_, so Add grows runs_ only when no spare is
 * left.
 */
#include "puzzle/states/RunList.h"

void RunList::clear() {
  for (size_t i = 0; i < size_; ++i) runs_[i].clear();
  size_ = 0;
}

RunList::Run& RunList::Add() {
  if (size_ == runs_.size()) runs_.emplace_back();
  Run& run = runs_[size_++];
  run.clear();
  return run;
}

void RunList::assign(size_t count, const Run& run) {
  clear();
  for (size_t i = 0; i < count; ++i) Add() = run;
}
