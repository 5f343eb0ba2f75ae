// Simulated RFID reader library for the tests.
//
// Exports the reader calls the program binds (port open and close, the
// command pass-through, status texts) and a set of qvsim_ controls. Behind
// them: one reader with key slots, a store of MIFARE Classic 1K cards (64
// blocks of 16 bytes, kept per card ID so that a card taken out and put
// back keeps what was written), at most one card in the field, and the
// card's access rules: keys, sector trailer access conditions and their
// format check, the read-only manufacturer block, the halt after a failed
// step. Faults are injected per command code.
#include <array>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#define QVSIM_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kBlocks = 64;
constexpr int kKeySlots = 32;
constexpr int kKeyA = 0;
constexpr int kKeyB = 4;

// Status codes of the reader protocol the simulator answers with.
enum : int32_t {
    stOk = 0,
    stNoResponse = 2,
    stBadCommand = 7,
    stNotAuth = 10,
    stProtocolLength = 12,
    stWriteError = 15,
    stReadError = 18,
    stUnsupported = 23,
    stInvalidPort = 1000,
    stRecvBufTooSmall = 1012,
};

struct Card {
    std::array<std::array<uint8_t, 16>, kBlocks> block{};
    std::array<bool, 16> blocked{}; // a trailer with malformed access bits locks its sector for good
};

struct Fault {
    int32_t status = 0;
    int32_t skip = 0;
    int32_t count = 0;
};

struct LogEntry {
    uint8_t command;
    std::vector<uint8_t> data;
};

struct Sim {
    int32_t readerPort = 0; // 0: no reader attached
    int32_t openPort = 0;
    int32_t initResult = -1; // forced result of port opening, -1 none
    int32_t replyDelayMs = 0;  // a real reader's time to answer a command
    std::vector<int32_t> initCalls;
    std::map<uint32_t, Card> cards;
    bool inField = false;
    uint32_t fieldUid = 0;
    // Authentication state of the card in the field.
    int authSector = -1;
    int authType = -1;
    std::array<std::array<std::array<uint8_t, 6>, kKeySlots>, 2> keys{};
    std::array<std::array<bool, kKeySlots>, 2> keyLoaded{};
    std::map<uint8_t, Fault> faults;
    std::map<uint8_t, int32_t> replyLength;           // reported reply length override
    std::map<uint8_t, std::vector<uint8_t>> replyBody; // reply replaced once
    bool corruptNextWrite = false;
    bool unterminatedText = false;
    std::vector<LogEntry> log;
    std::vector<int32_t> written; // block numbers of accepted writes
};

Sim& sim()
{
    static Sim s;
    return s;
}

Card blankCard(uint32_t uid)
{
    Card c;
    const uint8_t u[4] = {uint8_t(uid >> 24), uint8_t(uid >> 16), uint8_t(uid >> 8), uint8_t(uid)};
    auto& b0 = c.block[0];
    std::memcpy(b0.data(), u, 4);
    b0[4] = uint8_t(u[0] ^ u[1] ^ u[2] ^ u[3]); // check byte of the ID
    b0[5] = 0x08;                              // SAK of a 1K card
    b0[6] = 0x04;                              // ATQA
    b0[7] = 0x00;
    for (int i = 8; i < 16; ++i)
        b0[i] = uint8_t(0x60 + i);
    // Transport configuration: keys all FF, access bits FF 07 80, byte 9 69.
    const uint8_t trailer[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07,
                                 0x80, 0x69, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int s = 0; s < 16; ++s)
        std::memcpy(c.block[s * 4 + 3].data(), trailer, 16);
    return c;
}

// --- access conditions ------------------------------------------------------

bool accessBitsValid(const std::array<uint8_t, 16>& t)
{
    const uint8_t b6 = t[6], b7 = t[7], b8 = t[8];
    const uint8_t c1 = b7 >> 4, c2 = b8 & 0x0F, c3 = b8 >> 4;
    return (uint8_t(~b6) & 0x0F) == c1 && (uint8_t(~b6) >> 4) == c2 && (uint8_t(~b7) & 0x0F) == c3;
}

