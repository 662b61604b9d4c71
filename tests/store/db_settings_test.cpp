#include "store/db_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/db_connection.h"
#include "store/schema.h"
#include "temp_dir.h"

using namespace varnel::store;

// The shipped file and backups made before the settings table existed lack it; the first opening adds it.
TEST(DbSettings, ASecretIsStoredEncryptedInATableAddedOnOpening) {
  varnel::testing::TempDir dir;
  const std::string path = dir.file("data.mdb");
  std::filesystem::copy_file(VARNEL_SHIPPED_DB, path);
  DbConnection db;
  ASSERT_TRUE(db.open(path, kDatabasePassword)) << db.last_error();
  EXPECT_EQ(read_setting(db, "smtp_password"), std::nullopt);
  ASSERT_TRUE(write_setting(db, "smtp_password", "秘密 p@ss-1")) << db.last_error();
  ASSERT_TRUE(write_setting(db, "smtp_password", "秘密 p@ss-2"));
  ASSERT_TRUE(write_setting(db, "other", ""));

  ASSERT_TRUE(db.open(path, kDatabasePassword));
  EXPECT_EQ(read_setting(db, "smtp_password"), "秘密 p@ss-2");
  EXPECT_EQ(read_setting(db, "other"), "");
  db.close();
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.find("p@ss"), std::string::npos);
}
