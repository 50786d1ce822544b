#include "crash/report_vocabulary.h"

#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crash/turkish_fold.h"
#include "crash/windows_folder.h"

namespace dl {
namespace {

struct NamedCode {
  uint32_t code;
  const wchar_t* name;
};

constexpr NamedCode kExceptionNames[] = {
    {0x80000003, L"Kesme noktası (breakpoint / assert)"},
    {0xC0000005, L"Erişim ihlali (geçersiz bellek okuma / yazma)"},
    {0xC0000006, L"Sayfa içi hata (dosya / disk okunamadı)"},
    {0xC0000017, L"Bellek yetersiz"},
    {0xC000001D, L"Geçersiz işlemci komutu"},
    {0xC0000094, L"Tamsayı sıfıra bölme"},
    {0xC0000096, L"Ayrıcalıklı komut"},
    {0xC00000FD, L"Yığın taşması (stack overflow — sonsuz özyineleme olabilir)"},
    {0xC0000135, L"DLL bulunamadı"},
    {0xC000013A, L"Ctrl+C / dışarıdan sonlandırıldı"},
    {0xC0000142, L"DLL başlatılamadı"},
    {0xC0000374, L"Yığın (heap) bozulması"},
    {0xC0000409, L"Yığın tampon taşması / güvenlik denetimi (__fastfail)"},
    {0xC000041D, L"Kullanıcı geri çağrısında yakalanmamış istisna"},
    {0xC0000602, L"Hızlı sonlandırma (fail-fast)"},
    {0xE06D7363, L"Yakalanmamış C++ istisnası"},
};

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Upper-cased folder followed by one separator.
std::wstring FolderPrefix(const std::wstring& folder) {
  std::wstring prefix = ToUpperWide(folder);
  if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/') prefix += kNativeSeparator;
  return prefix;
}

bool BeginsWith(const std::wstring& text, const std::wstring& prefix) {
  return prefix.size() > 1 && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::wstring ExceptionName(uint32_t code) {
  for (const NamedCode& named : kExceptionNames) {
    if (named.code == code) return named.name;
  }
  return L"bilinmeyen hata kodu";
}

std::wstring ExitCodeText(uint32_t code) {
  if (code == 0) return L"0 (normal kod)";
  return FormatText(L"%lu (0x%08lX)", static_cast<unsigned long>(code), static_cast<unsigned long>(code));
}

uint32_t ParseExceptionCode(std::wstring_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
  if (text.size() - at > 2 && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X') &&
      HexDigit(text[at + 2]) >= 0) {
    at += 2;
  }
  uint64_t value = 0;
  for (; at < text.size() && HexDigit(text[at]) >= 0; ++at) {
    value = value * 16 + static_cast<uint64_t>(HexDigit(text[at]));
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;  // as the C library saturates
  }
  return static_cast<uint32_t>(value);
}

std::wstring ModuleLocation(const std::wstring& modulePath, const std::wstring& root) {
  if (modulePath.empty()) return {};
  const std::wstring path = ToUpperWide(modulePath);
  if (BeginsWith(path, FolderPrefix(FullPath(root)))) return L"oyun klasöründe (oyunun kendi dosyası)";
  const std::wstring windows = WindowsFolder();
  if (!windows.empty() && BeginsWith(path, FolderPrefix(windows))) return L"Windows sistem dosyası";
  return L"oyun klasörü dışında (başka program / sürücü)";
}

std::string ReportType(const std::wstring& fileName) {
  std::string name = TurkishFold(ToUtf8(fileName));
  if (StartsWith(name, "launcher_")) name.erase(0, 9);
  for (const char* word : {"cokme", "donma", "assert", "hata"}) {
    if (StartsWith(name, std::string(word) + "_")) return word;
  }
  return "hata";
}

}  // namespace dl
