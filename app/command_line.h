// The launcher's command line: Turkish options that choose the run mode,
// override the root and server, drive the silent mode and the theme designer's
// preview, and carry the window position across a self-update restart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

struct CommandLineOptions {
  std::wstring root;                     // --kok
  std::string serverUrl;                 // --url (UTF-8)
  bool silent = false;                   // --sessiz
  bool repair = false;                   // --onar
  bool autoStart = false;                // --baslat
  bool updated = false;                  // --guncellendi
  std::wstring previewOutput;            // --onizleme
  std::wstring previewState;             // --onizleme-durum
  std::string previewHover;              // --onizleme-uzerinde (UTF-8)
  float testScale = 0.0f;                // --test-olcek
  std::wstring testScreen;               // --test-ekran
  std::wstring exeOverride;              // --exe
  std::wstring argsOverride;             // --args
  std::vector<std::wstring> injectList;  // --inject, split at ';' and ','
  bool tryInject = false;                // --enjekte-dene
  bool watch = false;                    // --izle
  bool crashJob = false;                 // --hata-isle
  std::wstring gameExe;                  // --oyun-exe
  std::wstring eventProbeApp;            // --hata-olay-ara <name> [minutes]
  int32_t eventProbeMinutes = 60;
  bool hasPosition = false;  // --konum X,Y
  int32_t positionX = 0;
  int32_t positionY = 0;
  // What a relaunch repeats: every argument except --guncellendi and a
  // complete --konum pair.
  std::vector<std::wstring> forwardedArgs;
};

// Reads an argument list whose first element is the program path. Unknown
// arguments, options missing their value and non-numbers are accepted silently.
CommandLineOptions ParseArguments(const std::vector<std::wstring>& args);

// ParseArguments of the process's own arguments; all defaults when they cannot
// be read.
CommandLineOptions ParseCommandLine();

// The argument written so that the system's standard command-line splitting
// gives back exactly this argument.
std::wstring QuoteArgument(const std::wstring& argument);

}  // namespace dl
