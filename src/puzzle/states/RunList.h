#pragma once
// The colour runs one match pass found, in the order found. Clearing the list keeps the storage of
// its runs, so that a pass finding no more runs than earlier ones allocates nothing.

#include "engine/core/Handle.h"

#include <cstddef>
#include <vector>

class CarController;

class RunList {
 public:
  using Run = std::vector<engine::Handle<CarController>>;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();
  // A new empty run at the end of the list.
  Run& Add();
  void push_back(const Run& run) { Add() = run; }
  // `count` copies of `run` in place of what the list held.
  void assign(size_t count, const Run& run);

  Run& operator[](size_t i) { return runs_[i]; }
  const Run& operator[](size_t i) const { return runs_[i]; }
  Run& front() { return runs_.front(); }
  const Run& front() const { return runs_.front(); }
  Run& back() { return runs_[size_ - 1]; }
  const Run& back() const { return runs_[size_ - 1]; }
  Run* begin() { return runs_.data(); }
  Run* end() { return runs_.data() + size_; }
  const Run* begin() const { return runs_.data(); }
  const Run* end() const { return runs_.data() + size_; }

 private:
  std::vector<Run> runs_;  // the first size_ are the list; the rest keep their storage for later
  size_t size_ = 0;
};
