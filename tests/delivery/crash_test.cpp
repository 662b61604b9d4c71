// A delivering process killed with SIGKILL at any instant of a delivery, then started again, over and over:
// no card key reaches two sales, no key is used without a sale (or a reservation), no order is recorded
// twice, every order the marketplace shipped ends up with its sale, and every buyer with a sale ends up with
// its key in the chat, no key in another buyer's chat.
//
// The kills land at the named steps of a delivery (the child stops there and waits), on the marketplace's
// side right after it accepted the consignment and before its answer went out, and at random times.
// VARNEL_CRASH_SEED repeats the random delays (as fractions of a measured unkilled run). Both channels to the
// marketplace go through it: the seller's web pages and the open platform.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "delivery/channel_choice.h"
#include "delivery/delivery_settings.h"
#include "run_dir.h"
#include "sandbox/im/sim_transcript.h"
#include "sandbox/market/market_sandbox.h"
#include "sandbox/open_api/open_api_sandbox.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/db_settings.h"
#include "store/schema.h"

namespace varnel::testing {
namespace {

constexpr const char* kItem = "游戏点卡";
constexpr int kKillsWanted = 32;
constexpr int kRandomKillsWanted = 4;
constexpr int kMostRounds = 120;

// One child process with its stdout read line by line on a thread of its own.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    // Nothing may allocate between fork and exec: other threads of this process may hold the allocator.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    reader_ = std::thread([this, fd = out[0]] {
      FILE* in = fdopen(fd, "r");
      char buf[4096];
      while (in && std::fgets(buf, sizeof buf, in)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
      }
      if (in) std::fclose(in);
      std::lock_guard lock(mutex_);
      eof_ = true;
      changed_.notify_all();
    });
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      wait();
    }
    if (reader_.joinable()) reader_.join();
  }

  pid_t pid() const { return pid_; }
  // True when the child said "stop"; false when its output ended first.
  bool wait_for_stop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return eof_ || stopped(); });
    return stopped();
  }
  // Reaps the child; true when SIGKILL ended it.
  bool wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    if (reader_.joinable()) reader_.join();
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  int exit_code() const { return exit_code_; }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const std::string& line : lines_)
      if (line.starts_with("log ")) out.push_back(line.substr(4));
    return out;
  }

 private:
  bool stopped() const {
    for (const std::string& line : lines_)
      if (line == "stop") return true;
    return false;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int exit_code_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool eof_ = false;
};

enum class KillAt { consigning, posting, consign_accepted, consigned, recording, random_time };
const char* step_argument(KillAt at) {
  switch (at) {
    case KillAt::consigning:
      return "consigning";
    case KillAt::posting:
      return "posting";
    case KillAt::consigned:
      return "consigned";
    case KillAt::recording:
      return "recording";
    default:
      return nullptr;
  }
}

enum class Channel { web_pages, open_api };

class DeliveryCrash : public ::testing::TestWithParam<Channel> {
 protected:
  bool open_api() const { return GetParam() == Channel::open_api; }

  void SetUp() override {
    ASSERT_TRUE(shop.running());
    ASSERT_TRUE(platform.running());
    store::DbConnection db;
    ASSERT_TRUE(db.open(dir.database(), store::kDatabasePassword));
    ASSERT_TRUE(store::write_secret(db, delivery::kOpenApiSecretSetting, platform.config().secret));
    ASSERT_TRUE(store::write_secret(db, delivery::kOpenApiSessionSetting, platform.config().session));
    ASSERT_TRUE(db.execute("INSERT INTO 商品名表 (商品名称) VALUES (?)", {store::db_text(kItem)}));
    const long long item = db.last_insert_id();
    ASSERT_TRUE(db.begin_transaction());
    for (int i = 1; i <= 400; ++i)
      ASSERT_TRUE(db.execute(
          "INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES (?, ?, ?, '否')",
          {store::db_text("key" + std::to_string(i)), store::db_text("pw" + std::to_string(i)), store::db_int(item)}));
    ASSERT_TRUE(db.commit_transaction());
  }

  std::unique_ptr<Child> start(KillAt at, bool stop_at_step) {
    std::vector<std::string> args = {VARNEL_CRASH_CHILD, dir.str(),      shop.host(),
                                     shop.seller_id(),   shop.account(), shop.password()};
    if (open_api()) args = {VARNEL_CRASH_CHILD, dir.str(), "open_api", platform.gateway(), platform.config().app_key};
    if (stop_at_step && step_argument(at)) args.push_back(step_argument(at));
    return std::make_unique<Child>(args);
  }

