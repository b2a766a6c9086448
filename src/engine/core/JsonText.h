#pragma once
// Reading JSON that comes from outside the program: the save file, settings, content files, the
// back end's answers and the shop catalogue.
//
// Every such read goes through JsonText::Parse, which refuses what the game could not handle
// safely later: a document nested deeper than kMaxDepth arrays and objects (copying, comparing
// and writing a document back out recurse once per level, so a file of a few hundred thousand
// nested brackets would overflow the stack), and numbers too large for a double ("1e400").
// A refusal answers with the reason and the field where reading stopped:
//
//   JsonText::Result read = JsonText::Parse(text);
//   if (!read.ok) Log::Error("{}: field \"{}\": {}", file, read.field, read.error);

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class JsonText {
 public:
  // Far deeper than any document of the game (a level file goes six levels down).
  static constexpr int kMaxDepth = 64;

  struct Result {
    bool ok = false;
    nlohmann::json value;  // the document; null when refused
    // Where reading stopped, as "levelSettings[0].gridGameObjects[3].x"; empty for the document
    // itself or when refused before its first value.
    std::string field;
    // Why it was refused: "nested deeper than 64 levels", "number overflow parsing '1e400'",
    // "syntax error ... at line 1, column 7" and the like.
    std::string error;
    // For a number too large for a double: where its text stands, [begin, end), so that a reader
    // that can do without that one value may put it aside and read the rest.
    struct Span {
      std::size_t begin = 0;
      std::size_t end = 0;
    };
    std::optional<Span> tooLarge;
  };

  static Result Parse(std::string_view text, int maxDepth = kMaxDepth);
  // The same, with the field folded into the reason ("field \"a.b\": ..."), for log lines.
  static std::string Describe(const Result& refused);
};

}  // namespace engine
