#pragma once
// The two area kinds: each has a root (tMailAreaDataInfo / tFileAreaDataInfo) holding its area list,
// groups, divisions and uplink-request queue. The area list is read from the routing file
// (mailrout.cfg / filerout.cfg), completed by Init2, looked up by id and tag, and written back,
// every comment and blank line in place, into the Work directory by Done.
//
// Order of use by tConfiguration (see also users.h):
//   MailData = make_unique<tMailAreaDataInfo>(env);  FileData = make_unique<tFileAreaDataInfo>(env);
//   MailData->ReadRouteFile(Config + "/mailrout.cfg"); FileData->ReadRouteFile(Config + "/filerout.cfg");
//   Users = make_unique<tUsers>(env, Config + "/users.cfg");
//   MailData->Areas->Init2();   // throws tFatalEnd(100) without NETAREA
//   FileData->Areas->Init2();
//   MailData->Divisions->Init(Config + "/maildivs.cfg"); FileData->Divisions->Init(.. "/filedivs.cfg");
//   OwnAKAs.ReadZonesCfg(Config + "/zones.cfg"); Users->Init_MailFile();
// Pre-Done: FileData->ExportData_File(); MailData->ExportData_File();  (division files)
// Destroy: Users->Done(); FileData->Done(); MailData->Done();  (users.cfg, routing files into Work)
// Nothing is written by a destructor, so a run that ended fatally writes nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/area.h"
#include "config/bulk_arena.h"
#include "config/file_line.h"

namespace korvalin {

class tModelEnv;
class tAreas;
class tAreaGroups;
class tAreaGroupDivs;
class tAreaForward;
class tFixChange;

// Whether the routing files written into Work may be copied back to Config. Kept outside the
// configuration (the driver owns one and hands it in through tModelEnv) so it survives its end.
struct tRouteFilesStatus {
    bool MailWritten = false;   // mailrout.cfg written completely into Work by this run
    bool FileWritten = false;   // filerout.cfg likewise
    bool LinksRead = true;      // users.cfg was read (missing or unreadable: false)
    std::string Reason;         // why a copy back is refused (logged by the copier)
};
// True when the routing file "mailrout.cfg" / "filerout.cfg" may replace the operator's copy.
bool MayCopyRouteFile(const tRouteFilesStatus &status, const std::string &name, std::string &reason);

class tAreaDataInfo {
public:
    explicit tAreaDataInfo(const tModelEnv &env);
    virtual ~tAreaDataInfo();
    tAreaDataInfo(const tAreaDataInfo &) = delete;
    tAreaDataInfo &operator=(const tAreaDataInfo &) = delete;

    virtual bool IsMail() const = 0;
    // Creates the groups and reads the routing file (the area list's Create).
    virtual void ReadRouteFile(const std::string &fileName) = 0;
    // Writes the division file of the kind into the Work directory.
    void ExportData_File();
    // Writes the routing file into the Work directory; true when written completely.
    bool Done();

    const tModelEnv &Env;
    std::unique_ptr<tAreas> Areas;
    std::unique_ptr<tAreaGroups> Groups;
    std::unique_ptr<tAreaGroupDivs> Divisions;
    std::unique_ptr<tFixChange> FixChange;
    // How many links were added to the areas of this kind so far: an index of the areas of each
    // address (list_mails.h) tells from it that a link came in that it was not told of. Counted
    // per kind, so that links of the other kind leave it be.
    uint64_t LinkAdditions = 0;
};

class tMailAreaDataInfo : public tAreaDataInfo {
public:
    explicit tMailAreaDataInfo(const tModelEnv &env);
    bool IsMail() const override { return true; }
    void ReadRouteFile(const std::string &fileName) override;
};

class tFileAreaDataInfo : public tAreaDataInfo {
public:
    explicit tFileAreaDataInfo(const tModelEnv &env);
    bool IsMail() const override { return false; }
    void ReadRouteFile(const std::string &fileName) override;
};

class tAreas {
public:
    tAreas(const tModelEnv &env, tAreaDataInfo &root, const std::string &fileName);
    virtual ~tAreas();
    tAreas(const tAreas &) = delete;
    tAreas &operator=(const tAreas &) = delete;

    // Post-load step: creates the area objects and indexes them.
    virtual void Init2();
    // Writes the routing file into Work; true when it was written completely.
    bool Done();

    bool FindById(int32_t id);
    bool FindByTag(const std::string &tag);
    // Ascending tag order (byte order of the upper-cased tags).
    bool FirstSorted();
    bool NextSorted();
    int32_t GetAreaId(const std::string &tag) const;
    // Indexes a newly created area under its tag and a new id (nothing when the tag exists; false).
    // The area stays owned by its group.
    bool AddArea(tArea *area);
    // Gives an indexed area a new tag and moves it in the tag index and the sorted walk. When
    // another area already has the new tag, that area keeps the index entry (false).
    bool RenameArea(tArea *area, const std::string &newTag);
    int Count() const { return static_cast<int>(ById.size()); }
    int32_t HighestId() const;

    const tModelEnv &Env;
    tAreaDataInfo &Root;
    std::string FileName;
    std::vector<tFileLine> FileLines;   // top level of the routing file
    tArea *Current = nullptr;
    std::unique_ptr<tAreaForward> Forward;
    bool FileRead = false;              // the routing file existed and was read
    int ReadError = 0;                  // DOS code when the file existed but could not be read

    // Records a tag read from the file (ids are given afterwards); false when the kind has it already.
    bool IndexTag(const std::string &tag);
    // Indexes an area object owned by a group (Init2 and AddArea).
    void IndexArea(tArea *area);
    // Areas owned here (the special mail areas).
    std::vector<std::unique_ptr<tArea>> Owned;

protected:
    virtual void WriteSpecialLines(std::string &out) const {}
    bool ReadTopLevel(const std::string &fileName, bool mail);
    virtual bool TakeSpecialLine(const std::string &keyword, const std::string &line, int32_t lineNo) {
        return false;
    }
    void GiveIds();
    // The routing file as read: the stored area lines are views into it until Init2 has parsed them;
    // then its room is reused for writing the file back.
    tBulkText Text;
    std::size_t ReadSize = 0;
    std::unordered_map<int32_t, tArea *> ById;
    std::unordered_map<std::string, tArea *> ByTag;     // upper-cased tag
    std::unordered_map<std::string, int32_t> TagIds;    // upper-cased tag -> id, from reading on
    int32_t MaxId = 0;                                   // highest id indexed (ids are never taken back)
    std::vector<tArea *> Sorted;
    std::size_t SortedPos = 0;
    bool SortedValid = false;
};

class tMailAreas : public tAreas {
public:
    tMailAreas(const tModelEnv &env, tAreaDataInfo &root, const std::string &fileName);
    void Init2() override;
    tMailArea *Bad = nullptr;
    tMailArea *Dupe = nullptr;
    tMailArea *Net = nullptr;

protected:
    void WriteSpecialLines(std::string &out) const override;
    bool TakeSpecialLine(const std::string &keyword, const std::string &line, int32_t lineNo) override;

private:
    std::string BadLine, DupeLine, NetLine;   // "TAG rest" as read
    int32_t BadLineNo = 0, DupeLineNo = 0, NetLineNo = 0;
    bool HaveBad = false, HaveDupe = false, HaveNet = false;
};

class tFileAreas : public tAreas {
public:
    tFileAreas(const tModelEnv &env, tAreaDataInfo &root, const std::string &fileName);
};

}  // namespace korvalin
