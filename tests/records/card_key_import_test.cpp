#include <gtest/gtest.h>

#include <filesystem>

#include "card_key_fixture.h"
#include "records/card_key_import.h"
#include "text/encoding.h"

namespace varnel::testing {
namespace {

using records::ImportOutcome;
using records::ImportRequest;
using records::ImportResult;

constexpr const char* kItem = "点卡 100元";

class CardKeyImport : public CardKeyTest {
 protected:
  ImportRequest request(const std::string& path, const std::string& separator = "@", const std::string& item = kItem) {
    return {run_dir.database(), path, separator, item};
  }
  ImportResult import_bytes(const std::string& bytes, const std::string& separator = "@",
                            const records::ImportCallbacks& callbacks = {}) {
    return records::import_card_keys(request(write_file("keys.txt", bytes), separator), callbacks);
  }
  static std::vector<StockRow> unused(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::vector<StockRow> rows;
    for (const auto& [a, p] : keys) rows.push_back({kItem, a, p, "否"});
    return rows;
  }
};

struct FileCase {
  const char* what;
  std::string bytes;
  std::string separator;
  std::vector<std::pair<std::string, std::string>> keys;
};

TEST_F(CardKeyImport, StoresEveryLineOfEachFileFormAsAnUnusedKey) {
  const FileCase cases[] = {
      {"final CR LF", "a1@p1\r\na2@p2\r\n", "@", {{"a1", "p1"}, {"a2", "p2"}}},
      {"no final CR LF", "a1@p1\r\na2@p2", "@", {{"a1", "p1"}, {"a2", "p2"}}},
      {"GBK, Chinese next to @",
       text::utf8_to_gb("张三丂@密码一\r\n丂@乕\r\n").value(),
       "@",
       {{"张三丂", "密码一"}, {"丂", "乕"}}},
      {"UTF-8 with BOM", "\xEF\xBB\xBF张三@密码\r\n李四@口令", "@", {{"张三", "密码"}, {"李四", "口令"}}},
      {"UTF-8 without BOM", "张三@密码\r\n", "@", {{"张三", "密码"}}},
      {"four hyphens", "a@1----p-1\r\nb---x----y\r\n", "----", {{"a@1", "p-1"}, {"b---x", "y"}}},
      {"GBK, Chinese separator", text::utf8_to_gb("帐号丂分隔密码\r\n").value(), "分隔", {{"帐号丂", "密码"}}},
      {"blanks kept, empty account", " a @ b \r\n@p\r\n", "@", {{" a ", " b "}, {"", "p"}}},
      {"line feeds alone are inside the line", "a@b\nc\n", "@", {{"a", "b\nc\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db.execute("DELETE FROM 卡密表"));
    const ImportResult r = import_bytes(c.bytes, c.separator);
    EXPECT_EQ(r.outcome, ImportOutcome::succeeded);
    EXPECT_EQ(r.stored, c.keys.size());
    EXPECT_EQ(stock(), unused(c.keys));
    EXPECT_EQ(items(), std::vector<std::string>{kItem});
  }
}

TEST_F(CardKeyImport, AnEmptyFileStoresNoKeyButKeepsANewItemName) {
  EXPECT_EQ(import_bytes("").outcome, ImportOutcome::succeeded);
  EXPECT_TRUE(stock().empty());
  EXPECT_EQ(items(), std::vector<std::string>{kItem});
}

TEST_F(CardKeyImport, AnExistingItemIsReused) {
  add_key("其他", "x", "y");
  add_key(kItem, "old", "pw", "是");
  EXPECT_EQ(import_bytes("new@pw\r\n").outcome, ImportOutcome::succeeded);
  EXPECT_EQ(items(), (std::vector<std::string>{"其他", kItem}));
  EXPECT_EQ(stock(),
            (std::vector<StockRow>{{"其他", "x", "y", "否"}, {kItem, "old", "pw", "是"}, {kItem, "new", "pw", "否"}}));
}

TEST_F(CardKeyImport, AFileThatFailsStoresNothing) {
  add_key("其他", "x", "y");
  const std::vector<StockRow> before = stock();
  const std::pair<std::string, ImportOutcome> cases[] = {
      {"a@b\r\n\r\nc@d\r\n", ImportOutcome::split_failed},     // a blank line
      {"a@b\r\nc@\r\n", ImportOutcome::split_failed},          // ends with the separator
      {"a@b\nc@d\ne@f", ImportOutcome::split_failed},          // line feeds alone: one line
      {"a@b\r\nc@d@e\r\n", ImportOutcome::split_failed},       // the separator twice
      {"a@b\r\ncd\r\n", ImportOutcome::split_failed},          // no separator
      {"a@b\r\n\xFF\xFE@\x80\r\n", ImportOutcome::not_text},   // neither GBK nor UTF-8
      {std::string("a\0@\0b\0", 6), ImportOutcome::not_text},  // UTF-16
  };
  for (const auto& [bytes, outcome] : cases) {
    EXPECT_EQ(import_bytes(bytes).outcome, outcome) << bytes;
    EXPECT_EQ(stock(), before);
    EXPECT_EQ(items(), std::vector<std::string>{"其他"});
  }
  std::filesystem::create_directory(run_dir.file("folder.txt"));
  for (const std::string& path : {run_dir.file("folder.txt"), run_dir.file("missing.txt")}) {
    EXPECT_EQ(records::import_card_keys(request(path)).outcome, ImportOutcome::file_unreadable) << path;
    EXPECT_EQ(stock(), before);
  }
}

TEST_F(CardKeyImport, AFailedInsertRollsBackTheWholeFileAndTheNewItemName) {
  add_key("其他", "x", "y");
  const std::vector<StockRow> before = stock();
  refuse_insert("卡密表", "NEW.帐号 = 'boom'");
  std::string bytes;
  for (int i = 0; i < 120; ++i) bytes += (i == 99 ? std::string("boom") : "k" + std::to_string(i)) + "@p\r\n";
  EXPECT_EQ(import_bytes(bytes).outcome, ImportOutcome::store_failed);
  EXPECT_EQ(stock(), before);
  EXPECT_EQ(items(), std::vector<std::string>{"其他"});
}

TEST_F(CardKeyImport, AnItemNameThatCannotBeStoredFailsTheImport) {
  refuse_insert("商品名表", "1");
  EXPECT_EQ(import_bytes("a@b\r\n").outcome, ImportOutcome::store_failed);
  EXPECT_TRUE(stock().empty());
  EXPECT_TRUE(items().empty());
}

TEST_F(CardKeyImport, DuplicatesOfTheStockOrOfEarlierLinesAreCountedAndLeftOutOnRequest) {
  const std::string file = "k1@p1\r\nk3@p3\r\nk3@p3\r\nk2@pX\r\nk2@p2\r\nz@z\r\n";
  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip);
    ASSERT_TRUE(db.execute("DELETE FROM 卡密表"));
    add_key(kItem, "k1", "p1", "是");
    add_key(kItem, "k2", "p2");
    add_key("其他", "z", "z");  // another item's key is no duplicate
    std::vector<size_t> asked;
    const ImportResult r = import_bytes(file, "@",
                                        {[&](size_t n) {
                                           asked.push_back(n);
                                           return skip;
                                         },
                                         {}});
    EXPECT_EQ(asked, std::vector<size_t>{3});
    EXPECT_EQ(r.outcome, ImportOutcome::succeeded);
    EXPECT_EQ(r.stored, skip ? 3u : 6u);
    EXPECT_EQ(r.skipped, skip ? 3u : 0u);
    std::vector<StockRow> expected = {{kItem, "k1", "p1", "是"}, {kItem, "k2", "p2", "否"}, {"其他", "z", "z", "否"}};
    const auto added = skip
                           ? unused({{"k3", "p3"}, {"k2", "pX"}, {"z", "z"}})
                           : unused({{"k1", "p1"}, {"k3", "p3"}, {"k3", "p3"}, {"k2", "pX"}, {"k2", "p2"}, {"z", "z"}});
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(stock(), expected);
  }
}

TEST_F(CardKeyImport, NoQuestionWithoutDuplicates) {
  add_key(kItem, "k1", "p1");
  int asked = 0;
  const ImportResult r = import_bytes("k1@p2\r\nk2@p1\r\n", "@", {[&](size_t) { return ++asked, true; }, {}});
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(r.stored, 2u);
}

TEST_F(CardKeyImport, ProgressCountsUpToTheFilesLines) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "k" + std::to_string(i) + "@p\r\n";
  std::vector<std::pair<size_t, size_t>> seen;
  import_bytes(bytes, "@", {{}, [&](size_t done, size_t total) { seen.emplace_back(done, total); }});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(size_t{0}, size_t{1000}));
  EXPECT_EQ(seen.back(), std::make_pair(size_t{1000}, size_t{1000}));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(CardKeyImport, ChecksBeforeStartingInTheirOrder) {
  const std::string file = write_file("keys.txt", "a@b");
  std::filesystem::create_directory(run_dir.file("folder"));
  struct Case {
    std::string path, separator, item, box;
    ImportOutcome outcome;
  };
  const Case cases[] = {
      {file, "@", kItem, file, ImportOutcome::succeeded},
      {"", "@", kItem, file, ImportOutcome::file_missing},
      {run_dir.file("missing.txt"), "", "", "", ImportOutcome::file_missing},
      {run_dir.file("folder"), "@", kItem, file, ImportOutcome::file_missing},
      {file, "", kItem, file, ImportOutcome::field_empty},
      {file, "@", "", file, ImportOutcome::field_empty},
      {file, "@", kItem, "", ImportOutcome::field_empty},
  };
  for (const auto& c : cases)
    EXPECT_EQ(records::check_import_request(request(c.path, c.separator, c.item), c.box), c.outcome) << c.path;
}

TEST_F(CardKeyImport, ASuccessNamesTheSkippedDuplicates) {
  const auto plain = records::import_report({ImportOutcome::succeeded, 5, 0});
  EXPECT_EQ(plain.message, "导入成功!");
  EXPECT_EQ(plain.log_lines, std::vector<std::string>{"导入卡密--成功!"});
  const auto skipped = records::import_report({ImportOutcome::succeeded, 5, 2});
  EXPECT_EQ(skipped.message, "导入成功!\n跳过重复卡密2个");
  EXPECT_EQ(skipped.log_lines, (std::vector<std::string>{"导入卡密--成功!", "导入卡密--跳过重复卡密2个"}));
}

}  // namespace
}  // namespace varnel::testing
