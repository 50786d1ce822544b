#include "update/download/pack_fetch.h"

#include <algorithm>
#include <map>
#include <string>

#include "base/file_ops.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/paths.h"
#include "base/positioned_file.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "delta/range_plan.h"
#include "delta/range_response.h"
#include "net/http_client.h"
#include "net/http_session.h"
#include "net/url.h"
#include "update/download/apply_pool.h"
#include "update/download/range_fetch.h"

namespace dl {
namespace {

// One member on its way into its temporary file. Its bytes are taken in
// order only: a server that sends a member's bytes out of order (allowed for
// the parts of a multipart answer, never seen from common servers) sends that
// member to the loose route rather than making this one buffer or re-read.
struct MemberState {
  size_t file = 0;  // index into manifest.files
  uint64_t first = 0;
  uint64_t size = 0;
  uint64_t written = 0;
  bool failed = false;
  bool verified = false;
  std::wstring tempPath;
};

// The members of one request, split out of the answer as it streams in. At
// most one member file is open at a time.
class MemberSplitter {
 public:
  MemberSplitter(ApplyJob& job, std::vector<MemberState>& members) : job_(job), members_(members) {}
  ~MemberSplitter() { CloseOpen(); }
  MemberSplitter(const MemberSplitter&) = delete;
  MemberSplitter& operator=(const MemberSplitter&) = delete;

  // Bytes of the pack from `offset` on; false only when the run is cancelled.
  bool Take(uint64_t offset, const uint8_t* data, size_t size) {
    const uint64_t end = offset + size;
    // The first member ending after `offset`.
    auto it = std::upper_bound(members_.begin(), members_.end(), offset,
                               [](uint64_t at, const MemberState& member) { return at < member.first + member.size; });
    for (; it != members_.end() && it->first < end; ++it) {
      const uint64_t from = std::max(offset, it->first);
      const uint64_t to = std::min(end, it->first + it->size);
      Write(*it, from - it->first, data + (from - offset), static_cast<size_t>(to - from));
    }
    return !job_.cancel.load();
  }

  // Whether a member is still waiting for bytes.
  bool Pending() const {
    return std::any_of(members_.begin(), members_.end(),
                       [](const MemberState& member) { return !member.failed && !member.verified; });
  }

 private:
  void Write(MemberState& member, uint64_t at, const uint8_t* data, size_t size) {
    if (member.failed || member.verified) return;
    if (at + size <= member.written) return;  // a repeated part: those bytes are in already
    if (at != member.written) {
      Fail(member);
      return;
    }
    if (open_ != &member && !Open(member)) return;
    uint32_t code = 0;
    if (!file_.WriteAt(at, data, size, &code)) {
      Fail(member);
      return;
    }
    hash_.Update(data, size);
    member.written += size;
    job_.progress.downloadBytesDone.fetch_add(size);
    if (member.written < member.size) return;
    file_.Close();
    open_ = nullptr;
    member.verified = hash_.Finish() == job_.manifest.files[member.file].sha256;
    if (!member.verified) member.failed = true;
  }

  bool Open(MemberState& member) {
    CloseOpen();
    const ManifestFile& file = job_.manifest.files[member.file];
    ApplyOutcome unused;
    uint32_t code = 0;
    // Created empty: a leftover of an earlier run must not lengthen it.
    if (member.written != 0 || !ReadyFolderFor(job_, file, unused) ||
        !file_.Open(member.tempPath, PositionedFile::Mode::ReadWrite, &code) || !file_.Resize(0, &code)) {
      file_.Close();
      member.failed = true;
      return false;
    }
    open_ = &member;
    hash_.Finish();
    return true;
  }

  void Fail(MemberState& member) {
    if (open_ == &member) CloseOpen();
    member.failed = true;
  }

  void CloseOpen() {
    if (open_ == nullptr) return;
    file_.Close();
    // A member cut off mid-way is not verified; it goes loose.
    open_->failed = true;
    open_ = nullptr;
  }

  ApplyJob& job_;
  std::vector<MemberState>& members_;
  MemberState* open_ = nullptr;
  PositionedFile file_;
  Sha256 hash_;
};

// One request's answer: a range answer read by the delta route's reader, or
// the whole pack from a server that ignores ranges.
class PackAnswer : public HttpStreamHandler {
 public:
  PackAnswer(const std::vector<ByteRange>& group, uint64_t packSize, MemberSplitter& splitter)
      : packSize_(packSize),
        splitter_(splitter),
        reader_(group, packSize, [this](uint64_t offset, const uint8_t* data, size_t size, uint64_t, uint64_t) {
          return splitter_.Take(offset, data, size);
        }) {}

  bool Head(const HttpHead& head, std::wstring& reason) override {
    whole_ = head.status == 200;
    if (whole_) {
      if (head.contentLength < 0 || static_cast<uint64_t>(head.contentLength) == packSize_) return true;
      reason = L"paket beklenen boyda değil";
      return false;
    }
    std::string error;
    if (reader_.Start(head.status, head.contentType, head.contentRange, error)) return true;
    reason = ToUtf16(error);
    return false;
  }

  bool Body(const uint8_t* data, size_t size, std::wstring& reason) override {
    if (whole_) {
      if (size > packSize_ - position_) {
        reason = L"paket beklenenden uzun";
        return false;
      }
      const bool going = splitter_.Take(position_, data, size);
      position_ += size;
      if (!going) reason = L"iptal edildi";
      return going;
    }
    std::string error;
    if (reader_.Feed(data, size, error)) return true;
    reason = error.empty() ? L"iptal edildi" : ToUtf16(error);
    return false;
  }

  bool Finish(std::wstring& reason) {
    if (whole_) {
      if (position_ == packSize_) return true;
      reason = L"paket eksik geldi";
      return false;
    }
    std::string error;
    if (reader_.Finish(error)) return true;
    reason = ToUtf16(error);
    return false;
  }

