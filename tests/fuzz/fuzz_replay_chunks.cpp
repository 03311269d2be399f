// The replay reader's chunks on anything: the input, compressed, is the one chunk of an
// otherwise well-formed replay (its first four bytes give the counts the file claims), so
// that the fuzzer reaches the chunk's layout, its columns and the records' decoding, which
// the compression keeps from it in fuzz_replay.
#include "Replay.h"

#include <cstdint>
#include <cstdlib>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 4) return 0;
    TReplay replay;
    replay.GameVersion = "1.0.0";
    replay.Rules = kReplayRules;
    replay.Seed = 1;
    replay.Start = {false, false, 191, 244, 382, 489};
    replay.Result = {0, 5, std::uint64_t(1) << 40, TGameEnd::Lost};
    replay.Events = data[0] | data[1] << 8;
    replay.PointerChanges = data[2] | data[3] << 8;
    const std::uint8_t *raw = data + 4;
    const std::size_t rawSize = size - 4;
    if (rawSize > 0) {
        QByteArray chunk;
        for (std::uint64_t v = rawSize;; v >>= 7) {
            chunk.append(char((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
            if (v < 0x80) break;
        }
        uLongf packed = compressBound(uLong(rawSize));
        const qsizetype at = chunk.size();
        chunk.resize(at + qsizetype(packed));
        if (compress2(reinterpret_cast<Bytef *>(chunk.data() + at), &packed, raw, uLong(rawSize),
                      Z_BEST_SPEED) != Z_OK)
            std::abort();
        chunk.resize(at + qsizetype(packed));
        replay.Chunks.append(chunk);
    }
    const QByteArray file = FormatReplay(replay);
    const TReplayFile read = ParseReplay(file);
    if (read.kind == TReplayFile::Usable && FormatReplay(read.replay) != file) std::abort();
    return 0;
}
