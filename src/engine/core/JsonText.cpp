#include "engine/core/JsonText.h"

#include <fmt/format.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

namespace {

using json = nlohmann::json;

// The library's texts start with "[json.exception.parse_error.101] ".
std::string WithoutTag(std::string text) {
  if (auto end = text.find("] "); text.starts_with("[json.exception.") && end != std::string::npos)
    text.erase(0, end + 2);
  return text;
}

// Builds the document while it is read, keeping the containers still open so that it can stop at
// the depth limit and say where a refusal happened.
class Builder {
 public:
  explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}

  bool null() { return Value(json(nullptr)); }
  bool boolean(bool v) { return Value(json(v)); }
  bool number_integer(json::number_integer_t v) { return Value(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Value(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Value(json(v)); }
  bool string(json::string_t& v) { return Value(json(std::move(v))); }
  bool binary(json::binary_t& v) { return Value(json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool key(json::string_t& name) {
    open_.back().key = name;
    open_.back().hasKey = true;
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string& token, const json::exception& e) {
    // 406: a number that overflows a double; the reader stops right after its text.
    if (e.id == 406 && error_.empty() && !token.empty() && position >= token.size())
      tooLarge_ = JsonText::Result::Span{position - token.size(), position};
    Refuse(WithoutTag(e.what()));
    return false;
  }

  JsonText::Result Finish(bool parsed) {
    JsonText::Result result;
    if (parsed && error_.empty()) {
      result.ok = true;
      result.value = std::move(root_);
    } else {
      result.error = error_.empty() ? "not valid JSON" : std::move(error_);
      result.field = std::move(field_);
      result.tooLarge = tooLarge_;
    }
    return result;
  }

 private:
  struct Frame {
    json* container;
    std::string key;  // of the member being read, in an object
    bool hasKey = false;
  };

  // A scalar: once placed, the object that holds it waits for its next key.
  bool Value(json value) {
    Put(std::move(value));
    if (!open_.empty()) open_.back().hasKey = false;
    return true;
  }

  bool Close() {
    open_.pop_back();
    if (!open_.empty()) open_.back().hasKey = false;
    return true;
  }

  json* Put(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& top = open_.back();
    if (top.container->is_array()) {
      // A container's children are complete before its next sibling comes, so the pointers kept
      // in open_ never see their array grow.
      top.container->push_back(std::move(value));
      return &top.container->back();
    }
    json& member = (*top.container)[top.key];
    member = std::move(value);
    return &member;
  }

  bool Open(json empty) {
    if (static_cast<int>(open_.size()) >= maxDepth_) {
      Refuse(fmt::format("nested deeper than {} levels", maxDepth_));
      return false;
    }
    json* at = Put(std::move(empty));
    open_.push_back(Frame{at, {}, false});
    return true;
  }

  void Refuse(std::string reason) {
    if (!error_.empty()) return;
    error_ = std::move(reason);
    field_ = Where();
  }

  // The path of the value being read: the open child in every outer container, the next
  // element or the current member in the innermost one.
  std::string Where() const {
    std::string path;
    for (size_t i = 0; i < open_.size(); ++i) {
      const Frame& frame = open_[i];
      const bool innermost = i + 1 == open_.size();
      if (frame.container->is_array()) {
        size_t index = frame.container->size();
        if (!innermost && index > 0) --index;
        path += '[';
        path += std::to_string(index);
        path += ']';
      } else {
        if (!frame.hasKey) break;
        if (!path.empty()) path += '.';
        path += frame.key;
      }
    }
    return path;
  }

  int maxDepth_;
  json root_;
  std::vector<Frame> open_;
  std::string error_;
  std::string field_;
  std::optional<JsonText::Result::Span> tooLarge_;
};

}  // namespace

JsonText::Result JsonText::Parse(std::string_view text, int maxDepth) {
  Builder builder(maxDepth);
  bool parsed = false;
  try {
    parsed = json::sax_parse(text.data(), text.data() + text.size(), &builder);
  } catch (const json::exception& e) {
    // The reader reports its errors through parse_error; this is only a guard.
    builder.parse_error(0, {}, e);
  }
  return builder.Finish(parsed);
}

std::string JsonText::Describe(const Result& refused) {
  if (refused.field.empty()) return refused.error;
  return fmt::format("field \"{}\": {}", refused.field, refused.error);
}

}  // namespace engine
