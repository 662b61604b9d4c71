#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sandbox_mode.h"
#include "im/initialise_im.h"
#include "sandbox/demo/demo_shop.h"
#include "sandbox/market/market_sandbox.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/schema.h"
#include "temp_dir.h"
#include "text/encoding.h"

using namespace varnel;

TEST(DemoShop, SeedsARunDirectoryOnceAndLeavesItAfterwards) {
  varnel::testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(sandbox::seed_demo_run_dir(dir.path(), error)) << error;
  store::DbConnection db;
  ASSERT_TRUE(db.open(dir.file("data/data.mdb"), store::kDatabasePassword));
  store::DbRecordset rs;
  rs.attach(db);
  ASSERT_TRUE(rs.open("select * from 卡密表 where 是否已使用='否'"));
  const int keys = rs.record_count();
  EXPECT_GT(keys, 10);
  ASSERT_TRUE(rs.open("select * from 黑名单表 where 黑名单=?", {store::db_text(sandbox::kDemoBlacklistedBuyer)}));
  EXPECT_EQ(rs.record_count(), 1);
  // Every item the demo buyers order is stocked, so every path of a delivery shows.
  for (int n = 0; n < 7; ++n) {
    ASSERT_TRUE(rs.open("select * from 商品名表 where 商品名称=?", {store::db_text(sandbox::demo_order(n).item)}));
    EXPECT_EQ(rs.record_count(), 1) << sandbox::demo_order(n).item;
  }
  std::ifstream in(dir.file("data/wx.dat"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string message_template = text::gb_to_utf8(bytes.str()).value();
  EXPECT_NE(message_template.find("#帐号:123456789#"), std::string::npos);
  EXPECT_NE(message_template.find("#密码:123456789#"), std::string::npos);

  ASSERT_TRUE(db.execute("UPDATE 卡密表 SET 是否已使用='是'"));
  ASSERT_TRUE(sandbox::seed_demo_run_dir(dir.path(), error));  // a second start keeps the data
  ASSERT_TRUE(rs.open("select * from 卡密表 where 是否已使用='否'"));
  EXPECT_EQ(rs.record_count(), 0);
}

// Closing "模拟旺旺" ends the simulated IM client, as closing the real one would; the simulated desktop then
// offers to start it again.
TEST(SandboxImClient, ClosingItsWindowEndsTheClientAndItCanBeStartedAgain) {
  varnel::testing::TempDir dir;
  app::SandboxMode sandbox(dir.path(), app::SimulatedMarket::none, true);
  std::string error;
  ASSERT_TRUE(sandbox.start(error)) << error;
  auto initialise = [&] {
    im::ImWindows windows;
    return im::initialise_im(*sandbox.desktop(), windows, "seller", {});
  };
  ASSERT_EQ(initialise(), im::ImInitOutcome::succeeded);
  auto top_level = [](const char* title) -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QString::fromUtf8(title)) return w;
    return nullptr;
  };
  QWidget* view = top_level("模拟旺旺");
  ASSERT_NE(view, nullptr);
  view->close();
  QApplication::processEvents();
  EXPECT_EQ(top_level("模拟旺旺"), nullptr);
  EXPECT_EQ(initialise(), im::ImInitOutcome::failed);

  QWidget* desktop = top_level("模拟桌面");
  ASSERT_NE(desktop, nullptr);
  QTest::mouseClick(qobject_cast<QPushButton*>(desktop), Qt::LeftButton);
  EXPECT_FALSE(desktop->isVisible());
  EXPECT_NE(top_level("模拟旺旺"), nullptr);
  EXPECT_EQ(initialise(), im::ImInitOutcome::succeeded);
}

// --sandbox-market: the demo shop and the marketplace, but no simulated IM client: the program drives the
// desktop's own.
TEST(SandboxMarketOnly, SeedsAndServesTheShopWithoutAnImClient) {
  varnel::testing::TempDir dir;
  app::SandboxMode sandbox(dir.path(), app::SimulatedMarket::web_pages, false);
  std::string error;
  ASSERT_TRUE(sandbox.start(error)) << error;
  EXPECT_EQ(sandbox.desktop(), nullptr);
  ASSERT_NE(sandbox.market(), nullptr);
  EXPECT_TRUE(sandbox.market()->running());
  EXPECT_TRUE(std::filesystem::exists(dir.file("data/data.mdb")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("data/endpoints.ini")));
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->windowTitle() == QStringLiteral("模拟旺旺"));
}
