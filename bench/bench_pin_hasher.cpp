// Cost of one PIN check, which runs every time a rep unlocks the app: verifyPin against a record
// of 120,000 iterations (decoded from its JSON once, as unlock reads it). The baseline is one bare
// OpenSSL PBKDF2-HMAC-SHA256 call with the same PIN, salt, iteration count and key length, so the
// ratio shows what the record handling and the constant-time comparison add (about 1 expected).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "ratio_reporter.h"
#include "services/auth/pin_hasher.h"

namespace {

using dz::services::auth::PinHasher;

const PinHasher::Stored& record() {
  static const PinHasher::Stored stored =
      nlohmann::json::parse(
          nlohmann::ordered_json(PinHasher::hashPin("4821", PinHasher::kIterations)).dump())
          .get<PinHasher::Stored>();
  return stored;
}

void BM_VerifyPin(benchmark::State& state) {
  const auto& stored = record();
  for (auto _ : state) {
    const bool matches = PinHasher::verifyPin("4821", stored);
    if (!matches) std::abort();
    benchmark::DoNotOptimize(matches);
  }
}

void BM_PlainPbkdf2(benchmark::State& state) {
  const auto& stored = record();
  unsigned char key[32];
  for (auto _ : state) {
    if (PKCS5_PBKDF2_HMAC("4821", 4, stored.salt.data(), static_cast<int>(stored.salt.size()),
                          static_cast<int>(stored.iterations), EVP_sha256(), sizeof key,
                          key) != 1) {
      std::abort();
    }
    benchmark::DoNotOptimize(key);
  }
}

BENCHMARK(BM_VerifyPin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPbkdf2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Hashing the enrolment record is not part of either measurement.
  const auto prepare = [] { record(); };
  return dz::bench::runBenchmarks(
      argc, argv,
      [](const dz::bench::RatioReporter& reporter) {
        reporter.printRatio("verifyPin / bare PBKDF2, time per check", "BM_VerifyPin",
                            "verifyPin", "BM_PlainPbkdf2", "PBKDF2");
      },
      prepare);
}
