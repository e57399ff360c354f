#pragma once
// Every file the program rewrites goes through tAtomicFileWriter: the new contents are written to
// a fresh temporary file in the target's own directory, flushed to disk, checked, given the
// owner, group and permission bits of the file they replace, and renamed over the target in one
// step. A crash or a failed write at any point leaves the old file as it was (at worst a stray
// temporary file). A file that did not exist gets the bits asked for with SetNewFilePermissions
// (umask applied) from the moment its temporary file is created.
//
//   tAtomicFileWriter out(path);
//   int rc = out.Open();
//   ... out.Write(line) ...            // errors are sticky: the first one is kept
//   rc = out.Commit();                 // 0, or the first error; the target is untouched on error

#include <cstdint>
#include <string>

#include "foundation/platform.h"

namespace korvalin {

class tAtomicFileWriter {
public:
    explicit tAtomicFileWriter(std::string target);
    ~tAtomicFileWriter();  // an uncommitted temporary file is deleted
    tAtomicFileWriter(const tAtomicFileWriter &) = delete;
    tAtomicFileWriter &operator=(const tAtomicFileWriter &) = delete;

    // Creates the temporary file exclusively (a name nobody else uses). 0 or the error.
    int Open();
    int Write(const void *data, size_t count);
    int Write(const std::string &bytes) { return Write(bytes.data(), bytes.size()); }

    // Permission bits for the result instead of those of the file it replaces.
    void SetPermissions(unsigned permissions);
    // Permission bits for a target that does not exist yet (kSecretFilePermissions for a file that
    // holds passwords); before Open. The default is kNewFilePermissions.
    void SetNewFilePermissions(unsigned permissions) { NewPermissions = permissions; }
    // Modification time for the result (Unix seconds); the default is the time of writing.
    void SetModified(int64_t unixSeconds);
    // The caller makes the result durable itself, together with other files (one file-system sync
    // for a whole batch, tPlatform::SyncFileSystem): the file and its directory are not flushed
    // here. Readers still see the old file or the new one, never a part.
    void DeferSync() { Deferred = true; }
    // Another target in the same directory (before Commit, or after a Commit that answered 80).
    void SetTarget(const std::string &target) { Target = target; }

    // Flushes, closes and checks the temporary file, then renames it over the target (replace) or
    // to the target only when no file of that name exists (!replace: 80 when one does; the
    // temporary file is then kept for another SetTarget and Commit). 0 or the error; on every
    // other error the temporary file is deleted and the target is untouched.
    int Commit(bool replace = true);
    // Deletes the temporary file; the target stays as it was.
    void Abandon();

    int Error() const { return FirstError; }
    int64_t Written() const { return BytesWritten; }
    const std::string &TargetName() const { return Target; }
    const std::string &TempName() const { return Temp; }

private:
    int Finish();  // flush, check, close, permissions and time; once
    // The replaced file's owner, group and permission bits for the temporary file.
    int KeepAccessOf(const tFileInfo &old, const tFileInfo &temp);

    std::string Target;
    std::string Temp;
    tFile File;
    int FirstError = 0;
    int64_t BytesWritten = 0;
    bool Finished = false;
    bool Committed = false;
    bool HavePermissions = false;
    unsigned Permissions = 0;
    unsigned NewPermissions = kNewFilePermissions;
    bool HaveModified = false;
    int64_t Modified = 0;
    bool Deferred = false;
};

// How WriteFileAtomically writes: durable at once unless DeferSync; a new file gets
// NewFilePermissions (kSecretFilePermissions for a file that holds passwords).
struct tAtomicWriteOptions {
    bool DeferSync = false;
    unsigned NewFilePermissions = kNewFilePermissions;
};
// Writes contents to target through a tAtomicFileWriter. 0 or the error.
// Removes the temporary files of this writer in dir that a run killed before it could rename or
// remove them left behind: only those of processes that no longer run. The count removed.
int RemoveAtomicWriteLeftovers(const std::string &dir);

int WriteFileAtomically(const std::string &target, const std::string &contents,
                        const tAtomicWriteOptions &options = {});

}  // namespace korvalin
