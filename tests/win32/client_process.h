#pragma once
// The test IM client as a process of its own, started with a transcript file in the temporary folder and
// ended when the object goes.

#include <windows.h>

#include <string>
#include <vector>

namespace varnel::testing {

class ClientProcess {
 public:
  // Starts test_im_client (beside this program) with the button picture painted at (x, y) and `options`.
  ClientProcess(int x, int y, const std::wstring& options = L"");
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  // The transcript's lines so far, as written (UTF-8).
  std::vector<std::string> transcript() const;

 private:
  PROCESS_INFORMATION process_{};
  std::wstring transcript_;
};

// The folder of this program, with a backslash at its end.
std::wstring program_folder();

// Asks `holds` again every 50 ms until it is true or 15 seconds have passed; its last answer.
template <class Condition>
bool eventually(Condition holds) {
  for (int i = 0; i < 300; ++i) {
    if (holds()) return true;
    Sleep(50);
  }
  return holds();
}

}  // namespace varnel::testing