  void pay(const std::string& nick) {
    if (open_api())
      platform.pay(nick, {{kItem, 1}});
    else
      shop.add_paid_order("", kItem, nick);
  }
  std::vector<std::string> shipped() const { return open_api() ? platform.shipped() : shop.shipped(); }
  // Called on the marketplace's side once it has shipped an order, before its answer goes out.
  void on_shipment(const std::function<void()>& shipped_now) {
    shop.set_before_reply([=](const sandbox::RecordedRequest& request) {
      if (request.method == "POST" && request.target.starts_with("/user/consign.htm")) shipped_now();
    });
    platform.set_before_reply([=](const sandbox::open_api::CallParams& call) {
      if (call.at("method") == "taobao.logistics.dummy.send") shipped_now();
    });
  }
  // The operator's fastest settings, or none; the channel always.
  void write_settings(bool fast) {
    std::string text = open_api() ? "[marketplace]\nchannel = open_api\n" : "";
    if (fast) text += "[delivery]\ndetection_seconds = 10\ndelivery_seconds = 0\nim_wait_ms = 100\noldest_first = 1\n";
    std::filesystem::remove(delivery::settings_file(dir.path()));
    if (!text.empty()) std::ofstream(delivery::settings_file(dir.path())) << text;
  }

  // Rows of a query that should find none, one text per row.
  std::vector<std::string> offending(const std::string& sql) {
    store::DbConnection db;
    std::vector<std::string> rows;
    if (!db.open_read_only(dir.database(), store::kDatabasePassword)) return {"database unreadable"};
    store::DbRecordset rs;
    rs.attach(db);
    if (!rs.open(sql)) return {"query failed: " + sql};
    for (; !rs.at_end(); rs.move_next()) {
      std::string v;
      rs.read_text("v", v);
      rows.push_back(v);
    }
    rs.close();
    return rows;
  }

  // What must hold at every instant, whatever was killed where.
  void expect_sound(const std::string& when) {
    EXPECT_EQ(offending("SELECT 卡密ID AS v FROM 出售记录表 GROUP BY 卡密ID HAVING count(*) > 1"),
              std::vector<std::string>{})
        << "keys in two sales, " << when;
    EXPECT_EQ(offending("SELECT 订单编号 AS v FROM 出售记录表 GROUP BY 订单编号 HAVING count(*) > 1"),
              std::vector<std::string>{})
        << "orders recorded twice, " << when;
    EXPECT_EQ(offending("SELECT 帐号 AS v FROM 卡密表 WHERE 是否已使用 = '是' AND ID NOT IN (SELECT 卡密ID FROM "
                        "出售记录表)"),
              std::vector<std::string>{})
        << "keys used without a sale, " << when;
  }

  // Every sale's key is in its own buyer's chat at least once, and no key in another buyer's chat.
  void expect_every_buyer_holds_the_key() {
    std::map<std::string, std::string> buyer_of_message;  // the message that carries a sold key -> its buyer
    for (const std::string& row :
         offending("SELECT 卡密表.帐号 || '/' || 卡密表.密码 || char(9) || 出售记录表.买家旺旺 "
                   "AS v FROM 出售记录表 JOIN 卡密表 ON 卡密表.ID = 出售记录表.卡密ID")) {
      const size_t tab = row.find('\t');
      const std::string key = row.substr(0, tab);
      const size_t slash = key.find('/');
      buyer_of_message["卡密帐号:" + key.substr(0, slash) + "/密码:" + key.substr(slash + 1)] = row.substr(tab + 1);
    }
    std::map<std::string, int> received;
    for (const std::string& line : sandbox::SimTranscript(dir.path()).lines()) {
      const sandbox::TranscriptEntry entry = sandbox::read_transcript_line(line);
      const auto sold = buyer_of_message.find(entry.text);
      EXPECT_TRUE(sold != buyer_of_message.end()) << "a key that is no sale's went to " << entry.nick;
      if (sold == buyer_of_message.end()) continue;
      EXPECT_EQ(entry.nick, sold->second) << "a key of " << sold->second << " went to " << entry.nick;
      ++received[entry.text];
    }
    int twice = 0;
    for (const auto& [message, buyer] : buyer_of_message) {
      EXPECT_GE(received[message], 1) << buyer << " never received the key";
      twice += received[message] > 1;
    }
    std::cout << "buyers: " << buyer_of_message.size() << ", received their key more than once: " << twice << std::endl;
  }

  std::set<std::string> sold_orders() {
    const std::vector<std::string> rows = offending("SELECT 订单编号 AS v FROM 出售记录表");
    return {rows.begin(), rows.end()};
  }

  RunDir dir;
  sandbox::MarketSandbox shop;
  sandbox::open_api::OpenApiSandbox platform;
};

