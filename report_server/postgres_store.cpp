#include "report_server/postgres_store.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <functional>
#include <mutex>

#include "report_server/store_sql.h"

namespace dl {
namespace {

// One result; cleared with the object.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  bool ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }
  int rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column)));
  }
  int64_t Int(int row, int column) const { return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10); }
  std::string Bytes(int row, int column) const {
    size_t length = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column)), &length);
    std::string out = bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
    PQfreemem(bytes);
    return out;
  }
  const char* affected() const { return PQcmdTuples(result_); }

 private:
  PGresult* result_;
};

// Parameters of one statement: texts, with the byte ones sent as binary.
struct Parameters {
  std::vector<std::string> values;
  std::vector<int> formats;
  Parameters& Add(std::string value, bool binary = false) {
    values.push_back(std::move(value));
    formats.push_back(binary ? 1 : 0);
    return *this;
  }
};

PGresult* Exec(PGconn* connection, const std::string& sql, const Parameters& parameters) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (const std::string& v : parameters.values) {
    values.push_back(v.data());
    lengths.push_back(static_cast<int>(v.size()));
  }
  return PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                      lengths.data(), parameters.formats.data(), 0);
}

PGresult* ExecPrepared(PGconn* connection, const char* name, const Parameters& parameters) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (const std::string& v : parameters.values) {
    values.push_back(v.data());
    lengths.push_back(static_cast<int>(v.size()));
  }
  return PQexecPrepared(connection, name, static_cast<int>(values.size()), values.data(), lengths.data(),
                        parameters.formats.data(), 0);
}

bool Prepare(PGconn* connection) {
  Result signature(PQprepare(connection, "put_signature",
                             NumberedParameters(store_sql::kInsertSignature).c_str(), 0, nullptr));
  Result report(PQprepare(connection, "put_report", NumberedParameters(store_sql::kInsertReport).c_str(), 0, nullptr));
  return signature.ok() && report.ok();
}

class PostgresStore : public ReportStore {
 public:
  PostgresStore(PGconn* writer, PGconn* reader) : writer_(writer), reader_(reader) {}
  ~PostgresStore() override {
    PQfinish(writer_);
    PQfinish(reader_);
  }

  bool PutBatch(const std::vector<IncomingReport>& reports, std::vector<PutOutcome>& outcomes) override {
    outcomes.clear();
    if (!Healthy(writer_, true)) return false;
    if (!Command(writer_, "BEGIN")) return false;
    for (const IncomingReport& report : reports) {
      Result signature(ExecPrepared(writer_, "put_signature",
                                    Parameters()
                                        .Add(report.signature.key)
                                        .Add(report.signature.type)
                                        .Add(report.signature.error)));
      if (!signature.ok()) return Rollback();
      Result stored(ExecPrepared(writer_, "put_report",
                                 Parameters()
                                     .Add(report.id)
                                     .Add(report.signature.key)
                                     .Add(report.signature.version)
                                     .Add(report.day)
                                     .Add(std::to_string(report.receivedAt))
                                     .Add(report.address)
                                     .Add(std::to_string(report.body.size()))
                                     .Add(report.body, true)));
      if (!stored.ok()) return Rollback();
      outcomes.push_back(std::string(stored.affected()) == "1" ? PutOutcome::Stored : PutOutcome::AlreadyStored);
    }
    return Command(writer_, "COMMIT") || Rollback();
  }

  bool DeleteReceivedBefore(int64_t unixSeconds, int64_t& deleted) override {
    if (!Healthy(writer_, false)) return false;
    Result old(Exec(writer_, NumberedParameters(store_sql::kDeleteOld), Parameters().Add(std::to_string(unixSeconds))));
    if (!old.ok()) return FailWith(writer_);
    deleted = std::strtoll(old.affected(), nullptr, 10);
    return Command(writer_, store_sql::kDeleteOrphans);
  }

  bool TopSignatures(size_t limit, std::vector<SignatureRow>& rows) override {
    return Query(store_sql::kTopSignatures, Parameters().Add(std::to_string(limit)),
                 [&](const Result& r, int i) { rows.push_back(ReadSignatureRow(r, i)); });
  }

  bool Signature(const std::string& key, SignatureRow& row, bool& found) override {
    found = false;
    return Query(store_sql::kSignature, Parameters().Add(key), [&](const Result& r, int i) {
      row = ReadSignatureRow(r, i);
      found = true;
    });
  }

  bool DailyCounts(const std::string& key, const std::string& fromDay, std::vector<DayCount>& rows) override {
    const auto add = [&](const Result& r, int i) { rows.push_back({r.Text(i, 0), r.Int(i, 1)}); };
    if (key.empty()) return Query(store_sql::kDailyAll, Parameters().Add(fromDay), add);
    return Query(store_sql::kDailyOf, Parameters().Add(key).Add(fromDay), add);
  }

