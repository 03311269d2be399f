/*
 * Makes one damaged or forged copy of a replay file and notes in the Mutant what a reader has to
 * do with it. Mutate draws one of nine numbers: 0 to 4 edit the bytes in place, 5 to 8 change the
 * fields or chunks of the parsed replay and write it out again. All draws come from one generator,
 * so adding or moving a draw changes the later mutants of a seed.
 */
#include "ReplayMutator.h"

#include <zlib.h>

namespace {
// The checksum covers what follows these 16 bytes. Inside them the version sits at bytes 8 and 9
// and the checksum at 12 to 15, both low byte first.
constexpr int kHeaderBytes = 16;

// Seven bits go into a byte, lowest first, and the high bit says that more follow: 300 becomes AC
// 02.
void putVarint(QByteArray &out, std::uint64_t v) {
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

QByteArray compressed(const QByteArray &raw) {
    // compress2 takes the room available from size and puts the length used there, so the buffer
    // starts at zlib's upper bound and is cut afterwards.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), 6);
    out.resize(qsizetype(size));
    return out;
}

// A chunk as the file stores it, made from raw bytes.
QByteArray chunkOf(const QByteArray &raw, std::uint64_t claimedRawSize) {
    QByteArray stored;
    putVarint(stored, claimedRawSize);
    return stored + compressed(raw);
}

// The raw bytes of a stored chunk, or nothing when they cannot be had.
QByteArray rawOf(const QByteArray &stored) {
    std::uint64_t size = 0;
    int at = 0;
    for (int shift = 0; at < stored.size() && shift < 64; shift += 7) {
        const auto byte = std::uint8_t(stored[at++]);
        size |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
    }
    // Checked before the buffer is made, so a chunk that claims more than 1 MiB costs no memory.
    if (size > 1024 * 1024) return {};
    QByteArray raw(qsizetype(size), Qt::Uninitialized);
    uLongf written = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &written,
                   reinterpret_cast<const Bytef *>(stored.constData()) + at,
                   uLong(stored.size() - at)) != Z_OK)
        return {};
    raw.resize(qsizetype(written));
    return raw;
}
} // namespace

void FixChecksum(QByteArray &file) {
    if (file.size() < kHeaderBytes) return;
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(file.constData()) + kHeaderBytes,
                              std::size_t(file.size() - kHeaderBytes));
    for (int i = 0; i < 4; ++i)
        file[12 + i] = char(crc >> (8 * i));
}

// Values that overflow different widths: 2^31 is one past the largest int, 2^40 needs more than 32
// bits, then all bits set, or a random number of at least 2^62.
std::uint64_t ReplayMutator::huge() {
    switch (below(4)) {
    case 0:
        return std::uint64_t(1) << 31;
    case 1:
        return std::uint64_t(1) << 40;
    case 2:
        return ~std::uint64_t(0);
    default:
        return rng_() | (std::uint64_t(1) << 62);
    }
}

