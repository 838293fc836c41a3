#include "engine/http/http_session.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "engine/async/cancellation.h"
#include "engine/http/http_error.h"

namespace dz::engine::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReadChunk = 64 * 1024;
// A read for a chunk's framing alone: its size line and a little more.
constexpr std::size_t kFramingRead = 64;

enum class Step { connect, handshake, write, read };

[[noreturn]] void throwFailure(const boost::system::error_code& ec, Step step) {
  if (ec == asio::error::operation_aborted) throw CancellationError();
  if (ec == beast::error::timeout)
    throw HttpError(HttpError::Kind::timedOut, "The request timed out.");
  switch (step) {
    case Step::connect:
      throw HttpError(HttpError::Kind::cannotConnect,
                      "Could not connect to the server: " + ec.message());
    case Step::handshake:
      throw HttpError(HttpError::Kind::secureConnection,
                      "A TLS error occurred and a secure connection to the server cannot be "
                      "made: " +
                          ec.message());
    case Step::write:
      throw HttpError(HttpError::Kind::connectionLost,
                      "The network connection was lost: " + ec.message());
    case Step::read:
      break;
  }
  if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
      ec == asio::error::eof || ec == asio::error::connection_reset ||
      ec == asio::error::broken_pipe || ec == asio::error::bad_descriptor ||
      ec.category() == asio::error::get_ssl_category() ||
      ec == asio::ssl::error::stream_truncated) {
    throw HttpError(HttpError::Kind::connectionLost,
                    "The network connection was lost: " + ec.message());
  }
  throw HttpError(HttpError::Kind::badResponse,
                  "The server's answer is not valid HTTP: " + ec.message());
}

struct Target {
  bool tls = false;
  std::string host;  // without brackets
  bool hostIsAddress = false;
  std::string port;
  std::string hostHeader;
  std::string pathAndQuery;
};

Target parseTarget(const std::string& text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) throw HttpError(HttpError::Kind::badRequest, "Invalid URL: " + text);
  const auto& url = *parsed;
  Target target;
  if (url.scheme_id() == boost::urls::scheme::https) {
    target.tls = true;
  } else if (url.scheme_id() != boost::urls::scheme::http) {
    throw HttpError(HttpError::Kind::badRequest, "Unsupported URL: " + text);
  }
  switch (url.host_type()) {
    case boost::urls::host_type::ipv4:
      target.host = url.host_ipv4_address().to_string();
      target.hostIsAddress = true;
      break;
    case boost::urls::host_type::ipv6:
      target.host = url.host_ipv6_address().to_string();
      target.hostIsAddress = true;
      break;
    case boost::urls::host_type::name:
      target.host = url.host_name();
      break;
    default:
      throw HttpError(HttpError::Kind::badRequest, "Invalid URL host: " + text);
  }
  if (target.host.empty()) throw HttpError(HttpError::Kind::badRequest, "Invalid URL: " + text);
  target.port = url.has_port() ? std::string(url.port()) : (target.tls ? "443" : "80");
  target.hostHeader = std::string(url.encoded_host_and_port());
  target.pathAndQuery = std::string(url.encoded_target());
  if (target.pathAndQuery.empty() || target.pathAndQuery.front() != '/') {
    target.pathAndQuery.insert(0, "/");
  }
  return target;
}

bhttp::request<bhttp::string_body> makeWireRequest(const HttpRequest& request,
                                                   const Target& target) {
  bhttp::request<bhttp::string_body> wire;
  wire.version(11);
  wire.method_string(request.method);
  wire.target(target.pathAndQuery);
  if (!findHeader(request.headers, "Host")) wire.set(bhttp::field::host, target.hostHeader);
  for (const auto& [name, value] : request.headers) wire.insert(name, value);
  if (request.body) wire.body() = *request.body;
  wire.prepare_payload();
  return wire;
}

// The body of a response, written into the reader's room as the parser hands it over. Bytes
// from the exchange's buffer are copied in; bytes the socket read straight into the room are
// already where they belong and are only counted.
struct RoomBody {
  struct value_type {
    char* data = nullptr;
    std::size_t size = 0;
  };

