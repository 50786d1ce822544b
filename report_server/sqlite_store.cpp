#include "report_server/sqlite_store.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <mutex>

#include "base/files.h"
#include "base/unicode.h"
#include "report_server/store_sql.h"

namespace dl {
namespace {

// One prepared statement; finalised with the object.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }

  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  void Bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void BindBlob(int index, const std::string& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  }
  void Bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  std::string Text(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int length = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)) : std::string();
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteStore : public ReportStore {
 public:
  SqliteStore(sqlite3* writer, sqlite3* reader)
      : writer_(writer), reader_(reader),
        insertSignature_(std::make_unique<Statement>(writer, store_sql::kInsertSignature)),
        insertReport_(std::make_unique<Statement>(writer, store_sql::kInsertReport)) {}
  ~SqliteStore() override {
    // Statements go before the connection they belong to.
    insertSignature_.reset();
    insertReport_.reset();
    sqlite3_close(writer_);
    sqlite3_close(reader_);
  }

  bool prepared() const { return insertSignature_->ok() && insertReport_->ok(); }

  bool PutBatch(const std::vector<IncomingReport>& reports, std::vector<PutOutcome>& outcomes) override {
    outcomes.clear();
    Statement& insertSignature = *insertSignature_;
    Statement& insertReport = *insertReport_;
    if (!Exec(writer_, "BEGIN IMMEDIATE")) return false;
    for (const IncomingReport& report : reports) {
      insertSignature.Reset();
      insertSignature.Bind(1, report.signature.key);
      insertSignature.Bind(2, report.signature.type);
      insertSignature.Bind(3, report.signature.error);
      if (sqlite3_step(insertSignature.get()) != SQLITE_DONE) return Rollback();
      insertReport.Reset();
      insertReport.Bind(1, report.id);
      insertReport.Bind(2, report.signature.key);
      insertReport.Bind(3, report.signature.version);
      insertReport.Bind(4, report.day);
      insertReport.Bind(5, report.receivedAt);
      insertReport.Bind(6, report.address);
      insertReport.Bind(7, static_cast<int64_t>(report.body.size()));
      insertReport.BindBlob(8, report.body);
      if (sqlite3_step(insertReport.get()) != SQLITE_DONE) return Rollback();
      outcomes.push_back(sqlite3_changes(writer_) == 1 ? PutOutcome::Stored : PutOutcome::AlreadyStored);
    }
    insertSignature.Reset();
    insertReport.Reset();
    if (!Exec(writer_, "COMMIT")) return Rollback();
    return true;
  }

  bool DeleteReceivedBefore(int64_t unixSeconds, int64_t& deleted) override {
    Statement old(writer_, store_sql::kDeleteOld);
    if (!old.ok()) return FailWith(writer_);
    old.Bind(1, unixSeconds);
    if (sqlite3_step(old.get()) != SQLITE_DONE) return FailWith(writer_);
    deleted = sqlite3_changes(writer_);
    return Exec(writer_, store_sql::kDeleteOrphans);
  }

  bool TopSignatures(size_t limit, std::vector<SignatureRow>& rows) override {
    return Query(store_sql::kTopSignatures, [&](Statement& s) { s.Bind(1, static_cast<int64_t>(limit)); },
                 [&](Statement& s) { rows.push_back(ReadSignatureRow(s)); });
  }

  bool Signature(const std::string& key, SignatureRow& row, bool& found) override {
    found = false;
    return Query(store_sql::kSignature, [&](Statement& s) { s.Bind(1, key); },
                 [&](Statement& s) {
                   row = ReadSignatureRow(s);
                   found = true;
                 });
  }

  bool DailyCounts(const std::string& key, const std::string& fromDay, std::vector<DayCount>& rows) override {
    return Query(
        key.empty() ? store_sql::kDailyAll : store_sql::kDailyOf,
        [&](Statement& s) {
          if (key.empty()) {
            s.Bind(1, fromDay);
          } else {
            s.Bind(1, key);
            s.Bind(2, fromDay);
          }
        },
        [&](Statement& s) { rows.push_back({s.Text(0), s.Int(1)}); });
  }

  bool VersionCounts(const std::string& key, std::vector<VersionCount>& rows) override {
    return Query(
        key.empty() ? store_sql::kVersionsAll : store_sql::kVersionsOf,
        [&](Statement& s) {
          if (!key.empty()) s.Bind(1, key);
        },
        [&](Statement& s) { rows.push_back({s.Text(0), s.Int(1)}); });
  }

  bool ReportsOf(const std::string& key, size_t limit, std::vector<ReportRow>& rows) override {
    return Query(
        store_sql::kReportsOf,
        [&](Statement& s) {
          s.Bind(1, key);
          s.Bind(2, static_cast<int64_t>(limit));
        },
        [&](Statement& s) { rows.push_back(ReadReportRow(s)); });
  }

  bool Report(const std::string& id, StoredReport& report, bool& found) override {
    found = false;
    return Query(store_sql::kReport, [&](Statement& s) { s.Bind(1, id); },
                 [&](Statement& s) {
                   report.row = ReadReportRow(s);
                   report.signatureKey = s.Text(6);
                   report.type = s.Text(7);
                   report.error = s.Text(8);
                   report.body = s.Text(9);
                   found = true;
                 });
  }

  bool CountReports(int64_t& count) override {
    return Query(store_sql::kCount, [](Statement&) {}, [&](Statement& s) { count = s.Int(0); });
  }

 private:
  static SignatureRow ReadSignatureRow(const Statement& s) {
    return {s.Text(0), s.Text(1), s.Text(2), s.Int(3), s.Int(4)};
  }
  static ReportRow ReadReportRow(const Statement& s) {
    return {s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4), s.Int(5)};
  }

