#pragma once
// Divisions: named sets of groups of one kind (maildivs.cfg, filedivs.cfg). A division may include
// divisions defined on earlier lines. References elsewhere store a division as id | 0x80000000.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/file_line.h"

namespace korvalin {

class tModelEnv;
class tAreaDataInfo;

inline constexpr uint32_t kDivisionBit = 0x80000000u;

class tAreaGroupDiv {
public:
    tAreaGroupDiv(tAreaDataInfo &root, int32_t id, const std::string &name);
    void AddGroup(int32_t number);
    void AddDivision(int32_t id);
    bool FirstGroup(int32_t &id);
    bool NextGroup(int32_t &id);
    bool FirstDivision(int32_t &id);
    bool NextDivision(int32_t &id);
    bool FirstEffectiveGroup(int32_t &id);
    bool NextEffectiveGroup(int32_t &id);
    bool HasEffectiveGroup(int32_t number) const;

    tAreaDataInfo &Root;
    std::vector<int32_t> SubDivisions;
    std::vector<int32_t> Groups;
    std::vector<int32_t> EffectiveGroups;
    int32_t Id;
    std::string Name;

private:
    void Merge(const tAreaGroupDiv &d);
    std::size_t GroupPos = 0, DivPos = 0, EffPos = 0;
};

class tAreaGroupDivs {
public:
    tAreaGroupDivs(tAreaDataInfo &root, const tModelEnv &env);
    ~tAreaGroupDivs();
    void Init(const std::string &fileName);
    // Writes Work + "/" + the name of the file read; false when it could not be written.
    bool ExportData();
    bool FindByName(const std::string &name);
    bool FindById(int32_t id);
    tAreaGroupDiv *Get(int32_t id) const;
    tAreaGroupDiv *Find(const std::string &name) const;
    int Count() const { return static_cast<int>(List.size()); }

    tAreaDataInfo &Root;
    const tModelEnv &Env;
    std::vector<tFileLine> FileLines;
    std::string FileName;
    tAreaGroupDiv *Current = nullptr;
    std::vector<std::unique_ptr<tAreaGroupDiv>> List;   // by id - 1

private:
    void WriteDivisionLine(const tAreaGroupDiv &div, std::string &out) const;
    std::unordered_map<std::string, tAreaGroupDiv *> ByName;  // upper-cased
};

}  // namespace korvalin
