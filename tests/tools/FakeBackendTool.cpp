// The fake back end as a program of its own, for playing the game against it by hand: it listens
// on 127.0.0.1, serves a catalogue, verifies every purchase the game's store stand-in makes, and
// writes the settings that point the game at it.
//
//   fake_backend --settings ~/.config/zurazor/settings.json [--catalogue FILE.json]
//
// It runs until Ctrl-C or SIGTERM. The settings file is written with mode 0600 (it holds the
// verification token the fake accepts; the token is a fixed test value, never a real one).

#include "support/FakeBackend.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#ifndef ZURAZOR_FAKE_CATALOGUE
#define ZURAZOR_FAKE_CATALOGUE ""
#endif

namespace {

std::atomic<bool> stop{false};
void OnSignal(int) { stop = true; }

int Usage() {
  std::cerr << "usage: fake_backend --settings FILE [--catalogue FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string settingsPath;
  std::string cataloguePath = ZURAZOR_FAKE_CATALOGUE;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--settings" && i + 1 < argc) settingsPath = argv[++i];
    else if (arg == "--catalogue" && i + 1 < argc) cataloguePath = argv[++i];
    else return Usage();
  }
  if (settingsPath.empty()) return Usage();

  testsupport::FakeBackend backend;
  if (!cataloguePath.empty()) {
    std::ifstream in(cataloguePath);
    nlohmann::json catalogue = nlohmann::json::parse(in, nullptr, false);
    if (!catalogue.is_array()) {
      std::cerr << "fake_backend: " << cataloguePath << " is not a JSON list of bundles\n";
      return 1;
    }
    backend.SetCatalogue(std::move(catalogue));
  }
  backend.AcceptAnyStorePurchase(true);

  const std::string token = "fake-verification-token";
  backend.SetVerificationToken(token);
  const nlohmann::json settings{{"backend", {{"host", backend.baseUrl()}}},
                                {"verification", {{"host", backend.baseUrl()}, {"token", token}}}};
  std::error_code error;
  const std::filesystem::path path(settingsPath);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  {
    std::ofstream out(path, std::ios::trunc);
    out << settings.dump(2) << "\n";
    if (!out) {
      std::cerr << "fake_backend: cannot write " << settingsPath << "\n";
      return 1;
    }
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, error);
  std::cout << "fake back end at " << backend.baseUrl() << "; settings written to " << settingsPath << std::endl;

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::cout << "fake back end: " << backend.VerifiedTokens().size() << " purchases verified" << std::endl;
  return 0;
}
