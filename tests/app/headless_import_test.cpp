// The headless import as a script runs it: the program itself, its exit status and its output, and the one
// lock per run directory that keeps it and the program apart.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "app/run_dir_lock.h"
#include "run_dir.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/schema.h"
#include "text/encoding.h"

namespace varnel::testing {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

class HeadlessImport : public ::testing::Test {
 protected:
  static QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }
  // No window system at all: a program that made a window would abort here.
  static QProcessEnvironment no_display() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
    return env;
  }
  static Outcome run(const QStringList& args, const QProcessEnvironment& env = no_display()) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VARNEL_PROGRAM, args);
    Outcome r;
    // A hang guard, not a timing check.
    if (!program.waitForFinished(60000)) {
      program.kill();
      program.waitForFinished();
      ADD_FAILURE() << "the program did not end";
      return r;
    }
    r.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    r.out = program.readAllStandardOutput().toStdString();
    r.err = program.readAllStandardError().toStdString();
    return r;
  }
  Outcome import(const std::string& bytes, QStringList more = {}) {
    const std::string file = dir.file("keys.txt");
    std::ofstream(file, std::ios::binary) << bytes;
    return run(QStringList{"--run-dir", QString::fromStdString(dir.str()), "--import", QString::fromStdString(file),
                           "--item", "月卡"} +
               more);
  }
  std::vector<std::string> accounts() {
    store::DbConnection db;
    store::DbRecordset rs;
    std::vector<std::string> out;
    if (!db.open(dir.database(), store::kDatabasePassword)) return out;
    rs.attach(db);
    if (!rs.open("SELECT 帐号 FROM 卡密表 ORDER BY ID")) return out;
    for (; !rs.at_end(); rs.move_next()) {
      std::string a;
      rs.read_text("帐号", a);
      out.push_back(a);
    }
    return out;
  }
  std::string lock_file() const { return dir.file(app::kRunDirLockFile); }

  RunDir dir;
};

using Texts = std::vector<std::string>;

TEST_F(HeadlessImport, StoresTheFileAndSaysSo) {
  const Outcome r = import(text::utf8_to_gb("张三@密码\r\n丂@乕\r\n").value());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "导入成功!\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(accounts(), (Texts{"张三", "丂"}));
  EXPECT_FALSE(std::filesystem::exists(lock_file()));
}

TEST_F(HeadlessImport, SkipsDuplicatesUnlessToldToKeepThem) {
  Outcome r = import("a@1\r\nb@2\r\na@1\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "导入成功!\n跳过重复卡密1个\n");
  EXPECT_EQ(accounts(), (Texts{"a", "b"}));
  r = import("a@1----1\r\nc----3\r\n", {"--keep-duplicates", "--separator", "----"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "导入成功!\n");
  EXPECT_EQ(accounts(), (Texts{"a", "b", "a@1", "c"}));
}

TEST_F(HeadlessImport, AFailureStoresNothingAndEndsWithStatusOne) {
  struct Case {
    const char* what;
    std::string bytes;
    QStringList more;
    std::string err;
  };
  const Case cases[] = {
      {"a blank line", "a@1\r\n\r\nb@2\r\n", {}, "文本分隔出错!,请确保分隔符能否识别!\n"},
      {"an empty separator", "a@1\r\n", {"--separator", ""}, "分隔符号不能为空!\n"},
      {"neither GBK nor UTF-8", "a@1\r\n\xFF\xFE\r\n", {}, "卡密文件编码无法识别!,请保存为GBK或UTF-8编码的文本文件!\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = import(c.bytes, c.more);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
  Outcome r = run({"--run-dir", QString::fromStdString(dir.str()), "--import",
                   QString::fromStdString(dir.file("no.txt")), "--item", "月卡"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "卡密文件不存在，请重新选择！\n");
  EXPECT_TRUE(accounts().empty());

  std::filesystem::remove(dir.database());
  r = import("a@1\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "数据库打开出错!\n");
}

TEST_F(HeadlessImport, RefusesWhileTheProgramHoldsTheRunDirectory) {
  app::RunDirLock program(dir.str());
  ASSERT_EQ(program.acquire(), app::RunDirLockState::acquired);
  const Outcome r = import("a@1\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("程序已经在运行"), std::string::npos) << r.err;
  EXPECT_TRUE(accounts().empty());
}

TEST_F(HeadlessImport, TheProgramRefusesToStartWhileAnImportHoldsTheRunDirectory) {
  app::RunDirLock import_lock(dir.str());
  ASSERT_EQ(import_lock.acquire(), app::RunDirLockState::acquired);
  // Without an operator the program writes its box to standard error instead of waiting on it.
  const Outcome r = run({"--sandbox-im", "--run-dir", QString::fromStdString(dir.str()), "--autopilot", "1",
                         "--market-login", "seller:pw", "--autopilot-timeout", "40"},
                        offscreen());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("程序已经在运行!"), std::string::npos) << r.err;
}

TEST_F(HeadlessImport, TakesOverTheLockOfAProgramThatDied) {
  QProcess program;
  program.setProcessEnvironment(offscreen());
  program.start(VARNEL_PROGRAM, {"--run-dir", QString::fromStdString(dir.str())});
  ASSERT_TRUE(program.waitForStarted());
  for (int i = 0; i < 600 && !std::filesystem::exists(lock_file()); ++i) program.waitForFinished(100);
  ASSERT_TRUE(std::filesystem::exists(lock_file()));
  EXPECT_EQ(import("a@1\r\n").status, 1);
  program.kill();
  program.waitForFinished();
  ASSERT_TRUE(std::filesystem::exists(lock_file()));
  const Outcome r = import("a@1\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(accounts(), Texts{"a"});
}

// A lock file that names no live process of this program: a crash while it was written, a pid that is gone,
// or one that another program has now.
TEST_F(HeadlessImport, TakesOverALockFileThatNamesNoLiveProgram) {
  QProcess gone;
  gone.start("true", {});
  ASSERT_TRUE(gone.waitForStarted());
  const std::string dead_pid = std::to_string(gone.processId());
  ASSERT_TRUE(gone.waitForFinished());
  const std::string other_program = std::to_string(getppid());
  const std::string left_behind[] = {"", "garbled\n", "\x01\x02", dead_pid + "\nvarnel\n\n",
                                     other_program + "\nvarnel\n\n"};
  for (const std::string& content : left_behind) {
    SCOPED_TRACE(content);
    std::ofstream(lock_file(), std::ios::binary) << content;
    const Outcome r = import("a@1\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(app::kLockTakenOver), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(lock_file()));
  }
}

TEST(RunDirLock, OneHolderAtATime) {
  RunDir dir;
  {
    app::RunDirLock first(dir.str()), second(dir.str());
    EXPECT_EQ(first.acquire(), app::RunDirLockState::acquired);
    EXPECT_EQ(second.acquire(), app::RunDirLockState::held_elsewhere);
  }
  app::RunDirLock again(dir.str());
  EXPECT_EQ(again.acquire(), app::RunDirLockState::acquired);
  app::RunDirLock nowhere(dir.file("missing/folder"));
  EXPECT_EQ(nowhere.acquire(), app::RunDirLockState::unavailable);
}

}  // namespace
}  // namespace varnel::testing
