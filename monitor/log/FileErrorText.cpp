// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/log/FileErrorText.h"

#include <cerrno>

#include "link/CFormat.h"
#include "res/Texts.h"

std::string FileErrorText(int error, TextLookup lookup) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return lookup(texts::kFileNoSpace);
        case EACCES:
        case EPERM:
            return lookup(texts::kFileNoPermission);
        case EROFS:
            return lookup(texts::kFileReadOnly);
        case ENOENT:
        case ENOTDIR:
            return lookup(texts::kFileNoFolder);
        case EFBIG:
            return lookup(texts::kFileTooLarge);
        case EIO:
        case ENODEV:
        case ENXIO:
            return lookup(texts::kFileIo);
        case EISDIR:
            return lookup(texts::kFileIsFolder);
        default:
            return CFormat(lookup(texts::kPortSystemCause).c_str(), error);
    }
}
