// What gradegen learns of its runs' processes while they go on, and how it
// ends those that outlive their run. On Linux gradegen is the reaper of its
// runs' descendants, so that a process that left its run's group (setsid,
// daemon, a double fork) becomes gradegen's child, and is found and ended;
// elsewhere only the run's group is ended.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Makes gradegen the reaper of the processes that its runs leave, where
// the system lets it.
void adopt_runs_descendants();

// What a running process has used so far: its processor time and resident
// memory; false where the system does not tell it.
struct ProcessUse {
    std::uint32_t processor_ms = 0;
    std::uint64_t resident = 0;
};
bool process_use(pid_t pid, ProcessUse &use);

// The runs that are going on, whose processes are spared: each one's
// leader, and its folder, in which its processes are found.
struct LiveRuns {
    const pid_t *leaders;
    const char *const *folders;
    std::size_t count;
};

// Kills and reaps every child of gradegen that is no live run's leader,
// and whose folder is not in a live run's folder (with `live.count` 0:
// every child but the leaders). Returns how many it killed.
std::size_t end_escaped(const LiveRuns &live);
