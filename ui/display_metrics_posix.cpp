/*
 * On builds other than Windows the screen factor is 1, and the window factor and work areas answer
 * unknown.
 */
#include "ui/display_metrics.h"

namespace dl {

float ScreenDpiFactor() { return 1.0f; }
float WindowDpiFactor(intptr_t) { return 0.0f; }
WorkArea WorkAreaNearWindow(intptr_t) { return {}; }
WorkArea WorkAreaNearRect(int32_t, int32_t, int32_t, int32_t) { return {}; }

}  // namespace dl
