#include "delta/range_response.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

const std::string kFile = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";  // 46 bytes

struct Response {
  uint32_t status = 206;
  std::string contentType;
  std::string contentRange;
  std::string body;
};

std::string Part(uint64_t first, uint64_t last, uint64_t total = 46) {
  return "--SINIR\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes " + std::to_string(first) + "-" +
         std::to_string(last) + "/" + std::to_string(total) + "\r\n\r\n" + kFile.substr(first, last - first + 1) +
         "\r\n";
}

// `count` lines of one character each.
std::string ShortLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "x\r\n";
  return lines;
}

// Runs the response through a reader, fed in pieces of `piece` bytes, into a
// copy of the file whose bytes start out as '_'. Empty error on success.
std::string Read(const std::vector<ByteRange>& requested, const Response& response, size_t piece, std::string& built,
                 uint64_t* beyond = nullptr) {
  built.assign(kFile.size(), '_');
  uint64_t sentBeyond = 0;
  RangeResponseReader reader(requested, kFile.size(),
                             [&](uint64_t offset, const uint8_t* data, size_t size, uint64_t, uint64_t beyondHere) {
                               if (offset + size > built.size()) return false;
                               sentBeyond += beyondHere;
                               built.replace(offset, size, reinterpret_cast<const char*>(data), size);
                               return true;
                             });
  std::string error;
  if (!reader.Start(response.status, response.contentType, response.contentRange, error)) return error;
  for (size_t at = 0; at < response.body.size(); at += piece) {
    const std::string chunk = response.body.substr(at, piece);
    if (!reader.Feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), error)) return error;
  }
  if (!reader.Finish(error)) return error;
  if (beyond != nullptr) *beyond = sentBeyond;
  return {};
}

TEST(RangeResponseTest, AnswersThatDeliverEveryRequestedByte) {
  const std::string multipart = "multipart/byteranges; boundary=SINIR";
  const struct {
    const char* name;
    std::vector<ByteRange> requested;
    Response response;
    std::string built;
    uint64_t beyond = 0;  // bytes sent between the requested ranges
  } rows[] = {
      {"one range",
       {{10, 6}},
       {206, "application/octet-stream", "bytes 10-15/46", kFile.substr(10, 6)},
       "__________abcdef______________________________"},
      {"two parts",
       {{0, 3}, {40, 6}},
       {206, multipart, "", "preamble\r\n" + Part(0, 2) + Part(40, 45) + "--SINIR--\r\n"},
       "012_____________________________________EFGHIJ"},
      {"parts in another order, quoted boundary, an epilogue",
       {{0, 3}, {40, 6}},
       {206, "Multipart/ByteRanges; charset=x; boundary=\"SINIR\"", "", Part(40, 45) + Part(0, 2) + "--SINIR--\r\nson"},
       "012_____________________________________EFGHIJ"},
      {"neighbouring ranges joined by the server",
       {{0, 3}, {3, 2}},
       {206, multipart, "", Part(0, 4) + "--SINIR--\r\n"},
       "01234_________________________________________"},
      {"several ranges answered as one part",
       {{0, 3}, {5, 2}},
       {206, "", "bytes 0-6/46", kFile.substr(0, 7)},
       "0123456_______________________________________",
       2},
  };
  for (const auto& row : rows) {
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
      std::string built;
      uint64_t beyond = 0;
      EXPECT_EQ(Read(row.requested, row.response, piece, built, &beyond), "") << row.name << " / " << piece;
      EXPECT_EQ(built, row.built) << row.name << " / " << piece;
      EXPECT_EQ(beyond, row.beyond) << row.name << " / " << piece;
    }
  }
}

