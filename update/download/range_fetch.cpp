/*
 * Fetches a sorted list of byte ranges of one remote file, a group of ranges per request, and
 * streams each answer into the target at the bytes' own offsets. FetchRanges walks the groups in
 * order and builds a fresh RangeWriter for each request. The HTTP client drives the writer's Head
 * and Body callbacks, which pass the answer to a RangeResponseReader. Finish then checks that the
 * answer covered what was asked. When a request for several ranges comes back as the whole file,
 * the groups not yet done are split one range per request and the walk restarts on them.
 */
#include "update/download/range_fetch.h"

#include "base/format.h"
#include "base/unicode.h"
#include "delta/range_response.h"
#include "net/http_session.h"

namespace dl {
namespace {

// One request's answer, read as it streams in.
class RangeWriter : public HttpStreamHandler {
 public:
  // The callback captures target and onBytes by reference, so both must outlive the writer. It
  // sets writeFailed_ so that Body reports the write failure rather than the reader's own message.
  RangeWriter(const std::vector<ByteRange>& group, uint64_t fileSize, PositionedFile& target,
              const RangeBytesHandler& onBytes)
      : reader_(group, fileSize,
                [this, &target, &onBytes](uint64_t offset, const uint8_t* data, size_t size, uint64_t asked,
                                          uint64_t beyond) {
                  uint32_t code = 0;
                  if (!target.WriteAt(offset, data, size, &code)) {
                    writeFailed_ = true;
                    return false;
                  }
                  if (onBytes) onBytes(asked, beyond);
                  return true;
                }) {}

  bool Head(const HttpHead& head, std::wstring& reason) override {
    // Status 200 means the Range header was ignored. It is recorded before Start runs, so
    // FetchRanges sees it even when Start rejects the answer.
    wholeFile_ = head.status == 200;
    std::string error;
    if (reader_.Start(head.status, head.contentType, head.contentRange, error)) return true;
    reason = ToUtf16(error);
    return false;
  }

  bool Body(const uint8_t* data, size_t size, std::wstring& reason) override {
    std::string error;
    if (reader_.Feed(data, size, error)) return true;
    reason = writeFailed_ ? L"yeni dosyaya yazılamadı" : ToUtf16(error);
    return false;
  }

  bool Finish(std::wstring& reason) {
    std::string error;
    if (reader_.Finish(error)) return true;
    reason = ToUtf16(error);
    return false;
  }

  bool wholeFile() const { return wholeFile_; }
  uint64_t written() const { return reader_.bytesWritten(); }

 private:
  RangeResponseReader reader_;
  bool wholeFile_ = false;
  bool writeFailed_ = false;
};

}  // namespace

RangeFetchResult FetchRanges(HttpClient& client, const std::string& url, uint64_t fileSize,
                             const std::vector<ByteRange>& ranges, PositionedFile& target,
                             const std::atomic<bool>& cancel, const RangeBytesHandler& onBytes) {
  RangeFetchResult out;
  size_t perRequest = kRangesPerRequest;
  std::vector<std::vector<ByteRange>> groups = GroupRanges(ranges, perRequest);
  for (size_t g = 0; g < groups.size();) {
    RangeWriter writer(groups[g], fileSize, target, onBytes);
    const HttpResult result = client.GetRanges(url, RangeHeaderValue(groups[g]), writer, &cancel);
    // Added before the result is judged, so bytes from a failed or cancelled request still count
    // in fetched.
    out.fetched += writer.written();
    if (result.cancelled) {
      out.cancelled = true;
      out.error = result.message;
      return out;
    }
    // Some servers serve one range but answer a list with the whole file.
    if (writer.wholeFile() && groups[g].size() > 1 && perRequest > 1) {
      // The current and later groups are flattened and regrouped, so 130 ranges left become 130
      // single-range requests. Setting perRequest to 1 also keeps this retry from happening twice.
      perRequest = 1;
      std::vector<ByteRange> rest;
      for (size_t i = g; i < groups.size(); ++i) rest.insert(rest.end(), groups[i].begin(), groups[i].end());
      groups = GroupRanges(rest, perRequest);
      g = 0;
      continue;
    }
    std::wstring reason;
    // A transport failure's message takes precedence over the reader's reason.
    if (!result.ok || !writer.Finish(reason)) {
      out.error = result.ok ? reason : result.message;
      return out;
    }
    ++g;
  }
  out.ok = true;
  return out;
}

}  // namespace dl
