/*
 * Passes each log line to a shared list of sinks. Log::Write builds one LogLine and hands it to
 * the sinks in the order they were added, on the caller's thread and with the list's mutex already
 * released. The list holds shared pointers, so a sink stays alive while registered, and
 * ScopedLogCapture pairs adding with removing.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// Created on first use, so logging from another file's static initialiser already finds a working
// mutex; Sinks() does the same for the list.
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::shared_ptr<LogSink>>& Sinks() {
  static std::vector<std::shared_ptr<LogSink>> sinks;
  return sinks;
}
}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "?";
}

void ConsoleSink::Write(const LogLine& line) {
  std::fprintf(stderr, "[%s] %s\n", ToString(line.level), line.text.c_str());
}

void CaptureSink::Write(const LogLine& line) { lines_.push_back(line); }

bool CaptureSink::Contains(std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

bool CaptureSink::Contains(LogLevel level, std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

size_t CaptureSink::Count(LogLevel level) const {
  return static_cast<size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(SinkMutex());
  Sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(SinkMutex());
  auto& sinks = Sinks();
  // Drops every entry equal to `sink`, so one added twice goes in a single call; an unknown sink
  // changes nothing.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
  std::lock_guard lock(SinkMutex());
  Sinks().clear();
}

void Log::Write(LogLevel level, std::string text) {
  // Sinks are copied so a sink may log or remove itself without deadlock.
  std::vector<std::shared_ptr<LogSink>> sinks;
  {
    std::lock_guard lock(SinkMutex());
    sinks = Sinks();
  }
  LogLine line{level, std::move(text)};
  // The copied pointers keep a sink alive here even if another thread removes it meanwhile; it may
  // then still get this line.
  for (auto& s : sinks) s->Write(line);
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureSink>()) { Log::AddSink(sink_); }
ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(sink_); }

}  // namespace engine
