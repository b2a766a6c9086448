#pragma once
// Labels do not wrap: the story's longer texts are broken into lines between words here, at most
// `maxChars` letters a line (a word longer than that keeps a line of its own).

#include <string>
#include <string_view>

namespace GarageText {

inline std::string WrapWords(std::string_view text, size_t maxChars) {
  std::string out, line;
  size_t lineLetters = 0;
  const auto letters = [](std::string_view word) {
    size_t n = 0;
    for (unsigned char c : word) n += (c & 0xC0) != 0x80 ? 1 : 0;  // UTF-8 lead bytes
    return n;
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    const size_t n = letters(word);
    if (!line.empty() && lineLetters + 1 + n > maxChars) {
      out += line + '\n';
      line.clear();
      lineLetters = 0;
    }
    if (!word.empty()) {
      if (!line.empty()) {
        line += ' ';
        ++lineLetters;
      }
      line += word;
      lineLetters += n;
    }
    if (end < text.size() && text[end] == '\n') {
      out += line + '\n';
      line.clear();
      lineLetters = 0;
    }
    start = end + 1;
  }
  return out + line;
}

}  // namespace GarageText
