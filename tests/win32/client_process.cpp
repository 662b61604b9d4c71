#include "client_process.h"

#include <filesystem>
#include <fstream>

namespace varnel::testing {

std::wstring program_folder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

ClientProcess::ClientProcess(int x, int y, const std::wstring& options) {
  static int started_here = 0;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  transcript_ = std::wstring(temp) + L"varnel-im-transcript-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++started_here) + L".txt";
  DeleteFileW(transcript_.c_str());
  const std::wstring folder = program_folder();
  std::wstring command = L"\"" + folder + L"test_im_client.exe\" \"" + transcript_ + L"\" \"" + folder +
                         L"send_to_user_pattern.bmp\" " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" " +
                         options;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
    process_ = {};
    return;
  }
  WaitForInputIdle(process_.hProcess, 15000);
}

ClientProcess::~ClientProcess() {
  if (started()) {
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 15000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  DeleteFileW(transcript_.c_str());
}

std::vector<std::string> ClientProcess::transcript() const {
  std::ifstream file(std::filesystem::path(transcript_), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace varnel::testing
