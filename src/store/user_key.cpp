#include "store/user_key.h"

#include "text/utf8_path.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace varnel::store {
namespace {

std::filesystem::path key_folder() {
  if (const char* chosen = std::getenv("VARNEL_KEY_DIR"); chosen && *chosen) return text::utf8_path(chosen);
#ifdef _WIN32
  if (const char* app_data = std::getenv("APPDATA"); app_data && *app_data)
    return std::filesystem::path(app_data) / "Varnel";
#else
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::filesystem::path(config) / "varnel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config" / "varnel";
#endif
  return {};
}

std::optional<UserKey> read_key(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<std::string> bytes = detail::unwrap_for_user(stored);
  UserKey key;
  if (!bytes || bytes->size() != key.size()) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

// Writes the file whole beside its place and links it there, so a second program that makes a key at the same
// moment finds this one (or this program finds the other's) and both use the same key.
bool publish_key(const std::filesystem::path& file, const std::string& stored) {
  const std::filesystem::path temporary = file.string() + ".new" + std::to_string(randombytes_random());
#ifdef _WIN32
  {
    std::ofstream out(temporary, std::ios::binary);
    if (!out.write(stored.data(), static_cast<std::streamsize>(stored.size())) || !out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::create_hard_link(temporary, file, ec);
  std::filesystem::remove(temporary);
  return !ec;
#else
  // Only the user may read it, from its first byte on.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  const bool written =
      ::write(fd, stored.data(), stored.size()) == static_cast<ssize_t>(stored.size()) && ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = written && ::link(temporary.c_str(), file.c_str()) == 0;
  ::unlink(temporary.c_str());
  return linked;
#endif
}

}  // namespace

#ifndef _WIN32
namespace detail {
std::optional<std::string> wrap_for_user(std::string_view key) { return std::string(key); }
std::optional<std::string> unwrap_for_user(std::string_view stored) { return std::string(stored); }
}  // namespace detail
#endif

std::filesystem::path user_key_file() {
  const std::filesystem::path folder = key_folder();
  return folder.empty() ? folder : folder / "user.key";
}

std::optional<UserKey> user_key() {
  if (sodium_init() < 0) return std::nullopt;
  const std::filesystem::path file = user_key_file();
  if (file.empty()) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return read_key(file);
  std::filesystem::create_directories(file.parent_path(), ec);
#ifndef _WIN32
  ::chmod(file.parent_path().c_str(), 0700);
#endif
  UserKey key;
  crypto_secretbox_keygen(key.data());
  const std::optional<std::string> stored =
      detail::wrap_for_user(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
  sodium_memzero(key.data(), key.size());
  if (!stored || (!publish_key(file, *stored) && !std::filesystem::exists(file, ec))) return std::nullopt;
  return read_key(file);
}

}  // namespace varnel::store
