#include "app/headless/headless_open_api.h"

#include "app/secret_input.h"
#include "records/open_api_setup.h"
#include "store/db_connection.h"
#include "store/schema.h"
#include "text/utf8_path.h"

namespace varnel::app {

int run_set_open_api(const std::string& run_dir, OpenApiCommand command, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  if (!command.secrets_given) {
    const std::optional<std::string> secret = read_secret_line(in, "App Secret: ");
    const std::optional<std::string> session = secret ? read_secret_line(in, "授权码(session): ") : std::nullopt;
    if (!session) {
      err << "请在标准输入中给出App Secret和授权码,每行一个!\n";
      return 1;
    }
    command.app_secret = *secret;
    command.session = *session;
  }
  store::DbConnection db;
  if (!db.open(run_dir + store::kDatabasePath, store::kDatabasePassword)) {
    err << "无法打开数据库: " << run_dir + store::kDatabasePath << "\n";
    return 1;
  }
  const std::string error = records::save_open_api_setup(text::utf8_path(run_dir), db,
                                                         {command.app_key, command.app_secret, command.session});
  if (!error.empty()) {
    err << error << "\n";
    return 1;
  }
  out << records::kOpenApiSaved << "(App Key " << command.app_key << ")\n";
  return 0;
}

}  // namespace varnel::app
