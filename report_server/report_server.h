// The HTTP side of dmrapor: reports come in with POST to ".../hata" (the
// launcher posts to "hata" beside the manifest, so any folder is accepted);
// the operator's pages are GET "/", "/imza/<key>" and "/rapor/<id>" behind
// basic authentication.
//
// Answers to a report: 200 once it is durably stored (or was already), 400
// or 413 when it can never be accepted, 429 when its address sent too many,
// 503 when the store failed; the launcher keeps the last two and retries.
//
// The server borrows the store and commit queue, which must outlive it.
// Serve blocks the calling thread; Stop may be called from any thread.
#pragma once

#include <memory>
#include <string>

#include "report_server/commit_queue.h"
#include "report_server/report_store.h"
#include "report_server/server_options.h"

namespace httplib {
class Server;
}

namespace dl {

class ReportServer {
 public:
  // `password` empty: the pages answer 403.
  ReportServer(const ServerOptions& options, ReportStore& store, CommitQueue& queue, const std::string& password);
  ~ReportServer();
  ReportServer(const ReportServer&) = delete;
  ReportServer& operator=(const ReportServer&) = delete;

  // Binds the listening socket; false with a Turkish reason. port() then
  // tells the port (the chosen one when the options asked for 0).
  bool Bind(std::string& error);
  int port() const { return port_; }

  // Answers requests until Stop.
  void Serve();
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace dl
