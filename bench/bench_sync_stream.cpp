// Reading the sync stream: 100,000 lines served by the development server over loopback HTTP,
// read through the sync engine's HTTP client as SyncLines, against the same bytes read from a
// file through the same line splitter (the baseline). The same client also reads the same bytes
// recorded and served as they are by a minimal loopback server, which leaves out the
// development server's work of producing the lines. All report lines per second; the program
// ends with the ratios to the file: by wall time (what a reader waits, the server's work on the
// same machine included) and by the reading thread's CPU time (what the client itself costs).
// The aims, by wall time: the recorded stream at least 0.7 of the file, the development server's
// stream at least 0.5 (its server thread, which produces the lines, shares the machine).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <nlohmann/json.hpp>

#include "devserver/dev_server.h"
#include "engine/async/test_main_executor.h"
#include "engine/http/line_splitter.h"
#include "engine/sync/http_platform_client.h"
#include "engine/sync/sync_stream_request.h"
#include "testing/temp_dir.h"

namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100'000;

// A server whose stream is one line per operation: a checkpoint, 100,000 data lines, the end.
dz::devserver::DevServer& server() {
  static const std::unique_ptr<dz::devserver::DevServer> instance = [] {
    dz::devserver::DevServerOptions options;
    options.seedPath.reset();
    options.opsPerDataLine = 1;
    auto server = std::make_unique<dz::devserver::DevServer>(options);
    server->data().defineBucket("global", 3, {"commerce_products"});
    server->data().inTransaction([&] {
      for (int i = 0; i < kRows; ++i) {
        server->data().putRow(
            "commerce_products",
            {{"id", "prd-" + std::to_string(i)},
             {"sku", "SKU-" + std::to_string(i)},
             {"name", "\xD9\x85\xD8\xA7\xD8\xA1 \xD9\x85\xD8\xB9\xD8\xAF\xD9\x86\xD9\x8A " +
                          std::to_string(i)},
             {"brand", "\xD8\xA7\xD9\x84\xD8\xB1\xD9\x8A\xD9\x81"},
             {"category_key", "drinks"},
             {"barcode", "629" + std::to_string(1000000000 + i)}});
      }
    });
    return server;
  }();
  return *instance;
}

// A loopback server that answers every request with the same recorded sync stream, sent as it is.
class RecordedStreamServer {
 public:
  explicit RecordedStreamServer(std::string body)
      : body_(std::move(body)), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~RecordedStreamServer() {
    io_.stop();
    thread_.join();
  }
  RecordedStreamServer(const RecordedStreamServer&) = delete;
  RecordedStreamServer& operator=(const RecordedStreamServer&) = delete;

  std::string baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }

 private:
  void accept() {
    acceptor_.async_accept([this](boost::system::error_code error, asio::ip::tcp::socket socket) {
      if (error) return;
      asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
      accept();
    });
  }

  asio::awaitable<void> serve(asio::ip::tcp::socket socket) {
    namespace http = boost::beast::http;
    boost::beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> request;
      auto [readError, read] =
          co_await http::async_read(socket, buffer, request, asio::as_tuple(asio::use_awaitable));
      if (readError) co_return;
      http::response<http::span_body<const char>> response(http::status::ok, request.version());
      response.set(http::field::content_type, "application/x-ndjson");
      response.body() = http::span_body<const char>::value_type(body_.data(), body_.size());
      response.prepare_payload();
      auto [writeError, written] =
          co_await http::async_write(socket, response, asio::as_tuple(asio::use_awaitable));
      if (writeError || !request.keep_alive()) co_return;
    }
  }

  std::string body_;
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
};

