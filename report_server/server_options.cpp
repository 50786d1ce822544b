#include "report_server/server_options.h"

#include <charconv>

namespace dl {
namespace {

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, value);
  return fault == std::errc() && stop == end && value >= low && value <= high;
}

bool ParseListen(const std::string& text, ServerOptions& options) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  }
  int64_t port = 0;
  if (!ParseNumber(text.substr(colon + 1), 0, 65535, port)) return false;
  options.host = host;
  options.port = static_cast<int>(port);
  return true;
}

}  // namespace

const char* ServerUsage() {
  return "Kullanım: dmrapor sunucu --dinle ADRES:PORT --veri KLASÖR [--parola-dosyasi DOSYA]\n"
         "                        [--postgres BAĞLANTI] [--sakla-gun N] [--adres-siniri N] [--vekil] [--baglanti N]\n"
         "  --dinle          dinlenecek adres ve port (port 0: boş bir port, başta yazılır)\n"
         "  --veri           SQLite veritabanının klasörü (--postgres verilmezse gerekli)\n"
         "  --parola-dosyasi sayfanın parolası (ilk satır; kullanıcı \"operator\"); yoksa sayfa kapalı\n"
         "  --postgres       raporlar bu PostgreSQL veritabanında tutulur (libpq bağlantı metni)\n"
         "  --sakla-gun      bundan eski raporlar silinir (varsayılan 90; 0: hiç silinmez)\n"
         "  --adres-siniri   bir adresin dakikada gönderebileceği rapor (varsayılan 120; 0: sınırsız)\n"
         "  --vekil          gönderenin adresi önündeki sunucunun X-Real-IP başlığından okunur\n"
         "  --baglanti       aynı anda hizmet verilen bağlantı (varsayılan 64)\n";
}

bool ParseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error) {
  if (args.empty() || args[0] != "sunucu") {
    error = "Bilinmeyen komut (\"sunucu\" bekleniyordu).";
    return false;
  }
  bool listenGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--vekil") {
      options.behindProxy = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "Değeri eksik ya da bilinmeyen seçenek: " + name;
      return false;
    }
    const std::string& value = args[++i];
    int64_t number = 0;
    if (name == "--dinle") {
      if (!ParseListen(value, options)) {
        error = "Geçersiz --dinle değeri (ADRES:PORT): " + value;
        return false;
      }
      listenGiven = true;
    } else if (name == "--veri") {
      options.dataFolder = value;
    } else if (name == "--parola-dosyasi") {
      options.passwordFile = value;
    } else if (name == "--postgres") {
      options.postgres = value;
    } else if (name == "--sakla-gun" && ParseNumber(value, 0, 36500, number)) {
      options.retentionDays = static_cast<int>(number);
    } else if (name == "--adres-siniri" && ParseNumber(value, 0, 1000000, number)) {
      options.perMinute = static_cast<uint32_t>(number);
    } else if (name == "--baglanti" && ParseNumber(value, 1, 4096, number)) {
      options.connections = static_cast<int>(number);
    } else {
      error = "Bilinmeyen seçenek ya da geçersiz değer: " + name + " " + value;
      return false;
    }
  }
  if (!listenGiven) {
    error = "--dinle gerekli.";
    return false;
  }
  if (options.dataFolder.empty() && options.postgres.empty()) {
    error = "--veri gerekli.";
    return false;
  }
  return true;
}

}  // namespace dl
