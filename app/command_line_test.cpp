#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/unicode.h"

namespace dl {
namespace {

using Args = std::vector<std::wstring>;

CommandLineOptions Parse(Args args) {
  args.insert(args.begin(), L"C:\\Oyun\\Launcher.exe");
  return ParseArguments(args);
}

std::string Show(const Args& args) {
  std::string text;
  for (const std::wstring& a : args) text += "[" + ToUtf8(a) + "] ";
  return text;
}

TEST(CommandLineTest, DefaultsWithoutArguments) {
  for (const Args& args : {Args{}, Args{L"Launcher.exe"}}) {
    SCOPED_TRACE(Show(args));
    const CommandLineOptions o = ParseArguments(args);
    EXPECT_TRUE(o.root.empty());
    EXPECT_TRUE(o.serverUrl.empty());
    EXPECT_FALSE(o.silent || o.repair || o.autoStart || o.updated || o.tryInject || o.watch || o.crashJob ||
                 o.hasPosition);
    EXPECT_EQ(o.testScale, 0.0f);
    EXPECT_EQ(o.eventProbeMinutes, 60);
    EXPECT_EQ(o.positionX, 0);
    EXPECT_EQ(o.positionY, 0);
    EXPECT_TRUE(o.forwardedArgs.empty());
    EXPECT_TRUE(o.injectList.empty());
  }
}

TEST(CommandLineTest, EveryOptionSetsItsField) {
  const Args args = {L"--kok",
                     L"D:\\Oyun Klasörü\\",
                     L"--url",
                     L"https://ş.example/",
                     L"--onizleme",
                     L"out.png",
                     L"--test-ekran",
                     L"dumps",
                     L"--test-olcek",
                     L"1.5",
                     L"--onizleme-durum",
                     L"hata",
                     L"--onizleme-uzerinde",
                     L"Düğme1",
                     L"--exe",
                     L"bin\\game.exe",
                     L"--args",
                     L"-a -b",
                     L"--inject",
                     L"x.dll",
                     L"--izle",
                     L"--hata-isle",
                     L"--oyun-exe",
                     L"Duskmere.exe",
                     L"--enjekte-dene",
                     L"--sessiz",
                     L"--onar",
                     L"--baslat",
                     L"--hata-olay-ara",
                     L"Duskmere.exe",
                     L"15"};
  const CommandLineOptions o = Parse(args);
  EXPECT_EQ(o.root, L"D:\\Oyun Klasörü\\");
  EXPECT_EQ(o.serverUrl, "https://\xC5\x9F.example/");
  EXPECT_EQ(o.previewOutput, L"out.png");
  EXPECT_EQ(o.testScreen, L"dumps");
  EXPECT_EQ(o.testScale, 1.5f);
  EXPECT_EQ(o.previewState, L"hata");
  EXPECT_EQ(o.previewHover, "D\xC3\xBC\xC4\x9Fme1");
  EXPECT_EQ(o.exeOverride, L"bin\\game.exe");
  EXPECT_EQ(o.argsOverride, L"-a -b");
  EXPECT_EQ(o.injectList, Args{L"x.dll"});
  EXPECT_TRUE(o.watch && o.crashJob && o.tryInject && o.silent && o.repair && o.autoStart);
  EXPECT_EQ(o.gameExe, L"Duskmere.exe");
  EXPECT_EQ(o.eventProbeApp, L"Duskmere.exe");
  EXPECT_EQ(o.eventProbeMinutes, 15);
  EXPECT_FALSE(o.updated);
  EXPECT_FALSE(o.hasPosition);
  EXPECT_EQ(o.forwardedArgs, args);
}

// How arguments interact: values taken whatever they look like, the forwarded
// list, repeats and lone options.
TEST(CommandLineTest, ArgumentSequences) {
  struct Row {
    Args args;
    void (*check)(const CommandLineOptions&);
    Args forwarded;
  };
  const Row rows[] = {
      {{L"--SESSIZ"}, [](const CommandLineOptions& o) { EXPECT_FALSE(o.silent); }, {L"--SESSIZ"}},
      {{L"--kok", L"--sessiz"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.root, L"--sessiz");
         EXPECT_FALSE(o.silent);
       },
       {L"--kok", L"--sessiz"}},
      {{L"--hata-olay-ara", L"Duskmere.exe", L"--sessiz"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.eventProbeApp, L"Duskmere.exe");
         EXPECT_EQ(o.eventProbeMinutes, 0);
         EXPECT_FALSE(o.silent);
       },
       {L"--hata-olay-ara", L"Duskmere.exe", L"--sessiz"}},
      {{L"--sessiz", L"--hata-olay-ara", L"Duskmere.exe"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.eventProbeApp, L"Duskmere.exe");
         EXPECT_EQ(o.eventProbeMinutes, 60);
         EXPECT_TRUE(o.silent);
       },
       {L"--sessiz", L"--hata-olay-ara", L"Duskmere.exe"}},
      {{L"--hata-olay-ara"},
       [](const CommandLineOptions& o) { EXPECT_TRUE(o.eventProbeApp.empty()); },
       {L"--hata-olay-ara"}},
      {{L"--inject", L"a.dll;;b.dll,c.dll", L"--inject", L",d.dll;"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.injectList, (Args{L"a.dll", L"b.dll", L"c.dll", L"d.dll"}));
       },
       {L"--inject", L"a.dll;;b.dll,c.dll", L"--inject", L",d.dll;"}},
      {{L"--inject", L" a b ;"},  // pieces are not trimmed
       [](const CommandLineOptions& o) { EXPECT_EQ(o.injectList, Args{L" a b "}); },
       {L"--inject", L" a b ;"}},
      {{L"--konum", L"100,-20"},
       [](const CommandLineOptions& o) {
         EXPECT_TRUE(o.hasPosition);
         EXPECT_EQ(o.positionX, 100);
         EXPECT_EQ(o.positionY, -20);
       },
       {}},
      {{L"--konum", L"100"}, [](const CommandLineOptions& o) { EXPECT_FALSE(o.hasPosition); }, {}},
      {{L"--konum", L""}, [](const CommandLineOptions& o) { EXPECT_FALSE(o.hasPosition); }, {}},
      {{L"--konum", L" +7 , x"},
       [](const CommandLineOptions& o) {
         EXPECT_TRUE(o.hasPosition);
         EXPECT_EQ(o.positionX, 7);
         EXPECT_EQ(o.positionY, 0);
       },
       {}},
      {{L"--konum", L"1,2,3"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.positionX, 1);
         EXPECT_EQ(o.positionY, 2);
       },
       {}},
      {{L"--konum", L"99999999999,-99999999999"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.positionX, 2147483647);
         EXPECT_EQ(o.positionY, -2147483647 - 1);
       },
       {}},
      {{L"--sessiz", L"--konum"},
       [](const CommandLineOptions& o) {
         EXPECT_FALSE(o.hasPosition);
         EXPECT_TRUE(o.silent);
       },
       {L"--sessiz", L"--konum"}},
      {{L"--konum", L"--sessiz"},
       [](const CommandLineOptions& o) {
         EXPECT_FALSE(o.hasPosition);
         EXPECT_FALSE(o.silent);
       },
       {}},
      {{L"--guncellendi", L"--konum", L"5,5", L"--sessiz", L"--kok", L"D:\\X"},
       [](const CommandLineOptions& o) {
         EXPECT_TRUE(o.updated && o.hasPosition && o.silent);
         EXPECT_EQ(o.root, L"D:\\X");
       },
       {L"--sessiz", L"--kok", L"D:\\X"}},
      // The value of an option is never re-read as an option.
      {{L"--url", L"--guncellendi"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.serverUrl, "--guncellendi");
         EXPECT_FALSE(o.updated);
       },
       {L"--url", L"--guncellendi"}},
      {{L"--url", L"https://a/", L"--url", L"https://b/"},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.serverUrl, "https://b/"); },
       {L"--url", L"https://a/", L"--url", L"https://b/"}},
      {{L"--kok"}, [](const CommandLineOptions& o) { EXPECT_TRUE(o.root.empty()); }, {L"--kok"}},
      {{L"--sessiz", L"extra", L"--onar"},
       [](const CommandLineOptions& o) { EXPECT_TRUE(o.silent && o.repair); },
       {L"--sessiz", L"extra", L"--onar"}},
      {{L"--guncellendi", L"--guncellendi"}, [](const CommandLineOptions& o) { EXPECT_TRUE(o.updated); }, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Show(row.args));
    const CommandLineOptions o = Parse(row.args);
    row.check(o);
    EXPECT_EQ(o.forwardedArgs, row.forwarded);
  }
}

