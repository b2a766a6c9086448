// The crash harness: each flow that pays or charges runs in a child process that ends itself
// (`_exit`, no clean-up) at its N-th file write, before or after the rename, for every N the flow
// has (a flow that charges also with each save-file write held for a while before the kill, the game
// going on meanwhile: the save file is written off the frame), and at a few random frames; the game then starts again on the files left, settles what
// it settles at start-up, and its balances and records are compared with the two outcomes a crash
// may leave: nothing happened (the state before the flow) or all of it did (the state after the
// whole flow). What was charged must have been paid, once.
//
// It prints a table: flow, kill points, wrong outcomes. ZURAZOR_CRASH_RANDOM=<n> adds n random
// instants per flow (3 by default) for a longer run.

#include "foundation/startup/StartupFixture.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/time/TimeManager.h"
#include "foundation/navigation/SceneNames.h"
#include "level_screen/controller/GameUiManager.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "level_screen/rescue/NoMoreMovesPanel.h"
#include "level_screen/rescue/Popup_3thAttempt.h"
#include "menu/scene/MenuScene.h"
#include "lucky_bonus/LevelDetails.h"
#include "lucky_bonus/LuckyBonusManager.h"
#include "lucky_bonus/Panel_LuckyBonus.h"
#include "lucky_bonus/Tile.h"
#include "menu/campaign_map/CampaignMapManager.h"
#include "menu/garage/GarageManager.h"
#include "menu/garage/QuestOption.h"
#include "menu/garage/QuestPanel.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/popups/Popup_UpdateReward.h"
#include "menu/timed_rewards/CoinAdUI.h"
#include "menu/timed_rewards/DailySpin.h"
#include "menu/timed_rewards/Popup_CoinAd.h"
#include "menu/timed_rewards/Popup_DailyRewards.h"
#include "menu/timed_rewards/FreeCoinIn8Hours.h"
#include "online/IAPManager.h"
#include "puzzle/CampaignWins.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/states/LevelStateManager.h"
#include "support/CrashingNthWrite.h"
#include "support/FakeBackend.h"

#include "foundation/data/JsonFields.h"

#include "engine/core/FrameHook.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/ads/RewardedAds.h"
#include "engine/ui/Button.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/store/StoreBilling.h"
#include "engine/time/DateTime.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CrashingNthWrite;
using When = CrashingNthWrite::When;
using Ulvren::BundleData;
using Ulvren::BundleReward;
using Ulvren::BundleRewardType;

constexpr const char* kAppToken = "0123456789abcdef0123456789abcdef01234567";
constexpr const char* kPublicKey = "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC-test-key";
const engine::DateTime kStart = engine::DateTime::Utc(2026, 3, 1, 12);
// Longer than the client waits for an answer (its time-out, below).
constexpr std::chrono::milliseconds kLateAnswer{900};
constexpr uint64_t kSeed = 0x5eed;

// Flows whose fault is known and whose fix is on its way from another branch: their wrong
// outcomes are printed but do not fail the test. Once a flow shows none, take it off the list.
const std::map<std::string, std::string> kKnownFaults = {};

// One write the child asked for, and whether it reached the disk.
struct Written {
  std::string file;
  bool landed = false;
};

// What a flow is judged on: balances and records as they are on disk after a restart.
using State = std::map<std::string, std::string>;

struct Flow {
  std::string name{};
  // Save keys that record the flow, besides the balances every flow is judged on ("STREAK-*":
  // every key that starts so).
  std::vector<std::string> records{};
  // Once, before the flow, in a started game: what the player did before (the garage's story
  // read up to the first level).
  std::function<void()> warmUp{};
  // Once, before the flow: the state it starts from (on the files of a started game, no run live).
  std::function<void()> prepare{};
  // The back end's behaviour for one run of the flow (set in this process before the child starts).
  std::function<void(testsupport::FakeBackend&)> server{};
  // The flow itself, in a started game.
  std::function<void()> act{};
  // After a restart, what the player does with what the game offers again (a paid quest's
  // choice); judged after it.
  std::function<void()> resume{};
  // True when the writes that landed mean that money was taken (the whole flow is then owed).
  std::function<bool(const std::vector<Written>&)> charged{};
  // What the whole flow owes the player, as the save shows it ("currencyCoin": "5100"): the
  // uninterrupted flow is judged on it too, and a store that still holds a product as bought
  // is never owed.
  State owed{};
};

struct Outcome {
  std::string flow;
  int killPoints = 0;
  int wrong = 0;
  std::vector<std::string> examples;
};

