#include "app/headless/headless_export.h"

#include <fstream>

#include "records/sales.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/schema.h"
#include "text/utf8_path.h"

namespace varnel::app {

int run_sales_export(const std::string& run_dir, const SalesExportRequest& request, std::ostream& out,
                     std::ostream& err) {
  store::DbConnection db;
  const std::string database = run_dir + "/data/data.mdb";
  if (!db.open(database, store::kDatabasePassword)) {
    err << "varnel: cannot open the database " << database << "\n";
    return 1;
  }
  store::DbRecordset rs;
  rs.attach(db);
  records::SalesSearch search;
  search.column = request.order ? records::kSearchByOrder : records::kSearchByBuyer;
  search.text = request.order ? *request.order : request.buyer.value_or("");
  search.from = request.from;
  search.to = request.to;
  std::ofstream file(text::utf8_path(request.file), std::ios::binary | std::ios::trunc);
  if (!file) {
    err << "varnel: cannot write " << request.file << "\n";
    return 1;
  }
  std::optional<long long> written = records::export_sales(rs, search, file);
  if (written && !file.flush()) written.reset();
  if (!written) {
    err << "varnel: 导出出售记录--失败!\n";
    return 1;
  }
  out << "导出出售记录--成功!" << *written << "条\n";
  return 0;
}

}  // namespace varnel::app