TEST(CommandLineTest, NumbersIgnoreTheLocaleAndStopAtJunk) {
  struct Row {
    std::wstring text;
    float scale;
    int32_t minutes;
  };
  const Row rows[] = {
      {L"1.5", 1.5f, 1},  {L"2", 2.0f, 2},   {L" \t+0.75", 0.75f, 0}, {L"-1.25", -1.25f, -1}, {L"1,5", 1.0f, 1},
      {L"1.5x", 1.5f, 1}, {L".5", 0.5f, 0},  {L"5.", 5.0f, 5},        {L"1e1", 10.0f, 1},     {L"2E-1", 0.2f, 2},
      {L"3e", 3.0f, 3},   {L"3e+", 3.0f, 3}, {L"abc", 0.0f, 0},       {L"", 0.0f, 0},         {L".", 0.0f, 0},
      {L"-", 0.0f, 0},    {L"inf", 0.0f, 0}, {L"nan", 0.0f, 0},       {L"1e999", 0.0f, 1},    {L"٣", 0.0f, 0},
      {L"0x10", 0.0f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("value: '" + ToUtf8(row.text) + "'");
    const CommandLineOptions o = Parse({L"--test-olcek", row.text, L"--hata-olay-ara", L"x.exe", row.text});
    EXPECT_EQ(o.testScale, row.scale);
    EXPECT_EQ(o.eventProbeMinutes, row.minutes);
  }
}

TEST(CommandLineTest, QuoteArgument) {
  struct Row {
    std::wstring in, out;
  };
  const Row rows[] = {
      {L"plain", L"plain"},
      {L"C:\\a\\b\\", L"C:\\a\\b\\"},
      {L"ş\\\\x", L"ş\\\\x"},
      {L"", L"\"\""},
      {L"a b", L"\"a b\""},
      {L"a\tb", L"\"a\tb\""},
      {L"D:\\Oyun Klasörü\\", L"\"D:\\Oyun Klasörü\\\\\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"\"", L"\"\\\"\""},
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
      {L"a\\\\ b\\", L"\"a\\\\ b\\\\\""},
      {L"a\\b c", L"\"a\\b c\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("argument: " + ToUtf8(row.in));
    EXPECT_EQ(QuoteArgument(row.in), row.out);
  }
}

TEST(CommandLineTest, ParseCommandLineReadsThisProcess) {
  // The test program runs without launcher options, so nothing is selected and
  // nothing but the test runner's own arguments is forwarded.
  const CommandLineOptions o = ParseCommandLine();
  EXPECT_FALSE(o.silent || o.crashJob || o.updated);
  EXPECT_TRUE(o.previewOutput.empty());
}

}  // namespace
}  // namespace dl
