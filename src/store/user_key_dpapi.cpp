// The key file's protection on Windows: DPAPI in the user's scope, so only this user on this computer unwraps it.
#ifdef _WIN32

#include "store/user_key.h"

#include <windows.h>
// after windows.h, which it needs
#include <wincrypt.h>

namespace varnel::store::detail {
namespace {

std::optional<std::string> through_dpapi(std::string_view bytes, bool protect) {
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
  DATA_BLOB out{};
  const BOOL done = protect
                        ? CryptProtectData(&in, L"Varnel", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                        : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  if (!done) return std::nullopt;
  std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return result;
}

}  // namespace

std::optional<std::string> wrap_for_user(std::string_view key) { return through_dpapi(key, true); }
std::optional<std::string> unwrap_for_user(std::string_view stored) { return through_dpapi(stored, false); }

}  // namespace varnel::store::detail

#endif
