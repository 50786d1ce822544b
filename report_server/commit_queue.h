// Group commit: posts from many connection threads wait here while one
// writer thread stores whatever has gathered in one transaction, so one
// disk sync answers many reports. A report's answer is given only after the
// transaction that holds it is durable.
//
// The queue owns its writer thread; the store is borrowed and must outlive
// it. Put may be called from any number of threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "report_server/report_store.h"

namespace dl {

enum class PutResult {
  Stored,
  AlreadyStored,
  Failed,  // the database failed, or the queue is closing: the sender tries again later
};

class CommitQueue {
 public:
  // `retentionDays` > 0: reports older than that many days are deleted at
  // start and then every hour, by the writer thread between batches.
  CommitQueue(ReportStore& store, int retentionDays);
  ~CommitQueue();  // finishes what was queued, then stops the writer
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Blocks until the report's batch is committed (or failed).
  PutResult Put(IncomingReport report);

  // The number of reports each transaction held, for the log: total
  // transactions and total reports so far.
  void Totals(uint64_t& transactions, uint64_t& reports) const;

 private:
  struct Waiter {
    IncomingReport report;
    PutResult result = PutResult::Failed;
    bool done = false;
  };

  void WriterLoop();
  void PruneIfDue(int64_t now);

  ReportStore& store_;
  const int retentionDays_;
  int64_t nextPruneAt_ = 0;

  mutable std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::deque<Waiter*> pending_;
  bool stopping_ = false;
  uint64_t transactions_ = 0;
  uint64_t reports_ = 0;
  std::thread writer_;
};

}  // namespace dl
