#include "delivery/delivery_settings.h"

#include <optional>
#include <utility>
#include <vector>

#include "text/ini_file.h"

namespace varnel::delivery {
namespace {

constexpr const char* kSection = "delivery";

// The first line whose key or value is wrong; 0 when every one is right.
int apply(const text::IniSection& values, DeliverySettings& settings) {
  int bad_line = 0;
  auto wrong = [&bad_line](int line) {
    if (bad_line == 0 || line < bad_line) bad_line = line;
  };
  for (const auto& [key, value] : values) {
    bool known = false;
    for (const SettingFlag& flag : kSettingFlags) {
      if (key != flag.key) continue;
      known = true;
      const std::optional<int> on = text::ini_number(value.value, 0, 1);
      if (on) settings.*(flag.field) = *on == 1;
      if (!on) wrong(value.line);
    }
    for (const SettingRange& range : kSettingRanges) {
      if (key != range.key) continue;
      known = true;
      const std::optional<int> number = text::ini_number(value.value, range.min, range.max);
      if (number) settings.*(range.field) = *number;
      if (!number) wrong(value.line);
    }
    if (!known) wrong(value.line);
  }
  return bad_line;
}

}  // namespace

std::filesystem::path settings_file(const std::filesystem::path& run_dir) { return run_dir / "data" / "settings.ini"; }

LoadedDeliverySettings load_delivery_settings(const std::filesystem::path& file) {
  text::IniFile ini = text::read_ini_file(file);
  LoadedDeliverySettings loaded;
  if (ini.usable()) {
    const int bad_line = apply(ini.section(kSection), loaded.settings);
    if (bad_line == 0) return loaded;
    ini.read = text::IniFile::Read::bad_line;
    ini.bad_line = bad_line;
  }
  return {{}, "发货设置 data/settings.ini " + ini.fault() + ",请改正后再开始自动发货!"};
}

bool save_delivery_settings(const std::filesystem::path& file, const DeliverySettings& settings) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const SettingRange& range : kSettingRanges)
    values.emplace_back(range.key, std::to_string(settings.*(range.field)));
  for (const SettingFlag& flag : kSettingFlags) values.emplace_back(flag.key, settings.*(flag.field) ? "1" : "0");
  return text::write_ini_section(file, kSection, values);
}

Timing timing_with(Timing timing, const DeliverySettings& settings) {
  timing.detection_period_ms = settings.detection_seconds * 1000;
  timing.delivery_period_ms = settings.delivery_seconds * 1000;
  timing.chat_open_wait_ms = settings.im_wait_ms;
  return timing;
}

std::string settings_text(const DeliverySettings& settings) {
  return "检测间隔" + std::to_string(settings.detection_seconds) + "秒,发货间隔" +
         std::to_string(settings.delivery_seconds) + "秒,旺旺等待" + std::to_string(settings.im_wait_ms) +
         "毫秒,先付款先发货:" + (settings.oldest_first ? "是" : "否") +
         ",核对聊天窗口:" + (settings.confirm_chat ? "是" : "否");
}

}  // namespace varnel::delivery
