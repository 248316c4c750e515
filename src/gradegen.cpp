// gradegen: writes the grading data of tests 6 to 10 into the working
// folder, each test as an input file .k.in and an expected-output file
// .k.out; with --check, tells whether the folder holds them; with --answer,
// answers the inputs that a setter wrote (answer_inputs.cpp); with
// --strength, judges which wrong solutions the tests let through
// (strength.cpp). This file holds main, which reads the command line, enters
// the folders and makes the run, and the loop that writes the ten files
// (ten_files.cpp), or checks them (check_ten.cpp).
#include "ten_files.h"

#include "answer_inputs.h"
#include "check_ten.h"
#include "command_line.h"
#include "jobs.h"
#include "platform.h"
#include "report.h"
#include "run.h"
#include "stops.h"
#include "strength.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Enters the folders named by -C, each from the one before, as make -C
// does. A folder that cannot be entered is reported, and nothing is touched.
[[gnu::noinline]] static bool entered(int argc, char **argv)
{
    Folder folder;
    for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;) {
        clear_error();
        const char *const name = argv[folder.word] + folder.start;
        if (!entered_folder(name)) {
            const FailureReason reason = failure_reason();
            if (word_kept_a_quote(name))
                report(name,
                       "%s; a backslash before a closing quote keeps the quote in the name: drop "
                       "that backslash",
                       {reason.words});
            else
                report(name, "%s", {reason.words});
            return false;
        }
    }
    return true;
}

// The path of the folders that the command line names, each from the one
// before: joined, and begun anew at one that is absolute; null where no
// room can be had.
static char *folder_path(int argc, char **argv)
{
    std::size_t length = 0;
    Folder folder;
    for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;)
        length += std::strlen(argv[folder.word] + folder.start) + 1;
    char *const path = static_cast<char *>(std::malloc(length + 1));
    if (path == nullptr)
        return nullptr;
    char *end = path;
    for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;) {
        const char *const name = argv[folder.word] + folder.start;
        if (is_absolute_path(name))
            end = path;
        else if (end != path)
            *end++ = path_separator;
        const std::size_t size =
            std::min(std::strlen(name), length - static_cast<std::size_t>(end - path));
        std::memcpy(end, name, size);
        end += size;
    }
    *end = '\0';
    return path;
}

// The run's words for its folder, from the folders that the command line
// names: its options, its words and its path, kept to the end of the run.
static void note_folder(Run &run, int argc, char **argv)
{
    std::size_t length = 0;
    char *options = nullptr;
    // Measured first, then written.
    for (int pass = 0; pass < 2; ++pass) {
        Folder folder;
        length = 0;
        for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;) {
            const char *const word = argv[folder.word] + folder.start;
            if (options != nullptr) {
                std::memcpy(options + length, " -C ", 4);
                (void)shell_quoted(word, options + length + 4, SIZE_MAX);
            }
            length += 4 + shell_quoted(word, nullptr, 0);
        }
        if (length == 0)
            return;
        if (options == nullptr) {
            options = static_cast<char *>(std::malloc(length + 1));
            if (options == nullptr)
                return;
        }
    }
    options[length] = '\0';
    run.folder_options = run.folder_storage[0] = options;
    if (char *const path = folder_path(argc, argv))
        run.folder_path = run.folder_storage[1] = path;
    static const char before[] = "the folder that";
    static const char after[] = " names";
    char *words = static_cast<char *>(std::malloc(sizeof before - 1 + length + sizeof after));
    if (words == nullptr)
        return;
    std::memcpy(words, before, sizeof before - 1);
    std::memcpy(words + sizeof before - 1, options, length);
    std::memcpy(words + sizeof before - 1 + length, after, sizeof after);
    run.folder_in_words = run.folder_storage[2] = words;
}

// Writes the ten files, or checks them.
static void write_test_set(Run &run)
{
    if (!took_folder(run, ".", run.folder_in_words))
        return;
    if (run.settings.mode == Mode::check) {
        check_test_set(run);
        return;
    }
    for (int i = 0; i < test_file_count; ++i) {
        const TestFile file = test_file(i, run.settings.line_ends);
        const char *const next = i + 1 < test_file_count ? test_file_names[i + 1] : nullptr;
        write_file(run, file.name, file.text.view(), {{}, file.name, false}, next);
    }
}

// Puts in the place of each FILE pattern the names that it matches, where
// the shell leaves that to the program, as the run's command line; false
// where a pattern matched nothing and no FILE is left, where --answer would
// read standard input instead.
static bool expanded_patterns_leave_work(Run &run, int &argc, char **&argv)
{
    if (expanded_file_patterns(argc, argv) > 0) {
        run.exit_status = 1;
        bool after_end = false;
        if (run.settings.answer && next_file(argc, argv, 1, after_end) == 0)
            return false;
    }
    run.argc = argc;
    run.argv = argv;
    return true;
}

int main(int argc, char **argv)
{
    utf8_command_line(argc, argv);
    Run run;
    // In every mode, so that a limit on standard output is a write error.
    run.file_size_limit = file_size_limit();
    const Request request = requested(argc, argv);
    switch (request.action) {
    case Request::Action::refused:
        return 2;
    case Request::Action::usage:
        print_usage();
        check_standard_output(run);
        return run.exit_status;
    case Request::Action::version:
        (void)std::fputs(version, stdout);
        check_standard_output(run);
        return run.exit_status;
    case Request::Action::data:
        break;
    }
    // Before the folders are entered, the programs' names are relative to it.
    if (request.settings.runs_programs)
        run.starting_folder = run.folder_storage[3] = current_folder();
    if (!entered(argc, argv))
        return 2;
    run.settings = request.settings;
    note_folder(run, argc, argv);
    if (!expanded_patterns_leave_work(run, argc, argv))
        return run.exit_status;
    if (run.settings.mode == Mode::write && !run.settings.strength)
        catch_stops();
    if (run.settings.strength)
        judge_strength(run, argc, argv);
    else if (run.settings.answer)
        answer_inputs(run, argc, argv);
    else
        write_test_set(run);
    // What the run listed may fail to reach the console, too.
    if (run.settings.mode == Mode::check || run.settings.answer || run.settings.strength)
        check_standard_output(run);
    end_run(run);
    return run.exit_status;
}
