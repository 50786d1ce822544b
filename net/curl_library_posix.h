// libcurl, loaded when the program runs rather than by the program loader: its
// chain of some forty libraries (TLS, Kerberos, LDAP, ...) and its TLS set-up
// then cost a start only when a request needs them, and StartLoadingCurl lets
// them load on a thread of their own beside other start-up work.
//
// The rest of the Linux half calls libcurl's functions by their usual names;
// curl_library_posix.cpp defines those it uses and forwards each call to the
// loaded library, waiting for the loading first.
#pragma once

namespace dl {

// Starts loading libcurl and running its global set-up on a thread, once per
// process; returns at once. Optional: CurlReady loads it itself when needed.
void StartLoadingCurl();

// Waits for the loading; true when libcurl is loaded and set up. Thread-safe.
bool CurlReady();

}  // namespace dl