// Reads one whole checkpoint from the server at `baseUrl`; returns its lines (kept when `keep`).
// The client is the one the app reads with: one over the process-wide session, which is made
// once (loading the system's trusted roots), not once per stream.
std::int64_t readStream(dz::engine::TestMainExecutor& main, const std::string& baseUrl,
                        std::string* keep) {
  static dz::engine::PlatformHttpClient client;
  const nlohmann::json body = {{"client_id", "bench"}, {"buckets", nlohmann::json::array()}};
  auto request = dz::engine::makeSyncStreamRequest({baseUrl, "token"},
                                                   "darireru/1.14.4 Linux", body.dump());
  return main.run([&]() -> asio::awaitable<std::int64_t> {
    auto lines = co_await dz::engine::openSyncStream(client, request,
                                                     []() -> asio::awaitable<void> { co_return; });
    auto iterator = lines->makeIterator();
    std::int64_t count = 0;
    // As the sync client reads: a line already received is taken without a read.
    for (;;) {
      auto line = iterator->nextReceived();
      if (!line) line = co_await iterator->next();
      if (!line) break;
      ++count;
      if (keep) *keep += line->contents + "\n";
      if (line->contents.rfind("{\"checkpoint_complete\"", 0) == 0) break;
    }
    co_return count;
  }());
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double streamRate = 0;
double fileRate = 0;
double recordedRate = 0;
double streamCpuRate = 0;
double fileCpuRate = 0;
double recordedCpuRate = 0;

void BM_DevServerStream(benchmark::State& state) {
  dz::engine::TestMainExecutor main;
  server();
  std::int64_t lines = 0;
  const auto start = Clock::now();
  const double cpuStart = threadSeconds();
  for (auto _ : state) lines += readStream(main, server().baseUrl(), nullptr);
  streamRate = lines / std::chrono::duration<double>(Clock::now() - start).count();
  streamCpuRate = lines / (threadSeconds() - cpuStart);
  state.counters["lines_per_second"] = streamRate;
  state.SetItemsProcessed(lines);
}

void BM_FileLineSplitter(benchmark::State& state) {
  dz::engine::TestMainExecutor main;
  std::string bytes;
  readStream(main, server().baseUrl(), &bytes);
  dz::testing::TempDir dir;
  const auto path = dir.file("stream.ndjson");
  std::ofstream(path, std::ios::binary) << bytes;

  std::int64_t lines = 0;
  std::string buffer(64 * 1024, '\0');
  const auto start = Clock::now();
  const double cpuStart = threadSeconds();
  for (auto _ : state) {
    std::ifstream file(path, std::ios::binary);
    dz::engine::http::LineSplitter splitter;
    while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
           file.gcount() > 0) {
      splitter.append(std::string_view(buffer.data(), static_cast<std::size_t>(file.gcount())));
      while (auto line = splitter.nextLine()) {
        benchmark::DoNotOptimize(line);
        ++lines;
      }
    }
    if (splitter.finish()) ++lines;
  }
  fileRate = lines / std::chrono::duration<double>(Clock::now() - start).count();
  fileCpuRate = lines / (threadSeconds() - cpuStart);
  state.counters["lines_per_second"] = fileRate;
  state.SetItemsProcessed(lines);
}

void BM_RecordedStream(benchmark::State& state) {
  dz::engine::TestMainExecutor main;
  std::string bytes;
  readStream(main, server().baseUrl(), &bytes);
  const RecordedStreamServer recorded(std::move(bytes));
  std::int64_t lines = 0;
  const auto start = Clock::now();
  const double cpuStart = threadSeconds();
  for (auto _ : state) lines += readStream(main, recorded.baseUrl(), nullptr);
  recordedRate = lines / std::chrono::duration<double>(Clock::now() - start).count();
  recordedCpuRate = lines / (threadSeconds() - cpuStart);
  state.counters["lines_per_second"] = recordedRate;
  state.SetItemsProcessed(lines);
}

BENCHMARK(BM_FileLineSplitter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DevServerStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordedStream)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (streamRate > 0 && fileRate > 0) {
    std::printf("devserver stream: %.0f lines/s; file through the splitter: %.0f lines/s\n",
                streamRate, fileRate);
    std::printf("devserver stream: ratio to the file by wall time %.3f (aim: >= 0.5); "
                "by the reading thread's CPU time %.3f\n",
                streamRate / fileRate, streamCpuRate / fileCpuRate);
  }
  if (recordedRate > 0 && fileRate > 0) {
    std::printf("recorded stream: %.0f lines/s; ratio to the file by wall time %.3f (aim: >= 0.7); "
                "by the reading thread's CPU time %.3f\n",
                recordedRate, recordedRate / fileRate, recordedCpuRate / fileCpuRate);
  }
  return 0;
}
