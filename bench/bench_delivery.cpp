// The delivery engine's own work at a large shop's scale: the minute's detection pass over a full page of
// paid orders, the card-key pick and sale record of each delivery, the message composition, and whole
// deliveries through the simulated marketplace and IM client at the shortest IM wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "delivery/card_key_store.h"
#include "delivery/compose.h"
#include "delivery/delivery_engine.h"
#include "im/initialise_im.h"
#include "market/market_login.h"
#include "sandbox/im/sim_desktop.h"
#include "sandbox/im/sim_im_client.h"
#include "sandbox/market/market_sandbox.h"
#include "store/db_connection.h"
#include "store/db_statement.h"
#include "store/schema.h"

using namespace varnel;

namespace {

constexpr const char* kItem = "王者荣耀点卡100元";

std::string fresh_database(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / "varnel-bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  return store::make_shipped_database(path) ? path : std::string();
}

// A fresh database with `keys` card keys of the item, the first `used` of them used; empty on failure.
std::string database_with_keys(const char* name, int keys, int used) {
  const std::string path = fresh_database(name);
  store::DbConnection db;
  if (path.empty() || !db.open(path, store::kDatabasePassword) ||
      !db.execute("INSERT INTO 商品名表 (商品名称) VALUES (?)", {store::db_text(kItem)}) || !db.begin_transaction())
    return {};
  store::DbStatement insert(db, "INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES (?, ?, 1, '否')");
  for (int i = 0; i < keys; ++i) insert.run({store::db_text("acc" + std::to_string(i)), store::db_text("pw")});
  if (!db.commit_transaction() ||
      !db.execute("UPDATE 卡密表 SET 是否已使用 = '是' WHERE ID <= ?", {store::db_int(used)}))
    return {};
  return path;
}

// The sandbox's endpoints, with its seller logged in.
market::Endpoints logged_in_to(const sandbox::MarketSandbox& shop, const Timing& timing, benchmark::State& state) {
  market::Endpoints endpoints;
  endpoints.login_host = endpoints.trade_host = endpoints.logistics_host = shop.host();
  endpoints.scheme = "http";
  endpoints.seller_id = shop.seller_id();
  if (market::market_login(shop.account(), shop.password(), endpoints, timing) != market::LoginAnswer::accepted)
    state.SkipWithError("no login");
  return endpoints;
}

class NoTimers : public delivery::TimersPort {
 public:
  void arm(delivery::TimerId, int) override {}
  void stop_all() override {}
  long long now_ms() const override { return 0; }
};

void BM_ComposeDeliveryMessage(benchmark::State& state) {
  const std::string templ =
      "亲,感谢您的购买!\r\n您的卡密如下:\r\n#帐号:123456789#\r\n#密码:123456789#\r\n请尽快登录修改密码,祝您游戏愉快!";
  for (auto _ : state) benchmark::DoNotOptimize(delivery::compose_delivery_message(templ, "A1B2C3D4E5", "9f8e7d6c"));
}
BENCHMARK(BM_ComposeDeliveryMessage);

// A pass in steady operation: every paid order on the page is already waiting, so it is fetched, cut and
// checked against the queue and the retry list, and nothing is added.
void BM_DetectionPassOverWaitingOrders(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  sandbox::MarketSandbox shop;
  Timing timing;
  const market::Endpoints endpoints = logged_in_to(shop, timing, state);
  for (int i = 0; i < orders; ++i) shop.add_paid_order(std::to_string(7000000 + i), kItem, "买家" + std::to_string(i));
  sandbox::SimDesktop desktop;
  NoTimers timers;
  delivery::AppState app;
  delivery::DeliveryEngine engine(
      app, desktop, timers, [](const std::string&) {},
      {fresh_database("detection.mdb"), endpoints, timing, text::system_clock(), {}, {}, {}});
  app.detection_enabled = true;
  engine.detection_pass();
  if (engine.queue().size() != static_cast<size_t>(orders)) state.SkipWithError("orders not queued");
  for (auto _ : state) engine.detection_pass();
  state.SetItemsProcessed(state.iterations() * orders);
}
BENCHMARK(BM_DetectionPassOverWaitingOrders)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The database side of one delivery in a stock of 200,000 keys of which more and more are used: the pick of
// the first unused key, its reservation, and the one-transaction record of the sale.
void BM_PickAndRecordSale(benchmark::State& state) {
  const std::string path = database_with_keys("pick.mdb", 200000, 100000);
  if (path.empty()) state.SkipWithError("no database");
  delivery::CardKeyStore keys(path, {});
  const text::LocalTime at{2024, 3, 5, 13, 5, 9};
  long long n = 0;
  for (auto _ : state) {
    const auto picked = keys.pick(kItem, 1);
    const std::string order = std::to_string(++n);
    const bool recorded = picked && !picked->empty() && [&] {
      const auto reservation = keys.reserve(*picked, order, kItem, "买家", at);
      return reservation && keys.record_sale(*picked, *reservation, order, "买家", at);
    }();
    if (!recorded) {
      state.SkipWithError("pick or record failed");
      break;
    }
  }
}
BENCHMARK(BM_PickAndRecordSale)->Unit(benchmark::kMicrosecond);

// One paid order from detection to the sale: the sold-items page and the consignment over loopback, the
// simulated IM client driven with the shortest IM wait (two waits an order), the real database. own_ms is
// the engine's own time an order, the waits taken off.
void BM_DeliveredOrderAtTheShortestImWait(benchmark::State& state) {
  const delivery::DeliverySettings fastest{10, 0, 100, false};
  sandbox::MarketSandbox shop;
  Timing timing;
  const market::Endpoints endpoints = logged_in_to(shop, timing, state);
  const std::string path = database_with_keys("delivered.mdb", 10000, 0);
  if (path.empty()) state.SkipWithError("no database");
  sandbox::SimDesktop desktop;
  sandbox::SimImClient client{desktop, std::filesystem::path(path).parent_path()};
  client.open_chat_window({{300, 120}, {100, 5}, ""});
  im::ImWindows im_windows;
  if (im::initialise_im(desktop, im_windows, "seller", {}) != im::ImInitOutcome::succeeded)
    state.SkipWithError("no IM client");
  NoTimers timers;
  delivery::AppState app;
  app.set_message_template("卡密#帐号:123456789#/#密码:123456789#");
  app.set_delivery_settings(fastest);
  delivery::DeliveryEngine engine(app, desktop, timers, [](const std::string&) {},
                                  {path, endpoints, timing, text::system_clock(), {}, {}, {}});
  engine.set_im(im_windows);
  app.running = app.detection_enabled = app.delivery_enabled = true;
  int n = 0;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    shop.add_paid_order(std::to_string(8000000 + n), kItem, "买家" + std::to_string(n));
    ++n;
    engine.detection_pass();
    engine.delivery_pass(delivery::PassMode::queue);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (shop.shipped().size() != static_cast<size_t>(n)) state.SkipWithError("an order was not shipped");
  state.counters["orders_per_s"] = benchmark::Counter(n / seconds);
  state.counters["own_ms"] = benchmark::Counter((seconds * 1000 - 2.0 * fastest.im_wait_ms * n) / n);
  engine.shutdown();
}
BENCHMARK(BM_DeliveredOrderAtTheShortestImWait)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
