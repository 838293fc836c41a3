/*
 * Drives HttpSession and HttpExchange over real sockets against servers in the same process that
 * play a script: read the request, write raw HTTP bytes, then close, wait or fall silent. A test
 * builds its request with `get` and runs the client coroutine to its end on a TestMainExecutor,
 * while the server's handler blocks on its own side of the connection. What the server saw comes
 * back through a promise or under a mutex. Framing is written by hand, so a body can be cut or
 * left open at a chosen byte. The TLS test makes its certificates in memory and changes one
 * condition per case.
 */
#include "engine/http/http_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "testing/scripted_http_server.h"
#include "testing/wait_limit.h"

namespace dz::engine::http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using std::chrono::milliseconds;
using ::testing::HasSubstr;
using dz::testing::ScriptedHttpServer;

// Ends with the blank line, so chunks can be appended directly. The body stays open until a test
// also sends the closing "0\r\n\r\n"; leaving that out is how a test makes a stream that goes on
// or breaks off.
constexpr const char* kChunkedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n\r\n";

// Frames `data` as one HTTP chunk, its size in hex: "1}\n" becomes "3\r\n1}\n\r\n", and 1000 bytes
// start with "3e8". Empty data would give "0\r\n\r\n", which ends the body.
std::string chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// The time-out applies to one step, not to the whole exchange. The default is the tests' wait
// limit, so a test that isn't about time-outs passes none.
HttpRequest get(const std::string& url, milliseconds timeout = dz::testing::waitLimit()) {
  HttpRequest request;
  request.url = url;
  request.timeout = timeout;
  return request;
}

TEST(HttpClientSession, SendsTheRequestAsBuiltAndReadsTheWholeBody) {
  std::promise<std::string> received;
  ScriptedHttpServer server([&](tcp::socket& socket) {
    std::string head = ScriptedHttpServer::readRequestHead(socket);
    // The body is read apart from the head and by exact length: `asio::read` blocks until all 4
    // bytes of "{}\r\n" are there, so a client that sent fewer would hold this handler up.
    std::string body(4, '\0');
    asio::read(socket, asio::buffer(body));
    received.set_value(head + body);
    // The JSON line is cut in the middle, into chunks of 5 and 3 bytes; the client must join them
    // into 8 bytes with none of the framing left in.
    ScriptedHttpServer::writeAll(
        socket, std::string(kChunkedHead) + chunk("{\"a\":") + chunk("1}\n") + "0\r\n\r\n");
  });
  HttpRequest request = get(server.url("/sync/stream?x=1"));
  request.method = "POST";
  request.headers = {{"Authorization", "Token t"}, {"Accept", "application/x-ndjson"}};
  // The body's own CR LF counts towards Content-Length, hence the 4 expected below, and must reach
  // the wire unchanged.
  request.body = "{}\r\n";

  TestMainExecutor main;
  const HttpResult result = main.run(HttpSession().send(request));

  EXPECT_EQ(result.response.status, 200);
  EXPECT_EQ(result.response.url, request.url);
  EXPECT_EQ(result.response.mimeType(), "application/x-ndjson");
  EXPECT_EQ(result.body, "{\"a\":1}\n");
  const std::string wire = received.get_future().get();
  EXPECT_THAT(wire, ::testing::StartsWith("POST /sync/stream?x=1 HTTP/1.1\r\n"));
  EXPECT_THAT(wire, HasSubstr("Authorization: Token t\r\nAccept: application/x-ndjson\r\n"));
  EXPECT_THAT(wire, HasSubstr("Content-Length: 4\r\n"));
  EXPECT_THAT(wire, ::testing::EndsWith("\r\n\r\n{}\r\n"));
}

TEST(HttpClientSession, MediaTypeIgnoresParametersCaseAndBlanks) {
  // Pairs of a Content-Type value and the media type expected from it. A missing first value means
  // that the header is not added at all, which must give the same nullopt as an empty one.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {"application/x-ndjson", "application/x-ndjson"},
      {"application/x-ndjson; charset=utf-8", "application/x-ndjson"},
      {" Application/X-NDJSON ;charset=UTF-8", "application/x-ndjson"},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [contentType, mimeType] : cases) {
    HttpResponse response;
    if (contentType) response.headers.emplace_back("content-type", *contentType);
    EXPECT_EQ(response.mimeType(), mimeType) << contentType.value_or("(none)");
  }
}