  // Takes as much of `bytes` as the room holds; need_buffer when it could not take them all.
  static std::size_t take(value_type& room, const char* bytes, std::size_t size,
                          beast::error_code& error) {
    const std::size_t taken = std::min(size, room.size);
    if (taken > 0 && bytes != room.data) std::memmove(room.data, bytes, taken);
    room.data += taken;
    room.size -= taken;
    error = taken < size ? beast::error_code(bhttp::error::need_buffer) : beast::error_code();
    return taken;
  }

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(bhttp::header<isRequest, Fields>&, value_type& room) : room_(room) {}

    void init(const boost::optional<std::uint64_t>&, beast::error_code& error) { error = {}; }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, beast::error_code& error) {
      std::size_t taken = 0;
      error = {};
      for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers);
           ++it) {
        const asio::const_buffer piece = *it;
        taken += take(room_, static_cast<const char*>(piece.data()), piece.size(), error);
        if (error) break;
      }
      return taken;
    }

    void finish(beast::error_code& error) { error = {}; }

   private:
    value_type& room_;
  };
};

template <typename Stream>
class StreamExchange final : public HttpExchange {
 public:
  template <typename... Args>
  explicit StreamExchange(std::chrono::milliseconds timeout, Args&&... args)
      : stream_(std::forward<Args>(args)...), timeout_(timeout) {
    parser_.body_limit(boost::none);
    parser_.on_chunk_header(chunkHeader_);
    parser_.on_chunk_body(chunkBody_);
    // Each socket read fills at most the buffer's spare capacity, so a small buffer would turn a
    // fast stream into many tiny reads.
    buffer_.reserve(kReadChunk);
  }

  ~StreamExchange() override { close(); }

  Stream& stream() { return stream_; }
  auto& socket() { return beast::get_lowest_layer(stream_); }

  // Begins a step: ends the exchange with CancellationError when the task has been cancelled,
  // then arms the step's time-out. A cancel is sticky, but only a step that is pending when it
  // arrives is interrupted by it; one that arrived during the name resolution (which does not
  // take the cancellation slot) or between two reads would otherwise be lost, and the next step
  // would wait until it timed out.
  asio::awaitable<void> beginStep() {
    const bool cancelled = co_await isCurrentTaskCancelled();
    if (cancelled) fail(asio::error::operation_aborted, Step::connect);
    socket().expires_after(timeout_);
  }

