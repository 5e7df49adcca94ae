#pragma once
// A new file written under a temporary name in its final folder and renamed
// over the final name only once complete, so the name always holds either the
// old file or the whole new one: a full disk, a crash or a second writer of
// the same name never leaves a short or mixed file behind. Two writers of one
// name each finish their own file; the later rename wins.
//
// The temporary file is ".<name>.<unique>.tmp" beside the target, created
// exclusively (never through an existing entry) with the mode any new file
// gets (0666 less the umask). The rename replaces whatever entry has the
// final name; a symbolic link there is replaced, never followed. A character
// device at the name (/dev/null, /dev/full) is written into as it is, since
// renaming over it would destroy it; anything else that is not a regular file
// or a symbolic link (a folder, a pipe, a block device) is refused before
// anything is written.
//
// Errors are texts "path: reason", the path being the final name. When the
// final name's folder is missing because it could not have been created
// there (the nearest existing folder above it is read-only), the reason is
// that one ("Permission denied"), not the missing folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vt {

class StagedFile {
public:
    explicit StagedFile(std::filesystem::path target);
    // Removes the temporary file unless it was committed.
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file; fd() is then open for writing.
    [[nodiscard]] std::optional<std::string> open();
    // The temporary file's descriptor, -1 when not open.
    int fd() const { return fd_; }
    // Writes every byte (retrying short writes).
    [[nodiscard]] std::optional<std::string> write(const void* bytes, std::size_t size);
    // Reports an error that stopped the writing (an errno value) in the same form.
    std::string failure(int error) const;
    // Flushes the data to the disk and closes the file; it keeps its temporary name.
    [[nodiscard]] std::optional<std::string> finish();
    // Renames the finished file over the final name. Open files are finished first.
    [[nodiscard]] std::optional<std::string> commit();
    // Closes and removes the temporary file (nothing once committed).
    void discard();

    const std::filesystem::path& target() const { return target_; }
    bool committed() const { return committed_; }

private:
    std::optional<std::string> openDevice();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
    bool device_ = false; // written in place, nothing to rename
};

} // namespace vt
