// Stands in for the game client in the launcher's tests. Its arguments are
// commands, done in order:
//   argumanlar      writes its arguments and working folder to "oyun_argumanlar.txt"
//                   in the working folder, one per line (UTF-8)
//   oturum          writes Hata/oturum.txt of a run that is still going
//   temiz           writes Hata/oturum.txt with the clean-exit line
//   iz=<metin>      appends one line to Hata/iz.txt ("zaman|kategori|metin")
//   rapor=<tur>     writes its own report Hata/<tur>_<pid>.txt (cokme, hata, donma)
//   uyu=<ms>        sleeps
//   cok             crashes with an access violation
//   cikis=<n>       exits with code n
// Hata/ is next to its own executable, where the installation's root is.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/text.h"
#include "base/unicode.h"

namespace {

std::wstring HataFolder() { return dl::ParentDirectory(dl::ModuleFileName()) + dl::kNativeSeparator + L"Hata"; }

void Write(const std::wstring& path, const std::string& text) { dl::WriteFileAtomic(path, text.data(), text.size()); }

void Append(const std::wstring& path, const std::string& text) {
  std::string old;
  dl::ReadWholeFile(path, old);
  Write(path, old + text);
}

int Run(const std::vector<std::wstring>& args) {
  const std::wstring hata = HataFolder();
  dl::CreateDirectories(hata);
  const std::string pid = std::to_string(dl::CurrentProcessId());
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string command = dl::ToUtf8(args[i]);
    const size_t equals = command.find('=');
    const std::string name = command.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : command.substr(equals + 1);
    if (name == "argumanlar") {
      std::string text = dl::ToUtf8(dl::FullPath(L".")) + "\n";
      for (const std::wstring& arg : args) text += dl::ToUtf8(arg) + "\n";
      Write(L"oyun_argumanlar.txt", text);
    } else if (name == "oturum" || name == "temiz") {
      std::string text = "pid: " + pid + "\r\nsurum: 1.0\r\nbolge: Kuzey\r\n";
      if (name == "temiz") text += "temiz_cikis: 1\r\n";
      Write(hata + dl::kNativeSeparator + L"oturum.txt", text);
    } else if (name == "iz") {
      Append(hata + dl::kNativeSeparator + L"iz.txt", "12:00:00.000|asama|" + value + "\r\n");
    } else if (name == "rapor") {
      Write(hata + dl::kNativeSeparator + dl::ToUtf16(value + "_" + pid + ".txt"), value + " raporu\r\n");
    } else if (name == "uyu") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
    } else if (name == "cok") {
      int* volatile nowhere = nullptr;  // unknown to the optimiser, so a real access violation
      *nowhere = 1;
    } else if (name == "cikis") {
      return std::atoi(value.c_str());
    }
  }
  return 0;
}

}  // namespace

int main() { return Run(dl::ProcessArguments()); }
