#include <gtest/gtest.h>

#include "app/command_line.h"

using namespace varnel::app;

TEST(CommandLine, ParsesTheOptions) {
  std::string error;
  auto cl = parse_command_line(
      {"--sandbox", "--run-dir", "/tmp/x", "--autopilot", "3", "--operator", "clerk:a:b", "--autopilot-timeout", "90"},
      error);
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->sandbox);
  EXPECT_EQ(cl->run_dir, "/tmp/x");
  EXPECT_EQ(cl->autopilot_orders, 3);
  EXPECT_EQ(cl->operator_login.name, "clerk");
  EXPECT_EQ(cl->operator_login.password, "a:b");
  EXPECT_EQ(cl->autopilot_timeout_s, 90);
  EXPECT_FALSE(cl->market_login);
  EXPECT_FALSE(cl->sandbox_own_button);
  cl = parse_command_line({"--sandbox-im", "--sandbox-own-button"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->sandbox_own_button);
  EXPECT_FALSE(cl->sandbox_im_faults);
  for (const char* mode : {"--sandbox", "--sandbox-im", "--sandbox-api"}) {
    cl = parse_command_line({mode, "--sandbox-im-faults", "misclick=0.2,no_dialog=0.2,wrong_chat=0.2,switch=1,seed=7"},
                            error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->sandbox_im_faults, (varnel::sandbox::ImFaults{0.2, 0.2, 0.2, 1, 7}));
  }
  cl = parse_command_line({"--sandbox-api", "--autopilot", "2", "--sandbox-api-fault", "endless-listing"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->traffic.api_fault, "endless-listing");
  cl = parse_command_line({"--sandbox", "--sandbox-session-ends", "30"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->traffic.session_ends_s, 30);
  cl = parse_command_line({"--sandbox-market", "--autopilot", "3", "--sandbox-every", "5"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->sandbox_market);
  EXPECT_FALSE(cl->sandbox || cl->sandbox_im);
  EXPECT_EQ(cl->traffic.every_s, 5);
  EXPECT_FALSE(parse_command_line({"--sandbox-session-ends", "30"}, error));
  EXPECT_NE(error.find("go with --sandbox"), std::string::npos);

  cl = parse_command_line({}, error);
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->operator_login.name, "admin");
  EXPECT_EQ(cl->operator_login.password, "888");
  EXPECT_EQ(cl->autopilot_timeout_s, 600);
  EXPECT_FALSE(cl->export_sales);

  cl = parse_command_line({"--export-sales", "s.csv", "--from", "2026-12-01", "--to", "2026-12-31", "--buyer", "甲"},
                          error);
  ASSERT_TRUE(cl) << error;
  ASSERT_TRUE(cl->export_sales);
  EXPECT_EQ(cl->export_sales->file, "s.csv");
  EXPECT_EQ(cl->export_sales->from, "2026-12-01");
  EXPECT_EQ(cl->export_sales->to, "2026-12-31");
  EXPECT_EQ(cl->export_sales->buyer, "甲");
  EXPECT_FALSE(cl->export_sales->order);
  EXPECT_FALSE(cl->backup_folder);

  cl = parse_command_line({"--run-dir", "/srv/shop", "--backup", "/mnt/备份"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->backup_folder, "/mnt/备份");
}

TEST(CommandLine, RefusesBadArguments) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--run-dir"},
      {"--autopilot", "zero"},
      {"--autopilot", "0", "--sandbox"},
      {"--sandbox", "--autopilot", "2", "--operator", "nocolon"},
      {"--sandbox", "--sandbox-im"},
      {"--sandbox", "--sandbox-market"},
      {"--sandbox-im", "--sandbox-market"},
      {"--sandbox-market", "--sandbox-own-button"},  // no simulated IM client to draw it
      {"--sandbox-market", "--export-sales", "f.csv"},
      {"--sandbox-own-button"},  // only for the simulated IM client
      {"--sandbox-im-faults", "misclick=0.2"},
      {"--sandbox-market", "--sandbox-im-faults", "misclick=0.2"},
      {"--sandbox", "--sandbox-im-faults", "misclick=2"},
      {"--sandbox", "--sandbox-im-faults", "click=0.2"},
      {"--sandbox", "--sandbox-im-faults"},
      {"--sandbox-api", "--sandbox-api-fault", "slow"},
      {"--sandbox", "--sandbox-api-fault", "silent-shipping"},  // a fault of the open platform only
      {"--sandbox", "--autopilot-timeout", "-5"},
      {"--buyer", "x"},  // export options only with --export-sales
      {"--export-sales", "f.csv", "--from", "2026-12-01"},
      {"--export-sales", "f.csv", "--from", "2026-13-01", "--to", "2026-12-02"},
      {"--export-sales", "f.csv", "--buyer", "x", "--order", "1"},
      {"--export-sales", "f.csv", "--sandbox"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(parse_command_line(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLine, ParsesTheHeadlessImport) {
  std::string error;
  auto cl = parse_command_line({"--run-dir", "/tmp/x", "--import", "keys.txt", "--item", "月卡"}, error);
  ASSERT_TRUE(cl && cl->import) << error;
  EXPECT_EQ(cl->import->file, "keys.txt");
  EXPECT_EQ(cl->import->item, "月卡");
  EXPECT_EQ(cl->import->separator, "@");
  EXPECT_TRUE(cl->import->skip_duplicates);

  cl = parse_command_line({"--keep-duplicates", "--separator", "----", "--item", "", "--import", "k.txt"}, error);
  ASSERT_TRUE(cl && cl->import) << error;
  EXPECT_EQ(cl->import->separator, "----");
  EXPECT_EQ(cl->import->item, "");
  EXPECT_FALSE(cl->import->skip_duplicates);

  EXPECT_FALSE(parse_command_line({}, error)->import);
}

TEST(CommandLine, RefusesImportOptionsThatDoNotFit) {
  const std::vector<std::vector<std::string>> bad = {
      {"--import", "k.txt"},
      {"--item", "月卡"},
      {"--skip-duplicates"},
      {"--import", "k.txt", "--item", "月卡", "--separator"},
      {"--import", "k.txt", "--item", "月卡", "--sandbox"},
      {"--import", "k.txt", "--item", "月卡", "--sandbox-im", "--autopilot", "1"},
      {"--import", "k.txt", "--item", "月卡", "--export-sales", "out.csv"},
      {"--backup"},
      {"--backup", ""},
      {"--sandbox", "--backup", "/mnt"},  // a backup runs alone
      {"--set-open-api", "23000001", "secret"},
      {"--set-open-api", "23000001", "secret", "session", "--backup", "/mnt"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(parse_command_line(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

// Secrets come on standard input; the argument forms of old still work, with a warning each.
TEST(CommandLine, SecretsInTheArgumentsAreTheOldFormAndWarned) {
  struct Case {
    std::vector<std::string> args;
    bool secrets_in_args;
  };
  const Case cases[] = {
      {{"--set-open-api", "23000001"}, false},
      {{"--set-open-api", "23000001", "--run-dir", "/tmp/x"}, false},
      {{"--set-open-api", "23000001", "secret", "session"}, true},
      {{"--sandbox-im", "--autopilot", "1", "--market-login", "seller"}, false},
      {{"--sandbox-im", "--autopilot", "1", "--market-login", "seller:p:w"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::string error;
    const auto cl = parse_command_line(c.args, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->warnings.size(), c.secrets_in_args ? 1u : 0u);
    if (cl->set_open_api) {
      EXPECT_EQ(cl->set_open_api->app_key, "23000001");
      EXPECT_EQ(cl->set_open_api->secrets_given, c.secrets_in_args);
      EXPECT_EQ(cl->set_open_api->session, c.secrets_in_args ? "session" : "");
    } else {
      ASSERT_TRUE(cl->market_login);
      EXPECT_EQ(cl->market_login->name, "seller");
      EXPECT_EQ(cl->market_password_given, c.secrets_in_args);
      EXPECT_EQ(cl->market_login->password, c.secrets_in_args ? "p:w" : "");
    }
  }
}
