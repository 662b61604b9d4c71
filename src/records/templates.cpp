#include "records/templates.h"

#include <QSaveFile>
#include <QString>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "delivery/app_state.h"
#include "text/encoding.h"
#include "text/utf8_path.h"

namespace varnel::records {

std::string template_path(const std::string& run_dir, TemplateKind kind) {
  return run_dir + (kind == TemplateKind::message ? "/data/wx.dat" : "/data/pj.dat");
}

TemplateFile read_template_file(const std::string& path) {
  std::ifstream in(text::utf8_path(path), std::ios::binary);
  if (!in) {
    std::error_code ec;
    // A file that is there but cannot be read is no empty template.
    return {{}, !std::filesystem::exists(text::utf8_path(path), ec)};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string all = bytes.str();
  const std::string_view gb = text::until_nul(all);
  if (auto decoded = text::gb_to_utf8_strict(gb)) return {std::move(*decoded), true};
  return {text::gb_to_utf8(gb).value_or(std::string()), false};
}

bool write_template_file(const std::string& path, const std::string& text) {
  const std::optional<std::string> gb = text::utf8_to_gb(text);
  if (!gb) return false;
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(gb->data(), static_cast<qint64>(gb->size())) != static_cast<qint64>(gb->size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::string box_text(const std::string& file_text) {
  std::string out;
  out.reserve(file_text.size());
  for (size_t i = 0; i < file_text.size(); ++i)
    if (!(file_text[i] == '\r' && i + 1 < file_text.size() && file_text[i + 1] == '\n')) out += file_text[i];
  return out;
}

std::string file_text(const std::string& box_text) {
  std::string out;
  out.reserve(box_text.size() + box_text.size() / 16);
  for (size_t i = 0; i < box_text.size(); ++i) {
    if (box_text[i] == '\n' && (i == 0 || box_text[i - 1] != '\r')) out += '\r';
    out += box_text[i];
  }
  return out;
}

void load_templates(const std::string& run_dir, delivery::AppState& state,
                    const std::function<void(const std::string&)>& log) {
  TemplateFile message = read_template_file(template_path(run_dir, TemplateKind::message));
  if (message.decoded) {
    state.set_message_template(std::move(message.text));
  } else {
    state.set_message_template_unreadable();
    log(delivery::kMessageTemplateUnreadable);
  }
  // The rating text is only shown again; what could be read of it is kept.
  state.set_rating_text(read_template_file(template_path(run_dir, TemplateKind::rating)).text);
}

bool save_template(const std::string& run_dir, TemplateKind kind, const std::string& box_text,
                   delivery::AppState& state) {
  std::string text = file_text(box_text);
  if (!write_template_file(template_path(run_dir, kind), text)) return false;
  if (kind == TemplateKind::message)
    state.set_message_template(std::move(text));
  else
    state.set_rating_text(std::move(text));
  return true;
}

}  // namespace varnel::records
