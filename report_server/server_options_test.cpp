#include "report_server/server_options.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(ServerOptionsTest, CommandLines) {
  ServerOptions o;
  std::string error;
  ASSERT_TRUE(ParseServerOptions({"sunucu", "--dinle", "127.0.0.1:8090", "--veri", "/srv/r", "--parola-dosyasi", "p",
                                  "--sakla-gun", "30", "--adres-siniri", "0", "--vekil", "--baglanti", "16"},
                                 o, error))
      << error;
  EXPECT_EQ(o.host, "127.0.0.1");
  EXPECT_EQ(o.port, 8090);
  EXPECT_EQ(o.dataFolder, "/srv/r");
  EXPECT_EQ(o.passwordFile, "p");
  EXPECT_EQ(o.retentionDays, 30);
  EXPECT_EQ(o.perMinute, 0u);
  EXPECT_TRUE(o.behindProxy);
  EXPECT_EQ(o.connections, 16);

  ServerOptions v6;
  ASSERT_TRUE(ParseServerOptions({"sunucu", "--dinle", "[::1]:0", "--postgres", "dbname=r"}, v6, error)) << error;
  EXPECT_EQ(v6.host, "::1");
  EXPECT_EQ(v6.port, 0);
  EXPECT_EQ(v6.retentionDays, 90);
  EXPECT_EQ(v6.perMinute, 120u);

  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"istemci", "--dinle", "1.2.3.4:1", "--veri", "v"},
      {"sunucu", "--veri", "v"},
      {"sunucu", "--dinle", "1.2.3.4:1"},
      {"sunucu", "--dinle", "1.2.3.4", "--veri", "v"},
      {"sunucu", "--dinle", "1.2.3.4:65536", "--veri", "v"},
      {"sunucu", "--dinle", "1.2.3.4:80x", "--veri", "v"},
      {"sunucu", "--dinle", "1.2.3.4:80", "--veri"},
      {"sunucu", "--dinle", "1.2.3.4:80", "--veri", "v", "--sakla-gun", "-1"},
      {"sunucu", "--dinle", "1.2.3.4:80", "--veri", "v", "--bilinmeyen", "1"},
  };
  for (const auto& args : wrong) {
    ServerOptions ignored;
    error.clear();
    EXPECT_FALSE(ParseServerOptions(args, ignored, error)) << testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace dl
