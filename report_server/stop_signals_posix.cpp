#include "report_server/stop_signals_posix.h"

#include <pthread.h>
#include <signal.h>

namespace dl {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::~StopSignals() { Finish(); }

void StopSignals::Finish() {
  if (!waiter_.joinable()) return;
  finishing_ = true;
  pthread_kill(waiter_.native_handle(), SIGTERM);
  waiter_.join();
}

void StopSignals::OnStop(std::function<void()> onStop) {
  waiter_ = std::thread([this, onStop = std::move(onStop)] {
    const sigset_t set = StopSet();
    int signal = 0;
    sigwait(&set, &signal);
    if (!finishing_) onStop();
  });
}

}  // namespace dl
