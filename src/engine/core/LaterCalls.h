#pragma once
// Calls put off to a later frame, run in the order they were put off. A frame runs only the calls
// that were due when it began: one that puts off another (an answer that asks for more) leaves
// it for the frame after. The stand-ins of the platform's services answer through one, as the
// real services answer on a later frame.

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace engine {

class LaterCalls {
 public:
  void Add(std::function<void()> call) { due_.push_back(std::move(call)); }

  // Runs the calls that are due now.
  void RunDue() {
    size_t count = due_.size();
    while (count-- > 0 && !due_.empty()) {
      std::function<void()> call = std::move(due_.front());
      due_.pop_front();
      call();
    }
  }

  size_t size() const { return due_.size(); }

 private:
  std::deque<std::function<void()>> due_;
};

}  // namespace engine
