#pragma once
// An area-fix request as a link's mailer leaves it in a *.MSG netmail area: the 190-byte header
// of the *.MSG format written field by field (little-endian), the INTL and MSGID kludges, then
// the body lines, each ended with CR, and the closing NUL.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin::e2e {

struct tFixRequest {
    std::string FromName, ToName, Subject, MsgId;
    uint16_t Zone = 2, OrigNet = 0, OrigNode = 0, DestNet = 0, DestNode = 0;
    std::vector<std::string> Body;
};

inline std::string FixRequestMsg(const tFixRequest &r) {
    std::string m;
    auto text = [&m](const std::string &s, std::size_t size) { m += (s + std::string(size, '\0')).substr(0, size); };
    auto word = [&m](uint16_t v) {
        m += static_cast<char>(v & 0xFF);
        m += static_cast<char>(v >> 8);
    };
    text(r.FromName, 36);
    text(r.ToName, 36);
    text(r.Subject, 72);
    text("17 Dec 26  05:00:00", 20);
    word(0);  // times read
    word(r.DestNode);
    word(r.OrigNode);
    word(0);  // cost
    word(r.OrigNet);
    word(r.DestNet);
    m += std::string(8, '\0');  // dates written and arrived (unused)
    word(0);  // reply to
    word(0);  // attributes: not received
    word(0);  // next reply
    const std::string zone = std::to_string(r.Zone) + ":";
    m += "\x01INTL " + zone + std::to_string(r.DestNet) + "/" + std::to_string(r.DestNode) + " " + zone +
         std::to_string(r.OrigNet) + "/" + std::to_string(r.OrigNode) + "\r";
    m += "\x01MSGID: " + zone + std::to_string(r.OrigNet) + "/" + std::to_string(r.OrigNode) + " " + r.MsgId + "\r";
    for (const std::string &line : r.Body) m += line + "\r";
    m += '\0';
    return m;
}

}  // namespace korvalin::e2e
