// quota_fs BACKING MOUNTPOINT [[full:]NAME ...]
//
// A FUSE file system that behaves like a network file system over quota:
// it passes everything through to the folder BACKING, except that writes to
// the files NAME are accepted and held back, and the next flush of such a
// file (sent on each close of a descriptor) drops them and fails with
// EDQUOT. Only close() hears of the lost data, as on NFS. A NAME given as
// full:NAME fails every write instead, with ENOSPC, as a full disk does.
//
// It runs in the foreground until it is unmounted or sent SIGTERM, and then
// unmounts itself.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

std::string backing;
std::set<std::string> failing_names;
std::set<std::string> full_names;

struct OpenFile {
    int fd;
    bool fails_at_close;
    bool full;
    bool holds_bytes = false;
};

std::string backing_path(const char *path)
{
    return backing + path;
}

// FUSE keeps a file handle as a 64-bit integer; here it holds an OpenFile *.
OpenFile &open_file(const fuse_file_info *fi)
{
    return *reinterpret_cast<OpenFile *>(fi->fh); // NOLINT(performance-no-int-to-ptr)
}

int result(int status)
{
    return status < 0 ? -errno : status;
}

int fs_getattr(const char *path, struct stat *st, fuse_file_info * /*fi*/)
{
    return result(lstat(backing_path(path).c_str(), st));
}

int fs_readdir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t /*offset*/,
               fuse_file_info * /*fi*/, fuse_readdir_flags /*flags*/)
{
    DIR *dir = opendir(backing_path(path).c_str());
    if (dir == nullptr)
        return -errno;
    while (const dirent *entry = readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    return 0;
}

int fs_mkdir(const char *path, mode_t mode)
{
    return result(mkdir(backing_path(path).c_str(), mode));
}

int fs_rmdir(const char *path)
{
    return result(rmdir(backing_path(path).c_str()));
}

int fs_unlink(const char *path)
{
    return result(unlink(backing_path(path).c_str()));
}

int fs_truncate(const char *path, off_t size, fuse_file_info *fi)
{
    if (fi != nullptr)
        return result(ftruncate(open_file(fi).fd, size));
    return result(truncate(backing_path(path).c_str(), size));
}

int open_backing(const char *path, int flags, mode_t mode, fuse_file_info *fi)
{
    const int fd = open(backing_path(path).c_str(), flags, mode);
    if (fd < 0)
        return -errno;
    // The path is "/NAME": only files at the top are on the list.
    fi->fh = reinterpret_cast<std::uint64_t>(
        new OpenFile{fd, failing_names.count(path + 1) > 0, full_names.count(path + 1) > 0});
    return 0;
}

int fs_create(const char *path, mode_t mode, fuse_file_info *fi)
{
    return open_backing(path, fi->flags | O_CREAT, mode, fi);
}

int fs_open(const char *path, fuse_file_info *fi)
{
    return open_backing(path, fi->flags, 0, fi);
}

int fs_read(const char * /*path*/, char *buffer, size_t size, off_t offset, fuse_file_info *fi)
{
    return result(static_cast<int>(pread(open_file(fi).fd, buffer, size, offset)));
}

int fs_write(const char * /*path*/, const char *buffer, size_t size, off_t offset,
             fuse_file_info *fi)
{
    OpenFile &file = open_file(fi);
    if (file.full)
        return -ENOSPC;
    if (file.fails_at_close) {
        file.holds_bytes = true;
        return static_cast<int>(size);
    }
    return result(static_cast<int>(pwrite(file.fd, buffer, size, offset)));
}

int fs_flush(const char * /*path*/, fuse_file_info *fi)
{
    OpenFile &file = open_file(fi);
    if (!file.holds_bytes)
        return 0;
    file.holds_bytes = false;
    return -EDQUOT;
}

int fs_release(const char * /*path*/, fuse_file_info *fi)
{
    close(open_file(fi).fd);
    delete &open_file(fi);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        (void)std::fprintf(stderr, "usage: quota_fs BACKING MOUNTPOINT [[full:]NAME ...]\n");
        return 2;
    }
    backing = argv[1];
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        if (name.rfind("full:", 0) == 0)
            full_names.insert(name.substr(sizeof "full:" - 1));
        else
            failing_names.insert(name);
    }

    fuse_operations operations{};
    operations.getattr = fs_getattr;
    operations.readdir = fs_readdir;
    operations.mkdir = fs_mkdir;
    operations.rmdir = fs_rmdir;
    operations.unlink = fs_unlink;
    operations.truncate = fs_truncate;
    operations.create = fs_create;
    operations.open = fs_open;
    operations.read = fs_read;
    operations.write = fs_write;
    operations.flush = fs_flush;
    operations.release = fs_release;

    // Foreground and single-threaded: the state above needs no lock.
    std::vector<char *> fuse_argv = {argv[0], const_cast<char *>("-f"), const_cast<char *>("-s"),
                                     argv[2]};
    return fuse_main(static_cast<int>(fuse_argv.size()), fuse_argv.data(), &operations, nullptr);
}
