#pragma once
// Operator accounts: the operator's own password change, new accounts, and the deletion of other accounts.
// Passwords are kept as hashes; every check compares the typed text exactly (case and spaces count).

#include <string>
#include <vector>

namespace varnel::store {
class DbConnection;
class DbRecordset;
}  // namespace varnel::store

namespace varnel::records {

enum class PasswordChange { old_empty, new_empty, again_empty, differ, wrong, changed, failed };
// The checks in the order the operator meets them; the first that fails ends the change.
PasswordChange change_password(store::DbConnection& db, store::DbRecordset& rs, const std::string& account,
                               const std::string& old_password, const std::string& new_password,
                               const std::string& again);

enum class AccountCreation { name_empty, password_empty, exists, created, failed };
AccountCreation create_account(store::DbConnection& db, store::DbRecordset& rs, const std::string& name,
                               const std::string& password);

// Every account but the operator's, in the order the database keeps them. Names match as the account
// column does, without regard to ASCII case.
std::vector<std::string> other_accounts(store::DbRecordset& rs, const std::string& operator_account);

enum class AccountDeletion { name_empty, password_empty, wrong, deleted, failed };
// Deletes `name` once the operator's own password checks out.
AccountDeletion delete_account(store::DbConnection& db, store::DbRecordset& rs, const std::string& operator_account,
                               const std::string& name, const std::string& own_password);

}  // namespace varnel::records
