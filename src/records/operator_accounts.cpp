#include "records/operator_accounts.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/password_hash.h"

namespace varnel::records {
namespace {

// The operator's password hash, from the first row of the account as the login reads it.
std::optional<std::string> stored_hash(store::DbRecordset& rs, const std::string& account) {
  if (!rs.open("select 密码 from 用户表 where 用户名=? order by ID", {store::db_text(account)})) return std::nullopt;
  std::optional<std::string> hash;
  if (!rs.at_end()) {
    std::string text;
    if (rs.read_text("密码", text)) hash = std::move(text);
  }
  rs.close();
  return hash;
}

bool password_checks_out(store::DbRecordset& rs, const std::string& account, const std::string& typed) {
  const std::optional<std::string> hash = stored_hash(rs, account);
  return hash && store::password_matches(*hash, typed);
}

bool same_account(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

PasswordChange change_password(store::DbConnection& db, store::DbRecordset& rs, const std::string& account,
                               const std::string& old_password, const std::string& new_password,
                               const std::string& again) {
  if (old_password.empty()) return PasswordChange::old_empty;
  if (new_password.empty()) return PasswordChange::new_empty;
  if (again.empty()) return PasswordChange::again_empty;
  if (new_password != again) return PasswordChange::differ;
  if (!password_checks_out(rs, account, old_password)) return PasswordChange::wrong;
  const std::optional<std::string> hash = store::hash_password(new_password);
  int changed = 0;
  if (!hash ||
      !db.execute("UPDATE 用户表 SET 密码 = ? WHERE 用户名=?", {store::db_text(*hash), store::db_text(account)},
                  &changed) ||
      changed < 1)
    return PasswordChange::failed;
  return PasswordChange::changed;
}

AccountCreation create_account(store::DbConnection& db, store::DbRecordset& rs, const std::string& name,
                               const std::string& password) {
  if (name.empty()) return AccountCreation::name_empty;
  if (password.empty()) return AccountCreation::password_empty;
  if (!rs.open("select 用户名 from 用户表 where 用户名=?", {store::db_text(name)})) return AccountCreation::failed;
  const bool exists = !rs.at_end();
  rs.close();
  if (exists) return AccountCreation::exists;
  const std::optional<std::string> hash = store::hash_password(password);
  if (!hash ||
      !db.execute("INSERT INTO 用户表 (用户名,密码) VALUES (?,?)", {store::db_text(name), store::db_text(*hash)}))
    return AccountCreation::failed;
  return AccountCreation::created;
}

std::vector<std::string> other_accounts(store::DbRecordset& rs, const std::string& operator_account) {
  std::vector<std::string> names;
  if (!rs.open("select 用户名 from 用户表")) return names;
  for (; !rs.at_end(); rs.move_next()) {
    std::string name;
    rs.read_text("用户名", name);
    if (!same_account(name, operator_account)) names.push_back(std::move(name));
  }
  rs.close();
  return names;
}

AccountDeletion delete_account(store::DbConnection& db, store::DbRecordset& rs, const std::string& operator_account,
                               const std::string& name, const std::string& own_password) {
  if (name.empty()) return AccountDeletion::name_empty;
  if (own_password.empty()) return AccountDeletion::password_empty;
  if (!password_checks_out(rs, operator_account, own_password)) return AccountDeletion::wrong;
  // The operator's own account is never deleted here, however its name is written.
  if (same_account(name, operator_account)) return AccountDeletion::failed;
  int deleted = 0;
  if (!db.execute("DELETE FROM 用户表 WHERE 用户名 = ?", {store::db_text(name)}, &deleted) || deleted < 1)
    return AccountDeletion::failed;
  return AccountDeletion::deleted;
}

}  // namespace varnel::records
