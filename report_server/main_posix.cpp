// dmrapor: the crash report server an operator runs behind their web server.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "report_server/basic_auth.h"
#include "report_server/commit_queue.h"
#include "report_server/postgres_store.h"
#include "report_server/report_server.h"
#include "report_server/server_options.h"
#include "report_server/sqlite_store.h"
#include "report_server/stop_signals_posix.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "dmrapor: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  dl::StopSignals signals;
  dl::ServerOptions options;
  std::string error;
  if (!dl::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "dmrapor: %s\n%s", error.c_str(), dl::ServerUsage());
    return 2;
  }
  std::string password;
  if (!options.passwordFile.empty() && !dl::ReadPasswordFile(options.passwordFile, password, error)) return Fail(error);
  std::unique_ptr<dl::ReportStore> store = options.postgres.empty() ? dl::OpenSqliteStore(options.dataFolder, error)
                                                                    : dl::OpenPostgresStore(options.postgres, error);
  if (!store) return Fail(error);

  dl::CommitQueue queue(*store, options.retentionDays);
  dl::ReportServer server(options, *store, queue, password);
  if (!server.Bind(error)) return Fail(error);
  signals.OnStop([&server] { server.Stop(); });
  std::printf("dmrapor dinliyor: %s:%d (%s%s)\n", options.host.c_str(), server.port(),
              options.postgres.empty() ? "SQLite " : "PostgreSQL", options.postgres.empty() ? options.dataFolder.c_str() : "");
  if (password.empty()) std::printf("dmrapor: parola dosyası verilmedi, sayfa kapalı\n");
  std::fflush(stdout);
  server.Serve();
  signals.Finish();
  return 0;
}
