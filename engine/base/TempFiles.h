// Temporary files a save killed half-way leaves behind: FileUtils::writeFileAtomically writes
// "<name>.tmp-XXXXXX" next to the file it replaces, and only its rename makes the file whole.
#pragma once

#include <functional>
#include <string>

namespace engine {

// The file a temporary of writeFileAtomically stands for ("my_image.jpg" for
// "my_image.jpg.tmp-Ab3dE9"); "" when `name` is not such a temporary.
std::string atomicWriteTarget(const std::string& name);

// Whether `name` is `prefix` followed by the six letters or digits of mkstemp's template.
bool isTempName(const std::string& name, const std::string& prefix);

// Removes the regular files directly in `dir` (never a link or a folder) whose names `ours` accepts
// and that were last changed more than `olderThanSeconds` ago (a younger one may be a save still
// running in another process). Returns how many went; each one is logged.
int removeStaleTempFiles(const std::string& dir, const std::function<bool(const std::string& name)>& ours,
                         double olderThanSeconds = 60.0);

} // namespace engine
