// The sales export without a window: the program writes the file and exits 0, or exits 1 with the reason on
// standard error.

#include <gtest/gtest.h>

#include <QProcess>

#include <fstream>
#include <sstream>

#include "run_dir.h"
#include "store/db_connection.h"
#include "store/schema.h"

namespace {

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

ProgramRun run_program(const QStringList& args) {
  QProcess program;
  program.start(VARNEL_PROGRAM, args);
  EXPECT_TRUE(program.waitForStarted());
  // A hang guard, not a timing check.
  EXPECT_TRUE(program.waitForFinished(60000));
  return {program.exitCode(), program.readAllStandardOutput().toStdString(),
          program.readAllStandardError().toStdString()};
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SalesExportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    varnel::store::DbConnection db;
    ASSERT_TRUE(db.open(dir.database(), varnel::store::kDatabasePassword));
    ASSERT_TRUE(db.execute("INSERT INTO 商品名表 (商品名称) VALUES ('月卡'), ('季,卡')"));
    ASSERT_TRUE(db.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES ('k1', 'secret', 2, '是')"));
    ASSERT_TRUE(
        db.execute("INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID, 发货日期, 发货时间, 卡密ID) VALUES "
                   "('甲', '1001', '等待买家收货', 1, '2026-12-01', '8时0分5秒', NULL), "
                   "('乙\"x', '1002', '等待买家收货', 2, '2026-12-11', '13时5分9秒', 1), "
                   "('甲', '1003', '等待买家收货', 1, '2026-12-20', '23时59分59秒', NULL), "
                   "('丙', '1004', '等待买家收货', 7, '2026-12-11', '1时1分1秒', NULL)"));
  }
  QStringList args(QStringList more) const {
    return QStringList{"--run-dir", QString::fromStdString(dir.str()), "--export-sales",
                       QString::fromStdString(out_file)} +
           more;
  }

  varnel::testing::RunDir dir;
  std::string out_file = dir.file("out.csv");
};

constexpr const char* kHeader = "\xEF\xBB\xBF订单编号,商品名称,买家旺旺,发货日期,发货时间,状态,卡密帐号\r\n";

TEST_F(SalesExportRun, WritesTheSearchedSales) {
  struct Case {
    const char* name;
    QStringList more;
    std::string rows;
  };
  const Case cases[] = {
      {"every sale whose item is known",
       {},
       "1001,月卡,甲,2026-12-01,08:00:05,等待买家收货,\r\n"
       "1002,\"季,卡\",\"乙\"\"x\",2026-12-11,13:05:09,等待买家收货,k1\r\n"
       "1003,月卡,甲,2026-12-20,23:59:59,等待买家收货,\r\n"},
      {"a buyer within days",
       {"--buyer", "甲", "--from", "2026-12-01", "--to", "2026-12-19"},
       "1001,月卡,甲,2026-12-01,08:00:05,等待买家收货,\r\n"},
      {"an order", {"--order", "1003"}, "1003,月卡,甲,2026-12-20,23:59:59,等待买家收货,\r\n"},
      {"nothing found", {"--order", "' or '1'='1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = run_program(args(c.more));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(file_text(out_file), kHeader + c.rows);
    EXPECT_NE(run.out.find("导出出售记录--成功!"), std::string::npos);
  }
}

// A buyer chooses the nick, and the operator opens the file in a spreadsheet: nothing there may be a formula.
TEST_F(SalesExportRun, CellsThatASpreadsheetWouldRunAreText) {
  varnel::store::DbConnection db;
  ASSERT_TRUE(db.open(dir.database(), varnel::store::kDatabasePassword));
  ASSERT_TRUE(
      db.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES "
                 "('@SUM(1)', 'p', 1, '是'), ('-2+3', 'p', 1, '是'), ('\r=1', 'p', 1, '是')"));
  ASSERT_TRUE(
      db.execute("INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID, 发货日期, 发货时间, 卡密ID) VALUES "
                 "('=HYPERLINK(\"http://x\",\"y\")', '2001', '等待买家收货', 1, '2026-12-02', '1时1分1秒', 2), "
                 "('+1+cmd|'' /C calc''!A0', '=2002', '等待买家收货', 1, '2026-12-02', '1时1分1秒', 3), "
                 "('\t甲', '2003', '等待买家收货', 1, '2026-12-02', '1时1分1秒', 4)"));
  const ProgramRun run = run_program(args({"--from", "2026-12-02", "--to", "2026-12-02"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(file_text(out_file), std::string(kHeader) +
                                     "2001,月卡,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",2026-12-02,01:01:01,"
                                     "等待买家收货,'@SUM(1)\r\n"
                                     "'=2002,月卡,'+1+cmd|' /C calc'!A0,2026-12-02,01:01:01,等待买家收货,'-2+3\r\n"
                                     "2003,月卡,'\t甲,2026-12-02,01:01:01,等待买家收货,\"'\r=1\"\r\n");
}

TEST_F(SalesExportRun, FailuresEndWithStatusOne) {
  ProgramRun run = run_program(
      {"--run-dir", QString::fromStdString(dir.file("nowhere")), "--export-sales", QString::fromStdString(out_file)});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.err.empty());
  run = run_program(args({"--from", "2026-12-01"}));
  EXPECT_NE(run.status, 0);
  EXPECT_FALSE(run.err.empty());
  run = run_program({"--run-dir", QString::fromStdString(dir.str()), "--export-sales",
                     QString::fromStdString(dir.file("no/such/dir/x.csv"))});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.err.empty());
}

}  // namespace
