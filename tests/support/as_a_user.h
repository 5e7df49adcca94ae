#pragma once
// Drops, for the calling thread only, the capabilities that let root write
// into any folder, so that a read-only folder is read-only to the test as it
// is to a user. Nothing to drop for anyone else.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vt::test {

class WithoutFolderOverride {
public:
    WithoutFolderOverride()
    {
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ::syscall(SYS_capset, &header_, lowered);
    }
    ~WithoutFolderOverride() { ::syscall(SYS_capset, &header_, saved_); }
    WithoutFolderOverride(const WithoutFolderOverride&) = delete;
    WithoutFolderOverride& operator=(const WithoutFolderOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

} // namespace vt::test
