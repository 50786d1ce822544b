#include "app/launcher.h"

namespace dl {

int RunLauncher() {
  // The run modes arrive with the synchronisation run.
  return 1;
}

}  // namespace dl