class CrashHarness : public startuptest::GameStartTest {
 protected:
  CrashHarness() {
    MenuScene::AddToGame();
    LevelScene::AddToGame();
    LevelScreenLayout::AddToGame();
    backend.AcceptAnyStorePurchase(true);
    backend.SetServerTimestamp(static_cast<double>(kStart.unixSeconds()));
    settings["backend"] = {{"host", backend.baseUrl()}};
    settings["verification"] = {{"host", backend.baseUrl()}, {"token", kAppToken}};
    settings["stores"] = {{"bazaar", {{"publicKey", kPublicKey}}}, {"myket", {{"publicKey", kPublicKey}}}};
    makeHttp = [] {
      engine::HttpClientOptions options;
      options.requestTimeoutSeconds = 0.5;
      options.connectTimeoutSeconds = 0.5;
      return std::make_shared<engine::HttpClient>(options);
    };
  }
  ~CrashHarness() override { engine::AtomicFile::SetDefaultWriter(nullptr); }

  // Steps until nothing is in flight: store answers, verifications, consumes.
  void Settle() {
    for (int round = 0; round < 4; ++round) {
      for (int frame = 0; frame < 600; ++frame) {
        if (platform->http->pendingCount() == 0 && platform->bazaarStore->pendingCount() == 0 &&
            engine::BackgroundWriter::Get().waiting() == 0)
          break;
        engine->Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      engine->StepFrames(2);
    }
  }

  // Steps, with the short real pauses the network needs, until the back end's clock is known
  // (the timed rewards claim nothing before).
  void WaitForServerTime() {
    for (int frame = 0; frame < 600; ++frame) {
      engine::DateTime now;
      TimeManager* time = ServiceLocator::TryFind<TimeManager>();
      if (time != nullptr && time->TryGetTime(now)) return;
      engine->Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // ---- the files
  void Snapshot() {
    fs::remove_all(snapshot());
    fs::copy(storage.root(), snapshot(), fs::copy_options::recursive);
  }
  void Restore() {
    engine::Storage::Reset();
    for (const auto& entry : fs::directory_iterator(storage.root())) fs::remove_all(entry.path());
    fs::copy(snapshot(), storage.root(), fs::copy_options::recursive);
  }
  fs::path snapshot() const { return work.path() / "snapshot"; }
  fs::path journal() const { return work.path() / "journal"; }

  // ---- one run of the flow in a child process
  struct ChildRun {
    std::string end;  // "crashed", "finished", "hung", "failed"
    std::vector<Written> writes;
    int frames = 0;
  };

  ChildRun InChild(const Flow& flow, int crashAt, When when, int crashFrame) {
    fs::remove(journal());
    clock->SetUtcNow(kStart);
    if (flow.server) flow.server(backend);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 3;
      try {
        // Every run draws the same: the wheel's prize, the ads' outcomes.
        engine::Random::Global().Seed(kSeed);
        auto writer = std::make_shared<CrashingNthWrite>(journal());
        engine::AtomicFile::SetDefaultWriter(writer);
        if (StartGame()) {
          // The menu as the player finds it: its start-up over, the back end's answers in.
          engine->StepFrames(30);
          Settle();
          WaitForServerTime();
          int frames = 0;
          engine::FrameHook stopper(engine::FramePhase::Input, [&] {
            if (++frames == crashFrame) ::_exit(CrashingNthWrite::kExitCode);
          });
          writer->Arm(crashAt, when);
          flow.act();
          Settle();
          // As the game does when it is sent away: what is queued reaches the disk.
          engine::BackgroundWriter::Get().Flush();
          std::ofstream(journal(), std::ios::app) << "#frames\t" << frames << "\n";
          code = 0;
        }
      } catch (const std::exception& e) {
        std::ofstream(journal(), std::ios::app) << "#error\t" << e.what() << "\n";
        code = 4;
      }
      ::_exit(code);
    }
    ChildRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        run.end = "hung";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (run.end.empty()) {
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      run.end = code == CrashingNthWrite::kExitCode ? "crashed" : code == 0 ? "finished" : "failed";
    }
    const bool failed = run.end == "failed";
    if (flow.server) {
      // A late answer of the back end lands before the game starts again.
      std::this_thread::sleep_for(kLateAnswer + std::chrono::milliseconds(100));
      backend.ClearOverrides();
    }
    std::ifstream in(journal());
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      if (line.starts_with("#frames")) {
        run.frames = std::stoi(line.substr(tab + 1));
      } else if (line.starts_with("#error")) {
        if (failed) run.end = "failed: " + line.substr(tab + 1);
      } else {
        run.writes.push_back({line.substr(0, tab), line.substr(tab + 1) == "1"});
      }
    }
    return run;
  }

  // ---- the game started again on the files left
  State Recover(const Flow& flow) {
    clock->SetUtcNow(kStart);
    engine::Random::Global().Seed(kSeed);
    State state;
    if (!StartGame()) state["start"] = "the game did not reach the menu";
    Settle();
    if (flow.resume) {
      try {
        engine->StepFrames(30);
        flow.resume();
      } catch (const std::exception& e) {
        state["resume"] = e.what();
      }
    }
    EndRun();
    const nlohmann::json values = SavedValues();
    auto shown = [&](const nlohmann::json& entry) -> std::string {
      if (!entry.is_object() || !entry.contains("value")) return entry.dump();
      const nlohmann::json& v = entry["value"];
      // Dates as minutes from the start, so that the seconds a run took do not count.
      if (v.is_string())
        if (auto date = engine::DateTime::Parse(v.get<std::string>()))
          return fmt::format("start{:+}min", std::lround(date->SecondsSince(kStart) / 60.0));
      return v.dump();
    };
    for (auto it = values.begin(); it != values.end(); ++it) {
      const std::string& key = it.key();
      const bool balance = key.starts_with("currency") || key == "ENERGY-INFINITE-TIME" || key == "JokerCar" ||
                           key == "ClownCar" || key == "PoliceCar" || key == "TowtruckCar" ||
                           key == "GOLDEN-RESERVE-VALUE" || key == "LevelData" || key == "GAME-PROGRESS";
      const bool record = std::any_of(flow.records.begin(), flow.records.end(), [&](const std::string& r) {
        return r.ends_with('*') ? key.starts_with(r.substr(0, r.size() - 1)) : key == r;
      });
      if (balance || record) state[key] = shown(it.value());
    }
    // A product the store still holds as bought cannot be bought again: the purchase is not over.
    engine::StoreBilling store("bazaar", engine::StoreBilling::DefaultPath("bazaar"));
    for (const engine::StorePurchase& p : store.OwnedPurchases()) state["store owns " + p.productId] = "yes";
    return state;
  }

  // "currencyCoin 100 (whole flow: 5100), ...": where `got` differs from `want`, named `wantName`.
  static std::string Differences(const State& got, const State& want, const char* wantName = "whole flow") {
    std::string text;
    std::set<std::string> keys;
    for (auto& [k, v] : got) keys.insert(k);
    for (auto& [k, v] : want) keys.insert(k);
    for (const std::string& k : keys) {
      auto g = got.find(k);
      auto w = want.find(k);
      const std::string gv = g == got.end() ? "-" : g->second;
      const std::string wv = w == want.end() ? "-" : w->second;
      if (gv != wv) text += fmt::format("{}{} {} ({}: {})", text.empty() ? "" : ", ", k, gv, wantName, wv);
    }
    return text;
  }

  Outcome Run(const Flow& flow) {
    Outcome outcome;
    outcome.flow = flow.name;
    // The state the flow starts from.
    for (const auto& entry : fs::directory_iterator(storage.root())) fs::remove_all(entry.path());
    clock->SetUtcNow(kStart);
    if (!StartGame()) {
      outcome.examples.push_back("the game did not start");
      ++outcome.wrong;
      return outcome;
    }
    if (flow.warmUp) {
      engine->StepFrames(30);
      Settle();
      flow.warmUp();
      Settle();
    }
    EndRun();
    if (flow.prepare) flow.prepare();
    engine::Storage::Reset();
    Snapshot();
    const State before = Recover(flow);
    Restore();

    // The whole flow, uninterrupted: how many writes it has, how many frames, where it ends.
    const ChildRun whole = InChild(flow, 0, When::AfterRename, 0);
    const State uninterrupted = Recover(flow);
    State after = uninterrupted;
    for (const auto& [key, value] : flow.owed) after[key] = value;
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("store owns"); });
    if (uninterrupted == before) {
      outcome.examples.push_back("uninterrupted: the flow changed nothing");
      ++outcome.wrong;
    } else if (whole.end != "finished" || uninterrupted != after) {
      outcome.examples.push_back("uninterrupted: " + (whole.end != "finished" ? "the run " + whole.end + "; " : "") +
                                 Differences(uninterrupted, after));
      ++outcome.wrong;
    }

