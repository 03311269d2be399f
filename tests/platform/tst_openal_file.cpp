// The real sound output, OpenAL Soft, writing what it mixes to a WAV file (its "wave"
// device) in real time: a played sequence is heard where each effect was asked for, as long
// as that effect, and there is silence everywhere else; muting cuts an effect short.
#include "Effects.h"
#include "OpenAlSound.h"
#include "TestSupport.h"
#include "WaveFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {
constexpr int kRate = 44100;
// Audible: a sample above -30 dBFS. Silent: none above -60 dBFS (OpenAL Soft dithers).
constexpr int kAudible = 1036;
constexpr int kSilent = 33;

QList<qint16> samplesOf(const TWave &wave) {
    const auto *data = reinterpret_cast<const qint16 *>(wave.Frames.constData());
    return QList<qint16>(data, data + wave.FrameCount());
}

// The stretches of a sound that are audible, in seconds from its start: runs of 2 ms
// windows with an audible sample, gaps shorter than 20 ms inside a run.
QList<QPair<double, double>> audibleStretches(const QList<qint16> &samples) {
    constexpr int window = kRate / 500;
    QList<QPair<double, double>> stretches;
    for (qsizetype start = 0; start < samples.size(); start += window) {
        bool audible = false;
        for (qsizetype i = start; i < std::min(start + window, samples.size()); ++i)
            audible = audible || std::abs(int(samples[i])) > kAudible;
        if (!audible) continue;
        const double from = double(start) / kRate, to = double(start + window) / kRate;
        if (!stretches.isEmpty() && from - stretches.last().second < 0.02)
            stretches.last().second = to;
        else
            stretches.append({from, to});
    }
    return stretches;
}

std::optional<TWave> readWave(const QString &path) {
    QFile file(path);
    QString problem;
    const std::optional<TWave> wave =
        file.open(QIODevice::ReadOnly) ? ReadWave(file.readAll(), &problem) : std::nullopt;
    if (!wave) qWarning("%s: %s", qPrintable(path), qPrintable(problem + file.errorString()));
    return wave;
}

// How long an effect is audible on its own, and how long it lasts (its tail below audible).
QPair<double, double> lengthsOf(const QString &effect) {
    for (const TSoundEffect &each : GameEffects())
        if (each.Name == effect)
            if (const std::optional<TWave> wave = readWave(each.File)) {
                const auto stretches = audibleStretches(samplesOf(*wave));
                return {stretches.last().second - stretches.first().first, wave->Seconds()};
            }
    return {};
}
} // namespace

class OpenAlFileTest : public StrictTest {
    Q_OBJECT

    QTemporaryDir folder_;
    QString output_;

  private slots:
    // Before the library is first used: its wave device, writing 16-bit mono at 44.1 kHz.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        output_ = folder_.filePath("mixed.wav");
        const QString settings = folder_.filePath("alsoft.conf");
        WriteFile(settings, QString("drivers = wave\nchannels = mono\nsample-type = int16\n"
                                    "frequency = %1\nperiod_size = 256\nperiods = 3\n"
                                    "[wave]\nfile = %2\n")
                                .arg(kRate)
                                .arg(output_)
                                .toUtf8());
        qputenv("ALSOFT_CONF", QFile::encodeName(settings));
        qputenv("ALSOFT_DRIVERS", "wave");
        PrepareOpenAlSoft("Morvane", "morvane");
    }

    void heardWhereAskedForAndSilentElsewhere() {
        // The device runs on between the effects, so that the file's time is the clock's (and
        // OpenAL Soft 1.19's wave device cannot pause: it writes on over its own header).
        auto output = std::make_unique<TOpenAlSound>(GameEffects(), 60s);
        output->Prepare();
        QVERIFY(output->Settle());

        const QList<QPair<int, QString>> sequence = {
            {0, Effect::GameStart},        {400, Effect::NewBall},      {900, Effect::LostByTouch},
            {1600, Effect::LostByLeaving}, {2400, Effect::NewBestTime}, {3400, Effect::NewBall},
        };
        QList<double> asked; // seconds after the first request
        const Clock::time_point start = Clock::now();
        for (const auto &[milliseconds, effect] : sequence) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(milliseconds));
            asked.append(std::chrono::duration<double>(Clock::now() - start).count());
            output->Play(effect);
        }
        // Muted 100 ms into the last effect, which is cut short there.
        std::this_thread::sleep_until(start + 3500ms);
        output->Stop();
        QVERIFY(output->Settle()); // stopped, paused, and still open
        std::this_thread::sleep_until(start + 3800ms);
        QCOMPARE(output->Dropped(), 0);
        output.reset(); // closes the device and its file

        const std::optional<TWave> mixed = readWave(output_);
        QVERIFY(mixed);
        QCOMPARE(mixed->SampleRate, kRate);
        const QList<qint16> samples = samplesOf(*mixed);
        const auto stretches = audibleStretches(samples);
        QCOMPARE(stretches.size(), sequence.size());
        for (qsizetype i = 0; i < sequence.size(); ++i) {
            const QString &effect = sequence[i].second;
            // Where it was asked for, as far as the first one; with the file's own clock.
            const double offset = (stretches[i].first - stretches[0].first) - asked[i];
            QVERIFY2(std::abs(offset) < 0.025,
                     qPrintable(QString("%1 is heard %2 ms off").arg(effect).arg(offset * 1000)));
            const double length = stretches[i].second - stretches[i].first;
            const double expected = i + 1 < sequence.size() ? lengthsOf(effect).first : 0.1;
            QVERIFY2(std::abs(length - expected) < 0.025,
                     qPrintable(QString("%1 is heard for %2 s, not %3 s")
                                    .arg(effect)
                                    .arg(length)
                                    .arg(expected)));
        }
        // Between them, and before and after, silence: outside each effect from a little before
        // it is heard (it may rise softly) to its very end.
        QList<QPair<double, double>> effects;
        for (qsizetype i = 0; i < sequence.size(); ++i)
            effects.append({stretches[i].first - 0.015,
                            stretches[i].first + lengthsOf(sequence[i].second).second + 0.01});
        int loudest = 0;
        for (qsizetype i = 0; i < samples.size(); ++i) {
            const double at = double(i) / kRate;
            const bool inside = std::any_of(effects.begin(), effects.end(), [at](const auto &e) {
                return at >= e.first && at <= e.second;
            });
            if (!inside) loudest = std::max(loudest, std::abs(int(samples[i])));
        }
        QVERIFY2(loudest <= kSilent, qPrintable(QString("%1 outside the effects").arg(loudest)));
    }
};

QTEST_MAIN(OpenAlFileTest)
#include "tst_openal_file.moc"