  bool Query(const char* sql, const std::function<void(Statement&)>& bind,
             const std::function<void(Statement&)>& row) {
    std::lock_guard<std::mutex> lock(readerLock_);
    Statement statement(reader_, sql);
    if (!statement.ok()) return FailWith(reader_);
    bind(statement);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) row(statement);
    return step == SQLITE_DONE || FailWith(reader_);
  }

  bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || FailWith(db);
  }

  bool Rollback() {
    FailWith(writer_);
    insertSignature_->Reset();
    insertReport_->Reset();
    sqlite3_exec(writer_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

  bool FailWith(sqlite3* db) { return Fail(std::string("SQLite hatası: ") + sqlite3_errmsg(db)); }

  sqlite3* writer_;
  sqlite3* reader_;
  std::unique_ptr<Statement> insertSignature_;
  std::unique_ptr<Statement> insertReport_;
  std::mutex readerLock_;
};

bool OpenConnection(const std::string& path, sqlite3*& db, std::string& error) {
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    error = "Veritabanı açılamadı: " + path + " — " + (db ? sqlite3_errmsg(db) : "bellek yok");
    return false;
  }
  // WAL with FULL sync: every commit reaches the disk before it returns, and
  // readers of the page never wait for the writer.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=10000; PRAGMA foreign_keys=OFF;";
  if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = std::string("Veritabanı ayarlanamadı: ") + sqlite3_errmsg(db);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<ReportStore> OpenSqliteStore(const std::string& folder, std::string& error) {
  if (!CreateDirectories(ToUtf16(folder))) {
    error = "Veri klasörü oluşturulamadı: " + folder;
    return nullptr;
  }
  const std::string path = folder + "/raporlar.sqlite";
  sqlite3* writer = nullptr;
  sqlite3* reader = nullptr;
  const auto close = [&] {
    sqlite3_close(writer);
    sqlite3_close(reader);
    return nullptr;
  };
  if (!OpenConnection(path, writer, error)) return close();
  for (const char* sql : store_sql::kCreateTables) {
    const std::string statement = store_sql::WithBlobType(sql, "BLOB");
    if (sqlite3_exec(writer, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      error = std::string("Tablolar oluşturulamadı: ") + sqlite3_errmsg(writer);
      return close();
    }
  }
  if (!OpenConnection(path, reader, error)) return close();
  auto store = std::make_unique<SqliteStore>(writer, reader);
  if (!store->prepared()) {
    error = std::string("Veritabanı deyimleri hazırlanamadı: ") + sqlite3_errmsg(writer);
    return nullptr;
  }
  return store;
}

}  // namespace dl
