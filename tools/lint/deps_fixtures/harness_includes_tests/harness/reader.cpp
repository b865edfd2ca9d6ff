#include "../tests/support/memory_reads.h"
