#pragma once
// The message template (data/wx.dat) and the rating text (data/pj.dat): GB18030 files with CR LF line
// breaks, loaded into AppState when the main window starts and replaced there only by a successful save.
// The edit boxes hold LF line breaks; the files and AppState hold CR LF.

#include <functional>
#include <string>

namespace varnel::delivery {
class AppState;
}

namespace varnel::records {

enum class TemplateKind { message, rating };

// The file of a template in the run directory.
std::string template_path(const std::string& run_dir, TemplateKind kind);

struct TemplateFile {
  std::string text;     // UTF-8, up to the file's first zero byte; empty for a missing file
  bool decoded = true;  // false: the bytes are no GB18030 text (then `text` holds what could be read)
};
TemplateFile read_template_file(const std::string& path);

// Replaces the file with `text` as GB18030 through a temporary file renamed over it, so a failed write
// leaves the old file whole. False when the folder is missing or the file cannot be written.
[[nodiscard]] bool write_template_file(const std::string& path, const std::string& text);

// Line breaks between an edit box (LF) and a file (CR LF).
std::string box_text(const std::string& file_text);
std::string file_text(const std::string& box_text);

// The start of the main window: both texts into `state`. A message template that does not decode is
// logged, and delivery refuses to start until a template is saved.
void load_templates(const std::string& run_dir, delivery::AppState& state,
                    const std::function<void(const std::string&)>& log);

// Saves an edit box's text; `state` takes it only when the file was written.
[[nodiscard]] bool save_template(const std::string& run_dir, TemplateKind kind, const std::string& box_text,
                                 delivery::AppState& state);

}  // namespace varnel::records
