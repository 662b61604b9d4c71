#include "ui/dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include <cstdio>

namespace varnel::ui {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// A box as narrow as "保存成功!" leaves the window manager no room for its title ("信…"): every box is at
// least this wide.
void widen(QMessageBox& box) {
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(kBoxMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

int show_box(QWidget* parent, const std::string& text, const std::string& caption, QMessageBox::StandardButtons buttons,
             QMessageBox::Icon icon) {
  QMessageBox box(icon, q(caption), q(text), buttons, parent);
  widen(box);
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  return box.exec();
}

// "文本文件(*.txt)|*.txt" -> "文本文件(*.txt)": Qt reads the patterns from the description itself.
QString qt_filter(const std::string& filter) {
  QStringList parts = q(filter).split('|');
  QStringList filters;
  for (int i = 0; i < parts.size(); i += 2) filters << parts[i];
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

void OperatorDialogs::report(QWidget* parent, const std::string& text, const std::string& caption, BoxIcon icon) {
  show_box(parent, text, caption, QMessageBox::Ok,
           icon == BoxIcon::information ? QMessageBox::Information : QMessageBox::NoIcon);
}

bool OperatorDialogs::ask(QWidget* parent, const std::string& text, const std::string& caption) {
  return show_box(parent, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::Yes;
}

bool OperatorDialogs::ask_with_picture(QWidget* parent, const std::string& text, const QImage& picture,
                                       const std::string& caption) {
  // Enlarged without smoothing, so that every pixel the search will compare can be seen.
  constexpr int kEnlargement = 4;
  QMessageBox box(QMessageBox::Question, q(caption), q(text), QMessageBox::Yes | QMessageBox::No, parent);
  box.setIconPixmap(
      QPixmap::fromImage(picture.scaled(picture.size() * kEnlargement, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  widen(box);
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> OperatorDialogs::open_file(QWidget* parent, const std::string& title,
                                                      const std::string& filter) {
  QString path = QFileDialog::getOpenFileName(parent, q(title), QString(), qt_filter(filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> OperatorDialogs::save_file(QWidget* parent, const std::string& title,
                                                      const std::string& filter) {
  QString path = QFileDialog::getSaveFileName(parent, q(title), QString(), qt_filter(filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> OperatorDialogs::choose_folder(QWidget* parent, const std::string& title) {
  QString path = QFileDialog::getExistingDirectory(parent, q(title));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

UnattendedDialogs::UnattendedDialogs(std::function<void(const std::string&)> on_report)
    : on_report_(std::move(on_report)) {}

void UnattendedDialogs::report(QWidget*, const std::string& text, const std::string& caption, BoxIcon) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  if (on_report_) on_report_(text);
}

bool UnattendedDialogs::ask(QWidget* parent, const std::string& text, const std::string& caption) {
  report(parent, text, caption);
  return false;
}

std::optional<std::string> UnattendedDialogs::open_file(QWidget*, const std::string&, const std::string&) {
  return std::nullopt;
}

std::optional<std::string> UnattendedDialogs::save_file(QWidget*, const std::string&, const std::string&) {
  return std::nullopt;
}

std::optional<std::string> UnattendedDialogs::choose_folder(QWidget*, const std::string&) { return std::nullopt; }

}  // namespace varnel::ui
