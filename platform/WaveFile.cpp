/*
 * Reads a RIFF WAVE file from memory by walking its chunks. The format chunk is checked and fills
 * the wave's fields; the first data chunk after it supplies the samples and ends the walk. A
 * chunk's size is compared with the bytes left before its body is read, and a failure returns
 * nothing, with the reason stored if the caller passed a place for it.
 */
#include "WaveFile.h"

#include <QtEndian>
#include <algorithm>
#include <climits>

namespace {
constexpr int kFormatPcm = 1;
constexpr int kFormatExtensible = 0xfffe; // PCM too, when its sub-format says so

quint16 word(const char *at) {
    return qFromLittleEndian<quint16>(at);
}

quint32 dword(const char *at) {
    return qFromLittleEndian<quint32>(at);
}
} // namespace

std::optional<TWave> ReadWave(const QByteArray &bytes, QString *problem) {
    const auto fail = [problem](const QString &why) -> std::optional<TWave> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return fail("not a RIFF WAVE file");

    TWave wave;
    bool haveFormat = false;
    // Chunks follow one another, each an id, a size and that many bytes, padded to an even
    // length. Those the game does not need (lists, cues) are stepped over.
    for (qsizetype at = 12; at < bytes.size();) {
        if (bytes.size() - at < 8) return fail("a chunk's header is cut short");
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = dword(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        // The header check above keeps `body` within the file, so the difference is not negative
        // when cast. In a file of 50 bytes, a chunk at 36 has its body at 44 and may claim 6 bytes
        // at most.
        if (size > quint64(bytes.size() - body))
            return fail(QString("the \"%1\" chunk claims %2 bytes, the file holds %3")
                            .arg(QString::fromLatin1(id))
                            .arg(size)
                            .arg(bytes.size() - body));
        const char *data = bytes.constData() + body;
        if (id == "fmt ") {
            if (size < 16) return fail("the format chunk is too short");
            int format = word(data);
            // The extensible format holds its sub-format from byte 24, and the first two bytes of
            // that give the encoding. A chunk too short for them keeps 0xfffe and is refused below
            // as not PCM.
            if (format == kFormatExtensible && size >= 26) format = word(data + 24);
            wave.Channels = word(data + 2);
            // Capped so that a huge rate does not turn negative as an int; the range check below
            // then refuses it.
            wave.SampleRate = int(std::min<quint32>(dword(data + 4), INT_MAX));
            const int blockAlign = word(data + 12);
            wave.BitsPerSample = word(data + 14);
            if (format != kFormatPcm) return fail(QString("encoding %1 is not PCM").arg(format));
            if (wave.Channels != 1 && wave.Channels != 2)
                return fail(QString("%1 channels").arg(wave.Channels));
            if (wave.BitsPerSample != 8 && wave.BitsPerSample != 16)
                return fail(QString("%1 bits a sample").arg(wave.BitsPerSample));
            if (wave.SampleRate < 8000 || wave.SampleRate > 192000)
                return fail(QString("%1 frames a second").arg(wave.SampleRate));
            // Two channels of 16 bits make frames of 2 * 16 / 8 = 4 bytes.
            if (blockAlign != wave.Channels * wave.BitsPerSample / 8)
                return fail(QString("frames of %1 bytes for %2 channels of %3 bits")
                                .arg(blockAlign)
                                .arg(wave.Channels)
                                .arg(wave.BitsPerSample));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("the samples come before their format");
            if (size > kLargestWaveData) return fail(QString("%1 bytes of samples").arg(size));
            // The checks on the format leave only 1, 2 or 4 here, so the remainder below never
            // divides by zero.
            const int frameBytes = wave.Channels * wave.BitsPerSample / 8;
            if (size % frameBytes != 0)
                return fail(QString("%1 bytes of samples is no whole number of frames").arg(size));
            if (size == 0) return fail("no samples");
            wave.Frames = bytes.mid(body, size);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
            if (wave.BitsPerSample == 16) // to the machine's own order
                for (qsizetype i = 0; i + 1 < wave.Frames.size(); i += 2)
                    std::swap(wave.Frames[i], wave.Frames[i + 1]);
#endif
            return wave;
        }
        // The size leaves out the padding byte: a body at 20 with 5 bytes ends at 25, and the next
        // chunk starts at 26.
        at = body + size + (size & 1);
    }
    return fail(haveFormat ? "no samples" : "no format chunk");
}
