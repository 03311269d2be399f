// The WAV reader: the files it plays, and the damaged or foreign ones it refuses with a
// reason; and the game's own effects, as the build makes them.
#include "Effects.h"
#include "TestSupport.h"
#include "WaveFile.h"

#include <QFile>
#include <QTest>
#include <QtEndian>
#include <cmath>

namespace {
// The cast wraps negative samples into two's complement: -1000 becomes 64536, stored as the bytes
// 18 fc.
QByteArray le16(int value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// The size field counts the body without its padding byte: "INFOabc" is written as size 7 followed
// by 8 bytes. The id has to be four characters long.
QByteArray chunk(const QByteArray &id, const QByteArray &body) {
    return id + le32(quint32(body.size())) + body + (body.size() % 2 ? QByteArray(1, '\0') : "");
}

// The block size follows from channels and bits unless it is given: 2 channels of 16 bits make 4
// bytes. Passing it lets a row write a header that contradicts itself.
QByteArray formatChunk(int format, int channels, int rate, int bits, int blockAlign = -1) {
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    return chunk("fmt ", le16(format) + le16(channels) + le32(quint32(rate)) +
                             le32(quint32(rate * blockAlign)) + le16(blockAlign) + le16(bits));
}

// The size counts "WAVE" and the chunks, but not "RIFF" or the size field itself.
QByteArray riff(const QByteArray &chunks) {
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Four frames of 16-bit mono: 0, 1000, -1000, 32767.
const QByteArray kSamples = le16(0) + le16(1000) + le16(-1000) + le16(32767);
// 52 bytes: 12 of file header, 24 of format chunk, 8 of data header and 8 of samples. The rows
// that cut this file rely on that layout.
const QByteArray kGood = riff(formatChunk(1, 1, 44100, 16) + chunk("data", kSamples));
} // namespace

class WaveFileTest : public StrictTest {
    Q_OBJECT

  private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("frames");
        QTest::newRow("16-bit mono") << kGood << 44100 << 1 << 16 << 4;
        // The length 4 is passed because the samples contain a zero byte, at which a plain literal
        // would end. Two channels of one byte make two frames.
        QTest::newRow("8-bit stereo")
            << riff(formatChunk(1, 2, 8000, 8) + chunk("data", QByteArray("\x80\x80\x00\xff", 4)))
            << 8000 << 2 << 8 << 2;
        // A list of tags before the samples, of odd length and so padded: stepped over.
        QTest::newRow("a list before the samples")
            << riff(formatChunk(1, 1, 48000, 16) + chunk("LIST", "INFOabc") +
                    chunk("data", kSamples))
            << 48000 << 1 << 16 << 4;
        // The extensible header names PCM in its sub-format.
        QByteArray extensible = le16(0xfffe) + le16(1) + le32(22050) + le32(44100) + le16(2) +
                                le16(16) + le16(22) + le16(16) + le32(4) + le16(1) +
                                QByteArray(14, '\x01');
        // The code 1 stands 24 bytes into the chunk, at the start of the sub-format. The 14 bytes
        // after it are filler, so this row needs a reader that goes by the code alone.
        QTest::newRow("extensible PCM")
            << riff(chunk("fmt ", extensible) + chunk("data", kSamples)) << 22050 << 1 << 16 << 4;
    }
    void reads() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, frames);
        QString problem;
        const std::optional<TWave> wave = ReadWave(bytes, &problem);
        QVERIFY2(wave, qPrintable(problem));
        QCOMPARE(wave->SampleRate, rate);
        QCOMPARE(wave->Channels, channels);
        QCOMPARE(wave->BitsPerSample, bits);
        QCOMPARE(int(wave->FrameCount()), frames);
        QCOMPARE(wave->Seconds(), double(frames) / rate);
    }

    void samplesAsTheFileHasThem() {
        // Passing no place for the problem must be allowed.
        const std::optional<TWave> wave = ReadWave(kGood, nullptr);
        QVERIFY(wave);
        // The samples are read in place in the machine's own byte order, so the little-endian
        // bytes give these numbers on a little-endian machine. The pointer is good only while wave
        // lives.
        const auto *samples = reinterpret_cast<const qint16 *>(wave->Frames.constData());
        QCOMPARE(QList<qint16>(samples, samples + 4), (QList<qint16>{0, 1000, -1000, 32767}));
    }

    // The reasons are compared word for word, so rewording one in the reader means changing its
    // row here. Where a file has two faults, the row also fixes which is reported first.
    void refuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QByteArray() << "not a RIFF WAVE file";
        // 18 bytes, longer than the 12 of a RIFF header, so it is the content and not the length
        // that is refused.
        QTest::newRow("another kind of file")
            << QByteArray("\x89PNG\r\n\x1a\n0000000000") << "not a RIFF WAVE file";
        QTest::newRow("RIFF but not WAVE")
            << QByteArray(kGood).replace(8, 4, "AVI ") << "not a RIFF WAVE file";
        // The file header takes 12 bytes; the 4 left hold the chunk's id but not its size.
        QTest::newRow("cut in a chunk's header")
            << kGood.left(16) << "a chunk's header is cut short";
        // 49 bytes are left and the samples begin at byte 44, which leaves 5 of the 8 claimed.
        QTest::newRow("cut in the samples")
            << kGood.left(kGood.size() - 3)
            << "the \"data\" chunk claims 8 bytes, the file holds 5";
        // Put together by hand because chunk() writes the true size. Read as a signed 32-bit
        // number the claim would be -1 and seem to fit into the 8 bytes left.
        QTest::newRow("a chunk claiming 4 GB")
            << riff(formatChunk(1, 1, 44100, 16) + "data" + le32(0xffffffff) + kSamples)
            << "the \"data\" chunk claims 4294967295 bytes, the file holds 8";
        QTest::newRow("no format")
            << riff(chunk("data", kSamples)) << "the samples come before their format";
        QTest::newRow("no samples") << riff(formatChunk(1, 1, 44100, 16)) << "no samples";
        QTest::newRow("nothing after the header") << riff("") << "no format chunk";
        // A data chunk of no length gives the same reason as having no data chunk at all.
        QTest::newRow("empty samples")
            << riff(formatChunk(1, 1, 44100, 16) + chunk("data", "")) << "no samples";
        QTest::newRow("short format")
            << riff(chunk("fmt ", le16(1) + le16(1)) + chunk("data", kSamples))
            << "the format chunk is too short";
        QTest::newRow("floating point")
            << riff(formatChunk(3, 1, 44100, 32) + chunk("data", kSamples))
            << "encoding 3 is not PCM";
        // Six bytes are two whole frames of 3 bytes, so the sample size is the only thing to
        // object to.
        QTest::newRow("24 bits") << riff(formatChunk(1, 1, 44100, 24) + chunk("data", "abcdef"))
                                 << "24 bits a sample";
        // The block size is given as 2, since the derived one would be 0. The channels must be
        // refused before the frame size is compared with them.
        QTest::newRow("no channels")
            << riff(formatChunk(1, 0, 44100, 16, 2) + chunk("data", kSamples)) << "0 channels";
        // Frames of 12 bytes do not divide the 8 bytes of samples either; the channel count has to
        // be reported first.
        QTest::newRow("six channels")
            << riff(formatChunk(1, 6, 44100, 16) + chunk("data", kSamples)) << "6 channels";
        // A rate of zero must not get through, as a wave's length in seconds is its frames divided
        // by its rate.
        QTest::newRow("no frames a second")
            << riff(formatChunk(1, 1, 0, 16) + chunk("data", kSamples)) << "0 frames a second";
        QTest::newRow("too many frames a second")
            << riff(formatChunk(1, 1, 192001, 16) + chunk("data", kSamples))
            << "192001 frames a second";
        // The extensible header's sub-format decides; without one it is no PCM it knows.
        QTest::newRow("extensible floating point")
            << riff(chunk("fmt ", le16(0xfffe) + le16(1) + le32(22050) + le32(88200) + le16(4) +
                                      le16(32) + le16(22) + le16(32) + le32(4) + le16(3) +
                                      QByteArray(14, '\x01')) +
                    chunk("data", kSamples))
            << "encoding 3 is not PCM";
        // The format body is only 16 bytes long, so the reason names the outer code, 0xfffe, in
        // decimal.
        QTest::newRow("extensible without its sub-format")
            << riff(formatChunk(0xfffe, 1, 44100, 16) + chunk("data", kSamples))
            << "encoding 65534 is not PCM";
        // Two channels of 16 bits need 4 bytes a frame, and the header says 2.
        QTest::newRow("frames that do not add up")
            << riff(formatChunk(1, 2, 44100, 16, 2) + chunk("data", kSamples))
            << "frames of 2 bytes for 2 channels of 16 bits";
        // chunk() pads the body to 4 bytes, which would be two whole frames; the reader has to go
        // by the stated size of 3.
        QTest::newRow("half a frame") << riff(formatChunk(1, 1, 44100, 16) + chunk("data", "abc"))
                                      << "3 bytes of samples is no whole number of frames";
        // The limit is passed by one whole 16-bit frame and the bytes are really there, so neither
        // a cut file nor half a frame can be the reason.
        QTest::newRow("too long for an effect")
            << riff(formatChunk(1, 1, 44100, 16) + "data" + le32(kLargestWaveData + 2) +
                    QByteArray(kLargestWaveData + 2, '\0'))
            << QString("%1 bytes of samples").arg(kLargestWaveData + 2);
    }
    void refuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QString why;
        QVERIFY(!ReadWave(bytes, &why));
        QCOMPARE(why, problem);
    }

    // Every effect of the game, as the build made it: readable, short, soft, and starting and
    // ending in silence, so that it makes no click.
    void theGameEffects() {
        const QList<TSoundEffect> effects = GameEffects();
        // Adding or removing an effect means changing this number.
        QCOMPARE(effects.size(), 5);
        for (const TSoundEffect &effect : effects) {
            std::optional<TWave> wave;
            readGameEffect(effect, &wave);
            // A failed check inside a helper returns from that helper only. Without this test the
            // loop would go on and use a wave that was never read.
            if (QTest::currentTestFailed()) return;
            formatOfGameEffect(effect, wave);
            if (QTest::currentTestFailed()) return;
            soundOfGameEffect(effect, *wave);
            if (QTest::currentTestFailed()) return;
        }
    }

  private:
    // The check macros return without a value, so the function has to be void and hands its wave
    // out through the pointer, which is set only once reading has succeeded.
    static void readGameEffect(const TSoundEffect &effect, std::optional<TWave> *read) {
        QFile file(effect.File);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(effect.File));
        QString problem;
        const std::optional<TWave> wave = ReadWave(file.readAll(), &problem);
        QVERIFY2(wave, qPrintable(effect.Name + ": " + problem));
        *read = wave;
    }

    // As the build makes them, and short.
    static void formatOfGameEffect(const TSoundEffect &effect, const std::optional<TWave> &wave) {
        QCOMPARE(wave->SampleRate, 44100);
        QCOMPARE(wave->Channels, 1);
        QCOMPARE(wave->BitsPerSample, 16);
        // At 44100 frames a second this is 2205 to 33075 frames, so a wave that passes has a first
        // and a last sample for the next helper.
        QVERIFY2(wave->Seconds() >= 0.05 && wave->Seconds() <= 0.75,
                 qPrintable(QString("%1 lasts %2 s").arg(effect.Name).arg(wave->Seconds())));
    }

    // Soft, and starting and ending in silence.
    static void soundOfGameEffect(const TSoundEffect &effect, const TWave &wave) {
        // Relies on formatOfGameEffect having passed: with 16-bit mono, one frame is one sample
        // and the frame count can serve as the index limit.
        const auto *samples = reinterpret_cast<const qint16 *>(wave.Frames.constData());
        const qsizetype count = wave.FrameCount();
        int peak = 0;
        // Widened to int before abs, so that -32768 gives 32768, which 16 bits cannot hold.
        for (qsizetype i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        // The peak has to lie strictly between 4096 and 16384, an eighth and a half of full scale.
        QVERIFY2(peak > 32768 / 8 && peak < 32768 / 2,
                 qPrintable(QString("%1 peaks at %2").arg(effect.Name).arg(peak)));
        // Below 200 of 32768, about 0.6 percent of full scale, counts as silence.
        QVERIFY2(std::abs(samples[0]) < 200 && std::abs(samples[count - 1]) < 200,
                 qPrintable(effect.Name + " does not start and end in silence"));
    }
};

QTEST_MAIN(WaveFileTest)
#include "tst_wave_file.moc"
