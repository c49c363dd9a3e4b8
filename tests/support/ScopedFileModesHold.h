#pragma once
// Lets a test show what a file or folder refused by its modes does, also when
// the tests run as the superuser.
#include <linux/capability.h>

namespace korim::test {

// While it lives, the calling thread reads and writes files as their modes
// say, even as the superuser: it lays down its rights to pass over them
// (capabilities belong to a thread), and takes them up again at its end.
// Where the thread cannot be kept from a file (a file system that ignores
// modes), a test checks and skips.
class ScopedFileModesHold {
public:
    ScopedFileModesHold();
    ~ScopedFileModesHold();
    ScopedFileModesHold(const ScopedFileModesHold&) = delete;
    ScopedFileModesHold& operator=(const ScopedFileModesHold&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

} // namespace korim::test
