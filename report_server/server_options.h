// The command line of dmrapor:
//   dmrapor sunucu --dinle ADDR:PORT --veri FOLDER [--parola-dosyasi FILE]
//                  [--postgres CONNINFO] [--sakla-gun N] [--adres-siniri N]
//                  [--vekil] [--baglanti N]
// Stateless and thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

struct ServerOptions {
  std::string host;            // from --dinle; "[::1]" written without brackets
  int port = 0;                // 0: any free port (printed at start)
  std::string dataFolder;      // --veri: the SQLite store
  std::string passwordFile;    // --parola-dosyasi; empty: the page is closed
  std::string postgres;        // --postgres: a libpq connection string; the store then lives there
  int retentionDays = 90;      // --sakla-gun; 0 keeps reports for ever
  uint32_t perMinute = 120;    // --adres-siniri: reports per minute per address; 0 no limit
  bool behindProxy = false;    // --vekil: the sender's address is the proxy's X-Real-IP header
  int connections = 64;        // --baglanti: connections served at once
};

// The arguments after the program name. False with a Turkish reason.
bool ParseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error);

// The usage text printed with a wrong command line.
const char* ServerUsage();

}  // namespace dl
