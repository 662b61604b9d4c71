#pragma once
// UTF-8, the texts of the program, to and from UTF-16, the texts of the Windows W-functions.

#include <string>
#include <string_view>

namespace varnel::im::win32 {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace varnel::im::win32
