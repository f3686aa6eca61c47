// What the POSIX files of the file and console layer share.
#ifndef CDLISTPAGE_POSIX_SYSTEM_H_
#define CDLISTPAGE_POSIX_SYSTEM_H_

#include <sys/stat.h>

#include <optional>
#include <string>

/// The target of the symbolic link `name` in the folder `folder` (AT_FDCWD
/// for the working folder), whose status is `status`; nullopt, with errno
/// set, when it cannot be read.
std::optional<std::string> link_target(int folder, const char* name, const struct stat& status);

#endif  // CDLISTPAGE_POSIX_SYSTEM_H_