    auto judge = [&](const std::string& point, const ChildRun& run) {
      ++outcome.killPoints;
      // As the files were left: a product the store no longer holds, bought in this run, must
      // have its grant on disk (the store's consume waits for that write).
      const bool consumedEarly = flow.charged && flow.charged(run.writes) && ConsumedWithoutItsGrant();
      const State got = Recover(flow);
      std::string wrong;
      if (run.end == "hung" || run.end.starts_with("failed")) wrong = "the run " + run.end;
      else if (consumedEarly) wrong = "the store consumed the product before its grant was on disk";
      else if (flow.charged && flow.charged(run.writes)) {
        if (got != after) wrong = "charged: " + Differences(got, after);
      } else if (got != before && got != after) {
        wrong = Differences(got, after) + "; " + Differences(got, before, "before");
      }
      if (!wrong.empty()) {
        ++outcome.wrong;
        if (outcome.examples.size() < 6) outcome.examples.push_back(point + ": " + wrong);
      }
    };
    const int writes = static_cast<int>(whole.writes.size());
    // A flow that charges is also killed at each write of the save file held on the disk while the
    // game goes on: what it tells the store meanwhile (a consume) it must not have told before its
    // grant landed.
    std::vector<When> kills = {When::BeforeRename, When::AfterRename};
    if (flow.charged) kills.push_back(When::HeldBeforeRename);
    const std::string saveFile = engine::SaveFile::DefaultPath().string();
    for (int n = 1; n <= writes; ++n) {
      for (When when : kills) {
        if (when == When::HeldBeforeRename && whole.writes[n - 1].file != saveFile) continue;
        Restore();
        const ChildRun run = InChild(flow, n, when, 0);
        judge(fmt::format("write {} ({}) {} the rename", n, fs::path(whole.writes[n - 1].file).filename().string(),
                          when == When::BeforeRename  ? "before"
                          : when == When::AfterRename ? "after"
                                                      : "held, then killed before"),
              run);
      }
    }
    const char* extra = std::getenv("ZURAZOR_CRASH_RANDOM");
    const int randomInstants = extra ? std::max(0, std::atoi(extra)) : 3;
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(flow.name)));
    for (int i = 0; i < randomInstants && whole.frames > 1; ++i) {
      const int frame = std::uniform_int_distribution<int>(1, whole.frames)(random);
      Restore();
      judge(fmt::format("frame {}", frame), InChild(flow, 0, When::AfterRename, frame));
    }
    return outcome;
  }

  // Runs a flow over every kill point, prints its row and fails on a wrong outcome unless the
  // flow's fault is a known one.
  void Check(const Flow& flow) {
    const Outcome o = Run(flow);
    const bool known = kKnownFaults.contains(o.flow);
    const std::string row = fmt::format("| {} | {} | {}{} |", o.flow, o.killPoints, o.wrong,
                                        !known         ? ""
                                        : o.wrong > 0 ? " (known fault)"
                                                      : " (known fault no longer seen: take it off the list)");
    Rows().push_back(row);
    std::printf("%s\n%s\n", kTableHead, row.c_str());
    for (const std::string& e : o.examples) std::printf("  %s\n", e.c_str());
    std::fflush(stdout);
    if (known) return;
    EXPECT_GT(o.killPoints, 0);
    EXPECT_EQ(o.wrong, 0) << o.flow;
  }
  static std::vector<std::string>& Rows() {
    static std::vector<std::string> rows;
    return rows;
  }
  // The table of every flow run in this process.
  static void TearDownTestSuite() {
    if (Rows().size() < 2) return;
    std::printf("\n%s\n", kTableHead);
    for (const std::string& row : Rows()) std::printf("%s\n", row.c_str());
  }
  static constexpr const char* kTableHead = "| flow | kill points | wrong outcomes |\n|---|---|---|";

 public:
  // ---- what the flows use
  static void SetSaved(const std::function<void(engine::SaveFile&)>& change) {
    engine::SaveFile save(engine::SaveFile::DefaultPath());
    change(save);
  }
  static BundleData Bundle(std::string productId, std::vector<BundleReward> rewards) {
    BundleData b;
    b.productId = std::move(productId);
    b.price = 49000;
    b.rewards = std::move(rewards);
    return b;
  }
  void Buy(const BundleData& bundle) {
    auto* iap = ServiceLocator::TryFind<IAPManager>();
    if (iap == nullptr) throw std::runtime_error("no purchase service");
    iap->TryPurchase(bundle, "1", "shop", [](bool) {});
  }
  DailySpin& Wheel(DailySpin::SpinState state) {
    DailySpin* wheel = DailySpin::Instance();
    if (wheel == nullptr) throw std::runtime_error("no daily wheel");
    if (wheel->currentState != state)
      throw std::runtime_error(fmt::format("the wheel is in state {}", static_cast<int>(wheel->currentState)));
    return *wheel;
  }
  template <class T>
  T& Live() {
    T* found = engine->FindObjectOfType<T>(true);
    if (found == nullptr) throw std::runtime_error("not in the menu");
    return *found;
  }
  // The garage's story read through, and its first quest done, up to its play button.
  void ToTheGaragesPlayButton() {
    if (!engine->RunUntil(
            [&] {
              for (const char* name : {"NextButton", "OkButton", "DoButton", "QuestButton"})
                if (engine::Object* button = engine->Find(name); button != nullptr && button->GetComponent<engine::Button>()->Click()) break;
              return engine->Find("PlayButton") != nullptr;
            },
            1200))
      throw std::runtime_error("the garage's play button never came");
  }
  // From the garage's play button through the level's popup into the open level, up to its start.
  void EnterOpenLevel() {
    ToTheGaragesPlayButton();
    engine->Find("PlayButton")->GetComponent<engine::Button>()->Click();
    Popup_LevelData* popup = nullptr;
    engine->RunUntil(
        [&] {
          ClientCoordinator* screens = ClientCoordinator::Instance();
          for (Popup* p : screens != nullptr ? screens->popups() : std::vector<Popup*>{})
            if ((popup = dynamic_cast<Popup_LevelData*>(p)) != nullptr) return true;
          return false;
        },
        30);
    if (popup == nullptr || !popup->playLevelBigButton.Get()) throw std::runtime_error("no level popup");
    popup->playLevelBigButton->GetComponent<engine::Button>()->Click();
    if (!engine->RunUntil([&] { return engine->activeSceneName() == SceneNames::sGame; }, 600))
      throw std::runtime_error("the level never started");
  }
  Panel_LuckyBonus& WinLuckyBonusBoard();
  // A paid quest's options, when they show: the first one, applied.
  void ChooseTheFirstOption() {
    GarageManager* garage = GarageManager::Instance();
    if (garage != nullptr && garage->optionPanel.Get() != nullptr && garage->optionPanel->activeSelf()) {
      garage->buttons.at(0)->OnOptionClick();
      garage->ApplyOption();
    }
    Play(2);
  }
  // One touch on a start point's cell, through the level's camera.
  void Tap(LevelStateManager& level, engine::Vec2Int cellAt) {
    const float cell = PuzzleTemplates::kCellPixels / 100.0f;
    const engine::Vec3 at = level.mainCamera->WorldToScreenPoint(
        {cell * static_cast<float>(cellAt.x), -cell * static_cast<float>(cellAt.y), 0.0f});
    engine::Input::Get().InjectTouchDown(0, {at.x, at.y});
    engine->Step(1.0f / 60.0f);
    engine::Input::Get().InjectTouchUp(0, {at.x, at.y});
    engine->Step(1.0f / 60.0f);
  }
  // Level 1 entered and won with its recorded taps, up to its win panel.
  void WinLevelOne() {
    EnterOpenLevel();
    LevelStateManager* level = nullptr;
    auto waiting = [&] {
      level = engine->FindObjectOfType<LevelStateManager>();
      return level != nullptr && level->currentState == level->WaitStateOfLevelType();
    };
    for (engine::Vec2Int tap : kCampaignWins.front().taps) {
      if (!engine->RunUntil(waiting, 60 * 30)) throw std::runtime_error("the level never waited for a tap");
      // Each tap's car comes before the next tap (the level's tutorial takes one at a time).
      const int moves = level->carLimit;
      Tap(*level, tap);
      if (!engine->RunUntil([&] { return level->carLimit != moves; }, 120)) throw std::runtime_error("a tap brought no car");
    }
    GameUiManager* ui = nullptr;
    if (!engine->RunUntil(
            [&] {
              ui = engine->FindObjectOfType<GameUiManager>(true);
              return ui != nullptr && ui->winPanel.Get() != nullptr && ui->winPanel->activeInHierarchy();
            },
            60 * 60))
      throw std::runtime_error("the win panel never opened");
  }
  // The frames after a tap: animations, flights, the wheel's turn.
  void Play(float seconds) { engine->StepFrames(static_cast<int>(seconds * 60)); }

  // True when the store holds no product any more while the save file on disk has no purchase's
  // grant key: a consume that came before its grant's write landed.
  bool ConsumedWithoutItsGrant() const {
    engine::Storage::Reset();
    if (!engine::StoreBilling("bazaar", engine::StoreBilling::DefaultPath("bazaar")).OwnedPurchases().empty())
      return false;
    const nlohmann::json values = SavedValues();
    auto applied = values.find(engine::SaveFile::kGrantKeysKey);
    if (applied != values.end() && applied->contains("value"))
      for (const nlohmann::json& key : (*applied)["value"])
        if (key.is_string() && key.get<std::string>().starts_with("purchase:")) return false;
    return true;
  }

  static bool StoreWriteLanded(const std::vector<Written>& writes) {
    const std::string file = engine::StoreBilling::DefaultPath("bazaar").string();
    return std::any_of(writes.begin(), writes.end(), [&](const Written& w) { return w.file == file && w.landed; });
  }

  testsupport::FakeBackend backend;
  engine::ScopedTemporaryFolder work;
};

