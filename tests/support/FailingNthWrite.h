#pragma once
// A file writer that fails one chosen write and lets every other one through: for the saves that
// take several writes, to fail the second of them after the first reached the disk.
//
//   auto writer = std::make_shared<testsupport::FailingNthWrite>(2);  // the 2nd write from now
//   save.SetWriter(writer);

#include "engine/storage/AtomicFile.h"

namespace testsupport {

class FailingNthWrite : public engine::FileWriter {
 public:
  explicit FailingNthWrite(int failing) : failing_(failing) {}

  engine::FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override {
    if (++attempts_ == failing_) return {false, "write failure injected for a test"};
    return real_.Replace(file, contents);
  }
  // Writes asked for so far, the failed one included.
  int attempts() const { return attempts_; }

 private:
  engine::AtomicFileWriter real_;
  int failing_;
  int attempts_ = 0;
};

}  // namespace testsupport
