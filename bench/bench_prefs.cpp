// The cost of the preferences against what they are built on, measured in the same run:
// - Save() of 50 changed keys (target: under 2 ms) beside a raw SQLite transaction writing the
//   same 50 rows into a database with the same settings (WAL, synchronous=NORMAL);
// - a read of one key (target: under 5 us) beside a std::unordered_map lookup.
// Each prints its time, the reference's time, the ratio and the target; nothing passes or fails.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace {

// Times the preferences and a plain alternative on the same 50 keys, back to back in each
// iteration. The save case puts both stores in one temporary directory, changes the keys untimed,
// then times Save() and the hand-written transaction. The read case fills a map with the same
// values and times equal batches of lookups on both. Totals are summed by hand from a steady
// clock, so the comparison is in the counters; the library's own time column covers both sides
// together.
constexpr int kKeys = 50;

// A fresh directory that lives as long as the object. Declare it before whatever keeps files in
// it: locals are destroyed in reverse order, so those files are closed before the directory goes.
struct Folder {
  std::string path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "seekwell-bench-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so it needs a writable string, and the name is read
    // back only after the call.
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    // The error_code overload reports a failed removal there instead of throwing from a
    // destructor.
    std::filesystem::remove_all(path, ec);
  }
};

std::vector<std::string> KeyNames() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back("savedata_bench_key_" + std::to_string(i));
  return keys;
}

// The same 50 rows written by hand: one prepared upsert, one transaction.
struct RawDb {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  explicit RawDb(const std::string& path) {
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    // Prepared after the CREATE TABLE above, because SQLite resolves table names while preparing.
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs(key, kind, value) VALUES(?1, 'int', ?2) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &upsert, nullptr);
  }
  ~RawDb() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
  }
  void Write(const std::vector<std::string>& keys, int value) {
    // Takes the write lock at once; the rows then share a single commit instead of paying for one
    // each.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& k : keys) {
      // SQLITE_STATIC makes no copy, so the key's bytes must stay put until the step is done; the
      // caller's vector holds them.
      sqlite3_bind_text(upsert, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      sqlite3_bind_int(upsert, 2, value);
      sqlite3_step(upsert);
      // A stepped statement must be reset before it can be bound again for the next key.
      sqlite3_reset(upsert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

void BM_PrefsSave50VsRawTransaction(benchmark::State& state) {
  platform::Log::SetConsole(false);
  Folder folder;
  const auto keys = KeyNames();
  platform::Prefs prefs(folder.path + "/prefs");
  RawDb raw(folder.path + "/raw.db");
  double prefsUs = 0, rawUs = 0;
  int round = 0;
  for (auto _ : state) {
    // A new number each round gives every key a changed value: 1 in the first round, 2 in the
    // second. The raw side inserts in round 1 and takes the ON CONFLICT update afterwards.
    ++round;
    for (const auto& k : keys) prefs.SetInt(k, round);
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = prefs.Save();
    const auto t1 = std::chrono::steady_clock::now();
    raw.Write(keys, round);
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ok);
    prefsUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    rawUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["prefs_save_us"] = benchmark::Counter(prefsUs, benchmark::Counter::kAvgIterations);
  state.counters["raw_sqlite_us"] = benchmark::Counter(rawUs, benchmark::Counter::kAvgIterations);
  // Both totals cover the same rounds, so their quotient equals that of the averages.
  state.counters["ratio"] = rawUs > 0 ? prefsUs / rawUs : 0;
  state.counters["target_us"] = 2000;
  state.SetLabel("Save() of 50 changed keys vs a raw SQLite transaction of the same 50 rows");
}
BENCHMARK(BM_PrefsSave50VsRawTransaction)->Unit(benchmark::kMicrosecond);

void BM_PrefsReadVsUnorderedMap(benchmark::State& state) {
  platform::Log::SetConsole(false);
  const auto keys = KeyNames();
  platform::Prefs prefs("");
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < kKeys; ++i) {
    prefs.SetInt(keys[static_cast<size_t>(i)], i);
    map[keys[static_cast<size_t>(i)]] = i;
  }
  constexpr int kBatch = 1000;  // reads per timing, so the clock's own cost does not dominate
  double prefsNs = 0, mapNs = 0;
  size_t k = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // 1000 reads go round the 50 keys 20 times, and every key was stored above, so the -1 default
    // is not expected.
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(prefs.GetInt(keys[(k + i) % kKeys], -1));
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) {
      auto it = map.find(keys[(k + i) % kKeys]);
      benchmark::DoNotOptimize(it == map.end() ? -1 : it->second);
    }
    const auto t2 = std::chrono::steady_clock::now();
    // 7 shares no factor with 50, so 50 iterations in a row start at 50 different keys.
    k += 7;
    prefsNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch;
    mapNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / kBatch;
  }
  state.counters["prefs_read_ns"] = benchmark::Counter(prefsNs, benchmark::Counter::kAvgIterations);
  state.counters["unordered_map_ns"] = benchmark::Counter(mapNs, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = mapNs > 0 ? prefsNs / mapNs : 0;
  state.counters["target_ns"] = 5000;
  state.SetLabel("GetInt of one key vs a std::unordered_map lookup");
}
BENCHMARK(BM_PrefsReadVsUnorderedMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