// ---- the flows

void Rich() {
  CrashHarness::SetSaved([](engine::SaveFile& s) { s.SetInt("currencyCoin", 5000); });
}

const std::vector<std::string> kSpinRecords = {DailySpin::timeKey, DailySpin::unlockedKey, DailySpin::watchedAdKey};
const std::vector<std::string> kWinRecords = {"STREAK-*", "WIN-STREAK-*", "STAT-*"};
// Level 1 won with its recorded taps, on the 100 coins of a new player: its score and stars.
const State kLevelOneCoins = {{"currencyCoin", "112"}};

TEST_F(CrashHarness, CoinPurchase) {
  Check({.name = "coin purchase",
         .prepare = Rich,
         .act = [&] { Buy(Bundle("com.kavonel.zurazor.coin-1", {{BundleRewardType::Coin, 10}})); },
         .charged = StoreWriteLanded,
         .owed = {{"currencyCoin", "5100"}}});
}

TEST_F(CrashHarness, PackagePurchase) {
  Check({.name = "package purchase",
         .prepare = Rich,
         .act =
             [&] {
               Buy(Bundle("com.kavonel.zurazor.package-1", {{BundleRewardType::Coin, 5},
                                                           {BundleRewardType::Joker, 2},
                                                           {BundleRewardType::InfiniteEnergy, 60}}));
             },
         .charged = StoreWriteLanded,
         .owed = {{"currencyCoin", "5050"}, {"JokerCar", "2"}, {"ENERGY-INFINITE-TIME", "start+60min"}}});
}

