#pragma once
// The forwarded-file database "tics.dat": one record per file or TIC queued for a link during the
// run, so that a file replaced later in the same run can be withdrawn (its TIC deleted from the
// TicThru directory). Written at the end of every run that used it.
//
// The file holds fixed 552-byte records (counted strings, little-endian numbers) with names cut
// to 13 characters and upper-cased; in memory a record keeps the paths as they are on disk, so
// that withdrawing works on a file system that tells letter cases apart and never confuses two
// long names that share their first 13 characters.
//
// Records of earlier runs are not read back: their TICs went into flow files the mailer may be
// sending already, and this run's address ids would not fit them.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/fido_address.h"
#include "ticker/link_address_texts.h"

namespace korvalin {

class tRunTimeInfo;
class tOutBound;
class tTicJournal;

inline constexpr std::size_t kTicsDatRecordSize = 552;

struct tTicsDatRecord {
    std::string TicName;     // TIC file name without directory, upper-cased, at most 13
    std::string Directory;   // forwarded file's directory, upper-cased, no trailing "/", at most 255
    std::string FileName;    // forwarded file's name, upper-cased, at most 13
    std::string AreaTag;     // upper-cased, at most 255
    TFTNAddr Addr{};         // the link's address, filled when saved
    int32_t AddressId = 0;
};

// A record as the run holds it: the paths as they are on disk, for withdrawing. The stored fields
// are made from them when the file is written, so a hub's tens of thousands of records keep no
// second copy of each path.
struct tForwardedRecord {
    std::string TicPath;     // empty when no TIC was written
    std::string FilePath;    // the file's full path, or its bare name for a TIC-only link
    std::string FullName;    // the file's name upper-cased, uncut
    std::string AreaTag;     // upper-cased, at most 255
    int32_t AddressId = 0;
    bool Withdrawn = false;
};

// Field by field, little-endian; counted strings zero-padded behind their text.
std::array<uint8_t, kTicsDatRecordSize> EncodeTicsDatRecord(const tTicsDatRecord &record);
// False when fewer than 552 bytes are given. Lengths beyond a field's capacity are cut to it.
bool DecodeTicsDatRecord(const uint8_t *bytes, std::size_t count, tTicsDatRecord &record);

class tTicOutBound {
public:
    // Nothing is read here.
    tTicOutBound(tRunTimeInfo &context, tOutBound *outbound, std::string fileName);
    // Writes the database (WriteDBF).
    ~tTicOutBound();
    tTicOutBound(const tTicOutBound &) = delete;
    tTicOutBound &operator=(const tTicOutBound &) = delete;

    // On first use: ReadDBF.
    void Load();
    // Creates the empty record list (traced as "tTicOutBound.ReadDBF").
    void ReadDBF();
    // Appends a record. filePath is the file's full path, or the bare name for a TIC-only link.
    void Add(int32_t addressId, std::string ticPath, std::string filePath, const std::string &areaTag);
    // Withdraws every record of that file name in that area: its TIC is taken back from the
    // outbound and deleted, its file taken back from the outbound; records of other areas stay.
    void RemoveByFile(const std::string &fileName, const std::string &areaTag);
    // Rewrites the file with every record (nothing when never loaded; deleted when empty). 0 or
    // the error of writing. A second call does nothing.
    int WriteDBF();

    // Records every added record, every withdrawal and the moment the file is written.
    tTicJournal *Journal = nullptr;

    const std::string &FileName() const { return FileName_; }
    bool Loaded() const { return Loaded_; }
    // The records still held.
    const std::vector<tForwardedRecord> &Records();

private:
    // Drops the withdrawn records, keeping the order of the others.
    void Compact();

    std::string FileName_;
    bool Loaded_ = false;
    bool Written = false;
    std::vector<tForwardedRecord> Records_;    // order of adding
    std::size_t WithdrawnCount = 0;
    std::size_t SortedUpTo = 0;                // records present at the last withdrawal
    std::unordered_map<std::string, std::vector<std::size_t>> ByName;   // upper-cased name -> indexes
    tLinkAddressTexts AddressTexts;                                      // for the journal
    tRunTimeInfo &Context;
    tOutBound *OutBound;
};

}  // namespace korvalin
