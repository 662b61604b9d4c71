#pragma once
// The operator's delivery cadence, section [delivery] of data/settings.ini in the run directory:
//
//   [delivery]
//   detection_seconds = 60  (10 to 3600) between detection passes
//   delivery_seconds = 5    (0 to 60) between delivery passes; 0: back to back while the queue has orders
//   im_wait_ms = 1000       (100 to 5000) after clicking the IM toolbar and after entering a nick
//   oldest_first = 0        (0 or 1) queue a detection's paid orders in the order they were paid
//   confirm_chat = 1        (0 or 1) type a key only into a chat window whose caption names the buyer; 0 for
//                           a client whose caption does not carry the nick
//
// A missing file or key means the default, and the defaults are the safe ones for a slow IM client. A file
// that is there but cannot be read whole, or holds a value out of its range, keeps delivery from starting.

#include <filesystem>
#include <string>

#include "base/timing.h"

namespace varnel::delivery {

struct DeliverySettings {
  int detection_seconds = 60;
  int delivery_seconds = 5;
  int im_wait_ms = 1000;
  bool oldest_first = false;
  bool confirm_chat = true;
  friend bool operator==(const DeliverySettings&, const DeliverySettings&) = default;
};

struct SettingRange {
  int DeliverySettings::*field;
  const char* key;
  int min;
  int max;
};
inline constexpr SettingRange kSettingRanges[] = {
    {&DeliverySettings::detection_seconds, "detection_seconds", 10, 3600},
    {&DeliverySettings::delivery_seconds, "delivery_seconds", 0, 60},
    {&DeliverySettings::im_wait_ms, "im_wait_ms", 100, 5000},
};

struct SettingFlag {
  bool DeliverySettings::*field;
  const char* key;
};
inline constexpr SettingFlag kSettingFlags[] = {
    {&DeliverySettings::oldest_first, "oldest_first"},
    {&DeliverySettings::confirm_chat, "confirm_chat"},
};

// Back to back: detection never comes forward more often than this, and a pass that found nothing to work
// is followed after this pause.
inline constexpr long long kBackToBackDetectionMs = 10000;
inline constexpr int kBackToBackIdleMs = 1000;

std::filesystem::path settings_file(const std::filesystem::path& run_dir);

struct LoadedDeliverySettings {
  DeliverySettings settings;  // the defaults when the file cannot be used
  std::string error;          // empty, or what is wrong with the file (its line named)
};
LoadedDeliverySettings load_delivery_settings(const std::filesystem::path& file);

// Writes the [delivery] section, every other line of the file kept; the file is replaced whole. False, with
// the file as it was, when it could not be written.
[[nodiscard]] bool save_delivery_settings(const std::filesystem::path& file, const DeliverySettings& settings);

// The waits and periods that the settings give; the rest of `timing` as it is.
Timing timing_with(Timing timing, const DeliverySettings& settings);

// "检测间隔60秒,发货间隔5秒,旺旺等待1000毫秒,先付款先发货:否,核对聊天窗口:是", for the log.
std::string settings_text(const DeliverySettings& settings);

}  // namespace varnel::delivery
