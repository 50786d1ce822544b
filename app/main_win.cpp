#include <windows.h>

#include "app/launcher.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return dl::RunLauncher(); }
