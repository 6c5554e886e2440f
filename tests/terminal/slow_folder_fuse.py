#!/usr/bin/python3
"""A read-only folder on a file system of its own, as a slow network disk or
floppy drive is: every open and every read of an issue file (a name that
begins with QVL-, in any case) takes SECONDS first. The tests start it,
wait for the mount, and unmount it again.

    slow_folder_fuse.py SOURCE MOUNTPOINT SECONDS
"""
import errno
import os
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class SlowFolder(Operations):
    def __init__(self, source, seconds):
        self.source = source
        self.seconds = seconds

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def _slow(self, path):
        if os.path.basename(path).upper().startswith("QVL-"):
            time.sleep(self.seconds)

    def getattr(self, path, fh=None):
        try:
            info = os.lstat(self._path(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        keys = ("st_mode", "st_size", "st_nlink", "st_uid", "st_gid", "st_atime", "st_mtime", "st_ctime")
        return {key: getattr(info, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        self._slow(path)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._slow(path)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


if __name__ == "__main__":
    source, mountpoint, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    # Direct I/O: every read of the reader reaches the file system, none is
    # answered from the page cache.
    FUSE(SlowFolder(source, seconds), mountpoint, foreground=True, ro=True, direct_io=True)
