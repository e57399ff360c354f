#pragma once
// One fixed-size record out of a message-base file's bytes, for the tests that look at the files
// as another program would. A record the file does not hold fails the test and comes back as zero
// bytes: the decoders never read past the file's contents.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace korvalin {

inline std::string RecordBytes(const std::string &file, uint64_t offset, std::size_t size) {
    if (offset > file.size() || file.size() - offset < size) {
        ADD_FAILURE() << "no record of " << size << " bytes at offset " << offset << " in a file of "
                      << file.size() << " bytes";
        return std::string(size, '\0');
    }
    return file.substr(offset, size);
}

inline const uint8_t *RecordData(const std::string &record) {
    return reinterpret_cast<const uint8_t *>(record.data());
}

}  // namespace korvalin
