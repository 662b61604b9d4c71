#include "app/headless/headless_open_api.h"

#include "records/open_api_setup.h"
#include "store/db_connection.h"
#include "store/schema.h"
#include "text/utf8_path.h"

namespace varnel::app {

int run_set_open_api(const std::string& run_dir, const OpenApiCommand& command, std::ostream& out, std::ostream& err) {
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