// C1 C2 C3 of block i (0..3) of a sector, as a 3-bit number.
int condition(const std::array<uint8_t, 16>& t, int i)
{
    const int c1 = (t[7] >> (4 + i)) & 1;
    const int c2 = (t[8] >> i) & 1;
    const int c3 = (t[8] >> (4 + i)) & 1;
    return (c1 << 2) | (c2 << 1) | c3;
}

enum Who : int { never = 0, A = 1, B = 2, AB = 3 };

struct DataRights {
    int read, write;
};
// Data blocks, by C1C2C3.
constexpr DataRights kData[8] = {
    {AB, AB},    // 000 transport
    {AB, never}, // 001
    {AB, never}, // 010
    {B, B},      // 011
    {AB, B},     // 100
    {B, never},  // 101
    {AB, B},     // 110
    {never, never}, // 111
};

struct TrailerRights {
    int keyAWrite, bitsRead, bitsWrite, keyBRead, keyBWrite;
};
// The sector trailer, by C1C2C3; key A is never readable.
constexpr TrailerRights kTrailer[8] = {
    {A, A, never, A, A},             // 000
    {A, A, A, A, A},                 // 001 transport
    {never, A, never, A, never},     // 010
    {B, AB, B, never, B},            // 011
    {B, AB, never, never, B},        // 100
    {never, AB, B, never, never},    // 101
    {never, AB, never, never, never}, // 110
    {never, AB, never, never, never}, // 111
};

const std::array<uint8_t, 16>& trailerOf(const Card& c, int sector) { return c.block[sector * 4 + 3]; }

// A key B that the trailer lets anyone read cannot serve for access.
bool keyBReadable(const Card& c, int sector) { return kTrailer[condition(trailerOf(c, sector), 3)].keyBRead != never; }

bool may(int rights, const Card& c, int sector, int keyType)
{
    if (keyType == kKeyB && keyBReadable(c, sector))
        return false;
    return (rights & (keyType == kKeyA ? A : B)) != 0;
}

// --- protocol -----------------------------------------------------------------

void halt()
{
    sim().authSector = -1;
    sim().authType = -1;
}

Card* cardInField()
{
    Sim& s = sim();
    if (!s.inField)
        return nullptr;
    auto it = s.cards.find(s.fieldUid);
    return it == s.cards.end() ? nullptr : &it->second;
}

int keyIndex(int type) { return type == kKeyA ? 0 : type == kKeyB ? 1 : -1; }

int32_t authenticate(const uint8_t* d, int32_t len)
{
    if (len < 4 || d[0] != 0x01)
        return stProtocolLength;
    halt();
    Card* c = cardInField();
    if (!c)
        return stNoResponse;
    const int type = d[1], slot = d[2], blockNo = d[3];
    const int ki = keyIndex(type);
    if (ki < 0 || slot >= kKeySlots || blockNo >= kBlocks)
        return stProtocolLength;
    const int sector = blockNo / 4;
    if (!sim().keyLoaded[ki][slot] || c->blocked[sector])
        return stNotAuth;
    const auto& t = trailerOf(*c, sector);
    const uint8_t* cardKey = type == kKeyA ? &t[0] : &t[10];
    if (std::memcmp(cardKey, sim().keys[ki][slot].data(), 6) != 0)
        return stNotAuth;
    sim().authSector = sector;
    sim().authType = type;
    return stOk;
}

// A block command's target: the card in the field and the block, when the
// command is whole and the block lies in the sector authenticated last.
struct Target {
    Card* card = nullptr;
    int blockNo = 0, sector = 0, type = -1;
    int32_t status = stOk;
};
Target target(const uint8_t* d, int32_t len, int32_t need)
{
    Target t;
    if (len < need) {
        t.status = stProtocolLength;
        return t;
    }
    t.blockNo = d[0];
    t.sector = t.blockNo / 4;
    t.type = sim().authType;
    t.card = cardInField();
    if (!t.card || t.blockNo >= kBlocks || sim().authSector != t.sector) {
        halt();
        t.card = nullptr;
        t.status = stNotAuth;
    }
    return t;
}

