// A run without an operator never waits on a message box: whatever the database file holds, the program
// writes the box to standard error and ends with status 1.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <random>

#include <sqlite3.h>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

void write_bytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string random_bytes(size_t n) {
  std::mt19937 gen(7);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

std::string truncated_shipped_database() {
  std::ifstream in(VARNEL_SHIPPED_DB, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.substr(0, bytes.size() / 2);
}

void write_plain_sqlite(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_exec(db, "create table t(x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct BrokenDatabase {
  const char* name;
  void (*make)(const fs::path& file);
};

const BrokenDatabase kBrokenDatabases[] = {
    {"zero bytes", [](const fs::path& f) { write_bytes(f, ""); }},
    {"random bytes", [](const fs::path& f) { write_bytes(f, random_bytes(64 * 1024)); }},
    {"truncated copy", [](const fs::path& f) { write_bytes(f, truncated_shipped_database()); }},
    {"plain SQLite file", write_plain_sqlite},
    {"a folder", [](const fs::path& f) { fs::create_directories(f); }},
};

TEST(UnattendedRun, ADatabaseThatDoesNotOpenEndsTheAutopilotWithStatusOne) {
  for (const auto& broken : kBrokenDatabases) {
    varnel::testing::TempDir dir;
    fs::create_directories(dir.path() / "data");
    broken.make(dir.path() / "data" / "data.mdb");

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(VARNEL_PROGRAM, {"--sandbox-im", "--run-dir", QString::fromStdString(dir.str()), "--autopilot", "1",
                                   "--market-login", "seller", "--autopilot-timeout", "40"});
    ASSERT_TRUE(program.waitForStarted()) << broken.name;
    program.write("pw\n");  // the marketplace password, never in the arguments
    program.closeWriteChannel();
    // A hang guard, not a timing check: a box left waiting would never end the process.
    const bool ended = program.waitForFinished(30000);
    if (!ended) program.kill();
    EXPECT_TRUE(ended) << broken.name << ": the program waited on something";
    EXPECT_EQ(program.exitCode(), 1) << broken.name;
    EXPECT_NE(program.readAllStandardError().toStdString().find("数据库打开出错！"), std::string::npos) << broken.name;
  }
}

TEST(UnattendedRun, TheAutopilotAsksForAMarketplaceLoginOnlyWhereTheChannelNeedsOne) {
  struct Case {
    const char* channel;
    int status;  // the web pages: refused at once; the open platform: on to the (missing) database
  };
  for (const Case& c : {Case{"web", 2}, Case{"open_api", 1}}) {
    varnel::testing::TempDir dir;
    fs::create_directories(dir.path() / "data");
    std::ofstream(dir.path() / "data" / "settings.ini") << "[marketplace]\nchannel = " << c.channel << "\n";
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(VARNEL_PROGRAM, {"--sandbox-im", "--run-dir", QString::fromStdString(dir.str()), "--autopilot", "1",
                                   "--autopilot-timeout", "40"});
    ASSERT_TRUE(program.waitForStarted()) << c.channel;
    // A hang guard, not a timing check.
    if (!program.waitForFinished(30000)) program.kill();
    EXPECT_EQ(program.exitCode(), c.status) << c.channel;
    EXPECT_EQ(program.readAllStandardError().toStdString().find("--market-login") != std::string::npos, c.status == 2)
        << c.channel;
  }
}

}  // namespace
