#include "WaveFile.h"

#include <QtEndian>
#include <algorithm>
#include <climits>

namespace {
constexpr int kFormatPcm = 1;
constexpr int kFormatExtensible = 0xfffe; // PCM too, when its sub-format says so
constexpr quint32 kShortestFormat = 16;
constexpr quint32 kShortestExtensibleFormat = 26; // with the sub-format
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

quint16 word(const char *at) {
    return qFromLittleEndian<quint16>(at);
}

quint32 dword(const char *at) {
    return qFromLittleEndian<quint32>(at);
}

// Chunks follow one another, each an id, a size and that many bytes, padded to an even length.
struct Chunk {
    QByteArray id;
    qsizetype body = 0; // where its bytes begin
    quint32 size = 0;

    qsizetype next() const { return body + size + (size & 1); }
};

// What the format chunk says of the samples.
struct Format {
    int encoding = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Why the format cannot be played, or nothing.
QString formatProblem(const Format &f) {
    if (f.encoding != kFormatPcm) return QString("encoding %1 is not PCM").arg(f.encoding);
    if (f.channels != 1 && f.channels != 2) return QString("%1 channels").arg(f.channels);
    if (f.bits != 8 && f.bits != 16) return QString("%1 bits a sample").arg(f.bits);
    if (f.rate < kLowestRate || f.rate > kHighestRate)
        return QString("%1 frames a second").arg(f.rate);
    if (f.blockAlign != f.channels * f.bits / 8)
        return QString("frames of %1 bytes for %2 channels of %3 bits")
            .arg(f.blockAlign)
            .arg(f.channels)
            .arg(f.bits);
    return {};
}

// Why these samples cannot be played in frames of frameBytes, or nothing.
QString samplesProblem(quint32 size, int frameBytes) {
    if (size > kLargestWaveData) return QString("%1 bytes of samples").arg(size);
    if (size % quint32(frameBytes) != 0)
        return QString("%1 bytes of samples is no whole number of frames").arg(size);
    if (size == 0) return "no samples";
    return {};
}

// Reads the chunks one after another: the format, then the samples. Those the game does not
// need (lists, cues) are stepped over. The first rule broken ends it.
class WaveReader {
  public:
    explicit WaveReader(const QByteArray &bytes) : bytes_(bytes) {}

    std::optional<TWave> read() {
        if (bytes_.size() < 12 || !bytes_.startsWith("RIFF") || bytes_.mid(8, 4) != "WAVE")
            return fail("not a RIFF WAVE file");
        for (qsizetype at = 12; at < bytes_.size();) {
            const std::optional<Chunk> chunk = chunkAt(at);
            if (!chunk) return std::nullopt;
            if (chunk->id == "fmt " && !readFormat(*chunk)) return std::nullopt;
            if (chunk->id == "data") return readSamples(*chunk);
            at = chunk->next();
        }
        return fail(haveFormat_ ? "no samples" : "no format chunk");
    }

    const QString &problem() const { return problem_; }

  private:
    std::nullopt_t fail(const QString &why) {
        problem_ = why;
        return std::nullopt;
    }
    bool refuse(const QString &why) {
        problem_ = why;
        return false;
    }

    // The chunk whose header is at `at`, whole within the file.
    std::optional<Chunk> chunkAt(qsizetype at) {
        if (bytes_.size() - at < 8) return fail("a chunk's header is cut short");
        Chunk chunk{bytes_.mid(at, 4), at + 8, dword(bytes_.constData() + at + 4)};
        const qsizetype holds = bytes_.size() - chunk.body;
        if (chunk.size > quint64(holds))
            return fail(QString("the \"%1\" chunk claims %2 bytes, the file holds %3")
                            .arg(QString::fromLatin1(chunk.id))
                            .arg(chunk.size)
                            .arg(holds));
        return chunk;
    }

    bool readFormat(const Chunk &chunk) {
        if (chunk.size < kShortestFormat) return refuse("the format chunk is too short");
        const char *data = bytes_.constData() + chunk.body;
        Format f;
        f.encoding = word(data);
        if (f.encoding == kFormatExtensible && chunk.size >= kShortestExtensibleFormat)
            f.encoding = word(data + 24);
        f.channels = word(data + 2);
        f.rate = int(std::min<quint32>(dword(data + 4), INT_MAX));
        f.blockAlign = word(data + 12);
        f.bits = word(data + 14);
        if (const QString why = formatProblem(f); !why.isEmpty()) return refuse(why);
        wave_.Channels = f.channels;
        wave_.SampleRate = f.rate;
        wave_.BitsPerSample = f.bits;
        haveFormat_ = true;
        return true;
    }

    std::optional<TWave> readSamples(const Chunk &chunk) {
        if (!haveFormat_) return fail("the samples come before their format");
        const int frameBytes = wave_.Channels * wave_.BitsPerSample / 8;
        if (const QString why = samplesProblem(chunk.size, frameBytes); !why.isEmpty())
            return fail(why);
        wave_.Frames = bytes_.mid(chunk.body, chunk.size);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
        if (wave_.BitsPerSample == 16) // to the machine's own order
            for (qsizetype i = 0; i + 1 < wave_.Frames.size(); i += 2)
                std::swap(wave_.Frames[i], wave_.Frames[i + 1]);
#endif
        return wave_;
    }

    const QByteArray &bytes_;
    TWave wave_;
    bool haveFormat_ = false;
    QString problem_;
};
} // namespace

std::optional<TWave> ReadWave(const QByteArray &bytes, QString *problem) {
    WaveReader reader(bytes);
    std::optional<TWave> wave = reader.read();
    if (!wave && problem) *problem = reader.problem();
    return wave;
}
