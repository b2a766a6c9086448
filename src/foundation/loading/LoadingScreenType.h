#pragma once
// Which loading picture is asked for.

namespace Ulvren {

enum class LoadingScreenType : int { None = 0, StartGame = 1, InGame = 2 };

}  // namespace Ulvren
