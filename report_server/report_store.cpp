#include "report_server/report_store.h"

namespace dl {

std::string ReportStore::error() const {
  std::lock_guard<std::mutex> lock(errorLock_);
  return error_;
}

bool ReportStore::Fail(std::string text) {
  std::lock_guard<std::mutex> lock(errorLock_);
  error_ = std::move(text);
  return false;
}

}  // namespace dl
