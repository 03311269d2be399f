/*
 * Turns a Verdict into the text of an answer and back, and carries frames over a descriptor. A
 * sender puts FrameHeader's four bytes before the body; a receiver reads those four with
 * ReadFully, gets the length from FrameLength, then reads that many bytes. FormatAnswer and
 * ParseAnswer must agree on the keys and the verdict words, so a field added to one has to be
 * added to the other. Nothing is kept between calls.
 */
#include "VerifierProtocol.h"

#include <cerrno>
#include <charconv>
#include <map>
#include <unistd.h>

std::string FrameHeader(std::uint32_t size) {
    std::string header(4, '\0');
    // Lowest byte first, whatever the host's byte order: 300 (0x12C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        header[std::size_t(i)] = char((size >> (8 * i)) & 0xFF);
    return header;
}

std::uint32_t FrameLength(const unsigned char header[4]) {
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more would not
    // fit once shifted by 24.
    return std::uint32_t(header[0]) | std::uint32_t(header[1]) << 8 |
           std::uint32_t(header[2]) << 16 | std::uint32_t(header[3]) << 24;
}

namespace {
// Keeps a value on its line: a line break or another control character becomes a space.
std::string oneLine(const std::string &text) {
    std::string line = text;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, and so be
    // blanked too.
    for (char &c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

template <class Number> bool number(const std::string &text, Number &value) {
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" stops short of the end, and a value too large for
    // the type sets the error.
    return error == std::errc() && at == end && !text.empty();
}

bool flag(const std::string &text, bool &value) {
    if (text != "0" && text != "1") return false;
    value = text == "1";
    return true;
}
} // namespace

std::string FormatAnswer(const Verdict &v) {
    std::string out;
    const auto put = [&](const char *key, const std::string &value) {
        out += key;
        out += '=';
        // A line break left in a value would start a line of its own, which ParseAnswer would take
        // for another field.
        out += oneLine(value);
        out += '\n';
    };
    put("verdict", VerdictKindName(v.kind));
    put("reason", v.reason);
    put("diverged_at", std::to_string(v.divergedAt));
    put("parsed", v.parsed ? "1" : "0");
    put("seed", std::to_string(v.seed));
    put("rules", v.rules);
    put("game_version", v.gameVersion);
    put("god_mode_ever", v.godModeEver ? "1" : "0");
    put("end", v.lost ? "lost" : "closed");
    put("seconds", std::to_string(v.seconds));
    put("objects", std::to_string(v.objects));
    put("ticks", std::to_string(v.ticks));
    put("game_ms", std::to_string(v.gameMs));
    return out;
}

bool ParseAnswer(const std::string &text, Verdict &v, std::string &problem) {
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            problem = "an answer line without its end";
            return false;
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Split at the first '=', so a value may hold more of them, or be empty.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            problem = "an answer line that is not key=value";
            return false;
        }
        if (!fields.emplace(line.substr(0, equals), line.substr(equals + 1)).second) {
            problem = "a key twice in an answer";
            return false;
        }
    }
    // Filled apart from `v`, which stays untouched when the answer is refused.
    Verdict r;
    const std::string kind = fields["verdict"];
    if (kind == "verified")
        r.kind = Verdict::Verified;
    else if (kind == "differs")
        r.kind = Verdict::Differs;
    else if (kind == "unusable")
        r.kind = Verdict::Unusable;
    else {
        problem = "an answer without a known verdict";
        return false;
    }
    r.reason = fields["reason"];
    r.rules = fields["rules"];
    r.gameVersion = fields["game_version"];
    const std::string end = fields["end"];
    r.lost = end == "lost";
    // Looking up an absent key adds it with an empty value, which number and flag refuse. Once all
    // 13 known keys have been looked up, a different size means an unknown key was sent.
    const bool ok = number(fields["diverged_at"], r.divergedAt) &&
                    flag(fields["parsed"], r.parsed) && number(fields["seed"], r.seed) &&
                    flag(fields["god_mode_ever"], r.godModeEver) &&
                    (end == "lost" || end == "closed") && number(fields["seconds"], r.seconds) &&
                    number(fields["objects"], r.objects) && number(fields["ticks"], r.ticks) &&
                    number(fields["game_ms"], r.gameMs) && r.seconds >= 0 && r.objects >= 0 &&
                    r.gameMs >= 0 && r.divergedAt >= 0;
    // Verified says nothing else; the others say why.
    if (!ok || fields.size() != 13 || (r.kind == Verdict::Verified) != r.reason.empty() ||
        (r.kind == Verdict::Verified && !r.parsed)) {
        problem = "an answer with a missing or impossible field";
        return false;
    }
    v = r;
    return true;
}

bool ReadFully(int fd, void *data, std::size_t n) {
    auto *at = static_cast<char *>(data);
    while (n > 0) {
        const ssize_t got = ::read(fd, at, n);
        if (got < 0 && errno == EINTR) continue;
        // 0 is end of input: bytes already read stay in the buffer, but the read counts as failed.
        if (got <= 0) return false;
        at += got;
        n -= std::size_t(got);
    }
    return true;
}

bool WriteFully(int fd, const void *data, std::size_t n) {
    const auto *at = static_cast<const char *>(data);
    // A write may take only part of the bytes; the rest goes out on the next turn. With n at 0
    // nothing is written and the result is true.
    while (n > 0) {
        const ssize_t put = ::write(fd, at, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        n -= std::size_t(put);
    }
    return true;
}
