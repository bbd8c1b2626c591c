/*
 * Registers a copy of SQLite's default VFS as the new default, so a connection that names no VFS
 * goes through it. Each file it opens is a small File header followed in the same memory by the
 * real file. The replaced methods step from the header to the real file and forward the call; only
 * xWrite and xShmMap look at the switch first. Connections opened through the layer must be closed
 * before the object goes, because their files point at its method table.
 */
#pragma once
// A disk that can be filled up at will: a file system layer put in front of SQLite's own for the
// life of one FullDisk. While `full` is set it answers as a full disk does: writes and growth fail
// with "database or disk is full", and mapping a shared-memory index that is not mapped yet fails
// as the -shm of a full disk does (its pages cannot be allocated).
#include <sqlite3.h>

#include <cstring>

namespace settingstest {

class FullDisk {
public:
    FullDisk() {
        base = sqlite3_vfs_find(nullptr);
        std::memcpy(&vfs, base, sizeof vfs);
        vfs.zName = "mfps-full-disk";
        // SQLite allocates szOsFile bytes per open file, so this asks for both parts at once: with
        // 8-byte pointers the header takes 16 bytes and the real file starts at byte 16.
        vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
        vfs.pAppData = this;
        vfs.xOpen = &Open;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~FullDisk() {
        sqlite3_vfs_unregister(&vfs);
        // Registering a VFS that is already in the list moves it to the front, which makes it the
        // default again.
        sqlite3_vfs_register(base, 1);
    }
    // SQLite keeps the address of vfs, and pAppData holds this, so a copy would carry pointers
    // into the original.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Read at call time, so a change also acts on files that are already open.
    bool full = false;

private:
    struct File {
        // Must stay the first member: SQLite hands back a pointer to head, and Of casts it to the
        // whole File.
        sqlite3_file head;
        FullDisk* disk;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        FullDisk* disk = static_cast<FullDisk*>(vfs->pAppData);
        File* file = Of(f);
        file->disk = disk;
        // SQLite calls xClose even after a failed open if pMethods is set, so it stays null unless
        // the real open filled in its own.
        file->head.pMethods = nullptr;
        // The base gets its own struct, not the copy, whose pAppData now points at the FullDisk.
        int rc = disk->base->xOpen(disk->base, name, file->real(), flags, outFlags);
        if (file->real()->pMethods) {
            // Copying the whole table keeps the real iVersion, which tells SQLite which of the
            // later methods it may call. One table can serve many files because the lambdas
            // capture nothing and find the real file through f.
            disk->methods = *file->real()->pMethods;
            disk->methods.xClose = [](sqlite3_file* f) {
                int rc = Of(f)->real()->pMethods->xClose(Of(f)->real());
                return rc;
            };
            disk->methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                return Of(f)->real()->pMethods->xRead(Of(f)->real(), p, n, at);
            };
            disk->methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                if (Of(f)->disk->full) return SQLITE_FULL;
                return Of(f)->real()->pMethods->xWrite(Of(f)->real(), p, n, at);
            };
            disk->methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
            };
            disk->methods.xSync = [](sqlite3_file* f, int flags) {
                return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags);
            };
            disk->methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size);
            };
            disk->methods.xLock = [](sqlite3_file* f, int level) {
                return Of(f)->real()->pMethods->xLock(Of(f)->real(), level);
            };
            disk->methods.xUnlock = [](sqlite3_file* f, int level) {
                return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level);
            };
            disk->methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out);
            };
            disk->methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
            };
            disk->methods.xSectorSize = [](sqlite3_file* f) {
                return Of(f)->real()->pMethods->xSectorSize(Of(f)->real());
            };
            disk->methods.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real());
            };
            disk->methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                                       void volatile** out) {
                // A nonzero extend asks for a missing region to be created, which needs space.
                // With extend at 0 the call only looks for an existing region, so it goes through
                // even while full is set.
                if (Of(f)->disk->full && extend) {
                    *out = nullptr;
                    return SQLITE_IOERR_SHMSIZE;
                }
                return Of(f)->real()->pMethods->xShmMap(Of(f)->real(), region, size, extend, out);
            };
            disk->methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Of(f)->real()->pMethods->xShmLock(Of(f)->real(), offset, n, flags);
            };
            disk->methods.xShmBarrier = [](sqlite3_file* f) {
                Of(f)->real()->pMethods->xShmBarrier(Of(f)->real());
            };
            disk->methods.xShmUnmap = [](sqlite3_file* f, int del) {
                return Of(f)->real()->pMethods->xShmUnmap(Of(f)->real(), del);
            };
            disk->methods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return Of(f)->real()->pMethods->xFetch(Of(f)->real(), at, n, out);
            };
            disk->methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return Of(f)->real()->pMethods->xUnfetch(Of(f)->real(), at, p);
            };
            file->head.pMethods = &disk->methods;
        }
        return rc;
    }

    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
};

}  // namespace settingstest