  asio::awaitable<void> exchangeHead(const HttpRequest& request, const Target& target) {
    auto wire = makeWireRequest(request, target);
    co_await beginStep();
    auto [writeError, written] = co_await bhttp::async_write(stream_, wire, kTuple);
    if (writeError) fail(writeError, Step::write);
    if (request.method == "HEAD") parser_.skip(true);
    co_await beginStep();
    auto [readError, read] = co_await bhttp::async_read_header(stream_, buffer_, parser_, kTuple);
    if (readError) fail(readError, Step::read);
    // The body is parsed as far as the bytes at hand go: many small chunks fill one read.
    parser_.eager(true);
    const auto& head = parser_.get();
    response_.status = static_cast<int>(head.result_int());
    response_.url = request.url;
    for (const auto& field : head) {
      response_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
  }

  asio::awaitable<std::size_t> readInto(char* data, std::size_t capacity) override {
    if (closed_) {
      throw HttpError(HttpError::Kind::connectionLost, "The network connection was lost.");
    }
    auto& room = parser_.get().body();
    room.data = data;
    room.size = capacity;
    while (!parser_.is_done()) {
      // Bytes already read go to the parser first; the socket is read only when it needs more.
      if (buffer_.size() > 0) {
        beast::error_code error;
        const std::size_t used = parser_.put(buffer_.data(), error);
        buffer_.consume(used);
        // need_buffer: the caller's room is full.
        if (error && error != bhttp::error::need_more && error != bhttp::error::need_buffer) {
          fail(error, Step::read);
        }
        const std::size_t received = capacity - room.size;
        if (received > 0) co_return received;
        if (parser_.is_done()) break;
        if (!error && used > 0) continue;
        // The buffer ends inside framing: a stream's bytes are read in large pieces.
        co_await readSocket(std::max(capacity, kReadChunk));
        continue;
      }
      if (const std::size_t ahead = bodyBytesAhead(); ahead > 0) {
        // Only body bytes come next: they are read straight into the room, not copied there
        // from the buffer, and the parser is handed them where they lie.
        char* const into = room.data;
        const std::size_t read =
            co_await readSocketInto(asio::buffer(into, std::min(room.size, ahead)));
        if (read > 0) {
          beast::error_code error;
          const std::size_t used = parser_.put(asio::buffer(into, read), error);
          if (error && error != bhttp::error::need_more) fail(error, Step::read);
          // Bytes the parser left (none while the reads stop where the body bytes do) wait in
          // the buffer for the next ones.
          if (used < read) {
            const std::size_t left = read - used;
            std::memcpy(buffer_.prepare(left).data(), into + used, left);
            buffer_.commit(left);
          }
        }
        const std::size_t received = capacity - room.size;
        if (received > 0) co_return received;
        continue;
      }
      // A chunk's framing comes next. After a large chunk it is read on its own, so that the
      // next chunk's body, read apart from it, can go straight into the room.
      co_await readSocket(lastChunkSize_ >= kReadChunk ? kFramingRead
                                                       : std::max(capacity, kReadChunk));
    }
    close();
    co_return 0;
  }

  // How many of the bytes the socket delivers next are known to be body bytes only: the rest of
  // the current chunk, the rest of a body of known length, or any number for a body that runs
  // until the connection ends; 0 when framing comes first.
  std::size_t bodyBytesAhead() const {
    if (!parser_.is_header_done() || parser_.is_done()) return 0;
    if (parser_.chunked()) return chunkLeft_;
    if (const auto left = parser_.content_length_remaining()) {
      return static_cast<std::size_t>(std::min<std::uint64_t>(*left, SIZE_MAX));
    }
    return parser_.need_eof() ? SIZE_MAX : 0;
  }

  // Reads what the socket has, up to `size` bytes, into the buffer in one read.
  asio::awaitable<void> readSocket(std::size_t size) {
    buffer_.commit(co_await readSocketInto(buffer_.prepare(size)));
  }

  // One read of the socket into `into`, with its own time-out: returns how many bytes arrived.
  // At the end of the connection it returns 0 once that completes a body that runs until it,
  // and otherwise fails the read.
  asio::awaitable<std::size_t> readSocketInto(asio::mutable_buffer into) {
    co_await beginStep();
    auto [error, read] = co_await stream_.async_read_some(into, kTuple);
    if (error == asio::error::eof && read == 0) {
      if (!parser_.got_some()) fail(bhttp::error::end_of_stream, Step::read);
      beast::error_code ended;
      parser_.put_eof(ended);
      if (ended) fail(ended, Step::read);
      co_return 0;
    }
    if (error) fail(error, Step::read);
    co_return read;
  }

  void close() noexcept override {
    if (closed_) return;
    closed_ = true;
    boost::system::error_code ignored;
    socket().socket().shutdown(tcp::socket::shutdown_both, ignored);
    socket().socket().close(ignored);
  }

  [[noreturn]] void fail(const boost::system::error_code& error, Step step) {
    close();
    throwFailure(error, step);
  }

 private:
  Stream stream_;
  std::chrono::milliseconds timeout_;
  beast::flat_buffer buffer_;
  // Chunked bodies: the size of the latest chunk and how much of its body is still to come.
  std::uint64_t lastChunkSize_ = 0;
  std::uint64_t chunkLeft_ = 0;
  // The parser's chunk callbacks, which it holds by reference: declared before it.
  struct ChunkHeader {
    StreamExchange* exchange;
    void operator()(std::uint64_t size, beast::string_view, beast::error_code& error) {
      exchange->lastChunkSize_ = size;
      error = {};
    }
  } chunkHeader_{this};
  struct ChunkBody {
    StreamExchange* exchange;
    std::size_t operator()(std::uint64_t remain, beast::string_view body,
                           beast::error_code& error) {
      const std::size_t taken =
          RoomBody::take(exchange->parser_.get().body(), body.data(), body.size(), error);
      exchange->chunkLeft_ = remain - taken;
      return taken;
    }
  } chunkBody_{this};
  bhttp::response_parser<RoomBody> parser_;
  bool closed_ = false;
};

using PlainExchange = StreamExchange<beast::tcp_stream>;
using TlsExchange = StreamExchange<beast::ssl_stream<beast::tcp_stream>>;

template <typename Exchange>
asio::awaitable<void> connect(Exchange& exchange, const tcp::resolver::results_type& endpoints) {
  co_await exchange.beginStep();
  auto [error, endpoint] = co_await exchange.socket().async_connect(endpoints, kTuple);
  if (error) exchange.fail(error, Step::connect);
}

}  // namespace

