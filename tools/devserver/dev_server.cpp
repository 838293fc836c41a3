/*
 * Serves plain HTTP over loopback with one io_context that a single thread runs, so connections
 * interleave at their co_await points and never run in parallel. The constructor loads data, fills
 * the router, binds, and only then starts the thread. From there acceptLoop spawns one serve
 * coroutine per connection, and serve passes each parsed request to handle, which records it,
 * checks its bearer token, finds the route and runs it. Other threads may read or change the sync
 * tokens and stream count under their mutexes, and announce data changes through an atomic counter
 * plus a posted wake-up.
 */
#include "devserver/dev_server.h"

// GCC 12 inlines Asio's coroutine frame allocation (aligned_alloc, released with free) and then
// reports the pair as mismatched; it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <algorithm>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/url/parse.hpp>

#include "devserver/routes.h"
#include "engine/db/darireru_error.h"

#ifndef DZ_DEVSERVER_SEED
#define DZ_DEVSERVER_SEED ""
#endif

namespace dz::devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;

// 64 * 1024 * 1024 is 67,108,864 bytes. A larger body ends the read with an error, so serve closes
// the connection and the request is neither recorded nor answered.
constexpr std::uint64_t kBodyLimit = 64 * 1024 * 1024;

}  // namespace

std::string DevServerOptions::defaultSeedPath() { return DZ_DEVSERVER_SEED; }

// The stores read options_.databasePath, not the parameter, which has been moved from by then.
// Seeding and route registration come before the thread starts, so no request meets a half-filled
// data set or router.
DevServer::DevServer(DevServerOptions options)
    : options_(std::move(options)),
      data_(std::make_unique<ServerData>(options_.databasePath)),
      grants_(std::make_unique<GrantStore>(options_.databasePath)) {
  if (options_.seedPath && !options_.seedPath->empty()) {
    data_->seedFromFileIfEmpty(*options_.seedPath);
  }
  addSyncRoutes(*this);
  addCheckpointRoutes(*this);
  addFaultRoutes(*this);
  addRecordingRoutes(*this);
  addOAuthRoutes(*this);
  addImageRoutes(*this);
  addMutationRoutes(*this);
  addUploadRoutes(*this);
  addAdminRoutes(*this);

  tcp::endpoint endpoint(asio::ip::make_address(options_.host), options_.port);
  acceptor_ = std::make_unique<tcp::acceptor>(io_, endpoint);
  // With options_.port 0 the system picks the port at bind time, so the real number has to be read
  // back for baseUrl().
  port_ = acceptor_->local_endpoint().port();
  // Spawned before run() is called: an io_context without work would return from run() at once and
  // end the thread.
  asio::co_spawn(io_, acceptLoop(), asio::detached);
  thread_ = std::thread([this] { io_.run(); });
}

DevServer::~DevServer() { stop(); }

// Must not be called from the I/O thread, which cannot join itself. A second caller arriving
// meanwhile blocks in call_once until the first has finished.
void DevServer::stop() {
  std::call_once(stopped_, [this] {
    io_.stop();
    // Joined before the acceptor is closed, because acceptLoop uses the acceptor on that thread
    // and it may not be shared without a lock.
    if (thread_.joinable()) thread_.join();
    // The port is free again once stop() returns, for a server started after this one.
    boost::system::error_code ignored;
    acceptor_->close(ignored);
  });
}

std::string DevServer::baseUrl() const {
  return "http://" + options_.host + ":" + std::to_string(port_);
}

void DevServer::notifyChanged() {
  // Raised before the wake-up is posted, so a woken waiter already sees the new version.
  ++changeVersion_;
  asio::post(io_, [this] {
    // cancel() only queues the waiters' completions, so none of them erases itself from the list
    // during this loop.
    for (auto* timer : changeWaiters_) timer->cancel();
  });
}

asio::awaitable<bool> DevServer::waitForChange(std::uint64_t seen,
                                               std::chrono::steady_clock::duration timeout) {
  // Nothing suspends between this check and the registration below. A change that lands in between
  // has its wake-up queued behind this coroutine, so it still finds the timer. With seen 4 and the
  // counter at 5, the call returns true without waiting.
  if (changeVersion_.load() != seen) co_return true;
  asio::steady_timer timer(io_, timeout);
  changeWaiters_.push_back(&timer);
  struct Unregister {
    std::vector<asio::steady_timer*>& waiters;
    asio::steady_timer* timer;
    // Takes the pointer out however the coroutine ends, also when its frame is destroyed while
    // suspended, so the list holds no dangling timer.
    ~Unregister() { std::erase(waiters, timer); }
  } unregister{changeWaiters_, &timer};
  // Expiry and cancellation both resume here, and the error is not looked at: the counter alone
  // decides the result.
  co_await timer.async_wait(kTuple);
  co_return changeVersion_.load() != seen;
}

// The scheme match is case-sensitive: "Token abc" yields "abc", while "token abc" and a bare
// "Token " are refused. The lock is for allowedTokens_, which allowSyncToken may change from
// another thread.
bool DevServer::acceptsSyncToken(const std::optional<std::string>& authorization) const {
  constexpr std::string_view kScheme = "Token ";
  if (!authorization || !boost::algorithm::starts_with(*authorization, kScheme)) return false;
  const std::string token = authorization->substr(kScheme.size());
  if (token.empty()) return false;
  if (options_.syncTokens.empty()) return true;
  std::lock_guard lock(tokensMutex_);
  return options_.syncTokens.count(token) > 0 || allowedTokens_.count(token) > 0;
}

void DevServer::allowSyncToken(const std::string& token) {
  std::lock_guard lock(tokensMutex_);
  allowedTokens_.insert(token);
}

