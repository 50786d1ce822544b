// The delta route against a real static web server: nginx serving the release
// folder as plain files answers the index, single ranges and lists of ranges
// the way CDNs do. Skipped where nginx is not installed.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/files.h"
#include "base/unicode.h"
#include "delta/block_index_location.h"
#include "delta/test_pattern.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/child_process.h"

namespace dl {
namespace {

const char* const kPak = "veri/harita.pak";

std::string FindNginx() {
  for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
    if (access(path, X_OK) == 0) return path;
  return {};
}

// A port nobody listens on now (the system's pick for a socket that closes).
uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

bool Listening(uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return up;
}

std::string Changed(std::string bytes, size_t at, size_t length) {
  for (size_t i = at; i < at + length && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
  return bytes;
}

class DeltaNginxTest : public SilentLauncherTest {
 protected:
  void SetUp() override {
    SilentLauncherTest::SetUp();
    nginx_ = FindNginx();
    if (nginx_.empty()) GTEST_SKIP() << "nginx is not installed";
  }

  void TearDown() override {
    if (server_.running()) server_.Kill();
  }

  // Writes the release into the web folder as its publisher would upload it.
  void Upload(const PublishedRelease& release) {
    const std::wstring web = temp_.Join("web");
    auto put = [&](const std::string& path, const std::string& bytes) {
      ASSERT_TRUE(WriteFileAtomic(JoinPath(web, path), bytes.data(), bytes.size())) << path;
    };
    put("manifest.json", release.manifestText);
    put("manifest.json.sig", release.signatureText);
    for (const auto& [path, bytes] : release.files) put("files/" + path, bytes);
    for (const auto& [path, index] : release.blockIndexes) put(BlockIndexRelativePath(path), index);
  }

  // nginx on 127.0.0.1 serving the web folder; its URL, or "" when it did not come up.
  std::string StartNginx() {
    const uint16_t port = FreePort();
    const std::string prefix = ToUtf8(temp_.Join("nginx"));
    EXPECT_TRUE(CreateDirectories(temp_.Join("nginx")));
    const std::string config =
        "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + prefix + "/nginx.pid;\nerror_log " + prefix +
        "/error.log;\nevents { worker_connections 64; }\n"
        "http {\n  access_log " +
        prefix + "/access.log;\n  client_body_temp_path " + prefix + "/body;\n  proxy_temp_path " + prefix +
        "/proxy;\n  fastcgi_temp_path " + prefix + "/fastcgi;\n  uwsgi_temp_path " + prefix +
        "/uwsgi;\n  scgi_temp_path " + prefix + "/scgi;\n  server {\n    listen 127.0.0.1:" + std::to_string(port) +
        ";\n    root " + ToUtf8(temp_.Join("web")) + ";\n  }\n}\n";
    const std::wstring configPath = temp_.Join("nginx/nginx.conf");
    EXPECT_TRUE(WriteFileAtomic(configPath, config.data(), config.size()));
    server_.RedirectOutput(temp_.Join("nginx/out.txt"), temp_.Join("nginx/out.txt"));
    if (!server_.Start(ToUtf16(nginx_),
                       {L"-p", ToUtf16(prefix), L"-e", ToUtf16(prefix + "/error.log"), L"-c", configPath}))
      return "";
    for (int i = 0; i < 100 && !Listening(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Listening(port)) return "";
    return "http://127.0.0.1:" + std::to_string(port) + "/";
  }

  std::string nginx_;
  ChildProcess server_;
};

TEST_F(DeltaNginxTest, AChangedFileIsRebuiltFromRangesNginxServes) {
  const std::string old = Pattern(300000, 11);
  // Changes far apart: several ranges, so nginx answers with multipart/byteranges.
  const std::string fresh = Changed(Changed(Changed(old, 1000, 10), 150000, 10), 290000, 10);
  ReleaseOptions options;
  options.blockIndexMinSize = 16 * 1024;
  std::vector<ContentFile> first = GameFiles();
  first.push_back({kPak, old});
  std::vector<ContentFile> second = GameFiles();
  second.push_back({kPak, fresh});

  const PublishedRelease one = Publish(first, options);
  Upload(one);
  const std::string url = StartNginx();
  ASSERT_FALSE(url.empty()) << "nginx did not start";
  ExpectRun(Run(url), 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
  ExpectInstalled(one);

  const PublishedRelease two = Publish(second, options);
  Upload(two);
  const LauncherRun run = Run(url);
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"basarisiz", "0"}});
  ExpectInstalled(two);
  EXPECT_LE(std::stoull(run.summary.at("bayt")), 4u * 1024) << Describe(run);
  EXPECT_NE(run.LogLine(std::string("  fark: ") + kPak + " — "), "") << Describe(run);
  EXPECT_NE(run.LogLine(std::string("  fark: ") + kPak + " — ").find(" yeniden kullanıldı, "), std::string::npos)
      << Describe(run);
}

}  // namespace
}  // namespace dl