TEST(HttpClientSession, AnIdleReadTimesOutButASteadyStreamDoesNot) {
  ScriptedHttpServer server([](tcp::socket& socket) {
    const std::string head = ScriptedHttpServer::readRequestHead(socket);
    ScriptedHttpServer::writeAll(socket, kChunkedHead);
    // One handler plays both parts and picks by the path in the request head.
    if (head.find("/steady") != std::string::npos) {
      // Twelve pieces 100 ms apart: longer in total than the one-second limit per read.
      for (int i = 0; i < 12; ++i) {
        ScriptedHttpServer::writeAll(socket, chunk("x"));
        std::this_thread::sleep_for(milliseconds(100));
      }
      ScriptedHttpServer::writeAll(socket, "0\r\n\r\n");
    } else {
      ScriptedHttpServer::writeAll(socket, chunk("first\n"));
      // Keeps the connection open but silent, so the client's second read can end by its time-out
      // and not by a lost connection.
      ScriptedHttpServer::waitForPeerClose(socket);
    }
  });
  const HttpSession session;
  TestMainExecutor main;
  // The lambda is a temporary, but it lives until the full statement ends, and `run` returns after
  // the coroutine has finished, so the captures stay valid throughout.
  main.run([&]() -> asio::awaitable<void> {
    auto idle = co_await session.start(get(server.url("/idle"), milliseconds(200)));
    EXPECT_EQ(co_await idle->readSome(), "first\n");
    try {
      co_await idle->readSome();
      ADD_FAILURE() << "the idle read should time out";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpError::Kind::timedOut);
    }
    // Twelve pauses of 100 ms make at least 1.2 s, beyond the 1 s limit, while a single read waits
    // about 100 ms. A limit on the whole body would fail here.
    auto steady = co_await session.start(get(server.url("/steady"), milliseconds(1000)));
    EXPECT_EQ(co_await steady->readAll(), std::string(12, 'x'));
  }());
}

TEST(HttpClientSession, CancellingABlockedReadClosesTheConnectionAtOnce) {
  std::promise<bool> serverSawClose;
  ScriptedHttpServer server([&](tcp::socket& socket) {
    ScriptedHttpServer::readRequestHead(socket);
    ScriptedHttpServer::writeAll(socket, std::string(kChunkedHead) + chunk("first\n"));
    serverSawClose.set_value(ScriptedHttpServer::waitForPeerClose(socket));
  });
  const HttpSession session;
  TestMainExecutor main;
  auto [firstRead, firstReadSink] = AsyncStream<bool>::make();
  // Named: the coroutine runs after this statement, and it reads the lambda's captures.
  auto read = [&, sink = firstReadSink]() -> asio::awaitable<void> {
    auto exchange = co_await session.start(get(server.url("/stream")));
    co_await exchange->readSome();
    // Reports that the head and the first piece have arrived, so the cancel below is aimed at the
    // second read and not at connecting.
    sink.yield(true);
    co_await exchange->readSome();  // blocks: the server sends nothing more
    ADD_FAILURE() << "the read should have been cancelled";
  };
  auto reader = spawnTask(main.executor(), read());
  main.run([&]() -> asio::awaitable<void> {
    co_await firstRead.next();
    const auto cancelledAt = std::chrono::steady_clock::now();
    reader.cancel();
    EXPECT_THROW(co_await reader.join(), CancellationError);
    // Well below the request's time-out (the tests' wait limit), which is what a lost cancel
    // would wait for.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, dz::testing::waitLimit() / 2);
  }());
  // Waits with a limit, so a connection that was never closed fails the test here instead of
  // blocking in `get`.
  auto closed = serverSawClose.get_future();
  ASSERT_EQ(closed.wait_for(dz::testing::waitLimit()), std::future_status::ready);
  EXPECT_TRUE(closed.get());
}

// The cancel reaches the task while it resolves the host name, a wait that the cancel cannot
// interrupt; the steps after it must not start as if nothing had happened.
TEST(HttpClientSession, ACancelThatArrivesBeforeTheResponseHeadIsNotLost) {
  // Never answers: a lost cancel would leave the client waiting for the head until its time-out,
  // and `join` would then throw an HttpError instead of the CancellationError expected.
  ScriptedHttpServer server([](tcp::socket& socket) {
    ScriptedHttpServer::readRequestHead(socket);
    ScriptedHttpServer::waitForPeerClose(socket);
  });
  const HttpSession session;
  TestMainExecutor main;
  auto reader = spawnTask(main.executor(), session.send(get(server.url("/stream"))));
  reader.cancel();
  main.run([&]() -> asio::awaitable<void> {
    EXPECT_THROW(co_await reader.join(), CancellationError);
  }());
}

TEST(HttpClientSession, ABodyThatBreaksOffIsALostConnection) {
  ScriptedHttpServer server([](tcp::socket& socket) {
    ScriptedHttpServer::readRequestHead(socket);
    // Closing without the zero-size chunk is what marks the body as broken. The complete chunk
    // before it must still be delivered; the failure comes with the read after it.
    ScriptedHttpServer::writeAll(socket, std::string(kChunkedHead) + chunk("partial line"));
    socket.close();
  });
  const HttpSession session;
  TestMainExecutor main;
  main.run([&]() -> asio::awaitable<void> {
    auto exchange = co_await session.start(get(server.url("/stream")));
    EXPECT_EQ(co_await exchange->readSome(), "partial line");
    try {
      co_await exchange->readSome();
      ADD_FAILURE() << "the broken body should fail";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpError::Kind::connectionLost);
    }
  }());
}

