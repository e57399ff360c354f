#include "e2e/posting_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "e2e/e2e_bytes.h"

namespace korvalin::e2e {

namespace {

const std::string NetmailDir = "mail/netmail", EchoDir = "mail/fido.test", JamDir = "mail/jam", JamName = "fido";
const std::string JamBase = JamDir + "/" + JamName;
const std::string SquishDir = "mail/squish", SquishName = "echo";
const std::string SquishBase = SquishDir + "/" + SquishName;

uint32_t SerialOf(const std::string &msgId) {
    return static_cast<uint32_t>(std::stoul(msgId.substr(msgId.rfind(' ') + 1), nullptr, 16));
}

std::vector<std::string> SplitCr(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
        lines.push_back(text.substr(start, cr - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The messages of a *.MSG area (FTS-0001 stored messages: a 190-byte header, the subject at 72, then
// the text up to its NUL, lines ended by CR, the kludges first). Any other file there is a stray one.
void ReadMsgArea(const tSystem &system, const std::string &dir, tPostingBases &bases) {
    static const std::regex messageName(R"([1-9][0-9]*\.msg)");
    for (const std::string &name : system.Names(dir)) {
        const std::string where = dir + "/" + name;
        if (!std::regex_match(name, messageName)) {
            bases.Strays.push_back(where);
            continue;
        }
        const std::string bytes = system.Read(where);
        if (bytes.size() <= 190 || bytes.back() != '\0') {
            ADD_FAILURE() << where << ": a message without its whole text (" << bytes.size() << " bytes)";
            continue;
        }
        tStoredMessage m;
        m.Where = where;
        m.Subject = Zstring(bytes, 72, 72);
        for (const std::string &line : SplitCr(Zstring(bytes, 190, bytes.size() - 190))) {
            if (line.rfind("\x01MSGID: ", 0) == 0) {
                m.HasMsgId = true;
                m.Serial = SerialOf(line);
            } else if (line.rfind('\x01', 0) != 0) {
                m.Text.push_back(line);
            }
        }
        bases.Messages.push_back(m);
    }
}

// The messages of a JAM base, as a reader finds them: through the index (.jdx, 8 bytes a message:
// the recipient's CRC and the offset of its header), the 76-byte header in .jhr ("JAM\0", the
// subfields' length at 8, the attribute at 52, the text's offset and length at 60 and 64), its
// subfields after it (id, reserved word, length, data: MSGID is 4, the subject 6), the text in .jdt.
void ReadJamBase(const tSystem &system, const std::string &base, tPostingBases &bases) {
    static const std::set<std::string> baseFiles = {JamName + ".jdt", JamName + ".jdx", JamName + ".jhr",
                                                    JamName + ".jlr"};
    for (const std::string &name : system.Names(JamDir))
        if (baseFiles.count(name) == 0) bases.Strays.push_back(JamDir + "/" + name);
    const std::string index = system.Read(base + ".jdx"), headers = system.Read(base + ".jhr"),
                      texts = system.Read(base + ".jdt");
    for (std::size_t at = 0; at + 8 <= index.size(); at += 8) {
        const uint32_t offset = Long(index, at + 4);
        if (offset == 0xFFFFFFFFu) continue;
        const std::string where = base + " #" + std::to_string(at / 8 + 1);
        if (offset < 1024 || offset + 76 > headers.size() || headers.compare(offset, 4, std::string("JAM\0", 4)) != 0) {
            ADD_FAILURE() << where << ": the index points to no header";
            continue;
        }
        if (Long(headers, offset + 52) & 0x80000000u) continue;  // deleted
        const uint32_t subfields = Long(headers, offset + 8), textAt = Long(headers, offset + 60),
                       textLength = Long(headers, offset + 64);
        if (offset + 76 + subfields > headers.size() || textAt + textLength > texts.size()) {
            ADD_FAILURE() << where << ": a message without its whole header or text";
            continue;
        }
        tStoredMessage m;
        m.Where = where;
        for (std::size_t sf = offset + 76; sf + 8 <= offset + 76 + subfields;) {
            const uint16_t id = Word(headers, sf);
            const uint32_t length = Long(headers, sf + 4);
            const std::string data = headers.substr(sf + 8, length);
            if (id == 4) {
                m.HasMsgId = true;
                m.Serial = SerialOf(data);
            } else if (id == 6) {
                m.Subject = data;
            }
            sf += 8 + length;
        }
        m.Text = SplitCr(texts.substr(textAt, textLength));
        bases.Messages.push_back(m);
    }
}

// The messages of a Squish base, as a reader finds them: through the index (.sqi, 12 bytes a
// message: the offset of its frame, its unique id, the addressee's hash) to the frame in .sqd (a
// 28-byte frame header: "SD" AFAE4453, the message length at 16, the control length at 20, the
// frame type at 24; then the 238-byte message header with the subject at 76, the control
// information with the kludges, each led by 01 and closed by a NUL, and the text).
void ReadSquishBase(const tSystem &system, const std::string &base, tPostingBases &bases) {
    static const std::set<std::string> baseFiles = {SquishName + ".sqd", SquishName + ".sqi", SquishName + ".sql"};
    for (const std::string &name : system.Names(SquishDir))
        if (baseFiles.count(name) == 0) bases.Strays.push_back(SquishDir + "/" + name);
    const std::string index = system.Read(base + ".sqi"), data = system.Read(base + ".sqd");
    for (std::size_t at = 0; at + 12 <= index.size(); at += 12) {
        const uint32_t frame = Long(index, at);
        const std::string where = base + " #" + std::to_string(at / 12 + 1);
        if (frame < 256 || frame + 28 + 238 > data.size() || Long(data, frame) != 0xAFAE4453u) {
            ADD_FAILURE() << where << ": the index points to no frame";
            continue;
        }
        if (Word(data, frame + 24) != 0) {
            ADD_FAILURE() << where << ": the index points to a frame that holds no message";
            continue;
        }
        const uint32_t length = Long(data, frame + 16), control = Long(data, frame + 20);
        if (length < 238 + control || frame + 28 + length > data.size()) {
            ADD_FAILURE() << where << ": a message without its whole header or text";
            continue;
        }
        tStoredMessage m;
        m.Where = where;
        const std::size_t header = frame + 28;
        m.Subject = Zstring(data, header + 76, 72);
        const std::string kludges = Zstring(data, header + 238, control);
        for (std::size_t k = kludges.find('\x01'); k != std::string::npos;) {
            const std::size_t next = kludges.find('\x01', k + 1);
            const std::string kludge = kludges.substr(k, next == std::string::npos ? std::string::npos : next - k);
            if (kludge.rfind("\x01MSGID: ", 0) == 0) {
                m.HasMsgId = true;
                m.Serial = SerialOf(kludge);
            }
            k = next;
        }
        m.Text = SplitCr(Zstring(data, header + 238 + control, length - 238 - control));
        bases.Messages.push_back(m);
    }
}

// The lines of a message that are a script's own, and that script's name ("" for none).
std::string ScriptOf(const tStoredMessage &m, std::vector<std::string> &own) {
    std::string name;
    for (const std::string &line : m.Text) {
        if (line.find(" Zeile ") != 8) continue;
        const std::string owner = line.substr(0, 8) + ".ml";
        if (!name.empty() && owner != name) ADD_FAILURE() << m.Where << " holds lines of " << name << " and " << owner;
        name = owner;
        own.push_back(line);
    }
    return name;
}

}  // namespace

tPostingScript MakePostingScript(const std::string &name, const std::string &area, const std::string &subject,
                                 int lines, std::size_t padding, bool split) {
    tPostingScript s;
    s.Name = name;
    s.Area = area;
    s.Subject = subject;
    s.Split = split;
    s.Text = area == "NETMAIL" ? "$AREA NETMAIL\r\n$TONAME Uplink Hub\r\n$TOAKA 2:240/100\r\n"
                               : "$AREA " + area + "\r\n$TONAME All\r\n";
    s.Text += "$SUBJECT " + subject + "\r\n";
    const std::string stem = name.substr(0, name.find('.'));
    for (int n = 1; n <= lines; ++n) {
        s.Body.push_back(stem + " Zeile " + std::to_string(n) + std::string(padding, '.'));
        s.Text += s.Body.back() + "\r\n";
    }
    return s;
}

void PreparePostingSystem(tSystem &system, const std::vector<tPostingScript> &scripts, bool jamBaseBefore,
                          bool withSquish) {
    system.Remove("data");
    std::string routing = system.Read("config/mailrout.cfg");
    const std::size_t end = routing.find("ENDGROUP");
    routing.insert(end, "FIDO.JAM J" + system.Path(JamBase) + " 2:240/100\n");
    if (withSquish) {
        routing.insert(routing.find("ENDGROUP"), "FIDO.SQUISH S" + system.Path(SquishBase) + " 2:240/100\n");
        std::filesystem::create_directories(system.Path(SquishDir));
    }
    system.Write("config/mailrout.cfg", routing);
    system.Write("korvalin.dat", RunData(kPostingFirstSerial, kPostingTicSerial));
    if (jamBaseBefore) {
        // An empty JAM base as a BBS makes it: the 1024-byte header-info block of .jhr ("JAM\0", date
        // created, change counter, active messages, password CRC none, base message number 1), the
        // other files empty.
        std::string info("JAM\0", 4);
        info += std::string(12, '\0') + std::string(4, '\xff') + std::string("\x01\0\0\0", 4);
        info.resize(1024, '\0');
        system.Write(JamBase + ".jhr", info);
        for (const char *ext : {".jdt", ".jdx", ".jlr"}) system.Write(JamBase + ext, "");
    }
    for (const tPostingScript &s : scripts) system.Write("data/" + s.Name, s.Text);
}

tPostingBases AllPostedMessages(const tSystem &system) {
    tPostingBases bases;
    ReadMsgArea(system, NetmailDir, bases);
    ReadMsgArea(system, EchoDir, bases);
    ReadJamBase(system, JamBase, bases);
    if (system.Exists(SquishDir)) ReadSquishBase(system, SquishBase, bases);
    return bases;
}

uint32_t PostingSerialCounter(const tSystem &system) {
    const std::string record = system.Read("korvalin.dat");
    EXPECT_EQ(record.size(), 26u);
    if (record.size() != 26) return 0;
    EXPECT_EQ(record, RunData(Long(record, 2), kPostingTicSerial)) << "only the MSGID serial changes";
    return Long(record, 2);
}

std::map<uint32_t, std::string> SeenAfterKill(const tSystem &system) {
    std::map<uint32_t, std::string> seen;
    const uint32_t counter = PostingSerialCounter(system);
    for (const tStoredMessage &m : AllPostedMessages(system).Messages) {
        seen[m.Serial] = m.Subject;
        EXPECT_LE(m.Serial, counter) << m.Where << ": a serial not yet in korvalin.dat";
    }
    return seen;
}

void ExpectEveryScriptPostedOnce(const tSystem &system, const std::vector<tPostingScript> &scripts,
                                 const std::map<uint32_t, std::string> &seen) {
    const tPostingBases bases = AllPostedMessages(system);
    const std::vector<tStoredMessage> &messages = bases.Messages;
    EXPECT_EQ(bases.Strays, std::vector<std::string>{}) << "stray files in the areas";
    std::map<std::string, std::vector<const tStoredMessage *>> byScript;
    std::set<uint32_t> serials;
    for (const tStoredMessage &m : messages) {
        std::vector<std::string> own;
        const std::string name = ScriptOf(m, own);
        EXPECT_FALSE(name.empty()) << m.Where << " is no script's message";
        EXPECT_TRUE(m.HasMsgId) << m.Where;
        EXPECT_GT(m.Serial, kPostingFirstSerial) << m.Where << ": a serial from before the runs";
        EXPECT_TRUE(serials.insert(m.Serial).second) << m.Where << ": serial " << std::hex << m.Serial << " used twice";
        byScript[name].push_back(&m);
    }
    const std::map<std::string, std::string> dirOfArea = {
        {"NETMAIL", NetmailDir}, {"FIDO.TEST", EchoDir}, {"FIDO.JAM", JamBase}, {"FIDO.SQUISH", SquishBase}};
    for (const tPostingScript &s : scripts) {
        SCOPED_TRACE(s.Name);
        std::vector<const tStoredMessage *> parts = byScript[s.Name];
        byScript.erase(s.Name);
        ASSERT_FALSE(parts.empty()) << "not posted";
        if (!s.Split) EXPECT_EQ(parts.size(), 1u) << "posted " << parts.size() << " times";
        else EXPECT_GE(parts.size(), 2u);
        // The parts in the order of their serials hold the script's text, each line once.
        std::sort(parts.begin(), parts.end(),
                  [](const tStoredMessage *a, const tStoredMessage *b) { return a->Serial < b->Serial; });
        std::vector<std::string> text;
        for (const tStoredMessage *m : parts) {
            EXPECT_EQ(m->Where.rfind(dirOfArea.at(s.Area), 0), 0u) << m->Where << " is not in " << s.Area;
            EXPECT_EQ(m->Subject.rfind(s.Subject, 0), 0u) << m->Where << ": " << m->Subject;
            ScriptOf(*m, text);
        }
        EXPECT_EQ(text, s.Body);
        // Moved into Work as it was.
        EXPECT_EQ(system.Read("work/" + s.Name), s.Text);
    }
    EXPECT_TRUE(byScript.empty()) << byScript.size() << " messages of no script";
    // Nothing of the posting is left in Data: no script, journal, batch journal or temporary file.
    EXPECT_EQ(system.Names("data"), std::vector<std::string>{});
    ASSERT_FALSE(serials.empty());
    EXPECT_GE(PostingSerialCounter(system), *serials.rbegin()) << "korvalin.dat is behind the serials used";
    for (const auto &[serial, subject] : seen) {
        const auto it = std::find_if(messages.begin(), messages.end(),
                                     [serial = serial](const tStoredMessage &m) { return m.Serial == serial; });
        if (it == messages.end()) ADD_FAILURE() << "the message with serial " << std::hex << serial << " is gone";
        else EXPECT_EQ(it->Subject, subject) << "serial " << std::hex << serial << " given to another message";
    }
}

tPostingTree::tPostingTree(const std::vector<tPostingScript> &scripts, bool jamBaseBefore, bool withSquish,
                           const std::string &parent)
    : System("posting", parent), Pristine(System.Root + ".pristine") {
    PreparePostingSystem(System, scripts, jamBaseBefore, withSquish);
    std::filesystem::create_directory(Pristine);
    for (const auto &e : std::filesystem::directory_iterator(System.Root)) {
        if (e.path().filename() == "korvalin") continue;
        std::filesystem::copy(e.path(), Pristine / e.path().filename(), std::filesystem::copy_options::recursive);
    }
}

tPostingTree::~tPostingTree() {
    std::error_code ignored;
    std::filesystem::remove_all(Pristine, ignored);
}

void tPostingTree::Reset() {
    for (const auto &e : std::filesystem::directory_iterator(System.Root))
        if (e.path().filename() != "korvalin") std::filesystem::remove_all(e.path());
    std::filesystem::copy(Pristine, System.Root, std::filesystem::copy_options::recursive);
}

}  // namespace korvalin::e2e
