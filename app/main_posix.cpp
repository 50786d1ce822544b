#include "app/launcher.h"

int main() { return dl::RunLauncher(); }
