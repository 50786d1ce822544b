// For tests on Linux: a database of its own in the private PostgreSQL
// cluster of the CTest fixture postgres_cluster (tests/server/start_postgres.sh),
// made on demand and dropped with the object, so tests running at once never
// see each other's tables.
#pragma once

#include <string>

namespace dl {

class PrivatePostgresDatabase {
 public:
  PrivatePostgresDatabase() = default;
  ~PrivatePostgresDatabase();
  PrivatePostgresDatabase(const PrivatePostgresDatabase&) = delete;
  PrivatePostgresDatabase& operator=(const PrivatePostgresDatabase&) = delete;

  // False, with the reason in why(), when there is no cluster (the file
  // "postgres.conninfo" is not in the working folder) or the database
  // cannot be made.
  bool Create();
  // The libpq connection string of the database.
  const std::string& connection() const { return connection_; }
  const std::string& why() const { return why_; }

 private:
  std::string cluster_;  // the cluster's connection string (its "postgres" database)
  std::string name_;
  std::string connection_;
  std::string why_;
};

}  // namespace dl
