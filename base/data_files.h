// Every name the launcher gives a file or folder in its data folder
// (LauncherData), in one place: whatever must know them all (the clean-up of
// what a killed run left behind, its test) walks kDataFiles, so a file added
// here cannot be forgotten there, and a file added elsewhere has no name to use.
#pragma once

#include <string>

namespace dl {

// The sync run's files, each replaced atomically (WriteFileAtomic).
inline constexpr wchar_t kHashCacheFile[] = L"cache.json";
inline constexpr wchar_t kStoredManifestFile[] = L"manifest.json";
inline constexpr wchar_t kStoredSignatureFile[] = L"manifest.json.sig";
inline constexpr wchar_t kSignatureGuardFile[] = L"imza.txt";
inline constexpr wchar_t kMovedAsideLedgerFile[] = L"yana_alinan.txt";
inline constexpr wchar_t kAcceptedReleaseFile[] = L"son_uretim.txt";
inline constexpr wchar_t kRootMarkFile[] = L"kurulum.txt";
// The resume records' folder: holds nothing but the run's records.
inline constexpr wchar_t kPartRecordFolder[] = L"parts";
// The logs, appended to and never replaced.
inline constexpr wchar_t kLauncherLogFile[] = L"Launcher.log";
inline constexpr wchar_t kCrashLogFile[] = L"Hata.log";
// The crash job's state: another process may be writing it while a run starts.
inline constexpr wchar_t kCrashStateFile[] = L"hata_durum.txt";

// Who writes a data file, and how.
enum class DataFileKind {
  RunAtomic,   // the sync run, atomically: a "<name>.<pid>.tmp" left is the run's
  RunFolder,   // a folder only the sync run writes in, atomically
  Log,         // appended to
  CrashState,  // the crash job's, atomically, maybe at this very moment
};

struct DataFile {
  const wchar_t* name;
  DataFileKind kind;
};

inline constexpr DataFile kDataFiles[] = {
    {kHashCacheFile, DataFileKind::RunAtomic},
    {kStoredManifestFile, DataFileKind::RunAtomic},
    {kStoredSignatureFile, DataFileKind::RunAtomic},
    {kSignatureGuardFile, DataFileKind::RunAtomic},
    {kMovedAsideLedgerFile, DataFileKind::RunAtomic},
    {kAcceptedReleaseFile, DataFileKind::RunAtomic},
    {kRootMarkFile, DataFileKind::RunAtomic},
    {kPartRecordFolder, DataFileKind::RunFolder},
    {kLauncherLogFile, DataFileKind::Log},
    {kCrashLogFile, DataFileKind::Log},
    {kCrashStateFile, DataFileKind::CrashState},
};

// `dataDir` + the native separator + `name`.
std::wstring DataFilePath(const std::wstring& dataDir, const wchar_t* name);

}  // namespace dl
