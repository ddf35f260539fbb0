#pragma once
// A large, made-up call list for benchmarks: `count` records over three years from 2024 in file
// order, from `numbers` different numbers, every type the recorders write, one record in ten
// named. The same list every run.
#include "core/store/RecordList.h"

namespace orvix::test {

void AppendSampleCalls(RecordList& list, int count, int numbers);

}  // namespace orvix::test
