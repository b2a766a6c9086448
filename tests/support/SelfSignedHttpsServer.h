#pragma once
// An HTTPS server on 127.0.0.1 with a certificate made on the spot for "127.0.0.1" and signed by
// itself, for tests of certificate checking: a client that trusts only the system's authorities
// must refuse it; one told to trust this certificate (its PEM file) must accept it. Every request
// is answered 200 with the body "secure".

#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

class SelfSignedHttpsServer {
 public:
  // Starts listening; the certificate's PEM file goes into `folder`.
  explicit SelfSignedHttpsServer(const std::filesystem::path& folder);
  ~SelfSignedHttpsServer();
  SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
  SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

  int port() const;
  const std::filesystem::path& certificateFile() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace testsupport
