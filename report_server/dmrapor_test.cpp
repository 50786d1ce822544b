// The dmrapor program itself on 127.0.0.1: the upload contract against
// hostile input, a flood from one address, a kill during posts, the pages
// behind the password and the page in a real browser.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "base/files.h"
#include "base/unicode.h"
#include "report_server/basic_auth.h"
#include "report_server/report_check.h"
#include "report_server/report_signature.h"
#include "report_server/sqlite_store.h"
#include "tests/support/private_postgres.h"
#include "tests/support/report_server_process.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

constexpr const char* kPassword = "gizli parola";

std::string Crash(const std::string& error, const std::string& version, const std::string& tail) {
  return "Tur: cokme\r\nHesap: ali\r\nSurum: " + version + "\r\nHata: " + error + "\r\n\r\n" + tail + "\r\n";
}

class DmraporTest : public testing::Test {
 protected:
  std::wstring Data() const { return temp_.Join("veri"); }
  std::string PasswordFile() {
    const std::wstring path = temp_.Join("parola");
    const std::string text = std::string(kPassword) + "\n";
    EXPECT_TRUE(WriteFileAtomic(path, text.data(), text.size()));
    return ToUtf8(path);
  }
  void StartServer(const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(server_.Start(Data(), extra)) << server_.output();
  }
  RawAnswer Post(const std::string& body, const std::string& id = "", const std::string& type = "cokme") {
    return SendRaw(server_.port(), ReportRequest(body, id, type));
  }
  RawAnswer Page(const std::string& path, const std::string& password = kPassword) {
    return SendRaw(server_.port(), PageRequest(path, password.empty() ? "" : OperatorAuthorization(password)));
  }
  int64_t StoredCount() {
    std::string error;
    auto store = OpenSqliteStore(ToUtf8(Data()), error);
    int64_t count = -1;
    if (store) store->CountReports(count);
    return count;
  }

  TempFolder temp_;
  ReportServerProcess server_;
};

