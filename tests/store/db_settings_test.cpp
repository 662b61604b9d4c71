#include "store/db_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/schema.h"
#include "store/user_key.h"
#include "temp_dir.h"
#include "user_key_dir.h"

using namespace varnel::store;
using State = StoredSecret::State;

namespace {

// What anyone with the database's fixed key reads in the table.
std::string raw_value(DbConnection& db, const std::string& name) {
  DbRecordset rs;
  rs.attach(db);
  std::string value;
  if (rs.open("SELECT 值 FROM 设置表 WHERE 名称 = ?", {db_text(name)}) && !rs.at_end()) rs.read_text("值", value);
  return value;
}

class DbSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(VARNEL_SHIPPED_DB, path);
    ASSERT_TRUE(db.open(path, kDatabasePassword)) << db.last_error();
  }
  varnel::testing::UserKeyDir user;
  varnel::testing::TempDir dir;
  const std::string path = dir.file("data.mdb");
  DbConnection db;
};

// The shipped file and backups made before the settings table existed lack it; the first opening adds it.
TEST_F(DbSettings, ASecretIsSealedSoThatTheDatabaseKeyAloneDoesNotReadIt) {
  EXPECT_EQ(read_secret(db, "smtp_password").state, State::none);
  ASSERT_TRUE(write_secret(db, "smtp_password", "秘密 p@ss-1")) << db.last_error();
  ASSERT_TRUE(write_secret(db, "smtp_password", "秘密 p@ss-2"));
  ASSERT_TRUE(db.open(path, kDatabasePassword));
  const StoredSecret stored = read_secret(db, "smtp_password");
  EXPECT_EQ(stored.state, State::readable);
  EXPECT_EQ(stored.value, "秘密 p@ss-2");
  EXPECT_EQ(raw_value(db, "smtp_password").find("p@ss"), std::string::npos) << raw_value(db, "smtp_password");
  db.close();
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.find("p@ss"), std::string::npos);
}

TEST_F(DbSettings, TheKeyIsTheUsersOwnFile) {
  ASSERT_TRUE(write_secret(db, "smtp_password", "pw"));
  const std::filesystem::path file = user_key_file();
  EXPECT_EQ(file, std::filesystem::path(user.str()) / "user.key");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::file_size(file), 32u);
  const auto key = user_key();
  ASSERT_TRUE(key);
  EXPECT_EQ(user_key(), key);  // made once, then read
}

// A database (or a backup) carried to another computer or user keeps its data, not its secrets.
TEST_F(DbSettings, AnotherUsersKeyCannotOpenTheSecretsButTheDataStays) {
  ASSERT_TRUE(write_secret(db, "smtp_password", "pw"));
  db.close();
  {
    varnel::testing::UserKeyDir other_user;
    ASSERT_TRUE(db.open(path, kDatabasePassword));
    EXPECT_EQ(read_secret(db, "smtp_password").state, State::foreign);
    EXPECT_TRUE(read_secret(db, "smtp_password").value.empty());
    EXPECT_TRUE(has_program_tables(db));
    ASSERT_TRUE(write_secret(db, "smtp_password", "given again"));
    EXPECT_EQ(read_secret(db, "smtp_password").value, "given again");
    db.close();
  }
  ASSERT_TRUE(db.open(path, kDatabasePassword));
  EXPECT_EQ(read_secret(db, "smtp_password").state, State::foreign);
}

// Values stored plain by an earlier version are sealed on the first opening.
TEST_F(DbSettings, PlainValuesOfAnEarlierVersionAreSealedOnOpening) {
  ASSERT_TRUE(db.execute("INSERT INTO 设置表 (名称, 值) VALUES ('app_secret', 'old plain'), ('empty', '')"));
  EXPECT_EQ(read_secret(db, "app_secret").value, "old plain");
  ASSERT_TRUE(db.open(path, kDatabasePassword));
  EXPECT_TRUE(raw_value(db, "app_secret").starts_with("sealed1:")) << raw_value(db, "app_secret");
  EXPECT_EQ(read_secret(db, "app_secret").value, "old plain");
  EXPECT_EQ(read_secret(db, "empty").state, State::none);
}

}  // namespace
