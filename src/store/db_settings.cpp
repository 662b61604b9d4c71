#include "store/db_settings.h"

#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/user_key.h"

#include <sodium.h>

#include <optional>
#include <utility>
#include <vector>

namespace varnel::store {
namespace {

// A sealed value is this prefix and the base64 of nonce and box; a value without it was stored plain.
constexpr std::string_view kSealedPrefix = "sealed1:";

std::optional<std::string> seal(const UserKey& key, const std::string& value) {
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + value.size(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
  if (crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(value.data()),
                            value.size(), bytes, key.data()) != 0)
    return std::nullopt;
  std::string text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, box.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return std::string(kSealedPrefix) + text;
}

// The value, or nothing when the box was not sealed under `key` (or is damaged).
std::optional<std::string> open_sealed(const UserKey& key, std::string_view sealed) {
  const std::string_view text = sealed.substr(kSealedPrefix.size());
  std::string box(text.size(), '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(box.data());
  std::string value(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(value.data()), bytes + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, bytes, key.data()) != 0)
    return std::nullopt;
  return value;
}

bool store_value(DbConnection& db, const std::string& name, const std::string& value) {
  return db.execute("INSERT OR REPLACE INTO 设置表 (名称, 值) VALUES (?, ?)", {db_text(name), db_text(value)});
}

}  // namespace

StoredSecret read_secret(DbConnection& db, const std::string& name) {
  DbRecordset rs;
  rs.attach(db);
  std::string value;
  if (!rs.open("SELECT 值 FROM 设置表 WHERE 名称 = ?", {db_text(name)})) return {StoredSecret::State::unreadable, {}};
  if (rs.at_end()) return {};
  if (!rs.read_text("值", value)) return {StoredSecret::State::unreadable, {}};
  if (value.empty()) return {};
  // A plain value of an earlier version, not yet sealed (a database that could not be written to).
  if (!value.starts_with(kSealedPrefix)) return {StoredSecret::State::readable, std::move(value)};
  const std::optional<UserKey> key = user_key();
  if (!key) return {StoredSecret::State::unreadable, {}};
  std::optional<std::string> opened = open_sealed(*key, value);
  if (!opened) return {StoredSecret::State::foreign, {}};
  return {StoredSecret::State::readable, std::move(*opened)};
}

bool write_secret(DbConnection& db, const std::string& name, const std::string& value) {
  const std::optional<UserKey> key = user_key();
  if (!key) return false;
  const std::optional<std::string> sealed = seal(*key, value);
  return sealed && store_value(db, name, *sealed);
}

bool seal_plain_secrets(DbConnection& db) {
  std::vector<std::pair<std::string, std::string>> plain;
  {
    DbRecordset rs;
    rs.attach(db);
    if (!rs.open("SELECT 名称, 值 FROM 设置表 WHERE 值 <> '' AND substr(值, 1, ?) <> ?",
                 {db_int(static_cast<long long>(kSealedPrefix.size())), db_text(std::string(kSealedPrefix))}))
      return false;
    for (; !rs.at_end(); rs.move_next()) {
      std::string name, value;
      if (!rs.read_text("名称", name) || !rs.read_text("值", value)) return false;
      plain.emplace_back(std::move(name), std::move(value));
    }
  }
  if (plain.empty()) return true;
  const std::optional<UserKey> key = user_key();
  if (!key || !db.begin_transaction()) return false;
  for (const auto& [name, value] : plain) {
    const std::optional<std::string> sealed = seal(*key, value);
    if (!sealed || !store_value(db, name, *sealed)) {
      db.rollback_transaction();
      return false;
    }
  }
  return db.commit_transaction();
}

}  // namespace varnel::store
