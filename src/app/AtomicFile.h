#pragma once
// Writing a file whole or not at all, for what a designer saves (a scene
// from `throng edit` or the editor): a crash or a full disk mid-write leaves
// the old file as it was.

#include <filesystem>
#include <string>

namespace app {

// Writes `text` to `target` through a temporary file in the same folder,
// flushed to the disk, then renamed over the target. Throws
// std::runtime_error naming the file and the reason; the target is then
// untouched and no temporary file is left.
void writeFileAtomically(const std::filesystem::path& target, const std::string& text);

}  // namespace app