  bool VersionCounts(const std::string& key, std::vector<VersionCount>& rows) override {
    const auto add = [&](const Result& r, int i) { rows.push_back({r.Text(i, 0), r.Int(i, 1)}); };
    if (key.empty()) return Query(store_sql::kVersionsAll, Parameters(), add);
    return Query(store_sql::kVersionsOf, Parameters().Add(key), add);
  }

  bool ReportsOf(const std::string& key, size_t limit, std::vector<ReportRow>& rows) override {
    return Query(store_sql::kReportsOf, Parameters().Add(key).Add(std::to_string(limit)),
                 [&](const Result& r, int i) { rows.push_back(ReadReportRow(r, i)); });
  }

  bool Report(const std::string& id, StoredReport& report, bool& found) override {
    found = false;
    return Query(store_sql::kReport, Parameters().Add(id), [&](const Result& r, int i) {
      report.row = ReadReportRow(r, i);
      report.signatureKey = r.Text(i, 6);
      report.type = r.Text(i, 7);
      report.error = r.Text(i, 8);
      report.body = r.Bytes(i, 9);
      found = true;
    });
  }

  bool CountReports(int64_t& count) override {
    return Query(store_sql::kCount, Parameters(), [&](const Result& r, int i) { count = r.Int(i, 0); });
  }

 private:
  static SignatureRow ReadSignatureRow(const Result& r, int i) {
    return {r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Int(i, 3), r.Int(i, 4)};
  }
  static ReportRow ReadReportRow(const Result& r, int i) {
    return {r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Int(i, 4), r.Int(i, 5)};
  }

  // A connection the server dropped is made again before the next use.
  bool Healthy(PGconn* connection, bool prepare) {
    if (PQstatus(connection) == CONNECTION_OK) return true;
    PQreset(connection);
    if (PQstatus(connection) != CONNECTION_OK) return FailWith(connection);
    return !prepare || Prepare(connection) || FailWith(connection);
  }

  bool Query(const char* sql, const Parameters& parameters, const std::function<void(const Result&, int)>& row) {
    std::lock_guard<std::mutex> lock(readerLock_);
    if (!Healthy(reader_, false)) return false;
    Result result(Exec(reader_, NumberedParameters(sql), parameters));
    if (!result.ok()) return FailWith(reader_);
    for (int i = 0; i < result.rows(); ++i) row(result, i);
    return true;
  }

  bool Command(PGconn* connection, const char* sql) {
    Result result(PQexec(connection, sql));
    return result.ok() || FailWith(connection);
  }

  bool Rollback() {
    FailWith(writer_);
    Result rolledBack(PQexec(writer_, "ROLLBACK"));
    return false;
  }

  bool FailWith(PGconn* connection) { return Fail(std::string("PostgreSQL hatası: ") + PQerrorMessage(connection)); }

  PGconn* writer_;
  PGconn* reader_;
  std::mutex readerLock_;
};

PGconn* Connect(const std::string& connection, std::string& error) {
  PGconn* db = PQconnectdb(connection.c_str());
  if (PQstatus(db) == CONNECTION_OK) return db;
  error = std::string("PostgreSQL'e bağlanılamadı: ") + PQerrorMessage(db);
  PQfinish(db);
  return nullptr;
}

}  // namespace

std::string NumberedParameters(const std::string& sql) {
  std::string out;
  int next = 1;
  for (char c : sql) {
    if (c == '?') out += "$" + std::to_string(next++);
    else out += c;
  }
  return out;
}

std::unique_ptr<ReportStore> OpenPostgresStore(const std::string& connection, std::string& error) {
  PGconn* writer = Connect(connection, error);
  if (!writer) return nullptr;
  for (const char* sql : store_sql::kCreateTables) {
    Result made(PQexec(writer, store_sql::WithBlobType(sql, "BYTEA").c_str()));
    if (!made.ok()) {
      error = std::string("Tablolar oluşturulamadı: ") + PQerrorMessage(writer);
      PQfinish(writer);
      return nullptr;
    }
  }
  if (!Prepare(writer)) {
    error = std::string("Deyimler hazırlanamadı: ") + PQerrorMessage(writer);
    PQfinish(writer);
    return nullptr;
  }
  PGconn* reader = Connect(connection, error);
  if (!reader) {
    PQfinish(writer);
    return nullptr;
  }
  return std::make_unique<PostgresStore>(writer, reader);
}

}  // namespace dl
