// Test helpers that make file access fail the way it fails for a user:
// permissions that count even when the tests run as root, and a process with
// no file descriptor left.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// While alive, the permission bits of files apply to this thread even for
// root: the capabilities that override them are dropped from the effective
// set, and given back at the end.
class FileModesApply {
public:
    FileModesApply() {
        if (::syscall(SYS_capget, &header_, data_) != 0) return;
        saved_[0] = data_[0];
        saved_[1] = data_[1];
        data_[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) |
                                (1u << CAP_FOWNER));
        active_ = ::syscall(SYS_capset, &header_, data_) == 0;
    }
    ~FileModesApply() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data_[2]{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// While alive, every file descriptor of the process is taken, so that the
// next open fails with EMFILE.
class NoFreeDescriptor {
public:
    NoFreeDescriptor() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = 256; // few enough to fill quickly
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken_.push_back(fd);
    }
    ~NoFreeDescriptor() {
        for (int fd : taken_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoFreeDescriptor(const NoFreeDescriptor&) = delete;
    NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};
