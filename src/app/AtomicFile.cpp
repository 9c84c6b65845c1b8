/*
 * Writes the text to a temporary file beside the target and renames it over the target, so a
 * failed write leaves the old contents in place.
 */
#include "app/AtomicFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace app {

namespace fs = std::filesystem;

void writeFileAtomically(const fs::path& target, const std::string& text) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp fills in the X's inside `temp` itself, so the unlink and rename below use the real
    // name.
    const int fd = mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error("cannot write in " + folder.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    // One write may take fewer bytes than asked, so it continues from `done`.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            // Copied first, as close and unlink can change errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error("cannot write " + target.string() + ": " + why);
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so the target's name never passes to data that failed to reach
    // the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + target.string() + ": " + why);
    }
}

}  // namespace app
