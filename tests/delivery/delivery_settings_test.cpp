// The operator's delivery settings (data/settings.ini, [delivery]): the file read whole or refused with its
// line named, and the cadence each setting gives, on the manual clock.

#include <fstream>

#include "delivery/delivery_settings.h"
#include "delivery_fixture.h"
#include "text/ini_file.h"

namespace varnel::testing {
namespace {

using delivery::DeliverySettings;
using delivery::TimerId;
using delivery::ToggleResult;
using Lines = std::vector<std::string>;

constexpr const char* kGame = "王者荣耀点卡100元";

void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(DeliverySettingsFile, ReadWholeOrRefusedWithTheLineNamed) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    DeliverySettings settings;
    int bad_line;
  };
  const Case cases[] = {
      {"no file", nullptr, {}, 0},
      {"other sections only", "[alerts]\nwebhook = x\n", {}, 0},
      {"every key",
       "\xEF\xBB\xBF[delivery]\r\ndetection_seconds = 10\r\ndelivery_seconds = 0\r\nim_wait_ms = 5000\r\noldest_first "
       "= 1\r\nconfirm_chat = 0\r\n",
       {10, 0, 5000, true, false},
       0},
      {"one key", "; mine\n[delivery]\nim_wait_ms = 200\n", {60, 5, 200, false}, 0},
      {"below the range", "[delivery]\ndelivery_seconds = 5\nim_wait_ms = 99\n", {}, 3},
      {"above the range", "[delivery]\ndetection_seconds = 3601\n", {}, 2},
      {"not a number", "[delivery]\ndelivery_seconds = 5s\n", {}, 2},
      {"a negative number", "[delivery]\ndelivery_seconds = -1\n", {}, 2},
      {"a flag that is neither", "[delivery]\noldest_first = yes\n", {}, 2},
      {"a check neither on nor off", "[delivery]\nconfirm_chat = 2\n", {}, 2},
      {"an unknown key", "[delivery]\ndelivery_second = 5\n", {}, 2},
      {"a line without \"=\"", "[delivery]\nim_wait_ms 200\n", {}, 2},
      {"a bad line in another section", "[alerts]\nbroken\n[delivery]\n", {}, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path file = delivery::settings_file(dir.path());
    if (c.text) write(file, c.text);
    const delivery::LoadedDeliverySettings loaded = delivery::load_delivery_settings(file);
    EXPECT_EQ(loaded.settings, c.settings) << c.name;
    const std::string error =
        c.bad_line ? "发货设置 data/settings.ini 第" + std::to_string(c.bad_line) + "行有误,请改正后再开始自动发货!"
                   : "";
    EXPECT_EQ(loaded.error, error) << c.name;
  }
}

TEST(DeliverySettingsFile, SavingKeepsTheRestOfTheFileAndReadsBack) {
  TempDir dir;
  const std::filesystem::path file = delivery::settings_file(dir.path());
  write(file, "; kept\n[alerts]\nwebhook = x\n[delivery]\nim_wait_ms = 50\n");
  ASSERT_FALSE(delivery::load_delivery_settings(file).error.empty());
  const DeliverySettings settings{30, 0, 300, true, false};
  ASSERT_TRUE(delivery::save_delivery_settings(file, settings));
  const delivery::LoadedDeliverySettings loaded = delivery::load_delivery_settings(file);
  EXPECT_EQ(loaded.error, "");
  EXPECT_EQ(loaded.settings, settings);
  std::string text;
  ASSERT_TRUE(text::read_file_whole(file, text));
  EXPECT_EQ(text.substr(0, 29), "; kept\n[alerts]\nwebhook = x\n[");
}

class DeliverySettingsCadence : public DeliveryTest {
 protected:
  DeliverySettingsCadence() { settings_file = delivery::settings_file(dir.path()); }
  ToggleResult toggle() {
    const ToggleResult result = engine->toggle_delivery(true);
    engine->wait_for_workers();
    return result;
  }
  // The passes run by hand with these settings in force.
  void run_with(const DeliverySettings& settings) {
    state.set_delivery_settings(settings);
    enable();
  }
  std::vector<int> waits() {
    std::lock_guard lock(waits_mutex_);
    return waits_;
  }
  void record_waits() {
    set_extra_hook([this](const WsCall& call) {
      if (call.kind != WsCall::wait) return;
      std::lock_guard lock(waits_mutex_);
      waits_.push_back(call.milliseconds);
    });
  }
  static long count(const std::vector<TimerId>& fired, TimerId t) { return std::count(fired.begin(), fired.end(), t); }