TEST_F(DmraporTest, TheUploadContractHoldsAgainstHostileInput) {
  StartServer({"--adres-siniri", "0"});
  const std::string good = Crash("Erişim ihlali (0xC0000005) @ Oyun.exe + 0x10", "1.0", "ayrıntı");
  const std::string binary("\0\x01\xff\xfe\x80 ikili\r\n\r\n\0", 14);
  const std::string cap(ReportBodyCap(), 'x');
  const std::string over(ReportBodyCap() + 1, 'x');
  const std::string id = ReportIdOf(good);
  const struct {
    const char* name;
    std::string request;
    int status;
  } rows[] = {
      {"a report", ReportRequest(good), 200},
      {"the same report again", ReportRequest(good), 200},
      {"to hata beside a manifest in a folder", ReportRequest(good, "", "cokme", "/oyun/sezon2/hata"), 200},
      {"a binary body with its own id", ReportRequest(binary), 200},
      {"exactly the launcher's cap", ReportRequest(cap, "", "hata"), 200},
      {"one byte over the cap", ReportRequest(over, "", "hata"), 413},
      {"no id header", ReportRequest(good, "-"), 400},
      {"no type header", ReportRequest(good, "", ""), 400},
      {"an id of 31 digits", ReportRequest(good, id.substr(1)), 400},
      {"an id in capitals", ReportRequest(good, "ABCDEF" + id.substr(6)), 400},
      {"an id that is not the body's", ReportRequest(good + " ", id), 400},
      {"a body of another report under this id", ReportRequest(binary, id), 400},
      {"an empty body", ReportRequest(""), 400},
      {"a GET of the upload address", "GET /hata HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
      {"not HTTP", "\x16\x03\x01\xff\xfe TLS? \x01\xfc\x03\x03\r\n\r\n", 400},
  };
  for (const auto& row : rows) EXPECT_EQ(SendRaw(server_.port(), row.request).status, row.status) << row.name;

  // A body cut short (the sender went away) is never stored, whatever the id says.
  const std::string cut = Crash("kesik", "1.0", std::string(5000, 'k'));
  std::string truncated = ReportRequest(cut);
  truncated.resize(truncated.size() - 2000);
  EXPECT_NE(SendRaw(server_.port(), truncated, true).status, 200);

  std::string error;
  auto store = OpenSqliteStore(ToUtf8(Data()), error);
  ASSERT_TRUE(store) << error;
  int64_t count = 0;
  ASSERT_TRUE(store->CountReports(count));
  EXPECT_EQ(count, 3);  // the report (posted three times), the binary one, the one at the cap
  for (const std::string& body : {good, binary, cap, cut}) {
    StoredReport stored;
    bool found = false;
    ASSERT_TRUE(store->Report(ReportIdOf(body), stored, found));
    EXPECT_EQ(found, body != cut);
    if (found) {
      EXPECT_EQ(stored.body, body);
    }
  }
  EXPECT_TRUE(server_.Stop()) << server_.output();
}

TEST_F(DmraporTest, AFloodFromOneAddressIsHeldBackAndOthersStillGetThrough) {
  StartServer({"--adres-siniri", "5", "--vekil"});
  int accepted = 0, held = 0;
  for (int i = 0; i < 12; ++i) {
    const RawAnswer a = Post(Crash("sel", "1.0", std::to_string(i)));
    if (a.status == 200) ++accepted;
    if (a.status == 429) {
      ++held;
      EXPECT_NE(a.head.find("Retry-After: "), std::string::npos) << a.head;
    }
  }
  EXPECT_EQ(accepted, 5);
  EXPECT_EQ(held, 7);
  // Behind the operator's proxy every player is told apart by X-Real-IP.
  const std::string body = Crash("başka oyuncu", "1.0", "");
  EXPECT_EQ(SendRaw(server_.port(), ReportRequest(body, "", "cokme", "/hata", "X-Real-IP: 203.0.113.9\r\n")).status,
            200);
  EXPECT_EQ(StoredCount(), 6);
}

// Eight senders post without pause; the server is killed in the middle.
// Every report it answered 200 is in the store after the restart.
TEST_F(DmraporTest, NothingAcknowledgedIsLostWhenTheServerIsKilled) {
  StartServer({"--adres-siniri", "0"});
  std::mutex lock;
  std::set<std::string> acknowledged;
  std::atomic<bool> stop{false};
  std::atomic<int> answers{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 8; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        const std::string body = Crash("öldürme", "1." + std::to_string(t),
                                       std::to_string(t) + "/" + std::to_string(i) + std::string(900, 'r'));
        if (Post(body).status == 200) {
          std::lock_guard<std::mutex> guard(lock);
          acknowledged.insert(ReportIdOf(body));
        }
        ++answers;
      }
    });
  }
  while (answers < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server_.Kill();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  for (std::thread& s : senders) s.join();
  ASSERT_GE(acknowledged.size(), 100u);

  std::string error;
  {
    auto store = OpenSqliteStore(ToUtf8(Data()), error);
    ASSERT_TRUE(store) << error;
    for (const std::string& id : acknowledged) {
      StoredReport report;
      bool found = false;
      ASSERT_TRUE(store->Report(id, report, found)) << store->error();
      EXPECT_TRUE(found) << id;
      EXPECT_EQ(ReportIdOf(report.body), id);
    }
  }
  // The restarted server takes new reports and still knows the old ones.
  StartServer({"--adres-siniri", "0"});
  EXPECT_EQ(Post(Crash("sonra", "2.0", "")).status, 200);
  EXPECT_EQ(Page("/rapor/" + *acknowledged.begin()).status, 403);  // no password file: the page is closed
  EXPECT_TRUE(server_.Stop()) << server_.output();
}