TEST_F(CrashHarness, PurchaseWhose200IsLost) {
  Check({.name = "purchase whose 200 is lost",
         .prepare = Rich,
         .server =
             [](testsupport::FakeBackend& b) {
               // The back end verifies it, but its answer comes after the client gave up.
               b.Override("POST", testsupport::FakeBackend::kVerify,
                          testsupport::RouteOverride{std::nullopt, std::nullopt, kLateAnswer, 1});
             },
         .act = [&] { Buy(Bundle("com.kavonel.zurazor.coin-2", {{BundleRewardType::Coin, 10}})); },
         .charged = StoreWriteLanded,
         .owed = {{"currencyCoin", "5100"}}});
}

TEST_F(CrashHarness, FreeSpin) {
  Check({.name = "free spin", .records = kSpinRecords, .act = [&] {
           Wheel(DailySpin::SpinState::Free).StartSpin(false);
           Play(6);
         }});
}

TEST_F(CrashHarness, CoinSpin) {
  Check({.name = "coin spin",
         .records = kSpinRecords,
         .prepare =
             [] {
               SetSaved([](engine::SaveFile& s) {
                 s.SetInt("currencyCoin", 5000);
                 s.SetBool(DailySpin::unlockedKey, true);
                 s.SetString(DailySpin::timeKey, kStart.AddHours(6).ToIso8601());
                 s.SetBool(DailySpin::watchedAdKey, true);
               });
             },
         .act = [&] {
           Wheel(DailySpin::SpinState::WithCoin).StartSpin(true);
           Play(6);
         }});
}