 private:
  std::mutex waits_mutex_;
  std::vector<int> waits_;
};

TEST_F(DeliverySettingsCadence, TheDefaultsGiveTheCadenceOfOld) {
  add_keys(kGame, "wz", 1);
  record_waits();
  for (const char* text : {static_cast<const char*>(nullptr), "[delivery]\n",
                           "[delivery]\ndetection_seconds = 60\ndelivery_seconds = 5\nim_wait_ms = 1000\n"
                           "oldest_first = 0\nconfirm_chat = 1\n"}) {
    SCOPED_TRACE(text ? text : "no file");
    std::filesystem::remove(settings_file);
    if (text) write(settings_file, text);
    ASSERT_EQ(toggle(), ToggleResult::started);
    EXPECT_EQ(state.delivery_settings(), DeliverySettings{});
    EXPECT_EQ(timers.due(TimerId::detection), 60000);
    EXPECT_EQ(timers.due(TimerId::delivery), 5000);
    ASSERT_EQ(toggle(), ToggleResult::paused);
  }
  // An order delivered with the defaults waits one second after each of the two IM steps.
  shop.add_paid_order("1001", kGame, "买家小王");
  ASSERT_EQ(toggle(), ToggleResult::started);
  advance(5000);
  EXPECT_EQ(shop.order_state("1001"), sandbox::OrderState::shipped);
  EXPECT_EQ(waits(), (std::vector<int>{1000, 1000}));
}

TEST_F(DeliverySettingsCadence, BackToBackWorksTheQueueOffAndDetectsAgainAtMostEveryTenSeconds) {
  add_keys(kGame, "wz", 5);
  for (const char* n : {"1001", "1002", "1003"}) shop.add_paid_order(n, kGame, std::string("买家") + n);
  record_waits();
  run_with({60, 0, 100, false});
  engine->detection_pass();
  // New orders do not wait for the delivery timer.
  EXPECT_EQ(timers.due(TimerId::delivery), 0);
  EXPECT_EQ(count(advance(0), TimerId::delivery), 3);
  EXPECT_EQ(shop.shipped().size(), 3u);
  EXPECT_EQ(waits(), std::vector<int>(6, 100));
  // The queue just ran dry: a detection comes forward, ten seconds after the last one; meanwhile an empty
  // queue is looked at every second.
  EXPECT_EQ(timers.due(TimerId::detection), 10000);
  EXPECT_EQ(timers.due(TimerId::delivery), 1000);
  shop.add_paid_order("1004", kGame, "买家1004");
  std::vector<TimerId> fired = advance(9999);
  EXPECT_EQ(count(fired, TimerId::detection), 0);
  EXPECT_EQ(count(fired, TimerId::delivery), 9);
  fired = advance(1);
  EXPECT_EQ(fired, (std::vector<TimerId>{TimerId::detection, TimerId::delivery}));
  EXPECT_EQ(shop.order_state("1004"), sandbox::OrderState::shipped);
  // Worked off again at once, but the last detection was just now: the next waits its ten seconds.
  EXPECT_EQ(timers.due(TimerId::detection), 10000);
}

TEST_F(DeliverySettingsCadence, AnOrderThatStaysAtTheHeadIsNotTriedAgainAtOnce) {
  add_keys(kGame, "wz", 1);
  shop.add_order({"1001", kGame, "买家小王", sandbox::OrderState::paid, false, true});
  run_with({60, 0, 100, false});
  engine->detection_pass();
  advance(0);
  EXPECT_EQ(engine->queue().size(), 1u);
  EXPECT_EQ(timers.due(TimerId::delivery), 1000);
}

TEST_F(DeliverySettingsCadence, OldestFirstQueuesInTheOrderOfPayment) {
  for (const bool oldest_first : {false, true}) {
    remake_engine();
    shop.add_paid_order("1001", kGame, "甲");
    shop.add_paid_order("1002", kGame, "乙");
    shop.add_paid_order("1003", kGame, "丙");
    run_with({60, 5, 100, oldest_first});
    engine->detection_pass();
    std::vector<std::string> numbers;
    for (const OrderRow& row : engine->queue().rows()) numbers.push_back(row.order_number);
    EXPECT_EQ(numbers, oldest_first ? Lines({"1001", "1002", "1003"}) : Lines({"1003", "1002", "1001"}));
  }
}

TEST_F(DeliverySettingsCadence, AFileThatCannotBeReadWholeKeepsDeliveryFromStartingUntilMended) {
  write(settings_file, "[delivery]\ndelivery_seconds = 0\nim_wait_ms = 50\n");
  EXPECT_EQ(toggle(), ToggleResult::settings_unreadable);
  const std::string error = "发货设置 data/settings.ini 第3行有误,请改正后再开始自动发货!";
  EXPECT_EQ(engine->settings_error(), error);
  EXPECT_EQ(log(), (Lines{"开始自动发货--" + error}));
  EXPECT_FALSE(state.running);
  for (TimerId t : {TimerId::detection, TimerId::delivery, TimerId::resend}) EXPECT_FALSE(timers.armed(t));

  write(settings_file, "[delivery]\ndelivery_seconds = 0\nim_wait_ms = 500\n");
  EXPECT_EQ(toggle(), ToggleResult::started);
  EXPECT_EQ(state.delivery_settings(), (DeliverySettings{60, 0, 500, false}));
}

}  // namespace
}  // namespace varnel::testing
