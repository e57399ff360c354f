#pragma once
// The statistics of one TIC command: accepted files with their sizes, rejected TICs in three
// buckets (duplicates, files not found, others) with area, TIC name, TIC size and reason. After
// the last TIC they become a netmail to the system operator (SendTicStatistics).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvalin {

class tRunTimeInfo;

struct tTicFailure {
    std::string Area;
    std::string Reason;
    std::string TicName;
    int32_t Size = 0;   // the size of the TIC file
};

// A line of the statistics mail; Outside marks text that came with a TIC (area tag, TIC name),
// which the mail script carries literally.
struct tTicStatLine {
    std::string Text;
    bool Outside = false;
};

class tTicStat_Files {
public:
    explicit tTicStat_Files(tRunTimeInfo &context) : Context(context) {}
    void Add(const tTicFailure &record);
    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
    int64_t Size() const { return TotalSize; }
    // Per record in TIC-name order: "area - name - size", then the reason.
    void WriteList(std::vector<tTicStatLine> &lines) const;

private:
    // Keyed by TIC name, byte order; two TICs of one name both stay listed.
    std::multimap<std::string, tTicFailure> Records;
    int64_t TotalSize = 0;
    tRunTimeInfo &Context;
};

class tTicStat {
public:
    explicit tTicStat(tRunTimeInfo &context);
    void AddSuccess(int64_t size);
    void AddFailure(const std::string &ticName, int32_t size, const std::string &area, const std::string &reason);
    // The body of the statistics mail.
    std::vector<tTicStatLine> WriteBody() const;

    int32_t AcceptedCount = 0;
    int64_t AcceptedSize = 0;
    tRunTimeInfo &Context;
    tTicStat_Files Dupes;
    tTicStat_Files NotFound;
    tTicStat_Files Others;
};

// Writes the statistics netmail as a mail script; false when the script could not be written.
bool SendTicStatistics(tTicStat &stats);

}  // namespace korvalin
