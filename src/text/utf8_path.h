#pragma once
// File names are UTF-8 throughout the program. The C++ library reads a narrow name in the ANSI code page on
// Windows, which cannot hold every Chinese folder name, so names cross into and out of std::filesystem and the
// C library here.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace varnel::text {

std::filesystem::path utf8_path(std::string_view name);
std::string path_utf8(const std::filesystem::path& path);
// std::fopen of a UTF-8 name.
std::FILE* open_file(const std::string& name, const char* mode);

}  // namespace varnel::text
