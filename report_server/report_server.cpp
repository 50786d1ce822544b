#include "report_server/report_server.h"

#include <httplib.h>

#include <ctime>

#include "base/clock.h"
#include "report_server/address_limiter.h"
#include "report_server/basic_auth.h"
#include "report_server/day_text.h"
#include "report_server/pages.h"
#include "report_server/report_check.h"

namespace dl {
namespace {

constexpr int kChartDays = 30;
constexpr size_t kTopSignatures = 50;
constexpr size_t kReportsPerSignature = 100;
// Wrong passwords an address may try per minute before it is held back.
constexpr uint32_t kLoginFailuresPerMinute = 30;

const std::string* Header(const httplib::Request& request, const char* name) {
  const auto it = request.headers.find(name);
  return it == request.headers.end() ? nullptr : &it->second;
}

void Text(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(text + "\n", "text/plain; charset=utf-8");
}

void Html(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  // The pages carry text from players' machines: no script runs, nothing
  // is loaded from elsewhere, no other site frames them.
  response.set_header("Content-Security-Policy",
                      "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; form-action 'none'");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Cache-Control", "no-store");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

struct ReportServer::State {
  ServerOptions options;
  ReportStore& store;
  CommitQueue& queue;
  BasicAuth auth;
  bool pagesOpen;
  AddressLimiter reportLimiter;
  AddressLimiter loginLimiter;

  std::string SenderOf(const httplib::Request& request) const {
    if (options.behindProxy) {
      const std::string* forwarded = Header(request, "X-Real-IP");
      if (forwarded && !forwarded->empty()) return *forwarded;
    }
    return request.remote_addr;
  }

  void TakeReport(const httplib::Request& request, httplib::Response& response) {
    const std::string sender = SenderOf(request);
    if (!reportLimiter.Allow(sender, TickCountMs())) {
      response.set_header("Retry-After", "60");
      return Text(response, 429, "Bu adresten çok fazla rapor geldi; sonra yeniden deneyin.");
    }
    ReportUpload upload;
    upload.type = Header(request, "X-DM-Rapor-Tur");
    upload.id = Header(request, "X-DM-Rapor-Kimlik");
    upload.part = Header(request, "X-DM-Rapor-Parca");
    upload.body = request.body;
    const ReportVerdict verdict = CheckReport(upload);
    if (verdict.status != 200) return Text(response, verdict.status, verdict.reason);

    IncomingReport report;
    report.id = *upload.id;
    report.signature = ReadSignature(request.body, *upload.type);
    report.receivedAt = static_cast<int64_t>(std::time(nullptr));
    report.day = DayText(report.receivedAt);
    report.address = sender;
    report.body = request.body;
    switch (queue.Put(std::move(report))) {
      case PutResult::Stored: return Text(response, 200, "Kaydedildi.");
      case PutResult::AlreadyStored: return Text(response, 200, "Zaten kayıtlı.");
      case PutResult::Failed: break;
    }
    response.set_header("Retry-After", "300");
    Text(response, 503, "Rapor şimdi kaydedilemedi; sonra yeniden deneyin.");
  }

  // False when the request may not see the pages; the answer is then set.
  bool Admit(const httplib::Request& request, httplib::Response& response) {
    if (!pagesOpen) {
      Html(response, 403, MessagePage("Sayfa kapalı", "Sunucu parola dosyası olmadan başlatıldı."));
      return false;
    }
    const std::string* authorization = Header(request, "Authorization");
    if (authorization && auth.Allows(*authorization)) return true;
    if (authorization && !loginLimiter.Allow(SenderOf(request), TickCountMs())) {
      response.set_header("Retry-After", "60");
      Html(response, 429, MessagePage("Çok fazla deneme", "Bir dakika sonra yeniden deneyin."));
      return false;
    }
    response.set_header("WWW-Authenticate", "Basic realm=\"dmrapor\", charset=\"UTF-8\"");
    Html(response, 401, MessagePage("Parola gerekli", "Bu sayfa için operatör parolası gerekli."));
    return false;
  }

  void StoreFailed(httplib::Response& response) {
    Html(response, 500, MessagePage("Veritabanı hatası", store.error()));
  }

  void Overview(httplib::Response& response) {
    OverviewData data;
    data.days = LastDays(static_cast<int64_t>(std::time(nullptr)), kChartDays);
    if (!store.CountReports(data.total) || !store.DailyCounts("", data.days.front(), data.daily) ||
        !store.VersionCounts("", data.versions) || !store.TopSignatures(kTopSignatures, data.signatures))
      return StoreFailed(response);
    Html(response, 200, OverviewPage(data));
  }

  void OneSignature(const std::string& key, httplib::Response& response) {
    SignatureData data;
    bool found = false;
    data.days = LastDays(static_cast<int64_t>(std::time(nullptr)), kChartDays);
    if (!store.Signature(key, data.signature, found)) return StoreFailed(response);
    if (!found) return Html(response, 404, MessagePage("Bulunamadı", "Bu imzayla rapor yok."));
    if (!store.DailyCounts(key, data.days.front(), data.daily) || !store.VersionCounts(key, data.versions) ||
        !store.ReportsOf(key, kReportsPerSignature, data.reports))
      return StoreFailed(response);
    Html(response, 200, SignaturePage(data));
  }

  void OneReport(const std::string& id, httplib::Response& response) {
    StoredReport report;
    bool found = false;
    if (!store.Report(id, report, found)) return StoreFailed(response);
    if (!found) return Html(response, 404, MessagePage("Bulunamadı", "Bu kimlikle rapor yok."));
    Html(response, 200, ReportPage(report));
  }
};

ReportServer::ReportServer(const ServerOptions& options, ReportStore& store, CommitQueue& queue,
                           const std::string& password)
    : state_(new State{options, store, queue, BasicAuth(password), !password.empty(),
                       AddressLimiter(options.perMinute), AddressLimiter(kLoginFailuresPerMinute)}),
      server_(std::make_unique<httplib::Server>()) {
  State& state = *state_;
  httplib::Server& server = *server_;
  const size_t threads = static_cast<size_t>(options.connections);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_payload_max_length(ReportBodyCap());
  server.set_keep_alive_max_count(1000);
  // An answer is written in pieces; without this the last piece waits for the
  // client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  server.Post(R"(/(.*/)?hata)",
              [&state](const httplib::Request& request, httplib::Response& response) {
                state.TakeReport(request, response);
              });
  server.Get("/", [&state](const httplib::Request& request, httplib::Response& response) {
    if (state.Admit(request, response)) state.Overview(response);
  });
  server.Get(R"(/imza/([0-9a-f]{16}))", [&state](const httplib::Request& request, httplib::Response& response) {
    if (state.Admit(request, response)) state.OneSignature(request.matches[1], response);
  });
  server.Get(R"(/rapor/([0-9a-f]{32}))", [&state](const httplib::Request& request, httplib::Response& response) {
    if (state.Admit(request, response)) state.OneReport(request.matches[1], response);
  });
}

ReportServer::~ReportServer() = default;

bool ReportServer::Bind(std::string& error) {
  const std::string& host = state_->options.host;
  const int port = state_->options.port;
  port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
  if (port_ <= 0) {
    error = "Dinlenemedi: " + host + ":" + std::to_string(port);
    return false;
  }
  return true;
}

void ReportServer::Serve() { server_->listen_after_bind(); }

void ReportServer::Stop() { server_->stop(); }

}  // namespace dl
