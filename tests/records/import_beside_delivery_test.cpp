// A large import and a delivery at the same time, each on its own connection: the delivery's sale waits at
// most for the import's commit, and a rolled-back import takes no sale with it.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "card_key_fixture.h"
#include "delivery/card_key_store.h"
#include "records/card_key_import.h"

namespace varnel::testing {
namespace {

constexpr int kLines = 200'000;

class ImportBesideDelivery : public CardKeyTest {
 protected:
  // Imports on a thread of its own; `in_transaction` is ready once keys are being inserted.
  std::future<records::ImportResult> start_import(const std::string& bytes) {
    const std::string path = write_file("large.txt", bytes);
    return std::async(std::launch::async, [this, path] {
      return records::import_card_keys({run_dir.database(), path, "@", "大批月卡"}, {{}, [this](size_t done, size_t) {
                                                                                       if (done > 0 && !signalled_) {
                                                                                         signalled_ = true;
                                                                                         in_transaction_.set_value();
                                                                                       }
                                                                                     }});
    });
  }

  // A delivery of the item's first key, recorded while the import's transaction is open.
  bool deliver_meanwhile() {
    in_transaction_.get_future().wait();
    delivery::CardKeyStore store(run_dir.database(), {});
    const text::LocalTime at{2024, 3, 5, 13, 5, 9};
    const auto keys = store.pick("周卡", 1);
    if (!keys || keys->empty()) return false;
    const auto reservation = store.reserve(*keys, "880001", "周卡", "买家甲", at);
    return reservation && store.record_sale(*keys, *reservation, "880001", "买家甲", at);
  }

  long long count(const std::string& sql) {
    long long n = -1;
    if (rs.open(sql) && !rs.at_end()) rs.read_int("n", n);
    rs.close();
    return n;
  }

  static std::string lines(int n, int failing_line = -1) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(n) * 24);
    for (int i = 0; i < n; ++i) bytes += (i == failing_line ? "boom" : "月卡" + std::to_string(i)) + "@pw\r\n";
    return bytes;
  }

  bool signalled_ = false;
  std::promise<void> in_transaction_;
};

TEST_F(ImportBesideDelivery, ASaleDuringALargeImportIsRecorded) {
  add_key("周卡", "w1", "p1");
  auto import = start_import(lines(kLines));
  EXPECT_TRUE(deliver_meanwhile());
  const records::ImportResult r = import.get();
  EXPECT_EQ(r.outcome, records::ImportOutcome::succeeded);
  EXPECT_EQ(r.stored, size_t{kLines});
  EXPECT_EQ(count("SELECT count(*) AS n FROM 卡密表 WHERE 是否已使用 = '否'"), kLines);
  EXPECT_EQ(count("SELECT count(*) AS n FROM 出售记录表 WHERE 订单编号 = '880001'"), 1);
  EXPECT_EQ(stock().front(), (StockRow{"周卡", "w1", "p1", "是"}));
}

TEST_F(ImportBesideDelivery, ARolledBackImportKeepsTheSaleMadeMeanwhile) {
  add_key("周卡", "w1", "p1");
  refuse_insert("卡密表", "NEW.帐号 = 'boom'");
  auto import = start_import(lines(kLines, kLines - 1));
  EXPECT_TRUE(deliver_meanwhile());
  EXPECT_EQ(import.get().outcome, records::ImportOutcome::store_failed);
  EXPECT_EQ(stock(), (std::vector<StockRow>{{"周卡", "w1", "p1", "是"}}));
  EXPECT_EQ(items(), std::vector<std::string>{"周卡"});
  EXPECT_EQ(count("SELECT count(*) AS n FROM 出售记录表 WHERE 订单编号 = '880001'"), 1);
}

}  // namespace
}  // namespace varnel::testing