TEST_F(DmraporTest, ThePagesNeedThePasswordAndShowTheGroups) {
  StartServer({"--parola-dosyasi", PasswordFile()});
  const std::string hostile = "<script>alert('x')</script> @ Oyun.exe + 0x66";
  const std::vector<std::string> bodies = {
      Crash("Erişim ihlali (0xC0000005) @ Oyun.exe + 0x10", "1.0", "bir"),
      Crash("Erişim ihlali (0xC0000005) @ Oyun.exe + 0x10", "1.1", "iki"),
      Crash("Erişim ihlali (0xC0000005) @ Oyun.exe + 0x10", "1.1", "üç <b>kalın</b>"),
      Crash(hostile, "1.1", "dört"),
  };
  for (const std::string& body : bodies) ASSERT_EQ(Post(body).status, 200);

  const RawAnswer none = Page("/", "");
  EXPECT_EQ(none.status, 401);
  EXPECT_NE(none.head.find("WWW-Authenticate: Basic realm=\"dmrapor\""), std::string::npos) << none.head;
  EXPECT_EQ(none.body.find("Oyun.exe"), std::string::npos);
  EXPECT_EQ(Page("/", "yanlis").status, 401);
  EXPECT_EQ(Page("/rapor/" + ReportIdOf(bodies[0]), "yanlis").status, 401);

  const RawAnswer overview = Page("/");
  ASSERT_EQ(overview.status, 200);
  EXPECT_NE(overview.head.find("Content-Security-Policy: default-src 'none'"), std::string::npos);
  EXPECT_NE(overview.body.find("Toplam 4 rapor"), std::string::npos) << overview.body;
  EXPECT_NE(overview.body.find("<svg"), std::string::npos);
  EXPECT_EQ(overview.body.find("<script"), std::string::npos);
  EXPECT_NE(overview.body.find("&lt;script&gt;"), std::string::npos);
  const std::string key = ReadSignature(bodies[0], "cokme").key;
  const size_t row = overview.body.find("/imza/" + key);
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(overview.body.rfind("<td class=\"sayi\">3</td>", row), std::string::npos);

  const RawAnswer signature = Page("/imza/" + key);
  ASSERT_EQ(signature.status, 200);
  for (int i = 0; i < 3; ++i) EXPECT_NE(signature.body.find(ReportIdOf(bodies[i])), std::string::npos);
  EXPECT_EQ(signature.body.find(ReportIdOf(bodies[3])), std::string::npos);
  EXPECT_NE(signature.body.find("<td>1.1</td><td class=\"sayi\">2</td>"), std::string::npos) << signature.body;

  const RawAnswer report = Page("/rapor/" + ReportIdOf(bodies[2]));
  ASSERT_EQ(report.status, 200);
  EXPECT_NE(report.body.find("üç &lt;b&gt;kalın&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(Page("/rapor/" + std::string(32, '0')).status, 404);
  EXPECT_EQ(Page("/imza/" + std::string(16, '0')).status, 404);
  EXPECT_EQ(Page("/rapor/../../etc/passwd").status, 404);
}

// Two servers behind one balancer share one PostgreSQL store: posts to
// either, the same report to both at once, and each report is kept once and
// shown by both.
TEST_F(DmraporTest, ServersSharingOnePostgresStoreKeepEachReportOnce) {
  PrivatePostgresDatabase database;
  if (!database.Create()) GTEST_SKIP() << database.why();
  const std::vector<std::string> options = {"--postgres", database.connection(), "--parola-dosyasi", PasswordFile()};
  ReportServerProcess other;
  StartServer(options);
  ASSERT_TRUE(other.Start(temp_.Join("diger"), options)) << other.output();
  std::vector<std::thread> senders;
  std::atomic<int> accepted{0};
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string body =
            Crash("paylaşılan", "1.0", std::to_string(i));  // the same 25 reports from every sender
        const uint16_t port = t % 2 ? other.port() : server_.port();
        if (SendRaw(port, ReportRequest(body)).status == 200) ++accepted;
      }
    });
  }
  for (std::thread& s : senders) s.join();
  EXPECT_EQ(accepted, 100);
  for (const uint16_t port : {server_.port(), other.port()}) {
    const RawAnswer page = SendRaw(port, PageRequest("/", OperatorAuthorization(kPassword)));
    EXPECT_NE(page.body.find("Toplam 25 rapor"), std::string::npos) << page.body;
  }
  EXPECT_TRUE(other.Stop()) << other.output();
  EXPECT_TRUE(server_.Stop()) << server_.output();
}

// Headless Chromium from the system opens the page with the password; the
// screenshot shows the chart's bars. A copy stays in the build folder
// (dmrapor_sayfa.png) for a person to look at.
TEST_F(DmraporTest, ABrowserShowsThePageWithItsChart) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed (./run deps)";
  StartServer({"--parola-dosyasi", PasswordFile()});
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(Post(Crash(i < 4 ? "Erişim ihlali (0xC0000005) @ Oyun.exe + 0x10" : "Yığın taşması @ ntdll.dll + 0x9",
                         "1." + std::to_string(i % 2), std::to_string(i)))
                  .status,
              200);
  const std::string shot = ToUtf8(temp_.Join("sayfa.png"));
  const std::string profile = ToUtf8(temp_.Join("chromium"));
  const std::string command =
      "timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars"
      " --user-data-dir='" +
      profile + "' --window-size=1000,800 --screenshot='" + shot +
      "' 'http://operator:gizli%20parola@127.0.0.1:" + std::to_string(server_.port()) + "/' >'" + profile +
      ".log' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string png;
  ASSERT_TRUE(ReadWholeFile(ToUtf16(shot), png));
  EXPECT_GT(png.size(), 20000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The bars' colour (#c0392b) covers a visible area: the chart was drawn
  // and the browser got past the password.
  const std::string count = ToUtf8(temp_.Join("renk.txt"));
  ASSERT_EQ(std::system(("convert '" + shot +
                         "' -fill black +opaque '#c0392b' -fill white -opaque '#c0392b'"
                         " -format '%[fx:mean*w*h]' info: >'" +
                         count + "'")
                            .c_str()),
            0);
  std::string pixels;
  ASSERT_TRUE(ReadWholeFile(ToUtf16(count), pixels));
  EXPECT_GT(std::atof(pixels.c_str()), 500.0) << pixels;
  const std::string keep = std::string(DL_BINARY_DIR) + "/dmrapor_sayfa.png";
  WriteFileAtomic(ToUtf16(keep), png.data(), png.size());
}

}  // namespace
}  // namespace dl