// The body arrives whole however it is framed and however the reader's room and the socket's
// reads cut it: several times larger than one socket read, sent together with the head (so
// that the head's read already holds some of it), read into a small room and with readAll.
// Chunks come small, and also large (whose bodies are read apart from their framing) mixed
// with tiny ones and with a size line longer than a framing read.
TEST(HttpClientSession, EveryBodyFramingArrivesWholeWhateverTheReadSizes) {
  std::string body;
  // The numbered lines make a lost, repeated or swapped piece show up in the comparison. The loop
  // stops at 307205 bytes, the first size not below 300 * 1024.
  for (int i = 0; body.size() < 300 * 1024; ++i) body += "{\"line\":" + std::to_string(i) + "}\n";
  std::string chunked;
  for (std::size_t at = 0; at < body.size(); at += 1000) chunked += chunk(body.substr(at, 1000));
  chunked += "0\r\n\r\n";
  std::string mixed;
  const std::size_t sizes[] = {70000, 1, 65536, 3, 100000};
  // `at` moves by the piece's real length because `substr` clips at the end: one round of sizes
  // covers 235540 bytes, then come 70000, 1 and a last piece of 1664 instead of 65536.
  for (std::size_t at = 0, k = 0; at < body.size(); ++k) {
    const std::string piece = body.substr(at, sizes[k % std::size(sizes)]);
    at += piece.size();
    // The 3-byte piece gets a chunk extension. Inserting at offset 1 works because its size is a
    // single hex digit: "3\r\n" becomes "3;note=xxx...\r\n", a size line of 107 characters before
    // its CR LF.
    mixed += k % std::size(sizes) == 3
                 ? (std::string(chunk(piece)).insert(1, ";note=" + std::string(100, 'x')))
                 : chunk(piece);
  }
  mixed += "0\r\n\r\n";
  const std::vector<std::pair<std::string, std::string>> framings = {
      {"content length",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body},
      {"chunked", std::string(kChunkedHead) + chunked},
      {"chunked in large and tiny chunks", std::string(kChunkedHead) + mixed},
      {"until the connection closes", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body},
  };
  for (const auto& [framing, response] : framings) {
    // The captured reference points into `framings`, which outlives the server.
    ScriptedHttpServer server([&response = response](tcp::socket& socket) {
      ScriptedHttpServer::readRequestHead(socket);
      ScriptedHttpServer::writeAll(socket, response);
      // Ends the sending direction only. The framing without a length needs this to mark the end
      // of its body, while the socket can still wait for the client to close.
      socket.shutdown(tcp::socket::shutdown_send);
      ScriptedHttpServer::waitForPeerClose(socket);
    });
    const HttpSession session;
    TestMainExecutor main;
    main.run([&]() -> asio::awaitable<void> {
      auto exchange = co_await session.start(get(server.url("/small-room")));
      std::string read;
      // 777 shares no factor with the 1000-byte chunks, so the room's end falls at shifting places
      // within them.
      char room[777];
      while (const std::size_t received = co_await exchange->readInto(room, sizeof room)) {
        read.append(room, received);
      }
      EXPECT_EQ(read, body) << framing << ", small room";
      auto whole = co_await session.start(get(server.url("/whole")));
      EXPECT_EQ(co_await whole->readAll(), body) << framing << ", readAll";
    }());
  }
}

TEST(HttpClientSession, ABodyShorterThanItsLengthIsALostConnection) {
  ScriptedHttpServer server([](tcp::socket& socket) {
    ScriptedHttpServer::readRequestHead(socket);
    // Announces 100 bytes and sends 9, so `readAll` must throw rather than return the short text
    // as a whole body.
    ScriptedHttpServer::writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
    socket.close();
  });
  const HttpSession session;
  TestMainExecutor main;
  main.run([&]() -> asio::awaitable<void> {
    try {
      auto exchange = co_await session.start(get(server.url("/short")));
      co_await exchange->readAll();
      ADD_FAILURE() << "the short body should fail";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpError::Kind::connectionLost);
    }
  }());
}

TEST(HttpClientSession, RefusesRequestsItCannotSendSafely) {
  // No server is needed: badRequest, unlike a transport failure, blames the request itself. The
  // ftp case names a loopback host, so it shows that the scheme is checked as well as the host.
  const std::vector<std::string> urls = {
      "http://192.0.2.1/sync/stream",  // plain http off loopback
      "ftp://127.0.0.1/file",
      "not a url",
  };
  TestMainExecutor main;
  for (const auto& url : urls) {
    try {
      main.run(HttpSession().send(get(url)));
      ADD_FAILURE() << url << " should be refused";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpError::Kind::badRequest) << url;
    }
  }
}