 private:
  uint64_t packSize_;
  MemberSplitter& splitter_;
  RangeResponseReader reader_;
  bool whole_ = false;
  uint64_t position_ = 0;
};

void Log(const ApplyJob& job, const std::wstring& text) {
  if (job.options.log != nullptr) job.options.log->Write(text);
}

// Asks for the request's ranges, as many per request as range_fetch.h allows;
// the first failure ends it with the reason (members not yet complete go loose).
bool Transfer(ApplyJob& job, const PackRequest& request, std::vector<MemberState>& members, std::wstring& reason) {
  const ManifestPack& pack = job.manifest.packs[request.pack];
  const std::string url = ResolveUrl(job.manifestUrl, pack.path);
  MemberSplitter splitter(job, members);
  for (const std::vector<ByteRange>& group : GroupRanges(PackRanges(job.manifest, request), kRangesPerRequest)) {
    // A server that ignored an earlier list of ranges may have sent everything.
    if (!splitter.Pending()) break;
    PackAnswer answer(group, static_cast<uint64_t>(pack.size), splitter);
    const HttpResult result = job.client.GetRanges(url, RangeHeaderValue(group), answer, &job.cancel);
    if (result.cancelled || job.cancel.load()) {
      reason = L"iptal edildi";
      return false;
    }
    if (!result.ok || !answer.Finish(reason)) {
      if (!result.ok) reason = result.message;
      return false;
    }
  }
  return true;
}

void FetchRequest(ApplyJob& job, const PackRequest& request, size_t turn) {
  std::vector<MemberState> members;
  members.reserve(request.members.size());
  for (size_t index : request.members) {
    const ManifestFile& file = job.manifest.files[index];
    MemberState& member = members.emplace_back();
    member.file = index;
    member.first = static_cast<uint64_t>(file.packOffset);
    member.size = static_cast<uint64_t>(file.size);
    member.tempPath = JoinPath(job.options.root, job.tempNames.For(file.path));
  }
  std::wstring reason;
  const bool complete = Transfer(job, request, members, reason);
  size_t loose = 0;
  for (const MemberState& member : members) loose += member.verified ? 0 : 1;
  const std::wstring packName = ToUtf16(job.manifest.packs[request.pack].path);
  if (!complete && !job.cancel.load())
    Log(job, FormatText(L"  paket kullanılamadı: %s — %s; %zu dosya tek tek indirilecek", packName.c_str(),
                        reason.c_str(), loose));
  else if (loose > 0)
    Log(job, FormatText(L"  paketteki %zu dosya doğrulanamadı: %s; tek tek indirilecek", loose, packName.c_str()));
  for (MemberState& member : members) {
    const ManifestFile& file = job.manifest.files[member.file];
    if (member.verified) {
      ApplyOutcome outcome;
      PutInPlace(job, file, member.tempPath, member.size, outcome);
      RecordApplyOutcome(job, file, outcome);
      job.progress.downloadFilesDone.fetch_add(1);
      continue;
    }
    // The loose route counts the file's bytes afresh.
    job.progress.downloadBytesDone.fetch_sub(member.written);
    DeleteFileAt(member.tempPath);
    if (job.cancel.load()) continue;
    RecordApplyOutcome(job, file, ApplyOne(job, file, turn));
    job.progress.downloadFilesDone.fetch_add(1);
  }
}

}  // namespace

std::vector<PackRequest> PlanPackRequests(const Manifest& manifest, std::vector<size_t>& workList) {
  std::map<int32_t, PackRequest> byPack;
  std::vector<size_t> rest;
  rest.reserve(workList.size());
  for (size_t index : workList) {
    const ManifestFile& file = manifest.files[index];
    if (file.pack < 0) {
      rest.push_back(index);
      continue;
    }
    PackRequest& request = byPack[file.pack];
    request.pack = static_cast<size_t>(file.pack);
    request.members.push_back(index);
  }
  workList = std::move(rest);
  std::vector<PackRequest> requests;
  requests.reserve(byPack.size());
  for (auto& [pack, request] : byPack) {
    std::sort(request.members.begin(), request.members.end(),
              [&](size_t a, size_t b) { return manifest.files[a].packOffset < manifest.files[b].packOffset; });
    uint64_t needed = 0;
    for (size_t index : request.members) needed += static_cast<uint64_t>(manifest.files[index].size);
    request.whole = needed * 100 >= static_cast<uint64_t>(manifest.packs[request.pack].size) * kWholePackPercent;
    requests.push_back(std::move(request));
  }
  return requests;
}

std::vector<ByteRange> PackRanges(const Manifest& manifest, const PackRequest& request) {
  const ManifestPack& pack = manifest.packs[request.pack];
  if (request.whole) return {ByteRange{0, static_cast<uint64_t>(pack.size)}};
  std::vector<ByteRange> ranges;
  for (size_t index : request.members) {
    const ManifestFile& file = manifest.files[index];
    const uint64_t first = static_cast<uint64_t>(file.packOffset);
    const uint64_t end = first + static_cast<uint64_t>(file.size);
    if (!ranges.empty() && first <= ranges.back().end() + kPackRangeBridge)
      ranges.back().length = std::max(ranges.back().end(), end) - ranges.back().first;
    else
      ranges.push_back(ByteRange{first, end - first});
  }
  return ranges;
}

void FetchPackedFiles(ApplyJob& job) {
  PackWork& work = *job.packs;
  for (;;) {
    if (job.cancel.load()) return;
    const uint32_t position = work.next.fetch_add(1);
    if (position >= work.requests.size()) return;
    FetchRequest(job, work.requests[position], position);
  }
}

}  // namespace dl
