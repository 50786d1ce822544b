#include "tests/support/private_postgres.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>

#include "base/files.h"
#include "base/text.h"

namespace dl {
namespace {

bool Run(const std::string& connection, const std::string& sql, std::string& error) {
  PGconn* db = PQconnectdb(connection.c_str());
  bool ok = PQstatus(db) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(db, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  if (!ok) error = PQerrorMessage(db);
  PQfinish(db);
  return ok;
}

}  // namespace

bool PrivatePostgresDatabase::Create() {
  std::string text;
  if (!ReadWholeFile(L"postgres.conninfo", text) || Trim(text).empty()) {
    why_ = "no private PostgreSQL cluster: run through ctest (fixture postgres_cluster)";
    return false;
  }
  cluster_ = Trim(text);
  static std::atomic<int> counter{0};
  name_ = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  if (!Run(cluster_, "CREATE DATABASE " + name_, why_)) {
    name_.clear();
    return false;
  }
  connection_ = cluster_.substr(0, cluster_.find(" dbname=")) + " dbname=" + name_;
  return true;
}

PrivatePostgresDatabase::~PrivatePostgresDatabase() {
  std::string ignored;
  if (!name_.empty()) Run(cluster_, "DROP DATABASE " + name_ + " WITH (FORCE)", ignored);
}

}  // namespace dl
