#include "core/formats/staged_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/formats/system_error.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// Longest part of the final name kept in the temporary name, so that
// the decorations cannot push a long name past the file system's limit.
constexpr std::size_t kNameKept = 200;

// A name no other writer uses: the process, a per-process counter and the
// clock; a clash with a stale file only costs another try.
std::string uniquePart()
{
    static std::atomic<unsigned long long> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-"
        + std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL);
}

// Why a file cannot be created in `folder`, which does not exist: when the
// nearest folder above it that exists cannot be written into, the missing
// folder could never have been made, and that is the cause to report (a
// read-only documents folder, say), not the missing folder it led to.
int missingFolderCause(fs::path folder)
{
    std::error_code error;
    while (!folder.empty() && !fs::exists(folder, error) && !error && folder != folder.parent_path())
        folder = folder.parent_path();
    if (error || folder.empty())
        return ENOENT;
    // The effective identity and capabilities decide, as they would for mkdir.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS))
        return errno;
    return ENOENT;
}

} // namespace

StagedFile::StagedFile(fs::path target) : target_(std::move(target)) {}

StagedFile::~StagedFile()
{
    discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_))
    , temporary_(std::exchange(other.temporary_, {}))
    , fd_(std::exchange(other.fd_, -1))
    , committed_(other.committed_)
    , device_(other.device_)
{
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        fd_ = std::exchange(other.fd_, -1);
        committed_ = other.committed_;
        device_ = other.device_;
    }
    return *this;
}

std::string StagedFile::failure(int error) const
{
    return target_.string() + ": " + systemErrorText(error);
}

std::optional<std::string> StagedFile::open()
{
    discard();
    committed_ = false;
    device_ = false;
    // Renaming over a folder, a device or a pipe would destroy it rather
    // than write a file there.
    struct stat existing {};
    if (::lstat(target_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return failure(EISDIR);
        if (S_ISCHR(existing.st_mode))
            return openDevice();
        if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
            return target_.string() + ": not a regular file";
    }
    const std::string name = target_.filename().string().substr(0, kNameKept);
    const fs::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = folder / ("." + name + "." + uniquePart() + ".tmp");
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temporary_ = std::move(candidate);
            return std::nullopt;
        }
        if (errno == ENOENT)
            return failure(missingFolderCause(folder));
        if (errno != EEXIST)
            return failure(errno);
    }
    return failure(EEXIST);
}

std::optional<std::string> StagedFile::openDevice()
{
    const int fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    fd_ = fd;
    device_ = true;
    return std::nullopt;
}

std::optional<std::string> StagedFile::write(const void* bytes, std::size_t size)
{
    if (fd_ < 0)
        return failure(EBADF);
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd_, at, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno);
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

std::optional<std::string> StagedFile::finish()
{
    if (fd_ < 0)
        return temporary_.empty() && !device_ ? std::optional(failure(EBADF)) : std::nullopt;
    // Data first, then the name: after a crash the final name holds the old
    // file or the complete new one, never an empty one. A device keeps nothing.
    int error = device_ || ::fdatasync(fd_) == 0 ? 0 : errno;
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return failure(error);
    return std::nullopt;
}

std::optional<std::string> StagedFile::commit()
{
    if (committed_)
        return std::nullopt;
    if (device_) {
        committed_ = true;
        return finish();
    }
    if (temporary_.empty())
        return failure(EBADF);
    if (auto error = finish())
        return error;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return failure(errno);
    temporary_.clear();
    committed_ = true;
    return std::nullopt;
}

void StagedFile::discard()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace vt