// The file needs at least its 16 header bytes: below(0) would divide by zero, and the version and
// checksum cases write at fixed places.
ReplayMutator::Mutant ReplayMutator::Mutate(const QByteArray &file) {
    Mutant m{file, {}, false};
    QByteArray &b = m.bytes;
    const TReplayFile parsed = ParseReplay(file);
    const bool usable = parsed.kind == TReplayFile::Usable;
    switch (below(9)) {
    case 0: { // cut short
        b.truncate(below(int(file.size())));
        m.how = QString("cut to %1 of %2 bytes").arg(b.size()).arg(file.size());
        m.mustBeRefused = true;
        return m;
    }
    case 1: { // one to three bits flipped: CRC-32 finds them all
        const int flips = 1 + below(3);
        m.how = "bits flipped at";
        for (int i = 0; i < flips; ++i) {
            const int at = below(int(b.size()));
            b[at] = char(b[at] ^ (1 << below(8)));
            m.how += QString(" %1").arg(at);
        }
        // Flipped back by a later flip of the same bit: nothing is damaged.
        m.mustBeRefused = b != file;
        return m;
    }
    case 2: { // another version of the layout
        // Gives 0 or 2 to 65535, never 1, because the result is marked as one to refuse.
        const int version = below(2) ? 0 : 2 + below(65534);
        b[8] = char(version);
        b[9] = char(version >> 8);
        m.how = QString("format version %1").arg(version);
        m.mustBeRefused = true;
        return m;
    }
    case 3: { // a wrong checksum
        const int at = 12 + below(4);
        b[at] = char(b[at] ^ (1 + below(255)));
        m.how = "a wrong checksum";
        m.mustBeRefused = true;
        return m;
    }
    case 4: { // bytes of the body changed, the checksum made right
        // A place can be drawn twice or get its old value back, so count is an upper limit and no
        // refusal is promised.
        const int count = 1 + below(16);
        for (int i = 0; i < count && b.size() > kHeaderBytes; ++i)
            b[kHeaderBytes + below(int(b.size()) - kHeaderBytes)] = char(rng_());
        FixChecksum(b);
        m.how = QString("%1 bytes of the body changed, checksum fixed").arg(count);
        return m;
    }
    default:
        break;
    }
    if (!usable) {
        b.truncate(below(int(b.size())));
        m.how = "cut short (a file that was refused already)";
        m.mustBeRefused = true;
        return m;
    }
    // Forged through the replay's own fields, then written properly.
    TReplay r = parsed.replay;
    switch (below(4)) {
    case 0: { // a count or size made huge
        switch (below(5)) {
        case 0:
            r.Result.Seconds = int(huge() & 0x7FFFFFFF);
            m.how = "huge seconds";
            break;
        case 1:
            r.Result.Ticks = huge();
            m.how = "huge ticks";
            break;
        case 2:
            // Halved to fit the signed 64-bit field: all bits set becomes its largest value.
            r.Events = qint64(huge() >> 1);
            m.how = "huge count of events";
            break;
        case 3:
            r.PointerChanges = qint64(huge() >> 1);
            m.how = "huge count of pointer changes";
            break;
        default:
            // Without chunks the whole draw starts again, with new numbers.
            if (r.Chunks.isEmpty()) return Mutate(file);
            const qsizetype i = below(int(r.Chunks.size()));
            r.Chunks[i] = chunkOf(rawOf(r.Chunks[i]), huge());
            m.how = QString("chunk %1 claims a huge size").arg(i);
            break;
        }
        break;
    }
    case 1: { // damage inside a chunk, compressed again
        if (r.Chunks.isEmpty()) return Mutate(file);
        const qsizetype i = below(int(r.Chunks.size()));
        QByteArray raw = rawOf(r.Chunks[i]);
        if (raw.isEmpty()) return Mutate(file);
        const int count = 1 + below(8);
        for (int k = 0; k < count; ++k) {
            const int at = below(int(raw.size()));
            raw[at] = below(3) ? char(rng_()) : char(0xFF);
        }
        if (below(4) == 0) raw.truncate(below(int(raw.size())));
        // The size is taken after the cut, so the chunk unpacks without complaint and the damage
        // shows up in its contents.
        r.Chunks[i] = chunkOf(raw, std::uint64_t(raw.size()));
        m.how = QString("chunk %1 damaged inside, %2 bytes").arg(i).arg(count);
        break;
    }
    case 2: { // the result claims more
        r.Result.Seconds += 1 + below(100);
        // One hash per claimed second, so the two counts agree.
        while (r.SecondHashes.size() < r.Result.Seconds)
            r.SecondHashes.append(rng_());
        r.Result.Objects = std::min(3001, r.Result.Objects + below(3));
        m.how = "a longer game claimed";
        m.forged = true;
        break;
    }
    default: { // a hash or the seed changed
        // Without hashes the seed is the one changed; either way a single bit flips.
        if (!r.SecondHashes.isEmpty() && below(2))
            r.SecondHashes[below(int(r.SecondHashes.size()))] ^= 1;
        else
            r.Seed ^= std::uint64_t(1) << below(64);
        m.how = "a hash or the seed changed";
        m.forged = true;
        break;
    }
    }
    b = FormatReplay(r);
    return m;
}
