// A temporary folder of a test, removed with all that it holds at the end
// of its scope.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

// Temporary folders are named after the test process that made them,
// gradegen-test-PID-XXXXXX, so that the folders of a test that its timeout
// killed are found and removed by the next test to start.
inline const char *const temp_folder_prefix = "gradegen-test-";

class TempFolder {
  public:
    // In TMPDIR, or in `base`, for a test whose folder another user must
    // reach.
    explicit TempFolder(const fs::path &base = fs::temp_directory_path())
    {
        std::string pattern =
            (base / (temp_folder_prefix + std::to_string(getpid()) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    // A folder left behind is reported, not thrown from a destructor.
    ~TempFolder()
    {
        std::error_code error;
        fs::remove_all(path_, error);
        if (error)
            (void)std::fprintf(stderr, "cannot remove %s: %s\n", path_.c_str(),
                               error.message().c_str());
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};
