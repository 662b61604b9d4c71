#include "store/db_settings.h"

#include "store/db_connection.h"
#include "store/db_recordset.h"

namespace varnel::store {

std::optional<std::string> read_setting(DbConnection& db, const std::string& name) {
  DbRecordset rs;
  rs.attach(db);
  std::string value;
  if (!rs.open("SELECT 值 FROM 设置表 WHERE 名称 = ?", {db_text(name)}) || rs.at_end() || !rs.read_text("值", value))
    return std::nullopt;
  return value;
}

bool write_setting(DbConnection& db, const std::string& name, const std::string& value) {
  return db.execute("INSERT OR REPLACE INTO 设置表 (名称, 值) VALUES (?, ?)", {db_text(name), db_text(value)});
}

}  // namespace varnel::store
