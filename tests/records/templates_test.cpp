#include "records/templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "delivery/app_state.h"
#include "run_dir.h"
#include "text/encoding.h"

using namespace varnel;
using namespace varnel::records;

namespace {

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

class TemplatesTest : public ::testing::Test {
 protected:
  std::string wx() const { return template_path(run_dir_.str(), TemplateKind::message); }
  std::string pj() const { return template_path(run_dir_.str(), TemplateKind::rating); }

  varnel::testing::RunDir run_dir_;
  delivery::AppState state_;
  std::vector<std::string> log_;
};

TEST_F(TemplatesTest, FilesAreReadAsGb18030UpToTheFirstZeroByte) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // no file when empty
    std::string text;
    bool decoded;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "", true},
      {"empty", std::string(), "", true},
      {"with line breaks", text::utf8_to_gb("您好\r\n#帐号:123456789#\r\n").value(), "您好\r\n#帐号:123456789#\r\n",
       true},
      {"beyond GBK", text::utf8_to_gb("€ 𠀀").value(), "€ 𠀀", true},
      {"cut at a zero byte", text::utf8_to_gb("卡密").value() + std::string("\0tail", 5), "卡密", true},
      {"a cut character", text::utf8_to_gb("卡密").value().substr(0, 3), "卡\xEF\xBF\xBD", false},
      {"no GB18030", std::string("ok \x81\x20 ok"), "ok \xEF\xBF\xBD  ok", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(wx());
    if (c.bytes) write_bytes(wx(), *c.bytes);
    const TemplateFile file = read_template_file(wx());
    EXPECT_EQ(file.text, c.text);
    EXPECT_EQ(file.decoded, c.decoded);
  }
}

TEST_F(TemplatesTest, LineBreaksBetweenBoxAndFile) {
  struct Case {
    std::string box;
    std::string file;
  };
  const Case cases[] = {
      {"", ""}, {"a", "a"}, {"\n", "\r\n"}, {"第一行\n第二行\n", "第一行\r\n第二行\r\n"}, {"\n\na", "\r\n\r\na"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_text(c.box), c.file);
    EXPECT_EQ(box_text(c.file), c.box);
  }
  EXPECT_EQ(file_text("a\r\nb"), "a\r\nb");
  EXPECT_EQ(box_text("a\rb"), "a\rb");
}

TEST_F(TemplatesTest, ASaveReplacesTheWholeFileAndThenTheText) {
  write_bytes(wx(), std::string(1000, 'x'));
  ASSERT_TRUE(save_template(run_dir_.str(), TemplateKind::message, "您好\n#帐号:123456789#", state_));
  EXPECT_EQ(read_bytes(wx()), text::utf8_to_gb("您好\r\n#帐号:123456789#").value());
  EXPECT_EQ(state_.message_template(), "您好\r\n#帐号:123456789#");
  // Only the two files are left in the folder: the temporary file was renamed over the old one.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(run_dir_.path() / "data"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data.mdb", "wx.dat"}));

  ASSERT_TRUE(save_template(run_dir_.str(), TemplateKind::rating, "", state_));
  EXPECT_TRUE(std::filesystem::exists(pj()));
  EXPECT_EQ(read_bytes(pj()), "");
  EXPECT_EQ(state_.rating_text(), "");
  EXPECT_EQ(state_.message_template(), "您好\r\n#帐号:123456789#");
}

TEST_F(TemplatesTest, AFailedSaveChangesNothing) {
  state_.set_message_template("旧模板");
  state_.set_rating_text("旧评价");
  std::filesystem::remove_all(run_dir_.path() / "data");
  for (TemplateKind kind : {TemplateKind::message, TemplateKind::rating})
    EXPECT_FALSE(save_template(run_dir_.str(), kind, "新", state_));
  EXPECT_EQ(state_.message_template(), "旧模板");
  EXPECT_EQ(state_.rating_text(), "旧评价");
  EXPECT_FALSE(std::filesystem::exists(run_dir_.path() / "data"));

  // A folder in the file's place cannot be replaced either.
  std::filesystem::create_directories(wx());
  EXPECT_FALSE(save_template(run_dir_.str(), TemplateKind::message, "新", state_));
  EXPECT_EQ(state_.message_template(), "旧模板");
}

TEST_F(TemplatesTest, AnUndecodableMessageTemplateIsReportedAtStartUntilSaved) {
  write_bytes(wx(), "\xFF\xFF damaged");
  write_bytes(pj(), "\xFF ok");
  auto log = [this](const std::string& line) { log_.push_back(line); };
  load_templates(run_dir_.str(), state_, log);
  EXPECT_EQ(log_, std::vector<std::string>{"旺旺消息模板无法识别,请在系统管理中重新保存!"});
  EXPECT_FALSE(state_.message_template_readable());
  EXPECT_EQ(state_.message_template(), "");
  EXPECT_EQ(state_.rating_text(), "\xEF\xBF\xBD ok");  // the rating text is only shown again

  ASSERT_TRUE(save_template(run_dir_.str(), TemplateKind::message, "", state_));
  EXPECT_TRUE(state_.message_template_readable());
  log_.clear();
  load_templates(run_dir_.str(), state_, log);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(state_.message_template_readable());  // an empty template is a template
}
