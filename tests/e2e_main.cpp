// The end-to-end tests' entry. Options after GoogleTest's own:
//   --program=PATH    the generator to run (required)
//   --emulator=PATH   the command that runs it where it is not native
//   --platform=windows  expect the Windows C runtime's line ends and reasons
//   --sanitized       the program is built with sanitizers
//   --quota-fs=PATH   the FUSE file system that fails files at close; without
//                     it those tests are skipped (with CI=true, they fail)
//   --file-holder=PATH  with --platform=windows: the Windows program that
//                     holds a file open without sharing (hold_file.exe)
//   --setter-programs=DIR, --wrong-programs=DIR  the small solutions that
//                     --strength runs; without them those tests are skipped
#include "e2e_harness.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto take = [&option](const std::string &name, std::string &value) {
            if (option.rfind(name, 0) != 0)
                return false;
            value = option.substr(name.size());
            return true;
        };
        if (option == "--platform=windows")
            on_windows = true;
        else if (option == "--sanitized")
            sanitized = true;
        else if (!take("--program=", program) && !take("--emulator=", emulator) &&
                 !take("--quota-fs=", quota_fs) && !take("--file-holder=", file_holder) &&
                 !take("--setter-programs=", setter_programs) &&
                 !take("--wrong-programs=", wrong_programs)) {
            (void)std::fprintf(stderr, "e2e_test: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    // Listing the tests needs no program; running them does.
    if (program.empty() && !GTEST_FLAG_GET(list_tests)) {
        (void)std::fprintf(stderr, "e2e_test: --program=PATH is required\n");
        return 2;
    }
    remove_folders_of_ended_tests();
    return RUN_ALL_TESTS();
}
