#include "tools/publisher.h"

int main() { return dl::RunPublisher(); }