TEST(RangeResponseTest, AnswersThatDoNotAreRefusedWithTheirReason) {
  const std::string multipart = "multipart/byteranges; boundary=SINIR";
  const struct {
    const char* name;
    std::vector<ByteRange> requested;
    Response response;
    const char* error;
  } rows[] = {
      {"range ignored", {{0, 3}}, {200, "", "", kFile}, "sunucu aralık isteğini yok saydı (200: bütün dosya)"},
      {"server error", {{0, 3}}, {503, "", "", ""}, "aralık isteğine beklenmeyen yanıt (HTTP 503)"},
      {"no Content-Range", {{0, 3}}, {206, "", "", "012"}, "aralık yanıtında Content-Range okunamadı"},
      {"another file's size",
       {{0, 3}},
       {206, "", "bytes 0-2/47", "012"},
       "aralık yanıtı başka boyda bir dosyanın (47 bayt, beklenen 46)"},
      {"cut short", {{0, 3}}, {206, "", "bytes 0-2/46", "01"}, "aralık yanıtı yarıda kesildi"},
      {"longer than said", {{0, 3}}, {206, "", "bytes 0-2/46", "0123"}, "aralık yanıtı istenenden uzun"},
      {"another range than asked",
       {{0, 3}},
       {206, "", "bytes 3-5/46", "345"},
       "aralık yanıtı istenen baytların hepsini getirmedi"},
      {"a requested range missing",
       {{0, 3}, {40, 6}},
       {206, multipart, "", Part(0, 2) + "--SINIR--\r\n"},
       "aralık yanıtı istenen baytların hepsini getirmedi"},
      {"a range only partly delivered",
       {{0, 6}},
       {206, multipart, "", Part(0, 2) + Part(3, 4) + "--SINIR--\r\n"},
       "aralık yanıtı istenen baytların hepsini getirmedi"},
      {"no closing delimiter", {{0, 3}}, {206, multipart, "", Part(0, 2)}, "aralık yanıtı yarıda kesildi"},
      {"a part of another file",
       {{0, 3}},
       {206, multipart, "", Part(0, 2, 99) + "--SINIR--\r\n"},
       "aralık yanıtı başka boyda bir dosyanın (99 bayt, beklenen 46)"},
      {"garbage after a part",
       {{0, 3}},
       {206, multipart, "", Part(0, 2) + "xyz\r\n"},
       "aralık yanıtının parça sınırı bozuk"},
      {"an endless header line",
       {{0, 3}},
       {206, multipart, "", "--SINIR\r\n" + std::string(5000, 'h')},
       "aralık yanıtında çok uzun bir satır"},
      // A server that never stops: each of these would stream for as long as it liked.
      {"the same part again and again",
       {{0, 3}},
       {206, multipart, "", Part(0, 2) + Part(0, 2) + Part(0, 2) + "--SINIR--\r\n"},
       "aralık yanıtı istenenden uzun"},
      {"an endless epilogue",
       {{0, 3}},
       {206, multipart, "", Part(0, 2) + "--SINIR--\r\n" + std::string(100000, 'e')},
       "aralık yanıtı istenenden uzun"},
      {"an endless preamble of short lines",
       {{0, 3}},
       {206, multipart, "", ShortLines(40000) + Part(0, 2) + "--SINIR--\r\n"},
       "aralık yanıtı istenenden uzun"},
  };
  for (const auto& row : rows) {
    std::string built;
    EXPECT_EQ(Read(row.requested, row.response, 5, built), row.error) << row.name;
  }
}

TEST(RangeResponseTest, ContentRangeValues) {
  const struct {
    const char* value;
    bool ok;
    ByteRange range;
    uint64_t total;
  } rows[] = {
      {"bytes 0-0/1", true, {0, 1}, 1}, {" BYTES 10-19/20 ", true, {10, 10}, 20},
      {"bytes 5-4/10", false, {}, 0},   {"bytes 0-9/9", false, {}, 0},
      {"bytes */10", false, {}, 0},     {"items 0-1/2", false, {}, 0},
      {"bytes 0-1/", false, {}, 0},     {"bytes 0-1/*", false, {}, 0},
      {"bytes -1-2/3", false, {}, 0},   {"bytes 0-1/99999999999999999999", false, {}, 0},
  };
  for (const auto& row : rows) {
    ByteRange range;
    uint64_t total = 0;
    EXPECT_EQ(ReadContentRange(row.value, range, total), row.ok) << row.value;
    if (row.ok) {
      EXPECT_EQ(range, row.range) << row.value;
      EXPECT_EQ(total, row.total) << row.value;
    }
  }
}

}  // namespace
}  // namespace dl