int32_t readBlock(const uint8_t* d, int32_t len, std::vector<uint8_t>& out)
{
    const Target at = target(d, len, 1);
    if (!at.card)
        return at.status;
    Card* c = at.card;
    const int blockNo = at.blockNo, sector = at.sector, type = at.type;
    const auto& t = trailerOf(*c, sector);
    const auto& b = c->block[blockNo];
    if (blockNo % 4 != 3) {
        if (!may(kData[condition(t, blockNo % 4)].read, *c, sector, type)) {
            halt();
            return stReadError;
        }
        out.assign(b.begin(), b.end());
        return stOk;
    }
    // The trailer reads with key A as zeros, the rest as its rights allow.
    const TrailerRights& r = kTrailer[condition(t, 3)];
    out.assign(16, 0);
    if (may(r.bitsRead, *c, sector, type))
        std::memcpy(&out[6], &b[6], 4);
    if (may(r.keyBRead, *c, sector, type))
        std::memcpy(&out[10], &b[10], 6);
    return stOk;
}

int32_t writeBlock(const uint8_t* d, int32_t len)
{
    const Target at = target(d, len, 17);
    if (!at.card)
        return at.status;
    Card* c = at.card;
    const int blockNo = at.blockNo, sector = at.sector, type = at.type;
    auto& b = c->block[blockNo];
    std::array<uint8_t, 16> data;
    std::memcpy(data.data(), d + 1, 16);
    if (blockNo == 0) { // manufacturer block
        halt();
        return stWriteError;
    }
    if (blockNo % 4 != 3) {
        if (!may(kData[condition(trailerOf(*c, sector), blockNo % 4)].write, *c, sector, type)) {
            halt();
            return stWriteError;
        }
    } else {
        // Every part that changes must be writable with the key in use.
        const TrailerRights& r = kTrailer[condition(b, 3)];
        const bool keyAChanges = std::memcmp(&b[0], &data[0], 6) != 0;
        const bool bitsChange = std::memcmp(&b[6], &data[6], 4) != 0;
        const bool keyBChanges = std::memcmp(&b[10], &data[10], 6) != 0;
        if ((keyAChanges && !may(r.keyAWrite, *c, sector, type)) ||
            (bitsChange && !may(r.bitsWrite, *c, sector, type)) ||
            (keyBChanges && !may(r.keyBWrite, *c, sector, type))) {
            halt();
            return stWriteError;
        }
        if (!accessBitsValid(data))
            c->blocked[sector] = true;
    }
    if (sim().corruptNextWrite) {
        sim().corruptNextWrite = false;
        data[7] ^= 0x5A;
    }
    b = data;
    sim().written.push_back(blockNo);
    return stOk;
}

[[maybe_unused]] int32_t execute(uint8_t command, const uint8_t* d, int32_t len, std::vector<uint8_t>& out)
{
    Sim& s = sim();
    switch (command) {
    case 0x10: // RF on
    case 0x13: // buzzer
        return stOk;
    case 0x16: { // version
        const char v[] = "QV-SIM 1.0";
        out.assign(v, v + sizeof v - 1);
        return stOk;
    }
    case 0x4C: { // find card
        halt();
        Card* c = cardInField();
        if (!c)
            return stNoResponse;
        const auto& b0 = c->block[0];
        out = {b0[6], b0[7], b0[0], b0[1], b0[2], b0[3], b0[5]};
        return stOk;
    }
    case 0x2F: { // load key: type, slot, 6 key bytes
        if (len < 8)
            return stProtocolLength;
        const int ki = keyIndex(d[0]);
        if (ki < 0 || d[1] >= kKeySlots)
            return stProtocolLength;
        std::memcpy(s.keys[ki][d[1]].data(), d + 2, 6);
        s.keyLoaded[ki][d[1]] = true;
        return stOk;
    }
    case 0x31:
        return authenticate(d, len);
    case 0x27:
        return readBlock(d, len, out);
    case 0x28:
        return writeBlock(d, len);
    default:
        return command == 0 ? stBadCommand : stUnsupported;
    }
}

} // namespace

