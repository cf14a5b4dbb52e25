// The update run in the desktop client's window against its floor: the
// service's run plus one bare synchronous hand-over to the user-interface
// thread and back per status message the run sends. Built only with the
// desktop client.
#pragma once

#include <vector>

struct CSharedData;

// One account with N automatic hosts in one group on the server at port,
// its serial current (no host list fetch). In bench_update_cycle.cpp.
void FillBenchAccount(CSharedData& data, int port, int count);

// Makes the application object the window needs; call first thing in main().
void StartDesktopBench(int& argc, char** argv);
// Destroys it; call before main() returns.
void EndDesktopBench();

// Prints the desktop table for these host counts against the server on
// port, with the ratios to the floor and the growth between the last two
// counts.
void BenchDesktopRuns(int port, const std::vector<int>& counts);