// A self-signed certificate for `host` (also its own trust anchor), made with OpenSSL.
struct TestCertificate {
  std::string certificatePem;
  std::string keyPem;
};

// Builds the certificate in memory: key, validity, names, extensions, signature, then PEM text.
// The smart pointers free the key and the certificate once the text has been copied out.
TestCertificate makeCertificate(const std::string& host) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from a minute ago until an hour from now, both taken from the current time.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  // Points into the certificate, which keeps ownership, so adding the entry changes the subject in
  // place and `name` must not be freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
  // Copies the name, so the CN has to be in it already. Issuer equal to subject makes the
  // certificate self-issued.
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  // The host name check goes by the subject alternative name, and CA:TRUE lets the certificate act
  // as its own root.
  for (const auto& [nid, value] :
       {std::pair{NID_subject_alt_name, "DNS:" + host},
        std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    // Adds a copy, which is why the extension is freed right after.
    X509_add_ext(cert.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers all the fields set above; a later change would
  // invalidate it.
  X509_sign(cert.get(), key.get(), EVP_sha256());

  auto pem = [](auto write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    write(bio.get());
    char* data = nullptr;
    // `data` points into the BIO's memory and has no terminating null, so the text is copied by
    // length before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
  };
  return {pem([&](BIO* bio) { PEM_write_bio_X509(bio, cert.get()); }), pem([&](BIO* bio) {
            PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
          })};
}

// Serves one TLS answer per connection with the given certificate; records the SNI name.
class TlsServer {
 public:
  // `server_` exists before the certificate and key are loaded, but clients learn its port from
  // `url`, which can be called only after construction.
  explicit TlsServer(const TestCertificate& certificate)
      : tls_(asio::ssl::context::tls_server),
        server_([this](tcp::socket& socket) { serve(socket); }) {
    tls_.use_certificate_chain(asio::buffer(certificate.certificatePem));
    tls_.use_private_key(asio::buffer(certificate.keyPem), asio::ssl::context::pem);
  }

  std::string url(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(server_.port()) + "/";
  }
  std::string serverName() {
    std::lock_guard lock(mutex_);
    return serverName_;
  }

 private:
  void serve(tcp::socket& socket) {
    // Wraps the socket by reference; the ScriptedHttpServer still owns it.
    asio::ssl::stream<tcp::socket&> stream(socket, tls_);
    boost::system::error_code error;
    stream.handshake(asio::ssl::stream_base::server, error);
    // A failed handshake is an expected outcome here, when the client rejects the certificate, so
    // the handler just ends the connection.
    if (error) return;
    // Null when the client sent no SNI; `serverName_` then keeps its earlier value. The lock is
    // needed because the test reads the name from outside the handler.
    if (const char* name = SSL_get_servername(stream.native_handle(), TLSEXT_NAMETYPE_host_name)) {
      std::lock_guard lock(mutex_);
      serverName_ = name;
    }
    asio::streambuf head;
    asio::read_until(stream, head, "\r\n\r\n", error);
    asio::write(stream,
                asio::buffer(std::string(
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")),
                error);
    stream.shutdown(error);
  }

  asio::ssl::context tls_;
  std::mutex mutex_;
  std::string serverName_;
  // Declared last, so it is built after and destroyed before the context, mutex and name that its
  // handler uses.
  ScriptedHttpServer server_;
};

TEST(HttpClientTls, VerifiesTheCertificateAndTheHostName) {
  const TestCertificate localhost = makeCertificate("localhost");
  const TestCertificate elsewhere = makeCertificate("sync.dazoru.test");
  TestMainExecutor main;

  TlsServer right(localhost);
  // Trusts both certificates, so the second case below can fail on the host name alone.
  HttpSession trusting({{localhost.certificatePem, elsewhere.certificatePem}});
  const HttpResult result = main.run(trusting.send(get(right.url("localhost"))));
  EXPECT_EQ(result.response.status, 200);
  EXPECT_EQ(result.body, "ok");
  EXPECT_EQ(right.serverName(), "localhost");

  // A trusted certificate issued for another host name.
  TlsServer wrongName(elsewhere);
  try {
    main.run(trusting.send(get(wrongName.url("localhost"))));
    ADD_FAILURE() << "a certificate for another host must be refused";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::secureConnection);
  }

  // The right host name, but nobody trusts the certificate.
  try {
    // A default session has just the system's roots. The same server answered the trusting session
    // above, so the missing trust is the one difference.
    main.run(HttpSession().send(get(right.url("localhost"))));
    ADD_FAILURE() << "an untrusted certificate must be refused";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::secureConnection);
  }
}

}  // namespace
}  // namespace dz::engine::http