// --- the reader library's calls ----------------------------------------------------------

QVSIM_API int32_t DE_InitPort(int32_t port, int32_t /*baud*/)
{
    Sim& s = sim();
    s.initCalls.push_back(port);
    if (s.initResult >= 0)
        return s.initResult;
    if (s.readerPort != 0 && port == s.readerPort) {
        s.openPort = port;
        return port;
    }
    return 0; // that port did not open
}

QVSIM_API int32_t DE_ClosePort(int32_t port)
{
    if (port == sim().openPort)
        sim().openPort = 0;
    return 0;
}

#ifndef QVSIM_PARTIAL
QVSIM_API int32_t DE_ByPassCommand(int32_t port, int32_t len, uint8_t command, const uint8_t* data, int32_t* replyLen,
                                   uint8_t* reply, int32_t /*timeout*/)
{
    Sim& s = sim();
    if (s.replyDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(s.replyDelayMs));
    if (!replyLen || len < 0 || (len > 0 && !data))
        return stProtocolLength;
    const int32_t capacity = *replyLen;
    s.log.push_back({command, std::vector<uint8_t>(data, data + len)});
    if (s.openPort == 0 || port != s.openPort)
        return stInvalidPort;
    auto f = s.faults.find(command);
    if (f != s.faults.end() && f->second.count > 0) {
        if (f->second.skip > 0) {
            --f->second.skip;
        } else {
            --f->second.count;
            halt();
            return f->second.status;
        }
    }
    std::vector<uint8_t> out;
    const int32_t status = execute(command, data, len, out);
    if (status != stOk)
        return status;
    auto body = s.replyBody.find(command);
    if (body != s.replyBody.end()) {
        out = body->second;
        s.replyBody.erase(body);
    }
    if (int32_t(out.size()) + 1 > capacity || !reply)
        return stRecvBufTooSmall;
    reply[0] = uint8_t(out.size());
    if (!out.empty())
        std::memcpy(reply + 1, out.data(), out.size());
    *replyLen = int32_t(out.size()) + 1;
    auto forced = s.replyLength.find(command);
    if (forced != s.replyLength.end()) { // a library that reports more than it filled
        *replyLen = forced->second;
        s.replyLength.erase(forced);
    }
    return stOk;
}

QVSIM_API void GetErrMsg(int32_t code, char* text)
{
    if (!text)
        return;
    if (sim().unterminatedText) {
        std::memset(text, 'x', 2048);
        return;
    }
    std::snprintf(text, 2048, "QV-SIM status %d", int(code));
}
#endif

// --- test controls -------------------------------------------------------------------------

// Everything back to the start: no reader, no cards, no keys, no faults.
QVSIM_API void qvsim_reset()
{
    sim() = Sim();
}

// Every command answers after this many milliseconds (0: at once).
QVSIM_API void qvsim_set_reply_delay(int32_t ms)
{
    sim().replyDelayMs = ms;
}

// Attaches the reader on a port (100..199), or detaches it with 0.
QVSIM_API void qvsim_attach_reader(int32_t port)
{
    sim().readerPort = port;
    if (port == 0)
        sim().openPort = 0;
}

// Every later port opening answers this value (-1: normal behaviour again).
QVSIM_API void qvsim_force_init_result(int32_t result) { sim().initResult = result; }

// The ports tried since the last call, oldest first; their number.
QVSIM_API int32_t qvsim_take_init_calls(int32_t* ports, int32_t max)
{
    auto& calls = sim().initCalls;
    const int32_t n = int32_t(calls.size());
    for (int32_t i = 0; i < n && i < max; ++i)
        ports[i] = calls[size_t(i)];
    calls.clear();
    return n;
}

