// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/FileErrorText.h"

#include <cerrno>

#include "link/CFormat.h"
#include "res/Texts.h"

std::string FileErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return texts::kFileNoSpace;
        case EACCES:
        case EPERM:
            return texts::kFileNoPermission;
        case EROFS:
            return texts::kFileReadOnly;
        case ENOENT:
        case ENOTDIR:
            return texts::kFileNoFolder;
        case EFBIG:
            return texts::kFileTooLarge;
        case EIO:
        case ENODEV:
        case ENXIO:
            return texts::kFileIo;
        case EISDIR:
            return texts::kFileIsFolder;
        default:
            return CFormat(texts::kPortSystemCause, error);
    }
}
