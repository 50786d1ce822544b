#include "report_server/pages.h"

#include "report_server/day_text.h"
#include "report_server/html.h"

namespace dl {
namespace {

std::string Layout(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\">"
         "<title>" + HtmlEscape(title) + "</title><style>"
         "body{font-family:'DejaVu Sans',sans-serif;margin:24px;color:#222;background:#fafafa}"
         "h1{font-size:22px}h2{font-size:17px;margin-top:28px}"
         "table{border-collapse:collapse;background:#fff}"
         "th,td{border:1px solid #ddd;padding:4px 8px;text-align:left;vertical-align:top;font-size:14px}"
         "th{background:#eee}td.sayi{text-align:right}a{color:#1a5fb4}"
         "pre{background:#fff;border:1px solid #ddd;padding:12px;white-space:pre-wrap;font-size:13px}"
         ".grafik{background:#fff;border:1px solid #ddd}nav{margin-bottom:12px}"
         "</style></head><body><nav><a href=\"/\">Hata raporları</a></nav>" +
         body + "</body></html>\n";
}

std::string Number(int64_t n) { return std::to_string(n); }

std::string VersionTable(const std::vector<VersionCount>& versions) {
  if (versions.empty()) return "<p>Henüz rapor yok.</p>";
  std::string html = "<table><tr><th>Sürüm</th><th>Rapor</th></tr>";
  for (const VersionCount& v : versions)
    html += "<tr><td>" + HtmlEscape(v.version) + "</td><td class=\"sayi\">" + Number(v.count) + "</td></tr>";
  return html + "</table>";
}

}  // namespace

std::string OverviewPage(const OverviewData& data) {
  std::string body = "<h1>Hata raporları</h1><p>Toplam " + Number(data.total) + " rapor, " +
                     Number(static_cast<int64_t>(data.signatures.size())) + " imza gösteriliyor.</p>";
  body += "<h2>Son " + Number(static_cast<int64_t>(data.days.size())) + " gün (UTC)</h2>" +
          DayChartSvg(data.days, data.daily);
  body += "<h2>En sık imzalar</h2>";
  if (data.signatures.empty()) {
    body += "<p>Henüz rapor yok.</p>";
  } else {
    body += "<table><tr><th>Rapor</th><th>Tür</th><th>Hata</th><th>Son rapor (UTC)</th></tr>";
    for (const SignatureRow& s : data.signatures)
      body += "<tr><td class=\"sayi\">" + Number(s.count) + "</td><td>" + HtmlEscape(s.type) +
              "</td><td><a href=\"/imza/" + HtmlEscape(s.key) + "\">" + HtmlEscape(s.error) + "</a></td><td>" +
              MinuteText(s.lastReceivedAt) + "</td></tr>";
    body += "</table>";
  }
  body += "<h2>Sürümler</h2>" + VersionTable(data.versions);
  return Layout("Hata raporları", body);
}

std::string SignaturePage(const SignatureData& data) {
  const SignatureRow& s = data.signature;
  std::string body = "<h1>İmza " + HtmlEscape(s.key) + "</h1><table><tr><th>Tür</th><td>" + HtmlEscape(s.type) +
                     "</td></tr><tr><th>Hata</th><td>" + HtmlEscape(s.error) + "</td></tr><tr><th>Rapor</th><td>" +
                     Number(s.count) + "</td></tr></table>";
  body += "<h2>Son " + Number(static_cast<int64_t>(data.days.size())) + " gün (UTC)</h2>" +
          DayChartSvg(data.days, data.daily);
  body += "<h2>Sürümler</h2>" + VersionTable(data.versions);
  body += "<h2>Son raporlar</h2><table><tr><th>Alındı (UTC)</th><th>Sürüm</th><th>Gönderen</th><th>Boyut</th>"
          "<th>Kimlik</th></tr>";
  for (const ReportRow& r : data.reports)
    body += "<tr><td>" + MinuteText(r.receivedAt) + "</td><td>" + HtmlEscape(r.version) + "</td><td>" +
            HtmlEscape(r.address) + "</td><td class=\"sayi\">" + Number(r.bytes) + " B</td><td><a href=\"/rapor/" +
            HtmlEscape(r.id) + "\">" + HtmlEscape(r.id) + "</a></td></tr>";
  body += "</table>";
  return Layout("İmza " + s.key, body);
}

std::string ReportPage(const StoredReport& report) {
  const ReportRow& r = report.row;
  std::string body = "<h1>Rapor " + HtmlEscape(r.id) + "</h1><table><tr><th>İmza</th><td><a href=\"/imza/" +
                     HtmlEscape(report.signatureKey) + "\">" + HtmlEscape(report.type) + " · " +
                     HtmlEscape(report.error) + "</a></td></tr><tr><th>Sürüm</th><td>" + HtmlEscape(r.version) +
                     "</td></tr><tr><th>Alındı (UTC)</th><td>" + MinuteText(r.receivedAt) +
                     "</td></tr><tr><th>Gönderen</th><td>" + HtmlEscape(r.address) + "</td></tr></table>";
  body += "<h2>Metin</h2><pre>" + HtmlEscape(report.body) + "</pre>";
  return Layout("Rapor " + r.id, body);
}

std::string MessagePage(const std::string& title, const std::string& text) {
  return Layout(title, "<h1>" + HtmlEscape(title) + "</h1><p>" + HtmlEscape(text) + "</p>");
}

}  // namespace dl
