#pragma once
// What the scene flow and screen navigation need of the level being played: whether it is a
// tutorial level, its pause list, its first-move flag and the moves a pre-level reward adds. The
// level's state manager installs these hooks (Install) and answers them from its live instance;
// without hooks, or while no level manager lives, there is no running level: every query answers
// its default and every change does nothing.

#include <functional>

class RunningLevel {
 public:
  struct Hooks {
    std::function<bool()> exists;  // a level manager lives now
    std::function<bool()> isTutorial;
    std::function<void(int id)> addToPauseList;
    std::function<void(int id)> removeFromPauseList;  // the first occurrence of the id
    std::function<bool()> firstMoveDone;
    std::function<void(bool done)> setFirstMoveDone;
    std::function<void(int moves)> setAddedMoves;
  };

  // Replaces the installed hooks (empty hooks: none).
  static void Install(Hooks hooks);
  static void Clear() { Install({}); }

  static bool Exists();
  // False outside a level.
  static bool IsTutorial();
  static void AddToPauseList(int id);
  static void RemoveFromPauseList(int id);
  static bool FirstMoveDone();
  static void SetFirstMoveDone(bool done);
  static void SetAddedMoves(int moves);

 private:
  static Hooks& Current();
};
