#include "tools/publisher.h"

int wmain() { return dl::RunPublisher(); }