// Puts a card into the field, blank when the store does not know it; a
// card already there is taken out.
QVSIM_API void qvsim_insert_card(uint32_t uid)
{
    Sim& s = sim();
    if (!s.cards.count(uid))
        s.cards[uid] = blankCard(uid);
    s.inField = true;
    s.fieldUid = uid;
    halt();
}

QVSIM_API void qvsim_remove_card()
{
    sim().inField = false;
    halt();
}

// Replaces the whole memory of a stored card (1024 bytes).
QVSIM_API int32_t qvsim_load_card(uint32_t uid, const uint8_t* image)
{
    Sim& s = sim();
    Card c;
    for (int i = 0; i < kBlocks; ++i)
        std::memcpy(c.block[size_t(i)].data(), image + 16 * i, 16);
    s.cards[uid] = c;
    return 1;
}

// The whole memory of a stored card, keys included (1024 bytes).
QVSIM_API int32_t qvsim_card_dump(uint32_t uid, uint8_t* image)
{
    auto it = sim().cards.find(uid);
    if (it == sim().cards.end())
        return 0;
    for (int i = 0; i < kBlocks; ++i)
        std::memcpy(image + 16 * i, it->second.block[size_t(i)].data(), 16);
    return 1;
}

// Puts a key straight into a reader slot (type 0 = A, 4 = B).
QVSIM_API void qvsim_set_key(int32_t type, int32_t slot, const uint8_t* key)
{
    const int ki = keyIndex(type);
    if (ki < 0 || slot < 0 || slot >= kKeySlots)
        return;
    std::memcpy(sim().keys[size_t(ki)][size_t(slot)].data(), key, 6);
    sim().keyLoaded[size_t(ki)][size_t(slot)] = true;
}

// After `skip` more commands of this code, the next `count` answer `status`.
QVSIM_API void qvsim_inject_status(uint8_t command, int32_t status, int32_t skip, int32_t count)
{
    sim().faults[command] = Fault{status, skip, count};
}

// The next reply to this command reports `length` bytes, whatever it filled.
QVSIM_API void qvsim_inject_reply_length(uint8_t command, int32_t length) { sim().replyLength[command] = length; }

// The next reply to this command carries these bytes instead.
QVSIM_API void qvsim_inject_reply(uint8_t command, const uint8_t* bytes, int32_t len)
{
    sim().replyBody[command] = std::vector<uint8_t>(bytes, bytes + len);
}

// The next accepted block write stores one byte changed.
QVSIM_API void qvsim_corrupt_next_write() { sim().corruptNextWrite = true; }

// Status texts fill the whole buffer without a terminator.
QVSIM_API void qvsim_unterminated_texts(int32_t on) { sim().unterminatedText = on != 0; }

// Commands received since the last clear: their number; entry i's code and
// data (up to max bytes; the data length is returned).
QVSIM_API int32_t qvsim_log_size() { return int32_t(sim().log.size()); }
QVSIM_API int32_t qvsim_log_entry(int32_t i, uint8_t* command, uint8_t* data, int32_t max)
{
    const auto& log = sim().log;
    if (i < 0 || i >= int32_t(log.size()))
        return -1;
    const LogEntry& e = log[size_t(i)];
    *command = e.command;
    const int32_t n = int32_t(e.data.size());
    std::memcpy(data, e.data.data(), size_t(n < max ? n : max));
    return n;
}

// Block numbers of the writes the card accepted since the last clear.
QVSIM_API int32_t qvsim_written_blocks(int32_t* blocks, int32_t max)
{
    const auto& w = sim().written;
    const int32_t n = int32_t(w.size());
    for (int32_t i = 0; i < n && i < max; ++i)
        blocks[i] = w[size_t(i)];
    return n;
}

QVSIM_API void qvsim_clear_log()
{
    sim().log.clear();
    sim().written.clear();
}