TEST_F(CrashHarness, FreeCoins) {
  Check({.name = "free coins", .records = {FreeCoinIn8Hours::key}, .act = [&] {
           Live<FreeCoinIn8Hours>().OnPressButton();
           Play(3);
         }});
}

// A player at `openLevel` with nothing waiting in front of the menu but what `dailyRewardTaken`
// leaves: today's daily reward, or not.
void AtLevel(int openLevel, bool dailyRewardTaken) {
  CrashHarness::SetSaved([&](engine::SaveFile& s) {
    nlohmann::json progress = {{"bossLevelToBeat", 14}, {"loseCount", 0}, {"loseLevelProgress", nlohmann::json::object()},
                               {"loseLevelProgresswithHelp", nlohmann::json::object()}, {"openLevel", openLevel}};
    for (int level = 0; level < openLevel; ++level) progress["levelProgress"][std::to_string(level)] = "StarX3";
    progress["levelProgress"][std::to_string(openLevel)] = "None";
    s.SetJson("GAME-PROGRESS", progress);
    s.SetBool("isWinStreakOpened", true);
    s.SetBool(Popup_UpdateReward::KeyOf(0), true);
    s.SetBool("MiniGameGetOpen", true);
    if (dailyRewardTaken) s.SetString(MainMenuManager::lastDailyRewardKey, kStart.ToIso8601());
  });
}

TEST_F(CrashHarness, CoinAd) {
  Check({.name = "coin ad",
         .records = {CoinAdUI::key},
         .prepare = [] { AtLevel(5, true); },
         .act = [&] {
           Live<CoinAdUI>().OnButtonPress();
           engine->StepFrames(2);
           Popup_CoinAd* popup = engine->FindObjectOfType<Popup_CoinAd>();
           if (popup == nullptr) throw std::runtime_error("the coin ad's popup did not open");
           platform->rewardedAds->ScriptShow(engine::RewardedAdOutcome::Reward);
           popup->OnPressButton();
           Play(3);
         }});
}

