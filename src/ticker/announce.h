#pragma once
// The announcement queue of the file-echo engine: every forwarded or hatched file whose area is
// announced is queued per announcement target (a mail area) until the ANNOUNCE command turns the
// queue into one mail script per target area and subject. The queue lives in db.ann, files.ann
// and desc.ann of the Data directory and carries over from run to run until ANNOUNCE empties it.
//
// File names, descriptions and area tags come from TIC files and archives: they go into the
// mail scripts only as literal text.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ticker/announce_queue.h"

namespace korvalin {

class tRunTimeInfo;
class tAnnounceData;
class tTic;
class tTicJournal;

class tFileAnnounce {
public:
    // Reads the queue from the Data directory.
    explicit tFileAnnounce(tRunTimeInfo &context);
    // Writes the queue (or deletes its files when it is empty).
    ~tFileAnnounce();
    tFileAnnounce(const tFileAnnounce &) = delete;
    tFileAnnounce &operator=(const tFileAnnounce &) = delete;

    // Queues the TIC's file for every target area of the settings.
    void QueueFile(const tTic &tic, tAnnounceData *settings);
    void AddEntry(const std::string &targetTag, const std::string &from, const std::string &to,
                  const std::string &subject, const std::string &fileAreaTag, const std::string &fileName,
                  int32_t size, int32_t date, const std::vector<std::string> &lines);
    // The ANNOUNCE command: one mail script per target and subject; the queue keeps only what
    // could not be written.
    void Announce();
    // Writes the queue; a second call does nothing. 0 or the error of writing.
    int Destroy();

    const std::vector<tAnnounceRecord> &Records() const { return Records_; }
    const std::vector<tAnnounceFile> &Files() const { return Files_; }
    const tAnnounceFile *FindFile(uint32_t fileId) const;

    // Records every queued announcement and the moments the queue is written or announced.
    tTicJournal *Journal = nullptr;

private:
    std::string DataDir() const;
    // Drops the file records no announcement record names.
    void KeepNamedFiles();
    // One mail script for the records of one target and subject; false when it was not written.
    bool WriteMail(const std::vector<const tAnnounceRecord *> &records);

    tRunTimeInfo &Context;
    std::vector<tAnnounceRecord> Records_;
    std::vector<tAnnounceFile> Files_;
    std::unordered_map<uint32_t, std::size_t> FileIndex;
    bool Destroyed = false;
};

}  // namespace korvalin
