#pragma once
// The outcome of one call of the HTTP layer (RestHandler).
//
// Exactly one of three shapes:
//   a success answer (200, 201, 204): Result holds the body, no Error;
//   another answer: Error ("Failed", the body), StatusCode the answer's status, no Result;
//   no answer at all: Error ("Failed", why), StatusCode 0, no Result.

#include <cstdint>
#include <optional>
#include <string>

struct RestError {
  std::string Status = "Failed";
  std::string ErrorMessage;  // the body of a refusing answer, or why no answer came
};

struct RestResult {
  std::optional<std::string> Result;
  std::optional<RestError> Error;
  int32_t StatusCode = 0;

  bool answered() const { return StatusCode != 0; }
};
