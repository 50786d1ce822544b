#include "report_server/commit_queue.h"

#include <ctime>

namespace dl {
namespace {

// A transaction large enough to carry a burst, small enough that one slow
// commit does not hold thousands of senders.
constexpr size_t kMaxBatch = 512;
constexpr int64_t kPruneEverySeconds = 3600;
constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

CommitQueue::CommitQueue(ReportStore& store, int retentionDays)
    : store_(store), retentionDays_(retentionDays), writer_([this] { WriterLoop(); }) {}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  work_.notify_all();
  writer_.join();
}

PutResult CommitQueue::Put(IncomingReport report) {
  Waiter waiter{std::move(report)};
  std::unique_lock<std::mutex> guard(lock_);
  if (stopping_) return PutResult::Failed;
  pending_.push_back(&waiter);
  work_.notify_one();
  finished_.wait(guard, [&] { return waiter.done; });
  return waiter.result;
}

void CommitQueue::Totals(uint64_t& transactions, uint64_t& reports) const {
  std::lock_guard<std::mutex> guard(lock_);
  transactions = transactions_;
  reports = reports_;
}

void CommitQueue::PruneIfDue(int64_t now) {
  if (retentionDays_ <= 0 || now < nextPruneAt_) return;
  nextPruneAt_ = now + kPruneEverySeconds;
  int64_t deleted = 0;
  store_.DeleteReceivedBefore(now - static_cast<int64_t>(retentionDays_) * kSecondsPerDay, deleted);
}

void CommitQueue::WriterLoop() {
  std::vector<Waiter*> batch;
  std::vector<IncomingReport> reports;
  std::vector<PutOutcome> outcomes;
  for (;;) {
    PruneIfDue(static_cast<int64_t>(std::time(nullptr)));
    {
      std::unique_lock<std::mutex> guard(lock_);
      // Wake at least hourly so the pruning runs on an idle server too.
      work_.wait_for(guard, std::chrono::seconds(kPruneEverySeconds),
                     [&] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) {
        if (stopping_) return;
        continue;
      }
      while (!pending_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(pending_.front());
        pending_.pop_front();
      }
    }
    reports.clear();
    for (Waiter* waiter : batch) reports.push_back(std::move(waiter->report));
    const bool committed = store_.PutBatch(reports, outcomes) && outcomes.size() == batch.size();
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (size_t i = 0; i < batch.size(); ++i) {
        batch[i]->result = !committed                           ? PutResult::Failed
                           : outcomes[i] == PutOutcome::Stored ? PutResult::Stored
                                                               : PutResult::AlreadyStored;
        batch[i]->done = true;
      }
      if (committed) {
        ++transactions_;
        reports_ += batch.size();
      }
    }
    finished_.notify_all();
    batch.clear();
  }
}

}  // namespace dl
