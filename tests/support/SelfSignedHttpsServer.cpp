/*
 * The constructor generates a P-256 key and a certificate that names itself as issuer, writes the
 * certificate to disk, and starts an httplib TLS server with both on a loopback port the system
 * picks. Requests are served on a thread of their own until the destructor stops the server and
 * joins it. A failed check during the setup throws std::runtime_error.
 */
#include "support/SelfSignedHttpsServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// Owns both OpenSSL objects. Their free functions accept null, so when Make throws halfway,
// whatever it had created is still released.
struct KeyAndCertificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~KeyAndCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("self-signed certificate: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The same certificate is passed as issuer and subject, because it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Require(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

void Make(KeyAndCertificate& kc) {
  kc.key = EVP_EC_gen("P-256");
  Require(kc.key != nullptr, "key");
  kc.cert = X509_new();
  Require(kc.cert != nullptr, "certificate");
  // X.509 versions count from zero: 2 means version 3, which extensions require.
  X509_set_version(kc.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(kc.cert), 1);
  // Starting a minute in the past keeps the certificate valid for a clock slightly behind; it ends
  // 24 hours from now.
  X509_gmtime_adj(X509_getm_notBefore(kc.cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(kc.cert), 24 * 3600);
  X509_set_pubkey(kc.cert, kc.key);
  X509_NAME* name = X509_get_subject_name(kc.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                             0);
  X509_set_issuer_name(kc.cert, name);
  AddExtension(kc.cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(kc.cert, NID_subject_alt_name, "IP:127.0.0.1");
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's size, or 0 on failure.
  Require(X509_sign(kc.cert, kc.key, EVP_sha256()) > 0, "signature");
}

}  // namespace

struct SelfSignedHttpsServer::State {
  KeyAndCertificate kc;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  std::filesystem::path pem;
  int port = 0;
};

SelfSignedHttpsServer::SelfSignedHttpsServer(const std::filesystem::path& folder) : state_(std::make_unique<State>()) {
  State& s = *state_;
  Make(s.kc);
  s.pem = folder / "self-signed.pem";
  FILE* out = std::fopen(s.pem.c_str(), "w");
  Require(out != nullptr, "pem file");
  PEM_write_X509(out, s.kc.cert);
  std::fclose(out);

  s.server = std::make_unique<httplib::SSLServer>(s.kc.cert, s.kc.key);
  Require(s.server->is_valid(), "server");
  // Each connection closes after one request, so a further request needs a new TLS handshake.
  s.server->set_keep_alive_max_count(1);
  s.server->Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  s.port = s.server->bind_to_any_port("127.0.0.1");
  Require(s.port > 0, "listen");
  s.thread = std::thread([&s] { s.server->listen_after_bind(); });
  // Waits for the accept loop to run, for at most 5000 sleeps of 1 ms, so that a test can normally
  // connect as soon as the constructor returns.
  for (int i = 0; i < 5000 && !s.server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SelfSignedHttpsServer::~SelfSignedHttpsServer() {
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}

int SelfSignedHttpsServer::port() const { return state_->port; }

const std::filesystem::path& SelfSignedHttpsServer::certificateFile() const { return state_->pem; }

}  // namespace testsupport
