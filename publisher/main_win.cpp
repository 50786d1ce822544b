/*
 * Windows entry point through wmain; all work and the exit code come from RunPublisher.
 */
#include "publisher/publisher.h"

int wmain() { return dl::RunPublisher(); }
