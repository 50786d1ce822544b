// The statements both stores run, written once with "?" for each parameter
// (in order). The PostgreSQL store numbers them ($1, $2, ...).
#pragma once

#include <string>

namespace dl::store_sql {

inline constexpr const char* kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS signatures(key TEXT PRIMARY KEY, type TEXT NOT NULL, error TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS reports(id TEXT PRIMARY KEY, signature TEXT NOT NULL, version TEXT NOT NULL,"
    " day TEXT NOT NULL, received_at BIGINT NOT NULL, address TEXT NOT NULL, bytes BIGINT NOT NULL, body %BLOB% NOT NULL)",
    "CREATE INDEX IF NOT EXISTS reports_by_signature ON reports(signature, received_at)",
    "CREATE INDEX IF NOT EXISTS reports_by_time ON reports(received_at)",
    "CREATE INDEX IF NOT EXISTS reports_by_day ON reports(day)",
};

inline constexpr const char* kInsertSignature =
    "INSERT INTO signatures(key, type, error) VALUES(?, ?, ?) ON CONFLICT DO NOTHING";
inline constexpr const char* kInsertReport =
    "INSERT INTO reports(id, signature, version, day, received_at, address, bytes, body)"
    " VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING";
inline constexpr const char* kDeleteOld = "DELETE FROM reports WHERE received_at < ?";
inline constexpr const char* kDeleteOrphans =
    "DELETE FROM signatures WHERE NOT EXISTS (SELECT 1 FROM reports WHERE reports.signature = signatures.key)";

inline constexpr const char* kTopSignatures =
    "SELECT s.key, s.type, s.error, COUNT(*), MAX(r.received_at) FROM reports r JOIN signatures s ON s.key = r.signature"
    " GROUP BY s.key, s.type, s.error ORDER BY COUNT(*) DESC, MAX(r.received_at) DESC LIMIT ?";
inline constexpr const char* kSignature =
    "SELECT s.key, s.type, s.error, COUNT(r.id), COALESCE(MAX(r.received_at), 0) FROM signatures s"
    " LEFT JOIN reports r ON r.signature = s.key WHERE s.key = ? GROUP BY s.key, s.type, s.error";
inline constexpr const char* kDailyAll =
    "SELECT day, COUNT(*) FROM reports WHERE day >= ? GROUP BY day ORDER BY day";
inline constexpr const char* kDailyOf =
    "SELECT day, COUNT(*) FROM reports WHERE signature = ? AND day >= ? GROUP BY day ORDER BY day";
inline constexpr const char* kVersionsAll =
    "SELECT version, COUNT(*) FROM reports GROUP BY version ORDER BY COUNT(*) DESC, version";
inline constexpr const char* kVersionsOf =
    "SELECT version, COUNT(*) FROM reports WHERE signature = ? GROUP BY version ORDER BY COUNT(*) DESC, version";
inline constexpr const char* kReportsOf =
    "SELECT id, version, address, day, received_at, bytes FROM reports WHERE signature = ?"
    " ORDER BY received_at DESC, id LIMIT ?";
inline constexpr const char* kReport =
    "SELECT r.id, r.version, r.address, r.day, r.received_at, r.bytes, s.key, s.type, s.error, r.body"
    " FROM reports r JOIN signatures s ON s.key = r.signature WHERE r.id = ?";
inline constexpr const char* kCount = "SELECT COUNT(*) FROM reports";

// `sql` with %BLOB% replaced by the database's name for a byte column.
inline std::string WithBlobType(std::string sql, const char* blobType) {
  const size_t at = sql.find("%BLOB%");
  if (at != std::string::npos) sql.replace(at, 6, blobType);
  return sql;
}

}  // namespace dl::store_sql