asio::awaitable<std::optional<std::string>> HttpExchange::readSome() {
  std::string chunk(kReadChunk, '\0');
  const std::size_t received = co_await readInto(chunk.data(), chunk.size());
  if (received == 0) co_return std::nullopt;
  chunk.resize(received);
  co_return chunk;
}

asio::awaitable<std::string> HttpExchange::readAll() {
  // The bytes go straight into the body, which grows by a read's room at a time.
  std::string body;
  for (;;) {
    const std::size_t had = body.size();
    body.resize(had + kReadChunk);
    const std::size_t received = co_await readInto(body.data() + had, kReadChunk);
    body.resize(had + received);
    if (received == 0) co_return body;
  }
}

HttpSession::HttpSession(const HttpSessionOptions& options)
    : tls_(std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client)) {
  tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                    asio::ssl::context::no_tlsv1_1);
  tls_->set_default_verify_paths();
  for (const auto& pem : options.extraTrustedCertificates) {
    tls_->add_certificate_authority(asio::buffer(pem));
  }
  tls_->set_verify_mode(asio::ssl::verify_peer);
}

std::shared_ptr<HttpSession> HttpSession::shared() {
  static const std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>();
  return session;
}

asio::awaitable<std::unique_ptr<HttpExchange>> HttpSession::start(HttpRequest request) const {
  const Target target = parseTarget(request.url);
  auto executor = co_await asio::this_coro::executor;

  tcp::resolver resolver(executor);
  auto [resolveError, endpoints] =
      co_await resolver.async_resolve(target.host, target.port, kTuple);
  if (resolveError) throwFailure(resolveError, Step::connect);
  if (!target.tls) {
    for (const auto& entry : endpoints) {
      if (!entry.endpoint().address().is_loopback()) {
        throw HttpError(HttpError::Kind::badRequest,
                        "Plain http is allowed only to loopback hosts: " + request.url);
      }
    }
    auto exchange = std::make_unique<PlainExchange>(request.timeout, executor);
    co_await connect(*exchange, endpoints);
    co_await exchange->exchangeHead(request, target);
    co_return exchange;
  }

  auto exchange = std::make_unique<TlsExchange>(request.timeout, executor, *tls_);
  SSL* ssl = exchange->stream().native_handle();
  if (target.hostIsAddress) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), target.host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, target.host.c_str());
    SSL_set1_host(ssl, target.host.c_str());
  }
  co_await connect(*exchange, endpoints);
  co_await exchange->beginStep();
  auto [handshakeError] =
      co_await exchange->stream().async_handshake(asio::ssl::stream_base::client, kTuple);
  if (handshakeError) exchange->fail(handshakeError, Step::handshake);
  co_await exchange->exchangeHead(request, target);
  co_return exchange;
}

asio::awaitable<HttpResult> HttpSession::send(HttpRequest request) const {
  auto exchange = co_await start(std::move(request));
  // The body is awaited on its own line: GCC 12 miscompiles a co_await inside a braced
  // initializer.
  std::string body = co_await exchange->readAll();
  co_return HttpResult{exchange->response(), std::move(body)};
}

}  // namespace dz::engine::http
