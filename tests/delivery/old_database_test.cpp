// A database written before this version (SQLCipher 3's format, a secret stored plain) still delivers and backs
// up, and its backup opens in Debian's sqlcipher shell with the pragmas of the README.

#include "delivery_fixture.h"

#include <cstdio>
#include <fstream>

#include "store/db_copy.h"
#include "store/db_settings.h"

namespace varnel::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kOldItem = "旧库点卡";  // with the keys old1/p1 and old2/p2, neither used

class OldDatabase : public DeliveryTest {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(VARNEL_TEST_FIXTURES "/fixtures/sqlcipher3.mdb", dir.database(),
                               std::filesystem::copy_options::overwrite_existing);
    DeliveryTest::SetUp();
  }
  std::string raw_setting(const std::string& name) {
    std::string value;
    if (rs.open("SELECT 值 FROM 设置表 WHERE 名称 = ?", {store::db_text(name)}) && !rs.at_end())
      rs.read_text("值", value);
    rs.close();
    return value;
  }
};

// What the sqlcipher shell prints for the statements on its standard input.
std::string sqlcipher_shell(const std::string& database, const std::string& statements, const TempDir& scratch) {
  const std::string input = scratch.file("input.sql");
  std::ofstream(input, std::ios::binary) << statements;
  const std::string command = "sqlcipher -batch '" + database + "' < '" + input + "' 2>&1";
  std::string output;
  if (FILE* shell = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;) output.append(buffer, n);
    pclose(shell);
  }
  return output;
}

TEST_F(OldDatabase, DeliversAndBacksUpAndItsSecretIsSealed) {
  shop.add_paid_order("2001", kOldItem, "老买家");
  enable();
  engine->detection_pass();
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(shop.shipped(), Lines{"2001"});
  ASSERT_EQ(client.transcript().size(), 1u);
  EXPECT_NE(client.transcript()[0].find("帐号:old1密码:p1"), std::string::npos) << client.transcript()[0];
  EXPECT_EQ(used_flag("old1"), "是");
  EXPECT_EQ(sales().size(), 1u);

  // The earlier version's plain secret was sealed when the file was opened, and reads as before.
  EXPECT_TRUE(raw_setting("smtp_password").starts_with("sealed1:")) << raw_setting("smtp_password");
  EXPECT_EQ(store::read_secret(db, "smtp_password").value, "plain-old-pw");

  TempDir elsewhere;
  const std::string copy = elsewhere.file("copy.mdb");
  std::string error;
  ASSERT_TRUE(store::copy_database_to_file(db, copy, store::kDatabasePassword, error)) << error;
  store::DbConnection reopened;
  ASSERT_TRUE(reopened.open(copy, store::kDatabasePassword)) << reopened.last_error();
  const std::string shown =
      sqlcipher_shell(copy,
                      std::string("PRAGMA key = '") + store::kDatabasePassword +
                          "';\nPRAGMA cipher_compatibility = 3;\nSELECT 帐号 FROM 卡密表 WHERE 是否已使用 = '是';\n",
                      elsewhere);
  EXPECT_NE(shown.find("old1\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Error"), std::string::npos) << shown;
}

}  // namespace
}  // namespace varnel::testing
