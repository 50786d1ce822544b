#include "net/curl_library_posix.h"

// The functions below are defined under libcurl's names: its checking macros
// would rewrite their definitions.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace dl {
namespace {

// The library's interface version (libcurl4): what the headers built against.
constexpr const char* kLibraryName = "libcurl.so.4";

struct CurlFunctions {
  CURLcode (*globalInit)(long) = nullptr;
  CURL* (*easyInit)() = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  void (*easyReset)(CURL*) = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
  void (*slistFreeAll)(curl_slist*) = nullptr;
  CURLU* (*url)() = nullptr;
  void (*urlCleanup)(CURLU*) = nullptr;
  CURLUcode (*urlSet)(CURLU*, CURLUPart, const char*, unsigned int) = nullptr;
  CURLUcode (*urlGet)(CURLU*, CURLUPart, char**, unsigned int) = nullptr;
  void (*free)(void*) = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  return out != nullptr;
}

// OpenSSL's error texts, some thousands hashed into tables when libcurl sets
// OpenSSL up, serve only to print its errors: the launcher reports libcurl's
// codes and never asks for them. Said before libcurl's set-up, OpenSSL skips
// them, and every start touches less of it. A libcurl built on another TLS
// library has no such function: nothing to say then.
void SkipTlsErrorTexts(void* library) {
  constexpr uint64_t kNoCryptoStrings = 0x1;    // OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS
  constexpr uint64_t kNoSslStrings = 0x100000;  // OPENSSL_INIT_NO_LOAD_SSL_STRINGS
  using InitSsl = int (*)(uint64_t, const void*);
  const auto init = reinterpret_cast<InitSsl>(dlsym(library, "OPENSSL_init_ssl"));
  if (init != nullptr) init(kNoCryptoStrings | kNoSslStrings, nullptr);
}

// Never unloaded: the library's threads and handles may live to the end.
bool Load(CurlFunctions& f) {
  void* library = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return false;
  SkipTlsErrorTexts(library);
  const bool found = Find(library, "curl_global_init", f.globalInit) &&
                     Find(library, "curl_easy_init", f.easyInit) &&
                     Find(library, "curl_easy_cleanup", f.easyCleanup) &&
                     Find(library, "curl_easy_reset", f.easyReset) &&
                     Find(library, "curl_easy_setopt", f.easySetopt) &&
                     Find(library, "curl_easy_perform", f.easyPerform) &&
                     Find(library, "curl_slist_append", f.slistAppend) &&
                     Find(library, "curl_slist_free_all", f.slistFreeAll) && Find(library, "curl_url", f.url) &&
                     Find(library, "curl_url_cleanup", f.urlCleanup) && Find(library, "curl_url_set", f.urlSet) &&
                     Find(library, "curl_url_get", f.urlGet) && Find(library, "curl_free", f.free);
  return found && f.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

// Lives to the end of the process (never destroyed), so a loading thread that
// nobody waited for never meets a destroyed object at exit.
struct Loader {
  std::once_flag started;
  std::once_flag finished;
  std::thread thread;
  CurlFunctions functions;
  bool ready = false;
};

Loader& TheLoader() {
  static Loader* const loader = new Loader;
  return *loader;
}

void LoadInto(Loader& loader) { loader.ready = Load(loader.functions); }

// The functions once loading has ended; their pointers are null when it failed.
const CurlFunctions& Loaded() {
  Loader& loader = TheLoader();
  StartLoadingCurl();
  std::call_once(loader.finished, [&loader] {
    if (loader.thread.joinable()) {
      loader.thread.join();
    } else {
      LoadInto(loader);  // no thread could be started
    }
  });
  return loader.functions;
}

}  // namespace

void StartLoadingCurl() {
  Loader& loader = TheLoader();
  std::call_once(loader.started, [&loader] {
    try {
      loader.thread = std::thread(LoadInto, std::ref(loader));
    } catch (const std::exception&) {
      // Loaded by the first caller of CurlReady instead.
    }
  });
}

bool CurlReady() {
  Loaded();
  return TheLoader().ready;
}

}  // namespace dl

// libcurl's functions as the Linux half calls them. They are reached only
// after CurlReady returned true (the session is not open otherwise); should
// one be called anyway, it fails the way libcurl reports a missing set-up.
extern "C" {

CURLcode curl_global_init(long flags) {
  const auto& f = dl::Loaded();
  return f.globalInit != nullptr ? f.globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const auto& f = dl::Loaded();
  return f.easyInit != nullptr ? f.easyInit() : nullptr;
}

void curl_easy_cleanup(CURL* easy) {
  const auto& f = dl::Loaded();
  if (f.easyCleanup != nullptr) f.easyCleanup(easy);
}

void curl_easy_reset(CURL* easy) {
  const auto& f = dl::Loaded();
  if (f.easyReset != nullptr) f.easyReset(easy);
}

// The value's type follows from the option's number, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  const auto& f = dl::Loaded();
  if (f.easySetopt == nullptr) return CURLE_FAILED_INIT;
  va_list values;
  va_start(values, option);
  CURLcode code = CURLE_OK;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = f.easySetopt(easy, option, va_arg(values, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    code = f.easySetopt(easy, option, va_arg(values, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using AnyFunction = void (*)();
    code = f.easySetopt(easy, option, va_arg(values, AnyFunction));
  } else if (option < CURLOPTTYPE_BLOB) {
    code = f.easySetopt(easy, option, va_arg(values, curl_off_t));
  } else {
    code = f.easySetopt(easy, option, va_arg(values, void*));
  }
  va_end(values);
  return code;
}

CURLcode curl_easy_perform(CURL* easy) {
  const auto& f = dl::Loaded();
  return f.easyPerform != nullptr ? f.easyPerform(easy) : CURLE_FAILED_INIT;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const auto& f = dl::Loaded();
  return f.slistAppend != nullptr ? f.slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  const auto& f = dl::Loaded();
  if (f.slistFreeAll != nullptr) f.slistFreeAll(list);
}

CURLU* curl_url() {
  const auto& f = dl::Loaded();
  return f.url != nullptr ? f.url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  const auto& f = dl::Loaded();
  if (f.urlCleanup != nullptr) f.urlCleanup(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
  const auto& f = dl::Loaded();
  return f.urlSet != nullptr ? f.urlSet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
  const auto& f = dl::Loaded();
  return f.urlGet != nullptr ? f.urlGet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_free(void* memory) {
  const auto& f = dl::Loaded();
  if (f.free != nullptr) f.free(memory);
}

}  // extern "C"
