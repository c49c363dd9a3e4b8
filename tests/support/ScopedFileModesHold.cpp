/*
 * Lowers the calling thread's DAC override and read-search capabilities when constructed and, only
 * if that capset succeeded, puts the saved capability sets back when destroyed.
 */
#include "tests/support/ScopedFileModesHold.h"

#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace korim::test {

ScopedFileModesHold::ScopedFileModesHold() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0)
        return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof lowered);
    // Only the effective set of the first word changes, because both capability bits are below 32;
    // the permitted set is kept, which is what lets the destructor raise them again.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
}

ScopedFileModesHold::~ScopedFileModesHold() {
    if (lowered_)
        ::syscall(SYS_capset, &header_, saved_);
}

} // namespace korim::test