TEST_F(CrashHarness, UpdateReward) {
  Check({.name = "update reward",
         .records = {"LastVersion*"},
         .prepare = [] {
           AtLevel(5, true);
           // As after an update: no build's gift handled yet.
           CrashHarness::SetSaved([](engine::SaveFile& s) {
             for (const std::string& key : s.Keys())
               if (key.starts_with("LastVersion")) s.DeleteKey(key);
           });
         },
         .act = [&] {
           Popup_UpdateReward* popup = engine->FindObjectOfType<Popup_UpdateReward>();
           if (popup == nullptr) throw std::runtime_error("the update reward did not open");
           popup->CoinAnimation();
           Play(3);
         }});
}

TEST_F(CrashHarness, DailyRewardClaim) {
  Check({.name = "daily reward claim",
         .records = {Popup_DailyRewards::dailySteakCounterKey, Popup_DailyRewards::daysCounterKey,
                     MainMenuManager::lastDailyRewardKey},
         .prepare = [] { AtLevel(5, false); },
         .act = [&] {
           Popup_DailyRewards* popup = engine->FindObjectOfType<Popup_DailyRewards>();
           if (popup == nullptr) throw std::runtime_error("the daily rewards did not open");
           popup->PreesClaimRewardButton();
           Play(4);
         }});
}

// The Lucky Bonus panel on a board of three red tiles, mission 0's free board played to its win.
Panel_LuckyBonus& CrashHarness::WinLuckyBonusBoard() {
  ClientCoordinator* screens = ClientCoordinator::Instance();
  Panel_LuckyBonus* panel = nullptr;
  for (Panel* p : screens != nullptr ? screens->panels() : std::vector<Panel*>{})
    if (auto* open = dynamic_cast<Panel_LuckyBonus*>(p)) panel = open;
  if (panel == nullptr && screens != nullptr) panel = screens->OpenPanel<Panel_LuckyBonus>();
  if (panel == nullptr) throw std::runtime_error("the Lucky Bonus panel did not open");
  LevelDetails board;
  board.TileTypes = {TileType::Red};
  for (int i = 0; i < 3; ++i) board.TilesDetails.push_back({i * 2 - 2, 0, 0, false, 0, {}});
  panel->_levelsDetails = {board};
  panel->SetupPanel();
  Play(2);
  for (const engine::Handle<Tile>& tile : panel->BoardTiles()) {
    if (Tile* t = tile.Get()) t->OnPointerClick();
    Play(0.05f);
  }
  Play(0.5f);
  if (!panel->boardWon()) throw std::runtime_error("the Lucky Bonus board was not won");
  return *panel;
}

TEST_F(CrashHarness, LuckyBonusClaim) {
  Check({.name = "Lucky Bonus claim",
         .records = {LuckyBonusManager::s_luckyBonusMission, "MINI-GAME-FINISH-DATE-KEY"},
         .prepare = [] { AtLevel(30, true); },
         .act = [&] {
           Panel_LuckyBonus& panel = WinLuckyBonusBoard();
           Play(1);
           panel.TakingReward();
           Play(3);
         }});
}

TEST_F(CrashHarness, LuckyBonusClose) {
  Check({.name = "Lucky Bonus close",
         .records = {LuckyBonusManager::s_luckyBonusMission, "MINI-GAME-FINISH-DATE-KEY"},
         .prepare = [] { AtLevel(30, true); },
         .act = [&] {
           WinLuckyBonusBoard().Close();  // in the second before the claim shows
           Play(3);
         }});
}

TEST_F(CrashHarness, ZoneChest) {
  Check({.name = "zone chest",
         .records = {CampaignMapManager::pendingChestKey, "CURRENT-BOSS-INDEX"},
         .prepare = [] { AtLevel(15, true); },  // the first zone's boss beaten
         .act = [&] {
           EventBroker::CallCheckUnlockZone(14);
           Play(1.5f);  // the key flies to the chest
           CampaignMapManager* map = engine->FindObjectOfType<CampaignMapManager>(true);
           if (map == nullptr) throw std::runtime_error("no campaign map");
           map->ButtonClaim();
           Play(3);
         }});
}

