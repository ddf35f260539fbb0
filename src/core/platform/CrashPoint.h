#pragma once
// Marks the steps of a run that change users' files (a copy linked in, a record appended, a card
// file deleted), so that tests can end the process between any two of them and check that the
// next run completes the job. The program itself never installs a hook: a mark is one load of a
// null pointer. Any thread.
namespace orvix {

using CrashPointHook = void (*)(const char* step);

void CrashPoint(const char* step);

// Test builds only (the crash-test tool): `hook` is called at every mark.
void SetCrashPointHook(CrashPointHook hook);

}  // namespace orvix
