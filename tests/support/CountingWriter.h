#pragma once
// A file writer that counts the writes asked of it and keeps what each held, failing every one
// while `failing` is set and letting the others through to the disk.
//
//   auto writer = std::make_shared<testsupport::CountingWriter>();
//   save.SetWriter(writer);
//   ... EXPECT_EQ(writer->writes, 1);

#include "engine/storage/AtomicFile.h"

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
  int writes = 0;                             // asked for, the failed ones included
  std::vector<std::string> contentsOfWrites;  // what each of them held, in order
  bool failing = false;

 private:
  engine::AtomicFileWriter real_;
};

}  // namespace testsupport
