// A scheduled backup runs the program with --backup: no window, the day's copy and its record, and a status.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "program_run.h"
#include "records/backup_restore.h"
#include "run_dir.h"
#include "store/db_connection.h"
#include "store/db_copy.h"
#include "store/schema.h"
#include "text/encoding.h"

namespace {

namespace fs = std::filesystem;

using varnel::testing::ProgramRun;
using varnel::testing::run_program;

TEST(HeadlessBackup, CopiesTheDatabaseWhileTheProgramHoldsItOpenAndRecordsIt) {
  varnel::testing::RunDir run_dir;
  varnel::testing::TempDir folder;
  // The running program's connection, in the middle of its work.
  varnel::store::DbConnection in_use;
  ASSERT_TRUE(in_use.open(run_dir.database(), varnel::store::kDatabasePassword));
  ASSERT_TRUE(in_use.execute("INSERT INTO 黑名单表 (黑名单, 加入日期, 加入时间) VALUES ('nick', '2026-03-05', '1时')"));

  const ProgramRun run = run_program(
      {"--run-dir", QString::fromStdString(run_dir.str()), "--backup", QString::fromStdString(folder.str())});
  EXPECT_EQ(run.status, 0) << run.error;
  const auto today = varnel::text::local_now();
  EXPECT_EQ(run.output, "备份成功: " + varnel::records::backup_copy_path(folder.str(), today) + "\n");
  varnel::store::DbConnection copy;
  ASSERT_TRUE(copy.open(varnel::records::backup_copy_path(folder.str(), today), varnel::store::kDatabasePassword));
  EXPECT_TRUE(varnel::store::passes_integrity_check(copy));
  EXPECT_TRUE(copy.execute("SELECT 1 FROM 黑名单表 WHERE 黑名单 = 'nick'"));
  std::ifstream log(run_dir.file("data/Database.dat"), std::ios::binary);
  std::ostringstream text;
  text << log.rdbuf();
  const std::string date = varnel::text::date_text(today);
  EXPECT_EQ(
      text.str(),
      *varnel::text::utf8_to_gb("备份^*^" + date + "^*^" + folder.str() + "/" + date + "数据\\data.mdb") + "\r\n");
}

TEST(HeadlessBackup, NoDatabaseEndsWithStatusOneAndSaysWhy) {
  varnel::testing::TempDir empty_run_dir;
  varnel::testing::TempDir folder;
  const ProgramRun run = run_program(
      {"--run-dir", QString::fromStdString(empty_run_dir.str()), "--backup", QString::fromStdString(folder.str())});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("找不到当前数据库!"), std::string::npos) << run.error;
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace

// --help tells every mode, --version the version; both without a window, a database or a run directory.
TEST(CommandLineModes, HelpAndVersionPrintAndEnd) {
  const ProgramRun help = run_program({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* mode :
       {"--sandbox", "--autopilot", "--export-sales", "--import", "--backup", "--version", "--sandbox-im-faults"})
    EXPECT_NE(help.output.find(mode), std::string::npos) << mode;
  const ProgramRun version = run_program({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string(varnel::app::kVersion) + "\n");
  EXPECT_EQ(run_program({"--no-such-option"}).status, 2);
  EXPECT_EQ(run_program({"--sandbox", "--sandbox-im-faults", "misclick=2"}).status, 2);
}
