// What a run says of holding its folders: that another holds one, or may,
// and the run gives up, or that one cannot be held, and the run goes on.
#include "folder_hold.h"

#include "platform.h"
#include "report.h"
#include "vocabulary.h"

#include <cstdio>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the path, then its words.
bool may_go_on(const HeldFolder &held, Hold taken, const char *path, const char *in_words)
{
    const FolderHold hold = held.hold;
    if (hold == FolderHold::hold_file_in_the_way) {
        report(nullptr,
               "cannot hold %c against other runs: its %s, which the runs of every user lock, is "
               "%s; nothing was done, as another run may be writing there: the owner of %s, or "
               "of the folder, may remove it",
               {in_words, hold_file_name, held.in_the_way, hold_file_name});
        return false;
    }
    if (hold == FolderHold::held_by_another) {
        const Decimal seconds = decimal(folder_wait_seconds);
        FolderHolder holder;
        char who[sizeof "process -9223372036854775808, " + sizeof holder.name] =
            "the system does not say which";
        if (folder_holder(path, holder))
            (void)std::snprintf(who, sizeof who, "process %lld, %s", holder.process, holder.name);
        report(nullptr,
               "another run or program holds %c (%s); after waiting %s seconds nothing was done: "
               "run gradegen again once it has let go",
               {in_words, who, seconds.digits});
        return false;
    }
    if (hold == FolderHold::held_on_this_computer && taken == Hold::exclusive)
        report(nullptr,
               "%c is on a network drive: runs on other computers that share it do not take "
               "turns with this one, and this run goes on without waiting for them",
               {in_words});
    // As on a file system without locks: the run goes on, and says so.
    if (hold == FolderHold::not_held)
        report(nullptr, "cannot hold %c against other runs (%s): going on without waiting for them",
               {in_words, failure_reason().words});
    return true;
}
