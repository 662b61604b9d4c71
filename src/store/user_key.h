#pragma once
// The key that seals the shop's secrets in the settings table, kept by the operating system for this computer's
// user: on Windows wrapped with DPAPI (only this user on this computer can unwrap it), elsewhere a file that only
// the user may read. A database carried to another computer or user keeps everything but those secrets.
//
// The key lives in user.key in the folder VARNEL_KEY_DIR names (tests), else %APPDATA%\Varnel on Windows and
// $XDG_CONFIG_HOME/varnel (or ~/.config/varnel) elsewhere. It is made on first use.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnel::store {

using UserKey = std::array<unsigned char, 32>;

// Where the key is kept; empty when no folder for it is known (no home folder).
std::filesystem::path user_key_file();

// The key, made and stored when there is none yet; nothing when it can be neither read nor made.
std::optional<UserKey> user_key();

namespace detail {
// The key's bytes as the file keeps them, and back: DPAPI on Windows, as they are elsewhere (the file's
// permissions guard them). Nothing when the system refuses.
std::optional<std::string> wrap_for_user(std::string_view key);
std::optional<std::string> unwrap_for_user(std::string_view stored);
}  // namespace detail

}  // namespace varnel::store
