// The canonical path on the host: drive C: is the host's root directory and its current
// directory the working directory. A path is matched to host files part by part (host_names.h
// says how one part is); host failures become error numbers by host_errors.h's table.
#pragma once

#include <string>
#include <vector>

#include "pager/base/errors.h"
#include "pager/names/canonical_path.h"
#include "pager/names/host_errors.h"
#include "platform/host/owned_fd.h"

namespace pager {

// The current directory of C: from the host's working directory, its parts as they stand.
Drives hostDrives();

// The host path of the file the canonical path names, part by part from where the path
// starts (matchPart), or the device a DOS device name stands for. Relative to the working
// directory when the path starts there. Raises the open's error: ErrorNumber::kPathNotFound when
// a directory part is missing, kFileNotFound when the file is, and the table's number for a
// host failure. A path whose every part names an entry exactly is found by one lookup of the
// whole path, which gives what the walk part by part would.
std::string findHostFile(const CanonicalPath& path);
// The walk part by part alone, listing a directory wherever no entry has exactly the part's
// name: what findHostFile gives (tests compare the two).
std::string walkToHostFile(const CanonicalPath& path);

struct OpenedHostFile {
    platform::OwnedFd fd;
    bool isDevice = false;  // not a regular file: a terminal, a FIFO, a character device
    bool isFifo = false;    // a FIFO or a pipe, which may have no writer yet
};

// Matches the canonical path and opens the host file for reading. Raises the open's error (a
// directory named as the file is ErrorNumber::kFileNotFound).
OpenedHostFile openHostFile(const CanonicalPath& path);

}  // namespace pager
