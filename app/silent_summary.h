// What the silent mode tells scripts: the outcome word and the two summary
// lines (the exit code comes from app/exit_code.h). Pure functions of the run's result.
#pragma once

#include <string>

#include "update/sync_types.h"

namespace dl {

// "Tamam", "Cevrimdisi", "Hata", "Iptal", "YenidenBaslat" or "OyunAcik".
const wchar_t* OutcomeWord(SyncOutcome outcome);

// "OZET sonuc=… dosya=… … arsive_tasinan_kalan=…", ending with the last number.
std::wstring SummaryLine(const SyncResult& result);

// "OZET_IMZA imza_hatasi=0|1 durum=" followed by the signature status.
std::wstring SignatureLine(const SyncResult& result);

// Whether the silent mode may start the game after this run: Ok, or Offline
// with every file matching the last accepted manifest when offline start is
// allowed or the server's new manifest failed its signature.
bool MayStartGame(const SyncResult& result, bool allowOfflineStart);

}  // namespace dl
