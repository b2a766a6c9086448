#pragma once
// A file writer that refuses one chosen write and lets every other one through: for the saves that
// take several writes, to refuse the second of them after the first was taken. The refusal comes
// at once, on the frame, as for a file that may not be written over (a write that fails later on
// the disk is FaultyFileWriter's).
//
//   auto writer = std::make_shared<testsupport::FailingNthWrite>(2);  // the 2nd write from now
//   save.SetWriter(writer);

#include "engine/storage/AtomicFile.h"


namespace testsupport {

class FailingNthWrite : public engine::FileWriter {
 public:
  explicit FailingNthWrite(int failing) : failing_(failing) {}

  engine::FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override {
    return real_.Replace(file, contents);
  }
  bool RefusesAtOnce() const override { return ++attempts_ == failing_; }
  // Writes asked for so far, the refused one included.
  int attempts() const { return attempts_; }

 private:
  engine::AtomicFileWriter real_;
  int failing_;
  mutable int attempts_ = 0;  // main thread only
};

}  // namespace testsupport