TEST_F(CrashHarness, GarageQuest) {
  Check({.name = "garage quest",
         .records = {"QUEST-DONE", "QUEST-PANEL-STATE", "QUEST-CHEST-PROGRESS", "GARAGE-ITEM-*", "GARAGE-STAGE-*"},
         .warmUp = [&] { ToTheGaragesPlayButton(); },
         .prepare = [] { SetSaved([](engine::SaveFile& s) { s.SetInt("currencyGarageCurrency", 10); }); },
         .act = [&] {
           GarageManager* garage = GarageManager::Instance();
           if (garage == nullptr) throw std::runtime_error("no garage");
           garage->OpenQuestPanel();
           engine->StepFrames(2);
           QuestPanel* panel = engine->FindObjectOfType<QuestPanel>();
           if (panel == nullptr) throw std::runtime_error("the quest panel did not open");
           panel->DoQuest();  // the wrenches fly to the quest and pay it
           Play(1.7f);
           ChooseTheFirstOption();
         },
         .resume =
             [&] {
               // The player comes back to a quest that was paid and not applied: it goes on to
               // its options.
               if (!engine::Storage::Save().GetBool("QUEST-PANEL-STATE").valueOr(false)) return;
               if (GarageManager* garage = GarageManager::Instance()) garage->OpenQuestPanel();
               Play(2);
               ChooseTheFirstOption();
             }});
}

TEST_F(CrashHarness, ThirdAttemptPurchase) {
  Check({.name = "third-attempt purchase",
         .warmUp = [&] { ToTheGaragesPlayButton(); },
         .prepare =
             [] {
               SetSaved([](engine::SaveFile& s) {
                 s.SetInt("currencyCoin", 5000);
                 // Level 1 lost twice: this start is its third attempt.
                 nlohmann::json progress = s.GetJson("GAME-PROGRESS").valueOr(nlohmann::json::object());
                 progress["loseLevelProgress"]["1"] = 2;
                 s.SetJson("GAME-PROGRESS", progress);
               });
             },
         .act = [&] {
           EnterOpenLevel();
           Popup_3thAttempt* offer = nullptr;
           engine->RunUntil(
               [&] {
                 ClientCoordinator* screens = ClientCoordinator::Instance();
                 for (Popup* p : screens != nullptr ? screens->popups() : std::vector<Popup*>{})
                   if ((offer = dynamic_cast<Popup_3thAttempt*>(p)) != nullptr) return true;
                 return false;
               },
               60 * 10);
           if (offer == nullptr) throw std::runtime_error("the third attempt's offer did not open");
           offer->onPayPressButton();
           Play(2);
         }});
}

TEST_F(CrashHarness, RescuePurchase) {
  Check({.name = "rescue purchase",
         .warmUp = [&] { ToTheGaragesPlayButton(); },
         .prepare =
             [] {
               SetSaved([](engine::SaveFile& s) {
                 s.SetInt("currencyCoin", 5000);
                 // Levels 1 and 2 won: level 3, where the rescue offers start, is open.
                 nlohmann::json progress = s.GetJson("GAME-PROGRESS").valueOr(nlohmann::json::object());
                 progress["levelProgress"] = {{"0", "StarX3"}, {"1", "StarX3"}, {"2", "None"}};
                 progress["openLevel"] = 2;
                 s.SetJson("GAME-PROGRESS", progress);
               });
             },
         .act = [&] {
           EnterOpenLevel();
           LevelStateManager* level = nullptr;
           if (!engine->RunUntil(
                   [&] {
                     level = engine->FindObjectOfType<LevelStateManager>();
                     return level != nullptr && level->currentState == level->WaitStateOfLevelType();
                   },
                   60 * 30))
             throw std::runtime_error("the level never waited for a tap");
           level->carLimit = 1;  // the first tap is the last move
           Tap(*level, kCampaignWins[2].taps.front());
           NoMoreMovesPanel* panel = nullptr;
           engine->RunUntil(
               [&] {
                 panel = engine->FindObjectOfType<NoMoreMovesPanel>();
                 return panel != nullptr;
               },
               60 * 20);
           if (panel == nullptr) throw std::runtime_error("the rescue offers did not open");
           panel->rightBtnFunction();
           panel->playBtnFunction();
           Play(2);
         }});
}

TEST_F(CrashHarness, LevelWinWithItsPanel) {
  Check({.name = "level win with its panel", .records = kWinRecords, .warmUp = [&] { ToTheGaragesPlayButton(); },
         .act = [&] {
           WinLevelOne();
           Play(12);  // the slide, the count-ups, the coins' flight, the stars
         },
         .owed = kLevelOneCoins});
}

TEST_F(CrashHarness, LevelWinPanelLeftEarly) {
  Check({.name = "level win, panel left early", .records = kWinRecords, .warmUp = [&] { ToTheGaragesPlayButton(); },
         .act = [&] {
           WinLevelOne();
           Play(1);
           engine->FindObjectOfType<GameUiManager>(true)->GotoNextLevel();
           Play(5);
         },
         .owed = kLevelOneCoins});
}

}  // namespace
