// The replay reader on anything: ParseReplay must refuse what it cannot read, without a bad
// access, undefined behaviour, a leak or an unbounded allocation; what it reads must format
// and read back to the same file. Each input is read as it is, and again with its checksum
// made right, so that the fuzzer reaches past the checksum into the rest of the reader.
#include "Replay.h"

#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {
void read(const QByteArray &bytes) {
    const TReplayFile file = ParseReplay(bytes);
    if (file.kind != TReplayFile::Usable && file.kind != TReplayFile::OtherRules) return;
    const QByteArray again = FormatReplay(file.replay);
    const TReplayFile reread = ParseReplay(again);
    if (reread.kind != file.kind || FormatReplay(reread.replay) != again) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    read(bytes);
    constexpr qsizetype kHeader = 16, kChecksumAt = 12;
    if (bytes.size() < kHeader) return 0;
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData()) + kHeader,
                              std::size_t(bytes.size() - kHeader));
    for (int i = 0; i < 4; ++i)
        bytes[kChecksumAt + i] = char(crc >> (8 * i));
    read(bytes);
    return 0;
}
