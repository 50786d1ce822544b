// Sending crash reports to the report server, and the queue folder
// (Hata\gonderilecek) that keeps them while the server cannot be reached.
//
// A report the server refuses (400, 413) is dropped for good; any other
// failure keeps it queued for a later job. The first upload that finds no
// server at all switches the rest of the job to queueing. Runs on the crash
// job's thread; the job's named lock keeps other processes off the queue.
#pragma once

#include <cstdint>
#include <string>

#include "base/launcher_log.h"
#include "crash/crash_job_result.h"
#include "net/http_client.h"

namespace dl {

// The part of the answer that is read (and ignored).
inline constexpr size_t kUploadResponseCap = 4096;

enum class UploadOutcome {
  Sent = 0,      // status 200
  Rejected = 1,  // status 400 or 413: never retried
  Failed = 2,    // no answer, or any other status: kept for later
};

// One POST of `body` with the report headers ("X-DM-Rapor-Tur",
// "X-DM-Rapor-Kimlik" = the first 32 digits of the body's SHA-256,
// "X-DM-Rapor-Parca: rapor"). `unreachable` tells whether no HTTP answer came
// at all; `error` is the client's Turkish message (empty when sent); `status`
// (may be null) gets the HTTP status, 0 without an answer.
UploadOutcome UploadReport(HttpClient& client, const std::string& reportUrl, const std::string& reportType,
                           const std::string& body, bool& unreachable, std::wstring& error, uint32_t* status = nullptr);

// The report id header value of a body.
std::string ReportId(const std::string& body);

// One job's upload state. The client, result and log are borrowed from the
// job and must outlive the context.
struct UploadContext {
  bool noServer = false;     // set from the start when reportUrl is empty
  std::wstring queueFolder;  // the Hata folder + "gonderilecek"
  HttpClient* client = nullptr;
  std::string reportUrl;
  CrashJobResult* result = nullptr;
  LauncherLog* log = nullptr;
};

// What became of one report handed to SendOrQueue.
enum class ReportFate {
  Sent,     // the server took it (200)
  Refused,  // the server refused it (400, 413): dropped for good
  Queued,   // waits in the queue folder for a later job
  Lost,     // neither sent nor queued: the queue folder could not be written
};

struct ReportDelivery {
  ReportFate fate = ReportFate::Lost;
  uint32_t status = 0;  // HTTP status of the upload; 0 when none was tried or no answer came
};

// Sends `text` (already masked and cut) or, without a server, queues it
// under `fileName`.
ReportDelivery SendOrQueue(UploadContext& context, const std::string& reportType, const std::string& text,
                           const std::wstring& fileName);

// Writes `text` to the queue folder as `fileName` (atomically, replacing a
// file of that name); counts it and returns true when the write worked.
bool QueueReport(UploadContext& context, const std::wstring& fileName, const std::string& text);

// Sends the queued "*.txt" files in name order, deleting each one the server
// took or refused; stops at the first that fails. Does nothing while
// noServer is set.
void ProcessQueue(UploadContext& context);

}  // namespace dl
