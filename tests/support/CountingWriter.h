#pragma once
// A file writer that counts the writes asked of it and keeps what each held, failing every one
// while `failing` is set, refusing every change at once (on the frame) while `refusing` is set,
// and letting the others through to the disk. Writes run on the background writer's thread: read
// what it counted after a Flush.
//
//   auto writer = std::make_shared<testsupport::CountingWriter>();
//   save.SetWriter(writer);
//   ... save.Flush(); EXPECT_EQ(writer->writes, 1);

#include "engine/storage/AtomicFile.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class CountingWriter : public engine::FileWriter {
 public:
  engine::FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override {
    ++writes;
    contentsOfWrites.emplace_back(contents);
    if (failing) return {false, "write failure injected for a test"};
    return real_.Replace(file, contents);
  }
  bool RefusesAtOnce() const override { return refusing; }
  std::atomic<int> writes = 0;                // asked for, the failed ones included
  std::vector<std::string> contentsOfWrites;  // what each of them held, in order
  std::atomic<bool> failing = false;
  bool refusing = false;

 private:
  engine::AtomicFileWriter real_;
};

}  // namespace testsupport
