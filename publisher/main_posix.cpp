/*
 * POSIX entry point; all work and the exit code come from RunPublisher.
 */
#include "publisher/publisher.h"

int main() { return dl::RunPublisher(); }
