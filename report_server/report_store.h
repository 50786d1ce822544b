// Where accepted crash reports are kept, and the questions the page asks.
//
// A store is opened by one owner. PutBatch and DeleteReceivedBefore are
// called from one writer thread at a time (CommitQueue); the questions may
// come from any thread and are serialised by the store. Every call returns
// false with a Turkish text in `error()` when the database failed; nothing
// throws.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "report_server/report_signature.h"

namespace dl {

struct IncomingReport {
  std::string id;
  ReportSignature signature;
  int64_t receivedAt = 0;  // Unix seconds
  std::string day;         // "YYYY-MM-DD" (UTC) of receivedAt
  std::string address;     // the sender
  std::string body;
};

enum class PutOutcome {
  Stored,         // new, and durable on disk
  AlreadyStored,  // a report with this id was there: nothing changed
};

struct SignatureRow {
  std::string key, type, error;
  int64_t count = 0;
  int64_t lastReceivedAt = 0;
};

struct DayCount {
  std::string day;  // "YYYY-MM-DD"
  int64_t count = 0;
};

struct VersionCount {
  std::string version;
  int64_t count = 0;
};

struct ReportRow {
  std::string id, version, address, day;
  int64_t receivedAt = 0;
  int64_t bytes = 0;
};

struct StoredReport {
  ReportRow row;
  std::string signatureKey, type, error;
  std::string body;
};

class ReportStore {
 public:
  virtual ~ReportStore() = default;

  // Stores the reports in one transaction that is durable when this returns
  // true; `outcomes` then has one entry per report. On false nothing of the
  // batch is kept.
  virtual bool PutBatch(const std::vector<IncomingReport>& reports, std::vector<PutOutcome>& outcomes) = 0;

  // Deletes reports received before `unixSeconds`, and signatures left without reports.
  virtual bool DeleteReceivedBefore(int64_t unixSeconds, int64_t& deleted) = 0;

  // Signatures by number of reports, most first.
  virtual bool TopSignatures(size_t limit, std::vector<SignatureRow>& rows) = 0;
  // found=false when there is no such signature.
  virtual bool Signature(const std::string& key, SignatureRow& row, bool& found) = 0;
  // Reports per day from `fromDay` on, oldest first; days without reports are
  // left out. An empty `key` counts every signature.
  virtual bool DailyCounts(const std::string& key, const std::string& fromDay, std::vector<DayCount>& rows) = 0;
  // Reports per version, most first; empty `key`: all.
  virtual bool VersionCounts(const std::string& key, std::vector<VersionCount>& rows) = 0;
  // The newest reports of one signature.
  virtual bool ReportsOf(const std::string& key, size_t limit, std::vector<ReportRow>& rows) = 0;
  virtual bool Report(const std::string& id, StoredReport& report, bool& found) = 0;
  virtual bool CountReports(int64_t& count) = 0;

  // The text of the last failure.
  std::string error() const;

 protected:
  bool Fail(std::string text);

 private:
  mutable std::mutex errorLock_;
  std::string error_;
};

}  // namespace dl
