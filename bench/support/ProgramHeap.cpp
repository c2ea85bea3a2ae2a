// The benchmarks run with the program's heap setting (see app/main.cpp).
#include "platform/Heap.h"

namespace {

const bool kProgramHeap = (platform::KeepFreedMemory(), true);

}  // namespace