TEST_P(DeliveryCrash, KilledAtAnyInstantAndStartedAgainNoKeyGoesTwiceAndEveryShippedOrderHasItsSale) {
  const char* seed_text = std::getenv("VARNEL_CRASH_SEED");
  const unsigned seed =
      seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : std::random_device{}();
  std::cout << "VARNEL_CRASH_SEED=" << seed << std::endl;
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 rng(seed);

  // The marketplace kills the child once it has shipped the order, before its answer goes out.
  std::atomic<pid_t> kill_on_shipment{0};
  std::mutex killed_mutex;
  size_t shipped_when_killed = 0;  // orders shipped by the marketplace whose child never heard of it
  on_shipment([&] {
    const pid_t pid = kill_on_shipment.exchange(0);
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    std::lock_guard lock(killed_mutex);
    shipped_when_killed += 1;
  });
  std::vector<std::string> log;

  const KillAt kinds[] = {KillAt::consigning, KillAt::posting,   KillAt::consign_accepted,
                          KillAt::consigned,  KillAt::recording, KillAt::random_time};
  // Random kills fall anywhere in the life of a child that delivers two orders, measured once unkilled.
  write_settings(false);
  pay("买家首单");
  pay("买家次单");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_FALSE(start(KillAt::random_time, false)->wait());
  const int lifetime_ms = std::max<int>(
      200,
      static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
  std::map<KillAt, int> kills;
  int total = 0;
  int fast_rounds = 0;
  for (int round = 0; (total < kKillsWanted || kills[KillAt::random_time] < kRandomKillsWanted) && round < kMostRounds;
       ++round) {
    for (int i = 0; i < 2; ++i) pay("买家" + std::to_string(round) + "_" + std::to_string(i));
    const KillAt at = kinds[round % std::size(kinds)];
    // Every other cycle of kinds runs with the operator's fastest settings.
    const bool fast = round / std::size(kinds) % 2 == 1;
    fast_rounds += fast;
    write_settings(fast);
    std::unique_ptr<Child> child = start(at, true);
    ASSERT_GT(child->pid(), 0);
    if (at == KillAt::consign_accepted) {
      kill_on_shipment = child->pid();
    } else if (at == KillAt::random_time) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, lifetime_ms)(rng)));
      kill(child->pid(), SIGKILL);
    } else if (child->wait_for_stop()) {
      kill(child->pid(), SIGKILL);
    }
    const bool killed = child->wait();
    kill_on_shipment = 0;
    for (const std::string& line : child->log()) log.push_back(line);
    if (killed) {
      ++kills[at];
      ++total;
    }
    expect_sound("after round " + std::to_string(round));
    if (::testing::Test::HasFailure()) break;
  }
  std::cout << "kills: " << total << " (consigning " << kills[KillAt::consigning] << ", posting "
            << kills[KillAt::posting] << ", consignment accepted " << kills[KillAt::consign_accepted] << ", consigned "
            << kills[KillAt::consigned] << ", recording " << kills[KillAt::recording] << ", random "
            << kills[KillAt::random_time] << "), " << fast_rounds << " rounds with the fastest settings" << std::endl;
  EXPECT_GE(total, 30);
  for (KillAt at : kinds) EXPECT_GT(kills[at], 0) << static_cast<int>(at);

  // A last run without a kill settles and delivers what is left.
  std::unique_ptr<Child> last = start(KillAt::random_time, false);
  EXPECT_FALSE(last->wait());
  EXPECT_EQ(last->exit_code(), 0);
  for (const std::string& line : last->log()) log.push_back(line);
  expect_sound("at the end");
  EXPECT_EQ(offending("SELECT 订单编号 AS v FROM 发货日志表 WHERE 状态 = '发货中'"), std::vector<std::string>{});
  // Each order shipped under a killed child is recorded by a later start, which sends its message.
  const size_t settled = std::count_if(log.begin(), log.end(), [](const std::string& line) {
    return line.find("--上次未完成的发货已确认发货,出售记录已保存") != std::string::npos;
  });
  EXPECT_GE(settled, shipped_when_killed);
  EXPECT_GT(shipped_when_killed, 0u);
  expect_every_buyer_holds_the_key();
  const std::set<std::string> sold = sold_orders();
  const std::vector<std::string> shipped_orders = shipped();
  for (const std::string& order : shipped_orders) EXPECT_TRUE(sold.contains(order)) << order << " shipped, no sale";
  for (const std::string& order : sold)
    EXPECT_TRUE(std::find(shipped_orders.begin(), shipped_orders.end(), order) != shipped_orders.end())
        << order << " sold, not shipped";
}

INSTANTIATE_TEST_SUITE_P(BothChannels, DeliveryCrash, ::testing::Values(Channel::web_pages, Channel::open_api),
                         [](const ::testing::TestParamInfo<Channel>& info) {
                           return info.param == Channel::open_api ? "OpenPlatform" : "WebPages";
                         });

}  // namespace
}  // namespace varnel::testing