void DevServer::rememberAccessToken(const std::string& token, const std::string& subject,
                                    const std::string& family) {
  // Wall-clock time, so that the expiry still means the same after a restart.
  const auto expiry = std::chrono::system_clock::now() + options_.accessTokenLifetime;
  grants_->putAccessToken(token, GrantStore::AccessToken{subject, family, expiry});
}

void DevServer::revokeTokenFamily(const std::string& family) { grants_->revokeFamily(family); }

std::optional<std::string> DevServer::accessTokenSubject(const std::string& token) const {
  const auto issued = grants_->accessToken(token);
  // With >=, a lifetime of 0 gives a token that is expired from the moment it is issued.
  if (!issued || issued->revoked || std::chrono::system_clock::now() >= issued->expiry) {
    return std::nullopt;
  }
  return issued->subject;
}

bool DevServer::acceptsBearer(const std::optional<std::string>& authorization) const {
  constexpr std::string_view kScheme = "Bearer ";
  if (!authorization || !boost::algorithm::starts_with(*authorization, kScheme)) return true;
  const std::string token = authorization->substr(kScheme.size());
  // Separates a token the store has no entry for, which passes, from a known one, which must still
  // be valid.
  if (!grants_->accessToken(token)) return true;
  return accessTokenSubject(token).has_value();
}

int DevServer::openStreams() const {
  std::lock_guard lock(streamsMutex_);
  return openStreams_;
}

bool DevServer::waitForOpenStreams(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(streamsMutex_);
  return streamsChanged_.wait_for(lock, timeout, [&] { return openStreams_ == count; });
}

std::shared_ptr<void> DevServer::trackStream() {
  {
    std::lock_guard lock(streamsMutex_);
    ++openStreams_;
  }
  streamsChanged_.notify_all();
  // A shared_ptr runs its deleter even for a null pointer, so the count drops once, when the last
  // copy of the guard goes. The deleter uses this, so a guard must not outlive the server.
  return std::shared_ptr<void>(nullptr, [this](void*) {
    {
      std::lock_guard lock(streamsMutex_);
      --openStreams_;
    }
    streamsChanged_.notify_all();
  });
}

asio::awaitable<void> DevServer::acceptLoop() {
  for (;;) {
    auto [error, socket] = co_await acceptor_->async_accept(kTuple);
    if (error == asio::error::operation_aborted) co_return;
    if (error) continue;
    // Each connection gets its own coroutine, so an open sync stream does not hold up further
    // accepts.
    asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
  }
}

asio::awaitable<void> DevServer::serve(tcp::socket socket) {
  beast::tcp_stream stream(std::move(socket));
  // Kept across requests, since a read may already take in bytes of the next one; the parser is
  // new each time because it handles a single message.
  beast::flat_buffer buffer;
  for (;;) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.body_limit(kBodyLimit);
    auto [readError, read] = co_await bhttp::async_read(stream, buffer, parser, kTuple);
    if (readError) break;
    const bool keepAlive = co_await handle(stream, parser.release());
    if (!keepAlive) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream.socket().close(ignored);
}

asio::awaitable<bool> DevServer::handle(beast::tcp_stream& stream, ServerRequest request) {
  // Copied here because the request is moved into the context further down.
  RecordedRequest recorded{
      std::string(request.method_string()), std::string(request.target()), {}, request.body()};
  for (const auto& field : request) {
    recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  const std::uint64_t number = recorder_.record(std::move(recorded));

  std::string path;
  std::map<std::string, std::string> query;
  // A target that is not in origin form leaves path and query empty and still goes through the
  // routing below.
  if (auto target = boost::urls::parse_origin_form(request.target())) {
    path = target->path();
    // Keys and values are percent-decoded, and the last duplicate wins: "?a=1&a=2" leaves a as
    // "2".
    for (const auto& param : target->params()) query[param.key] = param.value;
  }
  const std::string method(request.method_string());
  RouteContext context(stream, std::move(request), path, std::move(query));
  // Whichever way the answer ends, the recorder learns its status then.
  struct NoteTheAnswer {
    RequestRecorder& recorder;
    std::uint64_t number;
    const RouteContext& context;
    // Declared after context, so it is destroyed first and can still read the status.
    ~NoteTheAnswer() { recorder.answered(number, context.status()); }
  } noteTheAnswer{recorder_, number, context};

  std::string failure;
  // An expired or revoked access token is refused whatever route it is presented to.
  const bool bearerAccepted = acceptsBearer(context.header("Authorization"));
  if (!bearerAccepted) {
    failure = R"({"error":"invalid_token"})";
    co_await context.respondJson(401, std::move(failure));
    co_return context.keepAlive();
  }

  bool pathKnown = false;
  // The handler and context stay in this frame until the child coroutine has ended. pathKnown
  // tells a known path with the wrong method (405) from an unknown path (404).
  const std::optional<RouteHandler> handler = router_.find(method, path, &pathKnown);
  if (!handler) {
    failure = pathKnown ? R"({"error":"method not allowed"})" : R"({"error":"not found"})";
    co_await context.respondJson(pathKnown ? 405 : 404, std::move(failure));
    co_return context.keepAlive();
  }
  // Run as a child so that its failure arrives as a value (GCC 12 mis-warns on a try around it).
  auto [error] =
      co_await asio::co_spawn(co_await asio::this_coro::executor, (*handler)(context), kTuple);
  if (error) {
    failure = nlohmann::json{{"error", engine::errorDescription(error)}}.dump();
    // A response already under way cannot turn into an error any more: the connection goes.
    if (context.responseStarted()) {
      context.drop();
    } else {
      co_await context.respondJson(500, std::move(failure));
    }
  }
  co_return context.keepAlive();
}

}  // namespace dz::devserver
